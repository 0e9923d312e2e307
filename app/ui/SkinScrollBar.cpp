/*
 * Shows and drives one native scroll bar of the list. Position and range stay in that native bar;
 * this widget keeps just the thumb's pixel edge and the part under the current press. A press
 * records the part and may start the arrow timers, a move drags the thumb, and a release does the
 * single or page step and clears the state. Changes made elsewhere, such as by the wheel, come
 * back through the native bar's signals and move the thumb.
 */
#include "app/ui/SkinScrollBar.h"

#include <QAbstractScrollArea>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>

#include "app/SkinMath.h"
#include "app/ui/SkinArt.h"

CSkinScrollBar::CSkinScrollBar(Qt::Orientation o, QAbstractScrollArea* list, QWidget* parent)
    : QWidget(parent), m_Orientation(o), m_pList(list), m_nThumb(o == Qt::Horizontal ? 25 : 26) {
    setObjectName(o == Qt::Horizontal ? QStringLiteral("eventListHBar") : QStringLiteral("eventListVBar"));
    connect(Bar(), &QScrollBar::valueChanged, this, [this] { UpdateThumb(); });
    connect(Bar(), &QScrollBar::rangeChanged, this, [this] { UpdateThumb(); });
}

QScrollBar* CSkinScrollBar::Bar() const {
    return m_Orientation == Qt::Horizontal ? m_pList->horizontalScrollBar() : m_pList->verticalScrollBar();
}

int CSkinScrollBar::Length() const {
    return m_Orientation == Qt::Horizontal ? width() : height();
}

bool CSkinScrollBar::ThumbShown() const {
    return Bar()->maximum() - Bar()->minimum() > 0;
}

// Measures from the minimum, so the thumb helpers work with a position from 0 up to the limit.
void CSkinScrollBar::UpdateThumb() {
    const int limit = Bar()->maximum() - Bar()->minimum();
    const int pos = Bar()->value() - Bar()->minimum();
    m_nThumb =
        m_Orientation == Qt::Horizontal ? HScrollThumbX(width(), pos, limit) : VScrollThumbY(height(), pos, limit);
    update();
}

// Only the coordinate along the bar counts, so a pointer that drifts sideways during a press still
// hits the same part. The arrow tests come before the thumb test and win where they overlap.
CSkinScrollBar::Area CSkinScrollBar::HitTest(QPoint pt) const {
    const int v = m_Orientation == Qt::Horizontal ? pt.x() : pt.y();
    const int L = Length();
    if (m_Orientation == Qt::Horizontal) {
        // On a bar 200 wide the arrows take 0 to 25 and 174 to 199; the thumb is 26 wide.
        if (v < 26) return BACK_ARROW;
        if (v >= L - 26) return FORWARD_ARROW;
        if (ThumbShown() && v >= m_nThumb && v < m_nThumb + 26) return THUMB;
    } else {
        // On a bar 112 high the arrows take 11 to 26 and 85 to 100. The 11 pixels at either end
        // fall through to TRACK.
        if (v >= 11 && v < 27) return BACK_ARROW;
        if (v >= L - 27 && v < L - 11) return FORWARD_ARROW;
        if (ThumbShown() && v >= m_nThumb && v < m_nThumb + 16) return THUMB;
    }
    return TRACK;
}

void CSkinScrollBar::Step(int action) {
    // triggerAction() applies the native bar's own step sizes and keeps the value within its
    // range.
    Bar()->triggerAction(static_cast<QAbstractSlider::SliderAction>(action));
    UpdateThumb();
}

