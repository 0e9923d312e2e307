#pragma once
// The event list (control 1261) in the skinned list control: the rows and
// tooltips that the event logic keeps through IEventListView, drawn with the
// skin's header and bitmap scroll bars. The bars follow the list when the
// window moves it into its client area and when it is shown or hidden.
#include <QString>

#include "app/ui/SkinListCtrl.h"
#include "dvr/EventListView.h"

class CSkinEventList : public CSkinListCtrl, public IEventListView {
    Q_OBJECT
public:
    explicit CSkinEventList(QWidget* parent = nullptr);

    // The columns and their titles, colours and header drag (again after a language change).
    void InitEventList();
    // The row under a point of the viewport, -1 below the last row.
    int HitTest(const QPoint& viewportPos) const;
    int SelectedRow() const;
    using CSkinListCtrl::TooltipAt;
    // The tooltip of a cell by row from the top; empty when it has none.
    QString TooltipAt(int nRow, int nColumn) const;

    // IEventListView
    void InsertRow(const std::string& strUnit, const std::string& strEvent, const std::string& strDate) override;
    void DeleteRow(int nRow) override;
    void DeleteAllRows() override;
    int RowCount() const override { return topLevelItemCount(); }
    std::string RowText(int nRow, int nColumn) const override;
    void SetTooltipText(int nRowFromBottom, int nColumn, const std::string& strText) override;
    void ClearTooltipMap() override { CSkinListCtrl::ClearTooltipMap(); }

protected:
    bool event(QEvent* e) override;
};
