/*
 * Draws a slider from a channel picture and a thumb picture and turns mouse movement into a
 * position. Positions are converted to pixels and back through the SliderGeometry that Geometry
 * builds from the current sizes, margins and range, so painting and dragging agree. Position,
 * range and the dragging flag are atomics; the sizes, margins and picture ids are plain members.
 * Mouse presses and moves go through MoveTo to SetPos, which is also the entry for other threads.
 */
#include "app/ui/ImageSlider.h"

#include <QMetaObject>
#include <QMouseEvent>
#include <QPainter>
#include <QThread>
#include <cstdlib>

#include "app/ui/SkinArt.h"
#include "platform/Messages.h"

CImageSlider::CImageSlider(int id, QWidget* parent) : QWidget(parent), m_nId(id) {
    setObjectName(QStringLiteral("slider%1").arg(id));
    // Qt then does not clear the background, so paintEvent has to fill the whole rectangle itself.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setFocusPolicy(Qt::ClickFocus);
}

bool CImageSlider::SetChannelBitmaps(int id) {
    QSize s = SkinArt::PictureSize(id);
    if (!s.isValid()) {
        m_nChannel = 0;
        return false;
    }
    m_nChannel = id;
    m_nHeight = s.height();
    // A stretched channel takes its width from the widget; otherwise the widget takes the size of
    // the picture.
    if (m_bStretch) {
        m_nWidth = width();
    } else {
        m_nWidth = s.width();
        resize(s);
    }
    return true;
}

bool CImageSlider::SetThumbBitmaps(int thumb, int pressedThumb) {
    QSize s = SkinArt::PictureSize(thumb);
    // A pressedThumb of 0 is allowed and means the normal thumb is also shown while dragging. If
    // either picture is missing both ids are cleared, so no thumb is drawn.
    if (!s.isValid() || (pressedThumb && !SkinArt::PictureSize(pressedThumb).isValid())) {
        m_nThumb = m_nPressedThumb = 0;
        return false;
    }
    m_nThumb = thumb;
    m_nPressedThumb = pressedThumb;
    m_nThumbWidth = s.width();
    return true;
}

void CImageSlider::SetRange(int minimum, int maximum, bool redraw) {
    m_nMin.store(minimum);
    m_nMax.store(maximum);
    if (redraw) update();
}

void CImageSlider::SetPos(int pos) {
    // The minimum is applied last, so it wins if the range is ever reversed.
    pos = std::min(pos, m_nMax.load());
    pos = std::max(pos, m_nMin.load());
    m_nPos.store(pos);
    if (QThread::currentThread() == thread()) {
        update();
        return;
    }
    // One queued repaint at a time, however fast the player moves it.
    if (!m_bRepaintQueued.exchange(true))
        QMetaObject::invokeMethod(
            this,
            [this] {
                // Cleared before the repaint, so a SetPos that arrives from now on queues a new
                // one. As the position is stored before the flag is tested, the last value is
                // still painted.
                m_bRepaintQueued.store(false);
                update();
            },
            Qt::QueuedConnection);
}

void CImageSlider::SetMargins(int left, int top, int right, int bottom) {
    m_nMargins[0] = left;
    m_nMargins[1] = top;
    m_nMargins[2] = right;
    m_nMargins[3] = bottom;
}

void CImageSlider::SetSize(int w, int h) {
    m_nWidth = w;
    m_nHeight = h;
    update();
}

SliderGeometry CImageSlider::Geometry() const {
    return SliderGeometry{m_nWidth, m_nMargins[0], m_nMargins[2], m_nThumbWidth, m_nMin.load(), m_nMax.load()};
}

void CImageSlider::resizeEvent(QResizeEvent*) {
    if (m_bStretch) m_nWidth = width();
}

void CImageSlider::paintEvent(QPaintEvent*) {
    QPainter p(this);
    // The strip behind shows through the channel's open corners.
    p.fillRect(rect(), parentWidget() ? QColor(58, 66, 88) : palette().window().color());
    const qreal dpr = devicePixelRatioF();
    if (m_nChannel) {
        QPixmap ch = SkinArt::Picture(m_nChannel, dpr);
        p.drawPixmap(QRect(0, 0, m_bStretch ? width() : m_nWidth, m_nHeight), ch);
    }
    if (m_nThumb) {
        const int shown = m_bDragging.load() && m_nPressedThumb ? m_nPressedThumb : m_nThumb;
        const SliderGeometry g = Geometry();
        p.drawPixmap(g.PosToPixel(GetPos()) - g.Half(), m_nMargins[1], SkinArt::Picture(shown, dpr));
    }
    if (!isEnabled()) p.fillRect(rect(), QColor(58, 66, 88, 110));
}

void CImageSlider::mousePressEvent(QMouseEvent* e) {
    if (e->button() != Qt::LeftButton) return;
    setFocus();
    m_bDragging.store(true);
    const SliderGeometry g = Geometry();
    const int x = e->position().toPoint().x();
    // Example: with the centre at 100 and a half width of 8, a press at 104 keeps an offset of 4,
    // and moving to 124 puts the centre at 120. A press at 150 has offset 0.
    const int centre = g.PosToPixel(GetPos());
    // On the thumb the grip point is kept; elsewhere the centre jumps there.
    m_nClickOffset = std::abs(x - centre) <= g.Half() ? x - centre : 0;
    MoveTo(x);
    update();
}

void CImageSlider::mouseMoveEvent(QMouseEvent* e) {
    if (!m_bDragging.load()) return;
    MoveTo(e->position().toPoint().x());
}

void CImageSlider::MoveTo(int x) {
    const SliderGeometry g = Geometry();
    const int centre = g.ClampCentre(x - m_nClickOffset);
    // Several positions can share one pixel. Leaving the position alone while the pixel is the
    // same keeps a plain click on the thumb from rounding it to another value.
    if (centre != g.PosToPixel(GetPos())) SetPos(g.PixelToPos(centre));
}

void CImageSlider::mouseReleaseEvent(QMouseEvent* e) {
    if (e->button() != Qt::LeftButton) return;
    // Cleared before the post, so a receiver that asks IsDragging gets false.
    m_bDragging.store(false);
    update();
    if (m_fnPost) m_fnPost(WM_SLIDER_RELEASED, static_cast<uintptr_t>(m_nId), GetPos());
}
