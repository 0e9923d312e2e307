#pragma once
// "HDD Analysis": the volume combo, the chart of every disk's logs and the
// chosen log's time range. Play on the chart makes that log the main
// dialog's current disk and log and ends the dialog with OK; Done cancels.
#include <QLabel>
#include <array>

#include "uikit/DialogBase.h"

class QComboBox;
class QPushButton;
class CDvrDisks;
class CHddChartCtrl;

class CHddAnalysisDlg : public CDialogBase {
    Q_OBJECT
public:
    static constexpr int IDD = 231;
    static constexpr int kRows = 16;
    CHddAnalysisDlg(CDvrDisks& disks, QWidget* parent = nullptr);

    void FillRowLabels();
    void FillVolumeCombo();
    void UpdateViewMode();
    void ShowLogTimeRange(int disk, int log);
    // From the chart: the disk's combo line and the log's time range.
    void SelectLog(int disk, int log);
    void OnSelchangeVolume();
    void PlaySelectedLog();

    int SelectedDisk() const { return m_nSelDisk; }
    int SelectedLog() const { return m_nSelLog; }
    QString TimeRangeText() const { return m_strTimeRange; }
    CHddChartCtrl* Chart() const { return m_pChart; }
    QComboBox* VolumeCombo() const { return m_pVolume; }
    QLabel* TimeLabel() const { return m_pTime; }
    QLabel* RowLabel(int row) const { return m_RowLabels[static_cast<size_t>(row)]; }

protected:
    bool OnInitDialog() override;

private:
    CDvrDisks& m_Disks;
    QComboBox* m_pVolume;
    QLabel* m_pTime;
    QWidget* m_pBanner;
    QWidget* m_pPanel;
    CHddChartCtrl* m_pChart;
    QPushButton* m_pViewButton;
    std::array<QLabel*, kRows> m_RowLabels{};
    QString m_strTimeRange;
    int m_nSelDisk = 0;
    int m_nSelLog = 0;
    bool m_bViewOverview = true;
};
