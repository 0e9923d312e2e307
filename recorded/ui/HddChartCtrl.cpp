/*
 * Paints the disk chart into an off-screen picture and turns mouse input into a log selection.
 * Attach must run first: it takes the disks and works out their spans, which drawing and hit
 * testing then share, so a click lands on the log seen under it. DrawOverview renders the picture
 * and paintEvent merely copies it to the widget. Clicks and the context menu both go through
 * SelectLog, which informs the owner, stores the pair and redraws.
 */
#include "recorded/ui/HddChartCtrl.h"

#include <QContextMenuEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>

#include "platform/CommandIds.h"
#include "platform/LanguageFile.h"
#include "recorded/MultiReader.h"
#include "recorded/ui/HddAnalysisDlg.h"
#include "uikit/UiText.h"

namespace {
const QColor kBackground(0, 45, 107);
const QColor kSelected(93, 248, 0);
const QColor kDark(85, 85, 85);
const QColor kLight(153, 153, 153);
const QColor kEmptyRow(221, 221, 221);
}  // namespace

CHddChartCtrl::CHddChartCtrl(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("chart1115"));
    setAccessibleName(LoadText(IDS_HDD_CHART));
    setAttribute(Qt::WA_OpaquePaintEvent);
}

// The reader pointers are borrowed, and disks beyond CHART_ROWS are dropped. Spans are computed
// once here, so logs that change later need another Attach. The 1 by 1 minimum keeps the picture
// non-null, which resizeEvent takes as the sign that Attach has run.
void CHddChartCtrl::Attach(CHddAnalysisDlg* owner, std::vector<const HddReader*> disks) {
    m_pOwner = owner;
    m_Disks = std::move(disks);
    if (m_Disks.size() > CHART_ROWS) m_Disks.resize(CHART_ROWS);
    m_Spans = ChartSpans(m_Disks);
    m_Picture = QImage(size().expandedTo(QSize(1, 1)), QImage::Format_RGB32);
    m_Picture.fill(kBackground);
}

void CHddChartCtrl::DrawOverview() {
    if (m_Picture.size() != size().expandedTo(QSize(1, 1)))
        m_Picture = QImage(size().expandedTo(QSize(1, 1)), QImage::Format_RGB32);
    m_Picture.fill(kBackground);
    QPainter p(&m_Picture);
    const int w = width();
    for (int i = 0; i < CHART_ROWS; ++i) {
        const QRect band(0, CHART_ROW_PITCH * i, w, CHART_BAR_HEIGHT);
        if (i >= static_cast<int>(m_Disks.size())) {
            p.fillRect(band, kEmptyRow);
            p.setPen(Qt::white);
            p.drawRect(band.adjusted(0, 0, -1, -1));
            continue;
        }
        const std::vector<ChartSegment> segs = ChartSegments(m_Spans[static_cast<size_t>(i)], w);
        for (size_t j = 0; j < segs.size(); ++j) {
            if (segs[j].nWidth <= 0) continue;
            const QRect r(segs[j].nLeft, band.top(), segs[j].nWidth, CHART_BAR_HEIGHT);
            if (i == m_nSelDisk && static_cast<int>(j) == m_nSelLog) {
                p.fillRect(r, kSelected);
                p.setPen(Qt::white);
                // A one-pixel outline reaches one pixel past its rectangle: on a 10 wide segment
                // it would sit in column 10, beyond the filled 0 to 9, so the width shrinks to 9.
                p.drawRect(r.adjusted(0, 0, -1, -1));
            } else {
                p.fillRect(r, ChartSegmentShade(m_Spans, i, static_cast<int>(j)) ? kLight : kDark);
            }
        }
    }
    p.end();
    update();
}

ChartHit CHddChartCtrl::HitTestLog(const QPoint& point) const {
    return ChartHitTest(point.x(), point.y(), m_Spans, width());
}

void CHddChartCtrl::SelectLog(int disk, int log) {
    // Choosing the current pair again does nothing; both indices start at 0, so the owner has to
    // show disk 0, log 0 by itself.
    if (disk == m_nSelDisk && log == m_nSelLog) return;
    if (m_pOwner) m_pOwner->SelectLog(disk, log);
    SetSelection(disk, log);
    DrawOverview();
}

void CHddChartCtrl::SetSelection(int disk, int log) {
    m_nSelDisk = disk;
    m_nSelLog = log;
}

double CHddChartCtrl::Percent(uint64_t part, uint64_t whole) {
    return MultiReader::ComputePercent(part, whole);
}

void CHddChartCtrl::OnLButtonDown(const QPoint& point) {
    const ChartHit hit = HitTestLog(point);
    if (hit.nDisk >= 0) SelectLog(hit.nDisk, hit.nLog);
}

void CHddChartCtrl::OnContextMenu(const QPoint& screenPoint) {
    const ChartHit hit = HitTestLog(mapFromGlobal(screenPoint));
    if (hit.nDisk < 0) return;
    // Selecting comes before the menu because OnPlay passes no indices; the owner goes by the log
    // it was last told.
    SelectLog(hit.nDisk, hit.nLog);
    QMenu popup(this);
    popup.setObjectName(QStringLiteral("menu233"));
    popup.setTitle(MenuText(kMenuId, CLanguageFile::PopupKey(0)));
    QAction* play = popup.addAction(MenuText(kMenuId, ID_HDD_CHART_PLAY));
    if ((m_fnPopup ? m_fnPopup(popup, screenPoint) : popup.exec(screenPoint)) == play) OnPlay();
}

void CHddChartCtrl::OnPlay() {
    if (m_pOwner) m_pOwner->PlaySelectedLog();
}

void CHddChartCtrl::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.drawImage(0, 0, m_Picture);
}

void CHddChartCtrl::resizeEvent(QResizeEvent* e) {
    QWidget::resizeEvent(e);
    if (!m_Picture.isNull()) DrawOverview();
}

void CHddChartCtrl::mousePressEvent(QMouseEvent* e) {
    if (e->button() == Qt::LeftButton) OnLButtonDown(e->position().toPoint());
    QWidget::mousePressEvent(e);
}

void CHddChartCtrl::contextMenuEvent(QContextMenuEvent* e) {
    OnContextMenu(e->globalPos());
}
