#pragma once
// Flicker-free painting for the program's own controls: a painter over a
// memory picture that looks exactly like the target painter (same logical
// coordinates and transform) and copies its picture to the target in one
// draw when it goes out of scope. The area is filled with the target's
// background colour first, so a handler that draws nothing still shows it.
#include <QImage>
#include <QPainter>
#include <QRect>

class COffscreenDC {
public:
    // pTarget: the paint handler's painter (active). pArea: the covered
    // rectangle in the target's logical coordinates; none means the target's
    // clip box (or its whole device when it does not clip).
    explicit COffscreenDC(QPainter* pTarget, const QRect* pArea = nullptr);
    ~COffscreenDC();
    COffscreenDC(const COffscreenDC&) = delete;
    COffscreenDC& operator=(const COffscreenDC&) = delete;

    QPainter* operator->() { return &m_Painter; }
    QPainter& Painter() { return m_Painter; }
    // The covered rectangle in logical coordinates.
    const QRect& Area() const { return m_rcArea; }

private:
    QPainter* m_pTarget;
    QRect m_rcArea;    // logical
    QRect m_rcDevice;  // the same area in the target's device pixels
    QImage m_Bitmap;
    QPainter m_Painter;
};
