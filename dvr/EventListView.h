#pragma once
// What the event list logic needs of the list control (control 1261): rows
// of three texts inserted at the top, and tooltip texts kept under row
// numbers counted from the bottom (the oldest row is 0), so that a row
// inserted at the top moves no older row's key.
#include <string>

class IEventListView {
public:
    enum Column { kUnit = 0, kEvent = 1, kDate = 2 };
    virtual ~IEventListView() = default;
    virtual void InsertRow(const std::string& strUnit, const std::string& strEvent, const std::string& strDate) = 0;
    virtual void DeleteRow(int nRow) = 0;
    virtual void DeleteAllRows() = 0;
    virtual int RowCount() const = 0;
    virtual std::string RowText(int nRow, int nColumn) const = 0;
    virtual void SetTooltipText(int nRowFromBottom, int nColumn, const std::string& strText) = 0;
    virtual void ClearTooltipMap() = 0;
};
