/*
 * Paints a pixmap over the right end of a menu bar; LogoRect works out its place afresh at every
 * paint, so a resize needs no bookkeeping.
 */
#include "app/ui/LogoMenuBar.h"

#include <QAction>
#include <QPainter>
#include <QPaintEvent>

CLogoMenuBar::CLogoMenuBar(QWidget* pParent) : QMenuBar(pParent) {}

void CLogoMenuBar::SetLogo(const QPixmap& logo) {
    m_Logo = logo;
    update();
}

QRect CLogoMenuBar::LogoRect() const {
    if (m_Logo.isNull()) return {};
    // Size in logical pixels: a 200x60 pixmap with pixel ratio 2 takes 100x30 in the bar.
    const QSize size = (QSizeF(m_Logo.size()) / m_Logo.devicePixelRatio()).toSize();
    const QRect rc(width() - size.width() - kRightGap, (height() - size.height()) / 2, size.width(), size.height());
    // Never over a menu item: a narrow bar goes without the logo.
    int nItemsRight = 0;
    for (QAction* a : actions())
        if (a->isVisible()) nItemsRight = std::max(nItemsRight, actionGeometry(a).right());
    if (rc.left() <= nItemsRight || rc.top() < 0) return {};
    return rc;
}

void CLogoMenuBar::paintEvent(QPaintEvent* pEvent) {
    // The items come first, so that the logo lies on top.
    QMenuBar::paintEvent(pEvent);
    const QRect rc = LogoRect();
    if (rc.isEmpty() || !pEvent->rect().intersects(rc)) return;
    QPainter p(this);
    p.drawPixmap(rc.topLeft(), m_Logo);
}
