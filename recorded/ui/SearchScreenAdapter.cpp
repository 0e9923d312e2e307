/*
 * Carries the search jobs' drawing calls to the video screen and turns mouse input on that screen
 * into search areas or picked hits. The forwarding methods first test a window flag, which the
 * screen's destroyed signal clears, and after that do nothing or return a neutral value. Size,
 * grid, selection and flag are atomics, so a worker thread can read them without asking the
 * widget. The event filter sees the screen's events first: returning true consumes an event, false
 * lets the screen handle it. Press, move and release share the tracking flag and the start point
 * of the band.
 */
#include "recorded/ui/SearchScreenAdapter.h"

#include <QColor>
#include <QEvent>
#include <QMouseEvent>
#include <QRubberBand>
#include <algorithm>

#include "video/ScreenMouse.h"
#include "video/ui/VideoScreen.h"

namespace {
const QColor kAreaColour(255, 255, 0);
const QColor kSelectedColour(0, 0, 255);
const QColor kThumbnailColour(Qt::white);
}  // namespace

CSearchScreenAdapter::CSearchScreenAdapter(CVideoScreen& screen, Rules rules)
    : m_pScreen(&screen), m_Rules(std::move(rules)) {
    // The filter only hears of later resizes, so the first size is taken here.
    m_nWidth.store(screen.width());
    m_nHeight.store(screen.height());
    screen.installEventFilter(this);
    // The jobs ask from their worker whether the screen is still there.
    connect(&screen, &QObject::destroyed, this, [this] {
        m_bWindow.store(false);
        // The band is a child of the screen and Qt deletes it along with it, so the pointer is
        // only dropped.
        m_pBand = nullptr;
    });
}

CSearchScreenAdapter::~CSearchScreenAdapter() {
    // Once the screen is destroyed the pointer dangles; the flag decides whether it may still be
    // used.
    if (m_bWindow.load()) m_pScreen->removeEventFilter(this);
}

void CSearchScreenAdapter::GetClientSize(int& width, int& height) const {
    width = m_nWidth.load();
    height = m_nHeight.load();
}

void CSearchScreenAdapter::SetResultCells(int cells) {
    // Kept even without a window, because hit testing and framing derive their grid from this
    // count.
    m_nResultCells.store(cells);
    if (m_bWindow.load()) m_pScreen->SetResultDivision(cells);
}

void CSearchScreenAdapter::SetDivision(int cells, bool redraw) {
    if (m_bWindow.load()) m_pScreen->SetDivision(cells, redraw ? 1 : 0);
}

int CSearchScreenAdapter::GetDivision() const {
    return m_bWindow.load() ? m_pScreen->GetDivision() : 1;
}

void CSearchScreenAdapter::ClearScreen() {
    if (m_bWindow.load()) m_pScreen->ClearScreen();
}

void CSearchScreenAdapter::RefreshScreen() {
    if (m_bWindow.load()) m_pScreen->RefreshScreen();
}

void CSearchScreenAdapter::ResetSelection() {
    // With -1 stored, a click on the cell selected before counts as a change again and is framed
    // anew.
    m_nSelected.store(-1);
    if (m_bWindow.load()) m_pScreen->ResetSelection();
}

uint32_t* CSearchScreenAdapter::GetScratchPicture() {
    // Null once the screen is gone, so callers must check before writing.
    return m_bWindow.load() ? m_pScreen->GetDecodeBuffer() : nullptr;
}

void CSearchScreenAdapter::DrawThumbnail(bool divided, bool right, int cell) {
    if (m_bWindow.load()) m_pScreen->DrawThumbnail(divided, right, cell, nullptr);
}

void CSearchScreenAdapter::DrawMotionBlocks(bool divided, bool right, int cell, int blockW, int blockH,
                                            const uint8_t* map, int /*blocksX*/, int /*blocksY*/) {
    // The screen's grid of a picture part has the detector's column count (both floor).
    if (m_bWindow.load()) m_pScreen->DrawMotionBlocks(divided, right, cell, blockW, blockH, map);
}

int CSearchScreenAdapter::ResultCellAt(int x, int y) const {
    if (!m_bWindow.load()) return -1;
    const int n = CScreenLayout::CellsPerRow(m_nResultCells.load());
    for (int i = 0; i < n * n; ++i) {
        // Cells count row by row: with n = 4, cell 6 is row 1, column 2. The right and bottom
        // edges are exclusive, so a point on a shared edge belongs to one cell only.
        const CellRect r = m_pScreen->GetCellRect(n, i / n, i % n);
        if (x >= r.left && x < r.right && y >= r.top && y < r.bottom) return i;
    }
    return -1;
}

void CSearchScreenAdapter::FrameResult(int cell, bool selected) {
    const int n = CScreenLayout::CellsPerRow(m_nResultCells.load());
    // Refuses -1 and cells outside the present grid, and keeps a zero n away from the division
    // below.
    if (n <= 0 || cell < 0 || cell >= n * n) return;
    const CellRect r = m_pScreen->GetCellRect(n, cell / n, cell % n);
    // One less on the right and bottom keeps the frame on the cell's own last pixels, since those
    // edges are exclusive.
    m_pScreen->DrawSelectionFrame(r.left, r.top, r.right - 1, r.bottom - 1,
                                  selected ? kSelectedColour : kThumbnailColour);
}

