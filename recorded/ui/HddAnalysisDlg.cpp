/*
 * Shows the disks as chart rows beside a volume combo box and a banner with the time range of one
 * log. OnInitDialog fills the labels and the combo box, attaches the chart and then shows log 0 of
 * disk 0. A choice in the combo box moves the chart and the banner, while SelectLog sets the combo
 * box and the banner from a given disk and log. m_nSelDisk and m_nSelLog hold the pair last shown,
 * but PlaySelectedLog reads its pair from the chart.
 */
#include "recorded/ui/HddAnalysisDlg.h"

#include <QComboBox>
#include <QPushButton>

#include "recorded/DvrDisks.h"
#include "recorded/HddChart.h"
#include "recorded/ui/HddChartCtrl.h"

namespace {
const QColor kPanel(0, 45, 107);
const QColor kBanner(3, 77, 172);

QWidget* FilledPanel(QWidget* parent, const QColor& colour, const char* name) {
    auto* w = new QWidget(parent);
    w->setObjectName(QLatin1String(name));
    // Without this a plain child widget does not paint the Window colour of its own palette, and
    // the parent's would show through.
    w->setAutoFillBackground(true);
    QPalette pal = w->palette();
    pal.setColor(QPalette::Window, colour);
    pal.setColor(QPalette::WindowText, Qt::white);
    w->setPalette(pal);
    return w;
}

void WhiteText(QLabel* label) {
    QPalette pal = label->palette();
    pal.setColor(QPalette::WindowText, Qt::white);
    label->setPalette(pal);
}
}  // namespace

CHddAnalysisDlg::CHddAnalysisDlg(CDvrDisks& disks, QWidget* parent)
    : CDialogBase(IDD, parent), m_Disks(disks), m_pVolume(new QComboBox(this)) {
    // Labels are drawn white over the chart's blue, as the whole window is.
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, kPanel);
    pal.setColor(QPalette::WindowText, Qt::white);
    setPalette(pal);
    const int w = DluX(475), h = DluY(338), margin = 12, labelW = 64;
    // The children are placed by computed positions and not by a layout, so they would not follow
    // a change of size.
    setFixedSize(w, h);

    auto* volumeLabel = new QLabel(StaticText(0), this);
    WhiteText(volumeLabel);
    volumeLabel->setGeometry(margin, margin, labelW, 24);
    volumeLabel->setBuddy(m_pVolume);
    m_pVolume->setObjectName(QStringLiteral("combo1132"));
    m_pVolume->setGeometry(margin + labelW, margin, w - 2 * margin - labelW, 24);

    auto* timeLabel = new QLabel(ControlText(1168), this);
    timeLabel->setObjectName(QStringLiteral("static1168"));
    WhiteText(timeLabel);
    timeLabel->setGeometry(margin, margin + 34, labelW, 26);
    m_pBanner = FilledPanel(this, kBanner, "banner1169");
    m_pBanner->setGeometry(margin + labelW, margin + 34, w - 2 * margin - labelW, 26);
    m_pTime = new QLabel(ControlText(1170), m_pBanner);
    m_pTime->setObjectName(QStringLiteral("static1170"));
    WhiteText(m_pTime);
    m_pTime->setGeometry(8, 0, m_pBanner->width() - 16, 26);
    timeLabel->setBuddy(m_pTime);

    // Row labels stand in pixels beside the chart's rows, so they stay level
    // with the bars whatever the dialog font.
    const int panelTop = margin + 72, rowLabelW = 150, inset = 8;
    m_pPanel = FilledPanel(this, kPanel, "panel1167");
    m_pPanel->setGeometry(margin, panelTop, w - 2 * margin, CHART_ROWS * CHART_ROW_PITCH + 2 * inset);
    m_pChart = new CHddChartCtrl(m_pPanel);
    // The height leaves out the gap after the last row: pitch minus bar height is the space
    // between two bars, and nothing follows the last one.
    m_pChart->setGeometry(inset + rowLabelW, inset, m_pPanel->width() - 2 * inset - rowLabelW,
                          CHART_ROWS * CHART_ROW_PITCH - (CHART_ROW_PITCH - CHART_BAR_HEIGHT));
    for (int i = 0; i < kRows; ++i) {
        auto* label = new QLabel(m_pPanel);
        label->setObjectName(QStringLiteral("static%1").arg(1134 + i));
        WhiteText(label);
        label->setGeometry(inset, inset + CHART_ROW_PITCH * i, rowLabelW - inset, CHART_BAR_HEIGHT);
        label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        m_RowLabels[static_cast<size_t>(i)] = label;
    }

    m_pViewButton = new QPushButton(this);
    m_pViewButton->setObjectName(QStringLiteral("button4"));
    m_pViewButton->hide();
    auto* done = new QPushButton(ControlText(2), this);
    done->setObjectName(QStringLiteral("button2"));
    done->setGeometry(w - margin - 100, h - margin - 28, 100, 28);
    connect(done, &QPushButton::clicked, this, &QDialog::reject);
    // Connected before the combo box has any rows, so code that later fills it or sets its row
    // blocks the signal first.
    connect(m_pVolume, &QComboBox::currentIndexChanged, this, [this] { OnSelchangeVolume(); });
}

