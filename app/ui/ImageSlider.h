#pragma once
// A horizontal slider drawn from pictures: a channel stretched over the
// width and a thumb (another picture while dragged). Workers move it with
// SetPos, which only stores the value and asks the window's thread to
// repaint. A left-button release posts WM_SLIDER_RELEASED (control id,
// position) through the given post function.
#include <QWidget>
#include <atomic>
#include <functional>

#include "app/SkinMath.h"

class CImageSlider : public QWidget {
    Q_OBJECT
public:
    using PostFn = std::function<void(uint32_t msg, uintptr_t wParam, intptr_t lParam)>;
    CImageSlider(int id, QWidget* parent = nullptr);

    int Id() const { return m_nId; }
    void SetPostFunction(PostFn fn) { m_fnPost = std::move(fn); }
    bool SetChannelBitmaps(int id);
    bool SetThumbBitmaps(int thumb, int pressedThumb);
    void SetRange(int minimum, int maximum, bool redraw = false);
    // Any thread: clamped to the range, stored, repainted later.
    void SetPos(int pos);
    int GetPos() const { return m_nPos.load(); }
    int GetRangeMin() const { return m_nMin.load(); }
    int GetRangeMax() const { return m_nMax.load(); }
    void SetMargins(int left, int top, int right, int bottom);
    void SetStretchChannel(bool stretch) { m_bStretch = stretch; }
    // The drawing size; the caller moves the window itself.
    void SetSize(int width, int height);
    bool IsDragging() const { return m_bDragging.load(); }
    SliderGeometry Geometry() const;

protected:
    void paintEvent(QPaintEvent*) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;

private:
    void MoveTo(int x);

    int m_nId;
    PostFn m_fnPost;
    std::atomic<int> m_nMin{0};
    std::atomic<int> m_nMax{100};
    std::atomic<int> m_nPos{0};
    std::atomic<bool> m_bDragging{false};
    std::atomic<bool> m_bRepaintQueued{false};
    int m_nWidth = 0;
    int m_nHeight = 0;
    int m_nThumbWidth = 0;
    int m_nMargins[4] = {0, 0, 0, 0};  // left, top, right, bottom
    int m_nClickOffset = 0;
    bool m_bStretch = true;
    int m_nChannel = 0;
    int m_nThumb = 0;
    int m_nPressedThumb = 0;
};
