/*
 * Keeps event rows in a three-column tree widget, with a new row going in at the top. Tooltips are
 * stored by distance from the bottom row, so such an insertion leaves the stored positions valid.
 * Callers ask by row from the top, and the lookup gets the current row count to convert. The list
 * also moves, shows and hides its two scroll bars when its own parent or visibility changes.
 */
#include "app/ui/SkinEventList.h"

#include <QEvent>
#include <QHeaderView>

#include "app/ui/SkinScrollBar.h"
#include "platform/StringIds.h"
#include "uikit/UiText.h"

CSkinEventList::CSkinEventList(QWidget* parent) : CSkinListCtrl(parent) {
    setContextMenuPolicy(Qt::CustomContextMenu);
}

void CSkinEventList::InitEventList() {
    // Does nothing once the bars exist, so this method can run again to reload the titles.
    InitScrollBars();
    QPalette pal = palette();
    for (auto group : {QPalette::Active, QPalette::Inactive}) {
        pal.setColor(group, QPalette::Base, QColor(255, 255, 255));
        pal.setColor(group, QPalette::Text, QColor(0, 0, 0));
    }
    setPalette(pal);
    setColumnCount(3);
    setHeaderLabels({LoadText(IDS_EVENT_COLUMN_UNIT), LoadText(IDS_EVENT_COLUMN_EVENT),
                     LoadText(IDS_EVENT_COLUMN_DATE)});
    setColumnWidth(0, 80);
    setColumnWidth(1, 150);
    setColumnWidth(2, 450);
    setAllColumnsShowFocus(true);  // full-row select
    header()->setSectionsMovable(true);  // header drag and drop
    // Without stretching, the columns keep their 80 + 150 + 450 = 680 pixels, and a narrower list
    // scrolls sideways.
    header()->setStretchLastSection(false);
    setAccessibleName(LoadText(IDS_EVENT_LIST_NAME));
}

int CSkinEventList::HitTest(const QPoint& pos) const {
    QTreeWidgetItem* item = itemAt(pos);
    return item ? indexOfTopLevelItem(item) : -1;
}

int CSkinEventList::SelectedRow() const {
    int best = -1;
    for (QTreeWidgetItem* it : selectedItems()) {
        const int r = indexOfTopLevelItem(it);
        // Keeps the topmost selected row; the result stays -1 when nothing is selected.
        if (r >= 0 && (best < 0 || r < best)) best = r;
    }
    return best;
}

QString CSkinEventList::TooltipAt(int nRow, int nColumn) const {
    if (nRow < 0 || nRow >= RowCount()) return QString();
    const auto text = Tooltips().FindFromTop(RowCount(), nRow, nColumn);
    return text ? FromUtf8(*text) : QString();
}

void CSkinEventList::InsertRow(const std::string& strUnit, const std::string& strEvent, const std::string& strDate) {
    insertTopLevelItem(0, new QTreeWidgetItem({FromUtf8(strUnit), FromUtf8(strEvent), FromUtf8(strDate)}));
}

// takeTopLevelItem() hands over ownership, so the row must be deleted here; for a bad index it
// returns null and the delete does nothing.
void CSkinEventList::DeleteRow(int nRow) { delete takeTopLevelItem(nRow); }

// Removes the rows but not the header titles or the tooltip entries; ClearTooltipMap() drops
// those.
void CSkinEventList::DeleteAllRows() { clear(); }

std::string CSkinEventList::RowText(int nRow, int nColumn) const {
    QTreeWidgetItem* item = topLevelItem(nRow);
    return item ? item->text(nColumn).toStdString() : std::string();
}

void CSkinEventList::SetTooltipText(int nRowFromBottom, int nColumn, const std::string& strText) {
    // Columns run from 0 to 2; anything else is ignored.
    if (nRowFromBottom < 0 || nColumn < 0 || nColumn > 2) return;
    CSkinListCtrl::SetTooltipText(nRowFromBottom, nColumn, strText);
}

bool CSkinEventList::event(QEvent* e) {
    const bool handled = CSkinListCtrl::event(e);
    switch (e->type()) {
        case QEvent::ParentChange:
            // The bars are the list's siblings: they go where the list goes.
            if (HBar() && parentWidget()) {
                for (QWidget* bar : {static_cast<QWidget*>(HBar()), static_cast<QWidget*>(VBar())})
                    bar->setParent(parentWidget());
                // setParent() hides a widget, so the bars must be placed and shown again here.
                PositionScrollBars();
            } else {
                // The first parent creates the bars; if they exist and the parent is gone, this
                // call returns at once.
                InitScrollBars();
            }
            break;
        case QEvent::Show:
        case QEvent::Hide:
            // Full screen hides the list; its bars must not stay over the screen.
            if (HBar() && !e->spontaneous()) PositionScrollBars();
            break;
        default: break;
    }
    return handled;
}