bool CHddAnalysisDlg::OnInitDialog() {
    FillRowLabels();
    FillVolumeCombo();
    UpdateViewMode();
    m_pChart->Attach(this, m_Disks.DiskList());
    m_pChart->DrawOverview();
    {
        // Keeps OnSelchangeVolume from running in the middle of the set-up; the ShowLogTimeRange
        // call below sets the selection instead.
        const QSignalBlocker block(m_pVolume);
        m_pVolume->setCurrentIndex(0);
    }
    ShowLogTimeRange(0, 0);
    m_pViewButton->hide();
    return true;
}

// Label i stands for disk i, and a row without a disk gets dashes.
void CHddAnalysisDlg::FillRowLabels() {
    for (int i = 0; i < kRows; ++i) {
        const auto disk = m_Disks.GetDisk(i);
        m_RowLabels[static_cast<size_t>(i)]->setText(disk ? FromUtf8(disk->DisplayName())
                                                          : QStringLiteral("----------"));
    }
}

void CHddAnalysisDlg::FillVolumeCombo() {
    // Clearing the list and inserting its first row both change the current index, which would
    // otherwise count as a choice by the operator.
    const QSignalBlocker block(m_pVolume);
    m_pVolume->clear();
    // Rows are inserted in disk order because OnSelchangeVolume and SelectLog use the row number
    // as the disk number.
    for (int i = 0; i < m_Disks.GetDiskCount(); ++i) {
        const auto disk = m_Disks.GetDisk(i);
        m_pVolume->insertItem(
            i, FromUtf8(DiskCaption(disk->DisplayName(), ComputeDiskUsage(*disk), disk->CapacitySectors(), true)));
    }
}

void CHddAnalysisDlg::UpdateViewMode() {
    // Only the disk overview exists: the combo stays usable, the legend hidden.
    m_pVolume->setEnabled(m_bViewOverview);
    m_pViewButton->setText(LoadText(IDS_VIEW_ANALYSIS));
}

// The pair is stored even when that disk or log does not exist; the banner is then empty, as it is
// with no disks at all.
void CHddAnalysisDlg::ShowLogTimeRange(int disk, int log) {
    m_nSelDisk = disk;
    m_nSelLog = log;
    const auto reader = m_Disks.GetDisk(disk);
    const HddLogEntry* e = reader ? reader->Log(log) : nullptr;
    m_strTimeRange = e ? FromUtf8(LogTimeRangeText(e->dwStartTime, e->dwEndTime)) : QString();
    m_pTime->setText(m_strTimeRange);
}

void CHddAnalysisDlg::SelectLog(int disk, int log) {
    {
        // Without the blocker, SelectLog(2, 5) coming from disk 0 would run OnSelchangeVolume,
        // which sets the chart to disk 2, log 0, while the banner ends up showing log 5.
        const QSignalBlocker block(m_pVolume);
        m_pVolume->setCurrentIndex(disk);
    }
    ShowLogTimeRange(disk, log);
}

void CHddAnalysisDlg::OnSelchangeVolume() {
    const int d = m_pVolume->currentIndex();
    // An index of -1 means no row is selected. Choosing the disk already shown returns here too,
    // so its selected log is not reset to 0.
    if (d < 0 || d == m_nSelDisk) return;
    ShowLogTimeRange(d, 0);
    // The selection is set before the redraw so that the new drawing can show it.
    m_pChart->SetSelection(d, 0);
    m_pChart->DrawOverview();
}

// Hands the chart's selection to m_Disks before accept, so the current disk and log are already
// set when the caller sees the dialog end with OK.
void CHddAnalysisDlg::PlaySelectedLog() {
    m_Disks.SetCurrentDiskAndLog(m_pChart->SelectedDisk(), m_pChart->SelectedLog());
    accept();
}
