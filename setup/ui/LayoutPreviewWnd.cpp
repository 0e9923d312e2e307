/*
 * Paints a user screen as numbered tiles, asking the model on each paint for a layout that fits
 * the widget's current size, so a resize needs no stored geometry.
 */
#include "setup/ui/LayoutPreviewWnd.h"

#include <QPainter>

// The model is kept by reference and must outlive the painting.
CLayoutPreviewWnd::CLayoutPreviewWnd(const CDisplaySetupModel& model, QWidget* parent)
    : QWidget(parent), m_Model(model) {}

void CLayoutPreviewWnd::SetScreen(int screen) {
    m_nScreen = screen;
    update();
}

void CLayoutPreviewWnd::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), Qt::white);
    for (const PreviewTile& t : m_Model.Preview(m_nScreen, width(), height())) {
        const QRect r(t.x, t.y, t.w, t.h);
        p.fillRect(r, t.highlighted ? QColor(0, 255, 255) : QColor(Qt::white));
        p.setPen(QPen(Qt::black, t.framed ? 3 : 2));
        p.setBrush(Qt::NoBrush);
        p.drawRect(r);
        p.setPen(Qt::black);
        p.drawText(r, Qt::AlignCenter, QString::number(t.number));
    }
    // An outline reaches one pixel beyond its rectangle's size, so the rectangle is shrunk by one
    // to keep the right and bottom edges visible.
    p.setPen(QPen(Qt::black, 1));
    p.drawRect(rect().adjusted(0, 0, -1, -1));
}