void CSearchScreenAdapter::SelectResult(int cell) {
    // The exchange stores the new cell and yields the old one, whose frame must go back to the
    // thumbnail colour. Picking the selected cell again draws nothing.
    const int old = m_nSelected.exchange(cell);
    if (old == cell) return;
    if (old >= 0) FrameResult(old, false);
    FrameResult(cell, true);
    // The hit's time in the strip, in the chosen date order, as playback shows it.
    RecordTime time;
    if (m_Rules.hitTime && ParseHitTimeText(m_Rules.hitTime(cell), time)) m_pScreen->DrawDateBar(time);
}

void CSearchScreenAdapter::DrawSearchAreas(const std::vector<MotionArea>& areas) {
    // Areas are framed in the undivided view only; in a divided one they would lie across several
    // cells.
    if (!m_bWindow.load() || m_pScreen->GetDivision() != 1) return;
    for (const MotionArea& a : areas) m_pScreen->DrawSelectionFrame(a.left, a.top, a.right, a.bottom, kAreaColour);
}

bool CSearchScreenAdapter::eventFilter(QObject* watched, QEvent* event) {
    if (watched != m_pScreen || !m_bWindow.load()) return false;
    switch (event->type()) {
        case QEvent::Resize:
            m_nWidth.store(m_pScreen->width());
            m_nHeight.store(m_pScreen->height());
            return false;
        case QEvent::MouseButtonPress: {
            auto* e = static_cast<QMouseEvent*>(event);
            if (e->button() != Qt::LeftButton) return false;
            const QPoint pt = e->position().toPoint();
            // Picking goes before area drawing, and the press is consumed even when it misses.
            // Cells from the hit count upwards hold no hit and cannot be selected.
            if (m_Rules.canPickResult && m_Rules.canPickResult()) {
                const int cell = ResultCellAt(pt.x(), pt.y());
                if (cell >= 0 && m_Rules.hitCount && cell < m_Rules.hitCount()) SelectResult(cell);
                return true;
            }
            // A press on the date strip starts no band and passes on to the screen.
            if (pt.y() > DATE_STRIP_HEIGHT && m_Rules.canDrawArea && m_Rules.canDrawArea()) {
                m_bTracking = true;
                m_ptBandStart = pt;
                // Made at the first drag and reused afterwards.
                if (!m_pBand) m_pBand = new QRubberBand(QRubberBand::Rectangle, m_pScreen);
                m_pBand->setGeometry(QRect(pt, QSize()));
                m_pBand->show();
                return true;
            }
            return false;
        }
        case QEvent::MouseMove: {
            if (!m_bTracking) return false;
            const QPoint pt = static_cast<QMouseEvent*>(event)->position().toPoint();
            // The band stays below the date strip.
            const QPoint clipped(pt.x(), std::max(pt.y(), DATE_STRIP_HEIGHT + 1));
            // Dragging up or left puts the end before the start; normalizing swaps the corners so
            // the rectangle keeps a positive size.
            if (m_pBand) m_pBand->setGeometry(QRect(m_ptBandStart, clipped).normalized());
            return true;
        }
        case QEvent::MouseButtonRelease: {
            auto* e = static_cast<QMouseEvent*>(event);
            // Releasing another button in mid-drag leaves the band active.
            if (!m_bTracking || e->button() != Qt::LeftButton) return false;
            m_bTracking = false;
            if (m_pBand) m_pBand->hide();
            const QPoint pt = e->position().toPoint();
            CellRect area;
            // The raw release point is passed with the screen size; when no area comes out of it,
            // the drag ends without adding one.
            if (MakeSearchArea({m_ptBandStart.x(), m_ptBandStart.y(), pt.x(), pt.y()}, m_pScreen->width(),
                               m_pScreen->height(), area)) {
                const MotionArea a{area.left, area.top, area.right, area.bottom};
                if (m_Rules.addArea) m_Rules.addArea(a);
                // Frames the new area at once, without waiting for the next redraw of the list.
                DrawSearchAreas({a});
            }
            return true;
        }
        case QEvent::MouseButtonDblClick: {
            auto* e = static_cast<QMouseEvent*>(event);
            if (e->button() != Qt::LeftButton || !m_Rules.canPickResult || !m_Rules.canPickResult()) return false;
            const QPoint pt = e->position().toPoint();
            const int cell = ResultCellAt(pt.x(), pt.y());
            if (cell >= 0 && m_Rules.hitCount && cell < m_Rules.hitCount() && m_Rules.playHit) {
                // The first press of the double click has already selected this cell. The
                // selection is dropped before playback starts, so a later click on the same hit
                // selects it afresh.
                m_nSelected.store(-1);
                m_Rules.playHit(cell);
            }
            return true;
        }
        default:
            return false;
    }
}
