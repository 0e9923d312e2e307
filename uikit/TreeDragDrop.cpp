/*
 * Recognises a drag that starts in a tree and a drop onto a screen widget, leaving the actions to
 * the hooks. The owner passes events to Filter, which matches them against the tree's viewport or
 * the screen. MakeDrag builds the drag object with the mime type that Filter later looks for.
 */
#include "uikit/TreeDragDrop.h"

#include <QApplication>
#include <QDrag>
#include <QDropEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QTreeWidget>

CTreeDragDrop::CTreeDragDrop(QWidget* source, const char* mime, Hooks hooks)
    : m_pSource(source), m_szMime(mime), m_Hooks(std::move(hooks)) {}

void CTreeDragDrop::SetCursors(const QPixmap& allowed, const QPixmap& refused) {
    m_DropCursor = allowed;
    m_NoDropCursor = refused;
}

QDrag* CTreeDragDrop::MakeDrag(QTreeWidgetItem* item, int data, bool allowed) const {
    auto* drag = new QDrag(m_pSource);
    auto* mime = new QMimeData;
    // The number travels as decimal text, so 42 is stored as the bytes "42".
    mime->setData(QString::fromLatin1(m_szMime), QByteArray::number(data));
    drag->setMimeData(mime);
    drag->setPixmap(item->icon(0).pixmap(16, 16));
    if (!m_DropCursor.isNull() && allowed) drag->setDragCursor(m_DropCursor, Qt::MoveAction);
    if (!m_NoDropCursor.isNull()) {
        drag->setDragCursor(m_NoDropCursor, Qt::IgnoreAction);
        // A refused item shows the no-drop cursor even over a target that accepts the move.
        if (!allowed) drag->setDragCursor(m_NoDropCursor, Qt::MoveAction);
    }
    return drag;
}

bool CTreeDragDrop::Filter(QTreeWidget* tree, QWidget* screen, QObject* watched, QEvent* event) {
    if (tree && watched == tree->viewport()) {
        if (event->type() == QEvent::MouseButtonPress) {
            auto* me = static_cast<QMouseEvent*>(event);
            // Remembered but not consumed, so the tree still handles the click itself.
            if (me->button() == Qt::LeftButton) m_DragStart = me->position().toPoint();
        } else if (event->type() == QEvent::MouseMove) {
            auto* me = static_cast<QMouseEvent*>(event);
            if ((me->buttons() & Qt::LeftButton) &&
                (me->position().toPoint() - m_DragStart).manhattanLength() >= QApplication::startDragDistance())
                if (QTreeWidgetItem* item = tree->itemAt(m_DragStart)) {
                    if (m_Hooks.startDrag) m_Hooks.startDrag(item);
                    return true;
                }
        }
    } else if (screen && watched == screen) {
        if (event->type() == QEvent::DragEnter || event->type() == QEvent::DragMove) {
            auto* de = static_cast<QDropEvent*>(event);
            // Without a mayDrop hook the drag is not accepted here.
            if (de->mimeData()->hasFormat(QString::fromLatin1(m_szMime)) && m_Hooks.mayDrop && m_Hooks.mayDrop()) {
                de->acceptProposedAction();
                return true;
            }
        } else if (event->type() == QEvent::Drop) {
            auto* de = static_cast<QDropEvent*>(event);
            if (de->mimeData()->hasFormat(QString::fromLatin1(m_szMime))) {
                // The point is in the screen widget's own coordinates.
                const QPoint p = de->position().toPoint();
                de->acceptProposedAction();
                if (m_Hooks.drop) m_Hooks.drop(p);
                return true;
            }
        }
    }
    // False lets the event take its normal course.
    return false;
}
