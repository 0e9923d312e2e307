#pragma once
// The items of the pages' trees carry their data (a site, unit, channel or
// file index) and their image number beside the icon drawn.
#include <QIcon>
#include <QTreeWidgetItem>
#include <vector>

constexpr int kTreeDataRole = Qt::UserRole;
constexpr int kTreeImageRole = Qt::UserRole + 1;

inline int TreeItemData(const QTreeWidgetItem* p) {
    return p ? p->data(0, kTreeDataRole).toInt() : -1;
}

inline int TreeItemImage(const QTreeWidgetItem* p) {
    return p ? p->data(0, kTreeImageRole).toInt() : -1;
}

// The image number, and its icon when the page has one of that number.
inline void SetTreeItemImage(QTreeWidgetItem* p, int image, const std::vector<QIcon>& icons) {
    p->setData(0, kTreeImageRole, image);
    if (image >= 0 && image < static_cast<int>(icons.size())) p->setIcon(0, icons[static_cast<size_t>(image)]);
}
