/*
 * Sizes and paints the tabs of a strip. tabSizeHint fits the captions to the parent's width, and
 * the drawing overrides then work inside the rectangles they are handed. Colours are derived
 * afresh on each call from the back colour and the static look flags, so a changed look reaches
 * every strip the next time it paints.
 */
#include "app/ui/OwnerDrawTabCtrl.h"

#include <QPainter>

uint32_t COwnerDrawTabCtrl::s_nLook = 0;

namespace {
QColor ToQColor(SkinColor c) {
    return QColor(SkinRed(c), SkinGreen(c), SkinBlue(c));
}
}  // namespace

COwnerDrawTabCtrl::COwnerDrawTabCtrl(QWidget* parent) : CPaintedTabCtrl(0, parent) {
    setDrawBase(false);
    setExpanding(false);
    setElideMode(Qt::ElideRight);
}

void COwnerDrawTabCtrl::SetLook(bool enable, uint32_t flags) {
    // Disabling drops all the flags, whatever was passed; no repaint is requested here.
    s_nLook = enable ? flags : 0;
}

QSize COwnerDrawTabCtrl::tabSizeHint(int index) const {
    // Each tab as wide as its image and caption, shrunk together when they
    // do not fit the pane, so that a short caption gives room to a long one.
    auto natural = [this](int i) { return fontMetrics().horizontalAdvance(tabText(i)) + (m_Images.isNull() ? 8 : 27); };
    // Natural widths of 60, 90 and 100 total 250; a 207-pixel parent leaves 204, so the 90 becomes
    // 90 * 204 / 250 = 73. The floor of 24 can push the total past the pane again.
    int total = 0;
    for (int i = 0; i < count(); ++i) total += natural(i);
    const int avail = parentWidget() ? parentWidget()->width() - 3 : 207;
    int w = natural(index);
    if (total > avail && total > 0) w = w * avail / total;
    return QSize(std::max(w, 24), 22);
}

void COwnerDrawTabCtrl::DrawItem(QPainter& p, const TabItem& item) {
    QRect r = item.rc;
    const SkinColor from = TabFillColor(item.bSelected);
    if (s_nLook & LOOK_GRADIENT) {
        const SkinColor to = Colors().GradientEnd(item.bSelected);
        for (int y = 0; y < r.height(); y += 2)
            p.fillRect(QRect(r.left(), r.top() + y, r.width(), 2), ToQColor(GradientColor(from, to, y, r.height())));
    } else {
        p.fillRect(r, ToQColor(from));
    }
    r.adjust(3, item.bSelected ? 4 : 3, -2, 0);
    if (!m_Images.isNull()) {
        const qreal dpr = m_Images.devicePixelRatio();
        // The source rectangle is in the pixmap's own pixels: at a ratio of 1.5 a side is 24, and
        // tab 2 starts at x = 48.
        const int side = qRound(16 * dpr);
        p.drawPixmap(QRect(r.left(), r.top() + 1, 16, 16), m_Images, QRect(item.nIndex * side, 0, side, side));
        r.setLeft(r.left() + 19);
    }
    p.setPen(ToQColor(TabTextColor(item.bSelected)));
    const QString text = fontMetrics().elidedText(tabText(item.nIndex), Qt::ElideRight, r.width());
    p.drawText(r, Qt::AlignHCenter | Qt::AlignTop | Qt::TextSingleLine, text);
}

void COwnerDrawTabCtrl::DrawTabBorder(QPainter& p, const TabItem& item) {
    const TabColors c = Colors();
    const QColor light = ToQColor(c.Light(item.bSelected)), dark = ToQColor(c.Dark(item.bSelected));
    QRect r = item.rc;
    if (item.bSelected || (s_nLook & LOOK_FRAMED_BACK_TABS)) {
        r.setBottom(r.bottom() + (item.bSelected ? -1 : 1));
        p.fillRect(QRect(r.left(), r.top(), 1, r.height()), light);
        p.fillRect(QRect(r.left(), r.top(), r.width(), 1), light);
        p.fillRect(QRect(r.right(), r.top(), 1, r.height()), dark);
    } else {
        // The left line lies one pixel outside the tab, so between touching tabs it falls on the
        // neighbour's right line.
        p.fillRect(QRect(r.left() - 1, r.top(), 1, r.height()), dark);
        p.fillRect(QRect(r.right(), r.top(), 1, r.height()), dark);
    }
}

void COwnerDrawTabCtrl::DrawPaneBorder(QPainter& p, const QRect& rc) {
    const TabColors c = Colors();
    p.fillRect(QRect(rc.left(), rc.bottom(), rc.width(), 1), ToQColor(c.Light(false)));
    p.fillRect(QRect(rc.left(), rc.top(), rc.width(), 1), ToQColor(c.Dark(false)));
}
