#pragma once
// The HDD Analysis dialog's chart (control 1115): one bar per disk, one
// segment per log, drawn into an off-screen picture of the control's size.
// A click selects a log; the context menu's Play asks the owner to play it.
#include <QImage>
#include <QWidget>
#include <functional>
#include <vector>

#include "recorded/HddChart.h"

class CHddAnalysisDlg;
class QAction;
class QMenu;
class HddReader;

class CHddChartCtrl : public QWidget {
    Q_OBJECT
public:
    static constexpr int IDC = 1115;
    static constexpr uint32_t kMenuId = 233;
    explicit CHddChartCtrl(QWidget* parent = nullptr);

    // The owner (may be null) and the disks, in the order of the disk array.
    void Attach(CHddAnalysisDlg* owner, std::vector<const HddReader*> disks);
    void DrawOverview();
    ChartHit HitTestLog(const QPoint& point) const;
    // Tells the owner and redraws when the selection changes.
    void SelectLog(int disk, int log);
    // Stores the selection without drawing.
    void SetSelection(int disk, int log);
    int SelectedDisk() const { return m_nSelDisk; }
    int SelectedLog() const { return m_nSelLog; }
    static double Percent(uint64_t part, uint64_t whole);
    const QImage& Picture() const { return m_Picture; }

    // Runs the context menu and returns the chosen item; unset: exec() (tests choose).
    void SetPopupRunner(std::function<QAction*(QMenu&, const QPoint&)> fn) { m_fnPopup = std::move(fn); }

    void OnLButtonDown(const QPoint& point);
    void OnContextMenu(const QPoint& screenPoint);
    void OnPlay();

protected:
    void paintEvent(QPaintEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void contextMenuEvent(QContextMenuEvent* e) override;

private:
    CHddAnalysisDlg* m_pOwner = nullptr;
    std::vector<const HddReader*> m_Disks;
    std::vector<std::vector<uint64_t>> m_Spans;
    QImage m_Picture;
    int m_nSelDisk = 0;
    int m_nSelLog = 0;
    std::function<QAction*(QMenu&, const QPoint&)> m_fnPopup;
};