void CSkinScrollBar::paintEvent(QPaintEvent*) {
    QPainter p(this);
    const qreal dpr = devicePixelRatioF();
    const int L = Length();
    if (m_Orientation == Qt::Horizontal) {
        p.fillRect(rect(), Qt::white);
        p.drawPixmap(0, 0, SkinArt::Picture(332, dpr));
        p.drawPixmap(QRect(26, 0, std::max(0, L - 52), 12), SkinArt::Picture(330, dpr));
        p.drawPixmap(L - 26, 0, SkinArt::Picture(331, dpr));
        if (ThumbShown()) p.drawPixmap(m_nThumb, 0, SkinArt::Picture(329, dpr));
    } else {
        p.fillRect(rect(), QColor(74, 82, 107));
        p.drawPixmap(0, 0, SkinArt::Picture(146, dpr));
        p.drawPixmap(0, 11, SkinArt::Picture(328, dpr));
        // Each end uses 11 + 16 = 27 pixels, so 54 come off the track: at height 112 it is 58
        // high. The max() keeps a very short bar from giving a negative height.
        p.drawPixmap(QRect(0, 27, 12, std::max(0, L - 54)), SkinArt::Picture(143, dpr));
        p.drawPixmap(0, L - 27, SkinArt::Picture(145, dpr));
        p.drawPixmap(1, L - 11, SkinArt::Picture(150, dpr));
        if (ThumbShown()) p.drawPixmap(0, m_nThumb, SkinArt::Picture(144, dpr));
    }
}

void CSkinScrollBar::mousePressEvent(QMouseEvent* e) {
    if (e->button() != Qt::LeftButton) return;
    // Remembered until the release, which needs to know where the press began.
    m_Pressed = HitTest(e->position().toPoint());
    if (m_Pressed == BACK_ARROW || m_Pressed == FORWARD_ARROW) m_Delay.start(kRepeatDelayMs, this);
}

void CSkinScrollBar::timerEvent(QTimerEvent* e) {
    if (e->timerId() == m_Delay.timerId()) {
        // QBasicTimer keeps firing until stopped, so the delay has to end here before the faster
        // timer takes over. The first repeated step comes about 250 + 50 = 300 ms after the press.
        m_Delay.stop();
        if (m_Pressed == BACK_ARROW || m_Pressed == FORWARD_ARROW) m_Repeat.start(kRepeatMs, this);
        return;
    }
    if (e->timerId() == m_Repeat.timerId()) {
        if (m_Pressed == BACK_ARROW) Step(QAbstractSlider::SliderSingleStepSub);
        if (m_Pressed == FORWARD_ARROW) Step(QAbstractSlider::SliderSingleStepAdd);
    }
}

void CSkinScrollBar::mouseMoveEvent(QMouseEvent* e) {
    if (m_Pressed != THUMB) return;
    m_bDragging = true;
    const int limit = Bar()->maximum() - Bar()->minimum();
    const int pos = Bar()->value() - Bar()->minimum();
    const QPoint pt = e->position().toPoint();
    // 13 is half the 26-pixel horizontal thumb, so a pointer at x = 100 passes 87 as the wanted
    // left edge. The helper returns a change relative to the current position, not a new position.
    const int units = m_Orientation == Qt::Horizontal ? HScrollDragUnits(width(), pt.x() - 13, pos, limit)
                                                      : VScrollDragRows(height(), pt.y() - 13, pos, limit);
    Bar()->setValue(Bar()->value() + units);
    UpdateThumb();
}

void CSkinScrollBar::mouseReleaseEvent(QMouseEvent* e) {
    if (e->button() != Qt::LeftButton) return;
    UpdateThumb();
    // Must be read before the timers stop, or a held arrow would take one more step on release.
    const bool repeated = m_Repeat.isActive();
    m_Delay.stop();
    m_Repeat.stop();
    const Area at = HitTest(e->position().toPoint());
    const int v = m_Orientation == Qt::Horizontal ? e->position().toPoint().x() : e->position().toPoint().y();
    // An arrow steps on release only when it was the one pressed and had not
    // started repeating.
    if ((at == BACK_ARROW || at == FORWARD_ARROW) && at == m_Pressed) {
        if (!repeated)
            Step(at == BACK_ARROW ? QAbstractSlider::SliderSingleStepSub : QAbstractSlider::SliderSingleStepAdd);
    } else if (at == TRACK && m_Pressed != THUMB) {
        // Pages towards the pointer. A press that began on the thumb is excluded, so ending a drag
        // over the track does not also page.
        Step(v > m_nThumb ? QAbstractSlider::SliderPageStepAdd : QAbstractSlider::SliderPageStepSub);
    }
    m_Pressed = NONE;
    m_bDragging = false;
}
