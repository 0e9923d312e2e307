#pragma once
// The event list (control 1261) as a plain Qt list: three columns UNIT,
// EVENT and DATE, newest row first, tooltip texts kept under row numbers
// counted from the bottom. It stands in for the skinned list until that
// control is in the window; both serve the same IEventListView.
#include <QString>
#include <QTreeWidget>
#include <array>
#include <vector>

#include "dvr/EventListView.h"

class CEventListBox : public QTreeWidget, public IEventListView {
    Q_OBJECT
public:
    static constexpr int IDC = 1261;

    explicit CEventListBox(QWidget* parent = nullptr);

    // The columns and their titles, font and colours (once).
    void InitEventList();
    // The row under a point of the viewport, -1 below the last row.
    int HitTest(const QPoint& viewportPos) const;
    int SelectedRow() const;
    // The tooltip a cell shows, as looked up when the mouse rests on it.
    QString TooltipAt(int nRow, int nColumn) const;

    // IEventListView
    void InsertRow(const std::string& strUnit, const std::string& strEvent, const std::string& strDate) override;
    void DeleteRow(int nRow) override;
    void DeleteAllRows() override;
    int RowCount() const override { return topLevelItemCount(); }
    std::string RowText(int nRow, int nColumn) const override;
    void SetTooltipText(int nRowFromBottom, int nColumn, const std::string& strText) override;
    void ClearTooltipMap() override;

protected:
    bool viewportEvent(QEvent* e) override;

private:
    // By row from the bottom, then column (the map's key row x 100 + column);
    // cleared without giving its room back, as a full list rebuilds it often.
    std::vector<std::array<QString, 3>> m_Tooltips;
};
