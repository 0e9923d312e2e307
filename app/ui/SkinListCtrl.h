#pragma once
// The event list: report rows with the skin's header, fixed selection
// colours, the two bitmap scroll bars outside the list, and per-cell
// tooltips kept by row from the bottom.
#include <QTreeWidget>

#include "app/SkinMath.h"

class CSkinHeaderCtrl;
class CSkinScrollBar;

class CSkinListCtrl : public QTreeWidget {
    Q_OBJECT
public:
    static constexpr int IDC = 1261;
    explicit CSkinListCtrl(QWidget* parent = nullptr);
    // Creates the bars as the list's siblings.
    void InitScrollBars();
    // After the list moved or changed size.
    void PositionScrollBars();
    bool SetTooltipText(int rowFromBottom, int column, const std::string& text);
    void RemoveTooltipEntry(int rowFromBottom) { m_Tooltips.RemoveRow(rowFromBottom); }
    void ClearTooltipMap() { m_Tooltips.Clear(); }
    const CTooltipMap& Tooltips() const { return m_Tooltips; }
    // The tooltip of the cell at a point of the list's viewport.
    std::optional<std::string> TooltipAt(QPoint viewportPoint) const;
    CSkinScrollBar* HBar() const { return m_pHBar; }
    CSkinScrollBar* VBar() const { return m_pVBar; }

protected:
    bool viewportEvent(QEvent* e) override;
    void moveEvent(QMoveEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;

private:
    CSkinHeaderCtrl* m_pHeader;
    CSkinScrollBar* m_pHBar = nullptr;
    CSkinScrollBar* m_pVBar = nullptr;
    CTooltipMap m_Tooltips;
};
