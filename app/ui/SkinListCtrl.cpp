/*
 * Sets up a single-selection tree widget whose own scroll bars are hidden and replaced by two
 * skinned ones outside its frame. The native bars still hold the range and value that the skinned
 * ones read and change. Each move or resize places the skinned bars again, and tooltip events are
 * answered from a map keyed by cell.
 */
#include "app/ui/SkinListCtrl.h"

#include <QHelpEvent>
#include <QScrollBar>
#include <QToolTip>

#include "app/ui/SkinHeaderCtrl.h"
#include "app/ui/SkinScrollBar.h"

CSkinListCtrl::CSkinListCtrl(QWidget* parent) : QTreeWidget(parent), m_pHeader(new CSkinHeaderCtrl(this)) {
    setObjectName(QStringLiteral("list1261"));
    setHeader(m_pHeader);
    setRootIsDecorated(false);
    setUniformRowHeights(true);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setFrameShape(QFrame::NoFrame);
    QPalette pal = palette();
    // The selection keeps its colours whether or not the list has the focus.
    for (auto group : {QPalette::Active, QPalette::Inactive}) {
        pal.setColor(group, QPalette::Highlight, QColor(0, 160, 230));
        pal.setColor(group, QPalette::HighlightedText, QColor(240, 240, 240));
        pal.setColor(group, QPalette::Base, Qt::white);
    }
    setPalette(pal);
    QFont f = font();
    f.setPixelSize(11);
    setFont(f);
}

void CSkinListCtrl::InitScrollBars() {
    // The bars need the list's parent as their own, so without one this waits for a later call.
    // Both are created together, which is why testing one is enough.
    if (m_pVBar || !parentWidget()) return;
    m_pVBar = new CSkinScrollBar(Qt::Vertical, this, parentWidget());
    m_pHBar = new CSkinScrollBar(Qt::Horizontal, this, parentWidget());
    PositionScrollBars();
}

void CSkinListCtrl::PositionScrollBars() {
    if (!m_pVBar) return;
    const QRect r = geometry();
    // A 300x100 list at (10, 20) gets a vertical bar at (310, 20) of 12x112 and a horizontal one
    // at (10, 120) of 301x12. The vertical bar thus fills the corner, and the two overlap by one
    // pixel column.
    m_pVBar->setGeometry(r.x() + r.width(), r.y(), 12, r.height() + 12);
    m_pHBar->setGeometry(r.x(), r.y() + r.height(), r.width() + 1, 12);
    // Follows the list's own hidden flag, so the bars count as shown even while the parent window
    // is not yet on screen.
    m_pVBar->setVisible(isVisible() || !isHidden());
    m_pHBar->setVisible(isVisible() || !isHidden());
    m_pVBar->UpdateThumb();
    m_pHBar->UpdateThumb();
}

void CSkinListCtrl::moveEvent(QMoveEvent* e) {
    QTreeWidget::moveEvent(e);
    PositionScrollBars();
}

void CSkinListCtrl::resizeEvent(QResizeEvent* e) {
    QTreeWidget::resizeEvent(e);
    PositionScrollBars();
}

bool CSkinListCtrl::SetTooltipText(int rowFromBottom, int column, const std::string& text) {
    m_Tooltips.Set(rowFromBottom, column, text);
    return true;
}

std::optional<std::string> CSkinListCtrl::TooltipAt(QPoint pt) const {
    const QModelIndex index = indexAt(pt);
    if (!index.isValid()) return std::nullopt;
    // The row count is passed because the map counts rows from the bottom.
    return m_Tooltips.FindFromTop(topLevelItemCount(), index.row(), index.column());
}

bool CSkinListCtrl::viewportEvent(QEvent* e) {
    if (e->type() == QEvent::ToolTip) {
        auto* help = static_cast<QHelpEvent*>(e);
        if (auto text = TooltipAt(help->pos()))
            QToolTip::showText(help->globalPos(), QString::fromUtf8(text->c_str()).left(80), viewport());
        else
            QToolTip::hideText();
        // Handled even without a text, so the base class does not look for a tooltip of its own.
        return true;
    }
    return QTreeWidget::viewportEvent(e);
}
