#pragma once
// The picture area of the watermark proof dialog: a back buffer of the
// control's size into which the proof worker draws fields (stretched) and a
// large percentage, and which the control paints. Drawing and painting are
// serialised by the control's own lock; a worker never calls the widget, it
// queues the repaint. Calls before the back buffer exists do nothing.
#include <QImage>
#include <QWidget>
#include <cstddef>
#include <mutex>

class CProofFrameView : public QWidget {
    Q_OBJECT
public:
    explicit CProofFrameView(QWidget* parent = nullptr);
    ~CProofFrameView() override;

    // Once the control has its size (the dialog's initialisation).
    void CreateBackBuffer();
    // 680 wide for models 1600 and 900, else 704; 281 high for PAL, else 236.
    void SetImageFormat(int modelCode, bool pal);
    int FrameWidth() const;
    int FrameHeight() const;

    // Any thread. pixels: FrameWidth x FrameHeight 32-bit pixels, bottom row
    // first; bytes must hold that many, or nothing is drawn (false).
    void Clear();
    bool DrawFrame(bool half, bool secondHalf, const void* pixels, size_t bytes);
    void ShowPercent(int percent);
    // Queues the repaint of rect.
    void BlitToScreen(const QRect& rect);

    // A copy of the back buffer (tests, grabs).
    QImage BackBuffer() const;
    static QRect PercentRect() { return QRect(QPoint(100, 100), QPoint(459, 239)); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    mutable std::mutex m_csBuffer;
    QImage m_Buffer;
    QRect m_rcClient;
    int m_nFrameWidth = 680;
    int m_nFrameHeight = 281;
};
