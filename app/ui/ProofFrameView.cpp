/*
 * Keeps an image of the control's size that drawing calls fill and paintEvent copies to the
 * screen, both under m_csBuffer. CreateBackBuffer has to run first; until then the buffer is null
 * and paintEvent fills with black. Clear, DrawFrame and ShowPercent each change the buffer under
 * the lock, release it, and then queue a repaint of the area they touched.
 */
#include "app/ui/ProofFrameView.h"

#include <QFont>
#include <QFontMetrics>
#include <QMetaObject>
#include <QPaintEvent>
#include <QPainter>

CProofFrameView::CProofFrameView(QWidget* parent) : QWidget(parent) {
    // Tells Qt that paintEvent does its own background, so it is not erased before each repaint.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setMinimumSize(200, 140);
}

CProofFrameView::~CProofFrameView() = default;

void CProofFrameView::CreateBackBuffer() {
    std::lock_guard<std::mutex> lock(m_csBuffer);
    // The size is taken once: after a resize, drawing goes on in the old size until this is called
    // again.
    m_rcClient = rect();
    if (m_rcClient.isEmpty()) return;
    m_Buffer = QImage(m_rcClient.size(), QImage::Format_RGB32);
    m_Buffer.fill(Qt::black);
}

void CProofFrameView::SetImageFormat(int modelCode, bool pal) {
    std::lock_guard<std::mutex> lock(m_csBuffer);
    m_nFrameWidth = modelCode == 1600 || modelCode == 900 ? 680 : 704;
    m_nFrameHeight = pal ? 281 : 236;
}

int CProofFrameView::FrameWidth() const {
    std::lock_guard<std::mutex> lock(m_csBuffer);
    return m_nFrameWidth;
}

int CProofFrameView::FrameHeight() const {
    std::lock_guard<std::mutex> lock(m_csBuffer);
    return m_nFrameHeight;
}

void CProofFrameView::Clear() {
    QRect rc;
    {
        std::lock_guard<std::mutex> lock(m_csBuffer);
        if (m_Buffer.isNull()) return;
        m_Buffer.fill(Qt::black);
        // Copied while locked, because the repaint is queued after the lock is released.
        rc = m_rcClient;
    }
    BlitToScreen(rc);
}

bool CProofFrameView::DrawFrame(bool half, bool secondHalf, const void* pixels, size_t bytes) {
    QRect rc;
    {
        std::lock_guard<std::mutex> lock(m_csBuffer);
        if (m_Buffer.isNull() || !pixels) return false;
        const int w = m_nFrameWidth, h = m_nFrameHeight;
        // A 704 x 236 frame needs 664,576 bytes. The cast comes first so that the whole product is
        // computed as size_t.
        if (bytes < static_cast<size_t>(w) * h * 4) return false;
        // Rows are stored bottom-up: wrap, then turn them upright.
        const QImage frame =
            QImage(static_cast<const uchar*>(pixels), w, h, w * 4, QImage::Format_RGB32).mirrored(false, true);
        QRect source(0, 0, w, h);
        // Stretches one half over the whole control: at 704 wide the second half is columns 352 to
        // 703, the first 0 to 351. secondHalf has no effect unless half is set.
        if (half) source = secondHalf ? QRect(w / 2, 0, w / 2, h) : QRect(0, 0, w / 2, h);
        QPainter p(&m_Buffer);
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        p.drawImage(QRect(QPoint(0, 0), m_rcClient.size()), frame, source);
        rc = m_rcClient;
    }
    BlitToScreen(rc);
    return true;
}

void CProofFrameView::ShowPercent(int percent) {
    // QRect includes both corners, so the box is 360 by 140 pixels; a cell 150 high overhangs it
    // by 10, which the clip cuts off.
    const QRect rc = PercentRect();
    {
        std::lock_guard<std::mutex> lock(m_csBuffer);
        if (m_Buffer.isNull()) return;
        QPainter p(&m_Buffer);
        p.fillRect(rc, Qt::black);
        QFont font(QStringLiteral("Arial"));
        // A cell height of 150 pixels (ascent and descent), not an em of 150.
        font.setPixelSize(150);
        font.setBold(true);
        // Where Arial is missing a wider face stands in: "100%" must still fit across.
        const QString text = QString::number(percent) + QLatin1Char('%');
        // Each pass measures the size set by the one before and takes off 4 if it is too tall or
        // too wide. The last pass runs at 42 and sets 38, so the loop ends even if the text still
        // does not fit.
        for (int px = 150; px > 40 && (QFontMetrics(font).height() > 150 ||
                                       QFontMetrics(font).horizontalAdvance(text) > rc.width());
             px -= 4)
            font.setPixelSize(px - 4);
        p.setFont(font);
        p.setPen(Qt::white);
        // Centred across, at the top: the text may be taller than the box.
        p.setClipRect(rc);
        p.drawText(rc, Qt::AlignHCenter | Qt::AlignTop, text);
    }
    BlitToScreen(rc);
}

void CProofFrameView::BlitToScreen(const QRect& rect) {
    // Never waits for the window's thread: the repaint is queued.
    QMetaObject::invokeMethod(this, [this, rect] { update(rect); }, Qt::QueuedConnection);
}

QImage CProofFrameView::BackBuffer() const {
    std::lock_guard<std::mutex> lock(m_csBuffer);
    // A deep copy: the caller's image shares no pixels with the buffer being drawn into.
    return m_Buffer.copy();
}

void CProofFrameView::paintEvent(QPaintEvent* event) {
    QPainter p(this);
    std::lock_guard<std::mutex> lock(m_csBuffer);
    if (m_Buffer.isNull()) {
        p.fillRect(event->rect(), Qt::black);
        return;
    }
    // Buffer and control share their origin, so one rectangle serves as target and source and
    // nothing is scaled.
    p.drawImage(event->rect(), m_Buffer, event->rect());
}
