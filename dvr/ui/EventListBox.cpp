/*
 * Keeps event rows in a three-column tree widget and their tooltips in a separate vector. Tooltip
 * slots count from the bottom row, so a row inserted at the top leaves the slots of older rows
 * valid. On a tooltip event, viewportEvent finds the cell and TooltipAt turns its row into a slot.
 * Rows and tooltips change through separate calls, so the caller has to keep the two in step.
 */
#include "dvr/ui/EventListBox.h"

#include <QHeaderView>
#include <QHelpEvent>
#include <QToolTip>

#include "platform/StringIds.h"
#include "uikit/UiText.h"

CEventListBox::CEventListBox(QWidget* parent) : QTreeWidget(parent) {
    setObjectName(QStringLiteral("list1261"));
    setContextMenuPolicy(Qt::CustomContextMenu);
}

void CEventListBox::InitEventList() {
    QPalette pal = palette();
    pal.setColor(QPalette::Base, QColor(255, 255, 255));
    pal.setColor(QPalette::Text, QColor(0, 0, 0));
    setPalette(pal);
    QFont f = font();
    f.setPixelSize(11);
    setFont(f);
    setColumnCount(3);
    setHeaderLabels({LoadText(IDS_EVENT_COLUMN_UNIT), LoadText(IDS_EVENT_COLUMN_EVENT),
                     LoadText(IDS_EVENT_COLUMN_DATE)});
    setColumnWidth(0, 80);
    setColumnWidth(1, 150);
    setColumnWidth(2, 450);
    setRootIsDecorated(false);
    setUniformRowHeights(true);
    setAllColumnsShowFocus(true);  // full-row select
    setSelectionBehavior(QAbstractItemView::SelectRows);
    header()->setSectionsMovable(true);  // header drag and drop
    header()->setStretchLastSection(false);
    setAccessibleName(LoadText(IDS_EVENT_LIST_NAME));
}

int CEventListBox::HitTest(const QPoint& pos) const {
    QTreeWidgetItem* item = itemAt(pos);
    return item ? indexOfTopLevelItem(item) : -1;
}

// Takes the smallest row number, because selectedItems() promises no order; -1 means nothing is
// selected.
int CEventListBox::SelectedRow() const {
    const QList<QTreeWidgetItem*> items = selectedItems();
    int best = -1;
    for (QTreeWidgetItem* it : items) {
        int r = indexOfTopLevelItem(it);
        if (r >= 0 && (best < 0 || r < best)) best = r;
    }
    return best;
}

QString CEventListBox::TooltipAt(int nRow, int nColumn) const {
    if (nRow < 0 || nRow >= RowCount()) return QString();
    // With 5 rows, row 0 uses slot 4. After one more insert the same item is row 1 of 6, and 6 - 1
    // - 1 is slot 4 again.
    const size_t s = static_cast<size_t>(RowCount() - nRow - 1);
    if (nColumn < 0 || nColumn > 2 || s >= m_Tooltips.size()) return QString();
    return m_Tooltips[s][static_cast<size_t>(nColumn)];
}

void CEventListBox::InsertRow(const std::string& strUnit, const std::string& strEvent, const std::string& strDate) {
    auto* item = new QTreeWidgetItem({FromUtf8(strUnit), FromUtf8(strEvent), FromUtf8(strDate)});
    insertTopLevelItem(0, item);
}

void CEventListBox::DeleteRow(int nRow) {
    // takeTopLevelItem hands the item over to the caller, so it must be deleted here. For a row
    // out of range it returns null, and the delete does nothing.
    delete takeTopLevelItem(nRow);
}

void CEventListBox::DeleteAllRows() {
    clear();
}

std::string CEventListBox::RowText(int nRow, int nColumn) const {
    QTreeWidgetItem* item = topLevelItem(nRow);
    return item ? item->text(nColumn).toStdString() : std::string();
}

void CEventListBox::SetTooltipText(int nRowFromBottom, int nColumn, const std::string& strText) {
    if (nRowFromBottom < 0 || nColumn < 0 || nColumn > 2) return;
    const size_t s = static_cast<size_t>(nRowFromBottom);
    // Slots skipped by the growth hold empty strings, which show no tooltip.
    if (s >= m_Tooltips.size()) m_Tooltips.resize(s + 1);
    m_Tooltips[s][static_cast<size_t>(nColumn)] = FromUtf8(strText);
}

void CEventListBox::ClearTooltipMap() {
    m_Tooltips.clear();
}

bool CEventListBox::viewportEvent(QEvent* e) {
    if (e->type() != QEvent::ToolTip) return QTreeWidget::viewportEvent(e);
    auto* help = static_cast<QHelpEvent*>(e);
    const QModelIndex index = indexAt(help->pos());
    const QString text = index.isValid() ? TooltipAt(index.row(), index.column()) : QString();
    if (text.isEmpty())
        QToolTip::hideText();
    else
        QToolTip::showText(help->globalPos(), text, viewport(), visualRect(index));
    // The event counts as handled even without a text, so the base class never looks for a tooltip
    // of its own.
    return true;
}
