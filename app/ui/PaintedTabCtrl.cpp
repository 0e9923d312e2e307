/*
 * Paints a tab row in one of three modes that can be switched at run time. The setters only store
 * a value and ask for a repaint, so paintEvent reads the mode and colour afresh each time. In mode
 * 2 the drawing order matters: band, pane border, back tabs, then the current tab over its
 * neighbours.
 */
#include "app/ui/PaintedTabCtrl.h"

#include <QPainter>

namespace {
QColor ToQColor(SkinColor c) {
    return QColor(SkinRed(c), SkinGreen(c), SkinBlue(c));
}
}  // namespace

CPaintedTabCtrl::CPaintedTabCtrl(int paintMode, QWidget* parent) : QTabBar(parent) {
    SetPaintMode(paintMode);
}

void CPaintedTabCtrl::SetBackColor(SkinColor color) {
    m_BackColor = color;
    update();
}

bool CPaintedTabCtrl::SetPaintMode(int mode) {
    if (mode < 0 || mode > 2) return false;
    m_nPaintMode = mode;
    update();
    return true;
}

void CPaintedTabCtrl::paintEvent(QPaintEvent* e) {
    if (m_nPaintMode == 0) {
        QTabBar::paintEvent(e);
        return;
    }
    QPainter p(this);
    // The band around the tab row.
    p.fillRect(rect(), ToQColor(m_BackColor == kNoBackColor ? kButtonFace : m_BackColor));
    if (m_nPaintMode == 1) {
        QTabBar::paintEvent(e);
        return;
    }
    DrawPaneBorder(p, QRect(0, height() - 2, width(), 2));
    const int current = currentIndex();
    // Back tabs from the last, the current one last so that it overlaps.
    for (int i = count() - 1; i >= 0; --i) {
        if (i == current) continue;
        // Back tabs start 3 pixels lower and end 2 short of their rectangle, while the current tab
        // loses only 1 at the top, so it stands out.
        TabItem item{i, false, tabRect(i).adjusted(0, 3, 0, -2)};
        DrawItem(p, item);
        DrawTabBorder(p, item);
    }
    if (current >= 0) {
        TabItem item{current, true, tabRect(current).adjusted(0, 1, 0, 0)};
        DrawItem(p, item);
        DrawTabBorder(p, item);
    }
}
