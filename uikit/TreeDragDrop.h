#pragma once
// The drag of a tree item onto the video screen, as the Live, Playback and
// Media pages share it: the gesture on the tree's viewport, the drag object
// with the drop and no-drop cursors, and the screen's enter, move and drop.
// What may drop and what a drop does stay the page's own.
#include <QPixmap>
#include <QPoint>
#include <functional>

class QDrag;
class QEvent;
class QObject;
class QTreeWidget;
class QTreeWidgetItem;
class QWidget;

class CTreeDragDrop {
public:
    struct Hooks {
        std::function<void(QTreeWidgetItem*)> startDrag;  // the gesture began on an item
        std::function<bool()> mayDrop;                    // over the screen: accept the drag?
        std::function<void(const QPoint&)> drop;          // dropped at this point of the screen
    };

    CTreeDragDrop(QWidget* source, const char* mime, Hooks hooks);

    void SetCursors(const QPixmap& allowed, const QPixmap& refused);
    // A drag carrying the item's data; an item that may not drop shows the
    // refusing cursor over the screen too (the screen does not accept it).
    QDrag* MakeDrag(QTreeWidgetItem* item, int data, bool allowed) const;
    // For the page's eventFilter, watching the tree's viewport and the screen:
    // true when the event was taken.
    bool Filter(QTreeWidget* tree, QWidget* screen, QObject* watched, QEvent* event);

private:
    QWidget* m_pSource;
    const char* m_szMime;
    Hooks m_Hooks;
    QPoint m_DragStart;
    QPixmap m_DropCursor;
    QPixmap m_NoDropCursor;
};
