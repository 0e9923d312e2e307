/*
 * The constructor maps the area to device pixels and opens a painter on a picture of that size;
 * the destructor draws the picture back at the same device position. The target painter must stay
 * active until then.
 */
#include "video/ui/OffscreenDC.h"

#include <QPaintDevice>

COffscreenDC::COffscreenDC(QPainter* pTarget, const QRect* pArea) : m_pTarget(pTarget) {
    if (pArea) {
        m_rcArea = *pArea;
    } else if (pTarget->hasClipping()) {
        m_rcArea = pTarget->clipBoundingRect().toAlignedRect();
    } else {
        const QPaintDevice* dev = pTarget->device();
        m_rcArea = pTarget->transform().inverted().mapRect(QRect(0, 0, dev->width(), dev->height()));
    }
    m_rcDevice = pTarget->transform().mapRect(m_rcArea);
    // An empty area would give a null image, on which no painter can begin.
    m_Bitmap = QImage(m_rcDevice.size().expandedTo(QSize(1, 1)), QImage::Format_ARGB32_Premultiplied);
    m_Painter.begin(&m_Bitmap);
    // Logical coordinates mean the same in both painters.
    m_Painter.setTransform(pTarget->transform() * QTransform::fromTranslate(-m_rcDevice.left(), -m_rcDevice.top()));
    m_Painter.setFont(pTarget->font());
    m_Painter.setPen(pTarget->pen());
    m_Painter.setBrush(pTarget->brush());
    m_Painter.setBackground(pTarget->background());
    m_Painter.fillRect(m_rcArea, pTarget->background().color());
}

COffscreenDC::~COffscreenDC() {
    // Painting must end before the image is drawn. m_rcDevice is already in device pixels, hence
    // the reset transform.
    m_Painter.end();
    m_pTarget->save();
    m_pTarget->resetTransform();
    m_pTarget->drawImage(m_rcDevice.topLeft(), m_Bitmap);
    m_pTarget->restore();
}
