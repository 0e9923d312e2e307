/*
 * Redraw paints the picture and grid into an off-screen image, and paintEvent only copies that
 * image to the screen. Attach, ShowChannel, a resize and a click on a cell redraw; SetPicture and
 * SetNtsc merely store, so ShowChannel or another redraw has to follow them. Clicks change the
 * area rows directly in the attached page model, which must therefore outlive its use here.
 */
#include "setup/ui/MotionAreaCtrl.h"

#include <QMouseEvent>
#include <QPainter>
#include <cstring>

#include "setup/MotionAreaGrid.h"
#include "uikit/UiText.h"

using namespace MotionAreaGrid;

CMotionAreaCtrl::CMotionAreaCtrl(QWidget* parent) : QWidget(parent), m_Picture(kPictureBytes, 0) {
    setAccessibleName(DialogText(443, 1294));
}

void CMotionAreaCtrl::Attach(CRecordSetupModel* page) {
    m_pPage = page;
    Redraw();
}

// source must hold kPictureBytes readable bytes; they are copied, so the caller keeps its buffer.
void CMotionAreaCtrl::SetPicture(const uint8_t* source) {
    if (!source) return;
    std::memcpy(m_Picture.data(), source, kPictureBytes);
}

void CMotionAreaCtrl::ShowChannel(int channel) {
    m_nShownChannel = channel;
    Redraw();
}

void CMotionAreaCtrl::resizeEvent(QResizeEvent*) { Redraw(); }

void CMotionAreaCtrl::Redraw() {
    const int w = width(), h = height();
    if (w <= 0 || h <= 0) return;
    m_Image = QImage(w, h, QImage::Format_RGB32);
    QPainter p(&m_Image);
    // Rows come bottom first: mirrored into a top-first image.
    QImage picture(m_Picture.data(), kPictureWidth, kPictureHeight, kPictureWidth * 4, QImage::Format_RGB32);
    const GridSource s = SourceRect(m_bNtsc, w, h);
    p.drawImage(QRect(0, 0, w, h), picture.mirrored(false, true), QRect(s.left, s.top, s.width, s.height));
    // The range test comes before the channel indexes the area rows. Without a page or outside
    // area mode, the cells are outlines.
    const bool area = m_pPage && m_nShownChannel >= 0 && m_nShownChannel < 16 && m_pPage->IsAreaMode(m_nShownChannel);
    for (int r = 0; r < kGrid; ++r)
        for (int c = 0; c < kGrid; ++c) {
            const GridRect g = CellRect(r, c, w, h);
            // A cell's right and bottom are exclusive, while QRect takes its corner points as
            // inclusive.
            const QRect rc(QPoint(g.left, g.top), QPoint(g.right - 1, g.bottom - 1));
            if (area && CellSet(m_pPage->m_wAreaRows[static_cast<size_t>(m_nShownChannel)], r, c)) {
                p.fillRect(rc, QColor(0, 0, 255));
            } else {
                p.setPen(Qt::white);
                p.setBrush(Qt::NoBrush);
                // drawRect with a thin pen reaches one pixel beyond the rectangle's width and
                // height.
                p.drawRect(rc.adjusted(0, 0, -1, -1));
            }
        }
    update();
}

void CMotionAreaCtrl::paintEvent(QPaintEvent*) {
    QPainter p(this);
    if (m_Image.isNull()) {
        p.fillRect(rect(), QColor(0x46, 0x46, 0x46));
        return;
    }
    p.drawImage(0, 0, m_Image);
}

void CMotionAreaCtrl::mousePressEvent(QMouseEvent* e) {
    if (e->button() != Qt::LeftButton || !m_pPage || m_nShownChannel < 0 || m_nShownChannel >= 16) return;
    if (!m_pPage->IsAreaMode(m_nShownChannel)) return;
    int r = 0, c = 0;
    const QPoint pt = e->position().toPoint();
    if (!CellAt(pt.x(), pt.y(), width(), height(), r, c)) return;
    ToggleCell(m_pPage->m_wAreaRows[static_cast<size_t>(m_nShownChannel)], r, c);
    Redraw();
}
