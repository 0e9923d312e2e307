/*
 * Draws a button from theme pictures and keeps the pressed state that selects among them. The
 * mouse handlers change that state before passing the event to QAbstractButton, then repaint at
 * once instead of waiting for the event loop. Painting asks PictureShown() which picture applies
 * and lays the disabled veil, the caption and the focus frame over it, in that order.
 */
#include "app/ui/SkinButton.h"

#include <QMouseEvent>
#include <QPainter>

#include "app/ui/SkinArt.h"

CSkinButton::CSkinButton(int id, QWidget* parent) : QAbstractButton(parent), m_nId(id) {
    setObjectName(QStringLiteral("button%1").arg(id));
    setFocusPolicy(Qt::StrongFocus);
}

void CSkinButton::LoadBitmaps(int normal, int pressed, int disabled) {
    m_nBitmaps[0] = normal;
    m_nBitmaps[1] = pressed;
    m_nBitmaps[2] = disabled;
    update();
}

void CSkinButton::SetCaption(const QString& text) {
    m_strCaption = text;
    update();
}

int CSkinButton::PictureShown() const {
    // The pressed picture only on the focused button; the disabled one only
    // without the focus.
    if (hasFocus()) return m_bPressed ? 1 : 0;
    return isEnabled() ? 0 : 2;
}

QSize CSkinButton::sizeHint() const {
    QSize s = SkinArt::PictureSize(m_nBitmaps[0]);
    // An invalid picture size falls back to 16x16, so a layout still gives the button some room.
    return s.isValid() ? s : QSize(16, 16);
}

void CSkinButton::paintEvent(QPaintEvent*) {
    QPainter p(this);
    const int shown = PictureShown();
    p.drawPixmap(0, 0, SkinArt::Picture(m_nBitmaps[shown], devicePixelRatioF()));
    if (!isEnabled()) p.fillRect(rect(), QColor(240, 240, 240, 90));
    if (!m_strCaption.isEmpty()) {
        QFont f = font();
        f.setPixelSize(10);
        f.setBold(true);
        p.setFont(f);
        p.setPen(isEnabled() ? QColor(40, 48, 70) : QColor(140, 144, 150));
        QRect r = rect();
        // The caption moves one pixel right and down together with the pressed picture.
        if (shown == 1) r.translate(1, 1);
        p.drawText(r, Qt::AlignCenter | Qt::TextSingleLine, m_strCaption);
    }
    if (hasFocus()) {
        p.setPen(QPen(QColor(0, 160, 230, 160), 1, Qt::DotLine));
        // drawRect() covers one pixel more than the given width, hence -3 on the far sides: on a
        // 40-pixel button the frame runs from 2 to 37.
        p.drawRect(rect().adjusted(2, 2, -3, -3));
    }
}

void CSkinButton::mousePressEvent(QMouseEvent* e) {
    if (e->button() == Qt::LeftButton) m_bPressed = true;
    QAbstractButton::mousePressEvent(e);  // takes the focus, arms the click
    repaint();
}

void CSkinButton::mouseReleaseEvent(QMouseEvent* e) {
    if (e->button() == Qt::LeftButton) m_bPressed = false;
    QAbstractButton::mouseReleaseEvent(e);
    // The base call emits clicked(), whose handler may have hidden this button.
    if (!isHidden()) repaint();
}
