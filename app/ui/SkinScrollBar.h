#pragma once
// The two bitmap scroll bars that sit beside and below the event list and
// drive the list's own scrolling: arrows with auto-repeat (250 ms, then
// every 50 ms), page steps on the track, a draggable thumb.
#include <QBasicTimer>
#include <QWidget>

class QAbstractScrollArea;
class QScrollBar;

class CSkinScrollBar : public QWidget {
    Q_OBJECT
public:
    CSkinScrollBar(Qt::Orientation o, QAbstractScrollArea* list, QWidget* parent);
    Qt::Orientation Orientation() const { return m_Orientation; }
    // Thumb edge (x for the horizontal bar, y for the vertical one).
    int ThumbEdge() const { return m_nThumb; }
    bool ThumbShown() const;
    void UpdateThumb();
    static constexpr int kRepeatDelayMs = 250;
    static constexpr int kRepeatMs = 50;

protected:
    void paintEvent(QPaintEvent*) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void timerEvent(QTimerEvent* e) override;

private:
    QScrollBar* Bar() const;
    enum Area { NONE, BACK_ARROW, FORWARD_ARROW, THUMB, TRACK };
    Area HitTest(QPoint pt) const;
    void Step(int action);
    int Length() const;

    Qt::Orientation m_Orientation;
    QAbstractScrollArea* m_pList;
    int m_nThumb;
    Area m_Pressed = NONE;
    bool m_bDragging = false;
    QBasicTimer m_Delay;   // the first 250 ms of a held arrow
    QBasicTimer m_Repeat;  // then a line every 50 ms
};
