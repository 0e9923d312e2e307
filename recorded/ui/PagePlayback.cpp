/*
 * Runs a page that lists playable units in a tree, connects one for remote playback and switches
 * viewing and saving per channel. An item's picture is its state: menus, commands and drops branch
 * on ImageOf, while DataOf carries the address-book index of a unit or the zero-based number of a
 * channel. A connect from the menu or a drop goes to the connector, then AfterConnect gives the
 * unit its channel items. View and save toggle bits in the masks of the shared main-dialog state.
 * m_hConnectedItem and m_hDragItem are raw pointers into the tree, so code that deletes items must
 * reset them.
 */
#include "recorded/ui/PagePlayback.h"

#include <QApplication>
#include <QCheckBox>
#include <QDateEdit>
#include <QDrag>
#include <QDropEvent>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QTimeEdit>
#include <QTreeWidget>

#include "addressbook/AddressBook.h"
#include "uikit/TreeDragDrop.h"
#include "uikit/TreeItems.h"
#include "app/MainDialogState.h"
#include "app/MainLayout.h"
#include "platform/CommandIds.h"
#include "platform/StringIds.h"
#include "recorded/MediaListing.h"
#include "recorded/PlaybackConnector.h"
#include "video/ui/VideoScreen.h"

namespace {
constexpr int kDataRole = kTreeDataRole;
constexpr int kImageRole = kTreeImageRole;
const char* const kDragMime = "application/x-qdvr-playback-item";

QIcon MakeIcon(int index) {
    QPixmap pm(16, 16);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    auto computer = [&](QColor screen) {
        p.setPen(QColor(50, 50, 60));
        p.setBrush(screen);
        p.drawRect(2, 2, 12, 8);
        p.drawRect(5, 12, 6, 2);
    };
    auto camcorder = [&](QColor body) {
        p.setPen(body.darker(170));
        p.setBrush(body);
        p.drawRoundedRect(1, 5, 10, 8, 2, 2);
        p.drawPolygon(QPolygon({QPoint(11, 8), QPoint(15, 5), QPoint(15, 13), QPoint(11, 10)}));
    };
    auto tapes = [&](int x) {
        p.setPen(QColor(40, 40, 40));
        p.setBrush(QColor(200, 60, 50));
        p.drawRect(x, 9, 6, 5);
    };
    switch (index) {
        case PB_IMG_UNIT_CONNECTED:
            computer(QColor(80, 200, 100));
            p.setPen(QPen(QColor(20, 120, 40), 2));
            p.drawLine(11, 14, 15, 10);
            break;
        case PB_IMG_UNIT_OFF:
            computer(QColor(170, 170, 170));
            p.setPen(QPen(QColor(210, 30, 30), 2));
            p.drawLine(4, 3, 12, 10);
            p.drawLine(12, 3, 4, 10);
            break;
        case PB_IMG_CH_SAVED:
            tapes(1);
            tapes(8);
            break;
        case PB_IMG_CH_VIEWED:
            camcorder(QColor(60, 120, 210));
            break;
        case PB_IMG_CH_BOTH:
            camcorder(QColor(60, 120, 210));
            tapes(9);
            break;
        case PB_IMG_CH_NONE:
            camcorder(QColor(180, 180, 180));
            p.setPen(QPen(QColor(210, 30, 30), 2));
            p.drawLine(1, 14, 15, 2);
            break;
        case PB_IMG_ROOT:
            p.setPen(QColor(40, 60, 100));
            p.setBrush(QColor(100, 150, 220));
            p.drawRect(0, 1, 7, 5);
            p.drawRect(9, 9, 7, 5);
            p.drawLine(3, 7, 3, 11);
            p.drawLine(3, 11, 9, 11);
            break;
        default:
            break;
    }
    p.end();
    return QIcon(pm);
}
}  // namespace

CPagePlayback::CPagePlayback(CAddressBook& book, CMainDialogState& state, CVideoScreen* pScreen, QWidget* parent)
    : CPageBase(IDD, parent),
      m_Book(book),
      m_State(state),
      m_pScreen(pScreen),
      m_pDate(new QDateEdit(QDate::currentDate(), this)),
      m_pTime(new QTimeEdit(QTime::currentTime(), this)),
      m_pPartition(new QCheckBox(ControlText(IDC_EVENT_PARTITION), this)),
      m_pTree(new QTreeWidget(this)) {
    CTreeDragDrop::Hooks drag;
    drag.startDrag = [this](QTreeWidgetItem* item) { StartDrag(item); };
    // Worked out at the time of the call and not cached, so a job started during the drag, or a
    // rebuild that cleared m_hDragItem, turns the drop down.
    drag.mayDrop = [this] { return DropAllowed(m_hDragItem); };
    drag.drop = [this](const QPoint& p) {
        // The pointer is moved out first, so the drag is over however DropOnScreen returns, and a
        // tree change inside it finds no drag item to look after.
        QTreeWidgetItem* item = m_hDragItem;
        m_hDragItem = nullptr;
        DropOnScreen(item, p.x(), p.y());
    };
    m_pDrag = std::make_unique<CTreeDragDrop>(this, kDragMime, std::move(drag));
    setObjectName(QStringLiteral("PagePlayback"));
    // Icons are stored in enum order, so the picture number of an item is also its index here;
    // PB_IMG_ROOT has to stay the highest value.
    for (int i = 0; i <= PB_IMG_ROOT; ++i) m_Images.push_back(MakeIcon(i));
    m_pDate->setObjectName(QStringLiteral("date1024"));
    m_pDate->setCalendarPopup(true);
    m_pDate->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    m_pDate->setAccessibleName(LoadText(IDS_PLAYBACK_START_DATE));
    m_pTime->setObjectName(QStringLiteral("time1023"));
    m_pTime->setDisplayFormat(QStringLiteral("HH:mm:ss"));
    m_pTime->setAccessibleName(LoadText(IDS_PLAYBACK_START_TIME));
    m_pPartition->setObjectName(QStringLiteral("check1302"));
    connect(m_pPartition, &QCheckBox::clicked, this, [this] { OnEventPartition(); });
    m_pTree->setObjectName(QStringLiteral("tree1273"));
    m_pTree->setHeaderHidden(true);
    m_pTree->setRootIsDecorated(true);
    m_pTree->setIconSize(QSize(16, 16));
    m_pTree->setContextMenuPolicy(Qt::CustomContextMenu);
    m_pTree->setAccessibleName(CaptionText());
    connect(m_pTree, &QWidget::customContextMenuRequested, this, [this](const QPoint& p) { OnContextMenu(p); });
    // Mouse and drag events of a tree arrive at its viewport, not at the QTreeWidget itself, hence
    // the filter there; the screen is filtered as the drop target.
    m_pTree->viewport()->installEventFilter(this);
    if (m_pScreen) {
        m_pScreen->setAcceptDrops(true);
        m_pScreen->installEventFilter(this);
    }
    Place();
}

void CPagePlayback::OnInitDialog() {
    InitPlaybackTree();
}

void CPagePlayback::resizeEvent(QResizeEvent* e) {
    CPageBase::resizeEvent(e);
    Place();
}

void CPagePlayback::Place() {
    QRect date = m_fnPlace ? m_fnPlace(LAYOUT_DATE_PICKER) : QRect();
    QRect time = m_fnPlace ? m_fnPlace(LAYOUT_TIME_PICKER) : QRect();
    QRect tree = m_fnPlace ? m_fnPlace(LAYOUT_PLAYBACK_TREE) : QRect();
    // One empty rectangle rejects all three, so layout positions and dialog-unit defaults never
    // mix.
    if (date.isEmpty() || time.isEmpty() || tree.isEmpty()) {
        date = DluRect(0, 1, 54, 14);
        time = DluRect(55, 1, 58, 14);
        tree = QRect(0, DluY(32), width(), std::max(0, height() - DluY(32)));
    } else {
        tree.setHeight(std::max(0, height() - tree.top()));
    }
    m_pDate->setGeometry(date);
    m_pTime->setGeometry(time);
    // QRect::bottom() is the last row inside the rectangle. With a date field at y 0 and 20 high
    // it is 19, so the box starts at 23; a tree at 50 then leaves 50 - 23 - 4 = 23 rows for it.
    // The box is given at least 16 rows, however tight the gap.
    const int boxTop = date.bottom() + 4;
    m_pPartition->setGeometry(2, boxTop, std::max(0, width() - 4), std::max(16, tree.top() - boxTop - 4));
    m_pTree->setGeometry(tree);
}

int CPagePlayback::ImageOf(const QTreeWidgetItem* p) {
    return TreeItemImage(p);
}

int CPagePlayback::DataOf(const QTreeWidgetItem* p) {
    return TreeItemData(p);
}

void CPagePlayback::SetImage(QTreeWidgetItem* p, int image) {
    SetTreeItemImage(p, image, m_Images);
}

// Rebuilds the tree from the address book. The clear deletes the items, so both tracked pointers
// are dropped with it. All units come back with the off picture; a session still running needs
// MarkConnectedUnit afterwards to be shown. Without a login the root stays empty.
void CPagePlayback::InitPlaybackTree() {
    m_pTree->clear();
    m_hConnectedItem = nullptr;
    m_hDragItem = nullptr;
    auto* root = new QTreeWidgetItem(m_pTree);
    root->setText(0, LoadText(IDS_TREE_UNITS));
    root->setData(0, kDataRole, 0);
    SetImage(root, PB_IMG_ROOT);
    // Connections and permissions are refreshed before the listing below reads m_ConnSiteArray and
    // asks IsSiteAllowed.
    m_Book.SyncConnectionTree();
    m_Book.LoadUserPermissions();
    if (m_Book.IsLoggedIn()) {
        const std::vector<int> units = ListPlaybackUnits(m_Book.m_UnitRecArray, m_Book.m_ConnSiteArray,
                                                         [this](int site) { return m_Book.IsSiteAllowed(site); });
        for (int i : units) {
            auto* item = new QTreeWidgetItem(root);
            item->setText(0, FromUtf8(m_Book.m_UnitRecArray[static_cast<size_t>(i)].unitDesc));
            // The array index goes with the item, so sorting by name does not disturb the link to
            // the record; reordering m_UnitRecArray would, until the tree is rebuilt.
            item->setData(0, kDataRole, i);
            SetImage(item, PB_IMG_UNIT_OFF);
        }
    }
    root->sortChildren(0, Qt::AscendingOrder);
    root->setExpanded(true);
}

QTreeWidgetItem* CPagePlayback::FindUnitItem(int nBookIndex) const {
    QTreeWidgetItem* root = m_pTree->topLevelItem(0);
    for (int i = 0; root && i < root->childCount(); ++i)
        if (DataOf(root->child(i)) == nBookIndex) return root->child(i);
    return nullptr;
}

// The old item is turned off before the new one is turned on, since SetUnitItemConnected
// overwrites m_hConnectedItem and the old item would no longer be known. An index with no item in
// the tree just turns the old one off.
void CPagePlayback::MarkConnectedUnit(int nBookIndex) {
    QTreeWidgetItem* item = FindUnitItem(nBookIndex);
    if (m_hConnectedItem && m_hConnectedItem != item) SetUnitItemConnected(m_hConnectedItem, false);
    if (item) SetUnitItemConnected(item, true);
}

// Changes a unit's picture and replaces its channel items. Existing children are deleted in both
// cases, so calling it twice does not double the channels. pItem becomes m_hConnectedItem even
// when bConnected is false; OnSessionClosed therefore resets the pointer after its call.
void CPagePlayback::SetUnitItemConnected(QTreeWidgetItem* pItem, bool bConnected) {
    m_hConnectedItem = pItem;
    if (!pItem) return;
    SetImage(pItem, bConnected ? PB_IMG_UNIT_CONNECTED : PB_IMG_UNIT_OFF);
    // A dragged channel under this unit is about to be deleted, so the drag must forget it.
    if (m_hDragItem && m_hDragItem->parent() == pItem) m_hDragItem = nullptr;
    qDeleteAll(pItem->takeChildren());
    if (!bConnected) return;
    const QString word = LoadText(IDS_CHANNEL);
    for (int ch = 0; ch < m_State.GetChannelCapacity(); ++ch) {
        auto* item = new QTreeWidgetItem(pItem);
        // Shown from 1, stored from 0: ch 0 reads as number 1 and has data 0, which is its bit
        // number in the masks.
        item->setText(0, QStringLiteral("%1 %2").arg(word).arg(ch + 1));
        item->setData(0, kDataRole, ch);
        SetImage(item, PB_IMG_CH_VIEWED);
    }
    pItem->setExpanded(true);
}

// The shared state must already say disconnected when this is called; while IsConnected() holds,
// the tree is left as it is.
void CPagePlayback::OnSessionClosed() {
    if (m_hConnectedItem && !m_State.IsConnected()) {
        SetUnitItemConnected(m_hConnectedItem, false);
        m_hConnectedItem = nullptr;
    }
}

void CPagePlayback::UpdateChannelImage(QTreeWidgetItem* pChannel) {
    const int ch = DataOf(pChannel);
    // The masks are used as 16 bits, so channel numbers outside 0 to 15 have no bit to show.
    if (!pChannel || ch < 0 || ch > 15) return;
    // Shift binds tighter than &: with mask 0x0005 and ch 2 the shift gives 1 and the bit is set;
    // with ch 1 it gives 2 and the bit is clear.
    SetImage(pChannel,
             PlaybackChannelImage(m_State.m_wViewMask.load() >> ch & 1, m_State.m_wSaveMask.load() >> ch & 1));
}

SearchStartTime CPagePlayback::GetSearchStartTime() const {
    const QDate d = m_pDate->date();
    const QTime t = m_pTime->time();
    SearchStartTime s;
    s.nYear = d.year();
    s.nMonth = d.month();
    s.nDay = d.day();
    s.nHour = t.hour();
    s.nMinute = t.minute();
    s.nSecond = t.second();
    return s;
}

void CPagePlayback::SetSearchStartTime(const SearchStartTime& t) {
    m_pDate->setDate(QDate(t.nYear, t.nMonth, t.nDay));
    m_pTime->setTime(QTime(t.nHour, t.nMinute, t.nSecond));
}

bool CPagePlayback::IsEventPartition() const {
    return m_bEventPartition;
}

void CPagePlayback::OnEventPartition() {
    // Read at the next connect; a running session keeps its partition.
    m_bEventPartition = m_pPartition->isChecked();
}

void CPagePlayback::AfterConnect(QTreeWidgetItem* pItem, bool bConnected) {
    if (m_hConnectedItem && m_hConnectedItem != pItem) SetUnitItemConnected(m_hConnectedItem, false);
    if (bConnected) SetUnitItemConnected(pItem, true);
}

// Acts on the tree's current item, and its picture decides the direction: an off unit connects, a
// connected one disconnects. A failed connect leaves the tree untouched.
void CPagePlayback::OnConnect() {
    QTreeWidgetItem* item = m_pTree->currentItem();
    if (!item || !m_pConnector) return;
    switch (ImageOf(item)) {
        case PB_IMG_UNIT_OFF: {
            const bool ok = m_pConnector->ConnectPlaybackUnit(DataOf(item), GetSearchStartTime(), m_bEventPartition);
            if (ok) AfterConnect(item, true);
            break;
        }
        case PB_IMG_UNIT_CONNECTED:
            m_pConnector->DisconnectPlayback();
            OnSessionClosed();
            break;
        default:
            break;
    }
}

// Flips the channel's view bit, so 0x0003 with channel 1 becomes 0x0001, then updates the item and
// the screen to match. The picture test is a range, so the channel pictures must stay together
// between PB_IMG_CH_SAVED and PB_IMG_CH_NONE.
void CPagePlayback::OnView() {
    QTreeWidgetItem* item = m_pTree->currentItem();
    const int image = ImageOf(item);
    if (m_State.GetViewMode() != VIEW_REMOTE_PLAYBACK || image < PB_IMG_CH_SAVED || image > PB_IMG_CH_NONE) return;
    const int ch = DataOf(item);
    if (ch < 0 || ch > 15) return;
    m_State.m_wViewMask.fetch_xor(static_cast<uint16_t>(1u << ch));
    UpdateChannelImage(item);
    if (m_pScreen) {
        m_pScreen->InitPlaybackScreen(m_State.m_nSelectedChannel.load());
        m_pScreen->RefreshScreen();
    }
}

void CPagePlayback::OnSave() {
    QTreeWidgetItem* item = m_pTree->currentItem();
    const int image = ImageOf(item);
    if (m_State.GetViewMode() != VIEW_REMOTE_PLAYBACK || image < PB_IMG_CH_SAVED || image > PB_IMG_CH_NONE) return;
    const int ch = DataOf(item);
    if (ch < 0 || ch > 15) return;
    // Switching saving on needs the right; the menu disables it, the command checks again.
    const bool saving = m_State.m_wSaveMask.load() >> ch & 1;
    if (!MenuFor(item).bSaveEnabled && !saving) return;
    // fetch_xor returns the value before the flip; the second xor gives the value after. When
    // channel 2 is the last to stop, 0x0004 is returned, 0x0004 ^ 0x0004 is 0, and the Media page
    // is refreshed.
    const uint16_t mask =
        m_State.m_wSaveMask.fetch_xor(static_cast<uint16_t>(1u << ch)) ^ static_cast<uint16_t>(1u << ch);
    UpdateChannelImage(item);
    // The clips just written show in the Media page.
    if (mask == 0 && m_fnMediaRefresh) m_fnMediaRefresh();
}

PlaybackMenu CPagePlayback::MenuFor(QTreeWidgetItem* pItem) const {
    if (!pItem || m_State.IsJobRunning()) return {};
    return PlaybackMenuFor(ImageOf(pItem), m_Book.GetClientPermission());
}

void CPagePlayback::OnContextMenu(const QPoint& pos) {
    QTreeWidgetItem* item = m_pTree->itemAt(pos);
    if (!item || m_State.IsJobRunning()) return;
    // The menu handlers work on the current item, so the clicked one must become current before
    // the menu opens.
    m_pTree->setCurrentItem(item);
    const PlaybackMenu m = MenuFor(item);
    if (!m.bShown) return;
    QMenu menu(this);
    if (m.bConnect) {
        QAction* a = menu.addAction(m.bConnectIsDisconnect ? LoadText(IDS_DISCONNECT_ITEM)
                                                           : MenuText(kPlaybackMenu, ID_LIVE_CONNECT));
        a->setData(ID_LIVE_CONNECT);
        connect(a, &QAction::triggered, this, [this] { OnConnect(); });
    }
    if (m.bView) {
        QAction* a = menu.addAction(MenuText(kPlaybackMenu, ID_LIVE_VIEW));
        a->setData(ID_LIVE_VIEW);
        a->setCheckable(true);
        a->setChecked(m.bViewChecked);
        connect(a, &QAction::triggered, this, [this] { OnView(); });
    }
    if (m.bSave) {
        QAction* a = menu.addAction(MenuText(kPlaybackMenu, ID_LIVE_SAVE));
        a->setData(ID_LIVE_SAVE);
        a->setCheckable(true);
        a->setChecked(m.bSaveChecked);
        a->setEnabled(m.bSaveEnabled);
        connect(a, &QAction::triggered, this, [this] { OnSave(); });
    }
    menu.exec(m_pTree->viewport()->mapToGlobal(pos));
}

bool CPagePlayback::DropAllowed(QTreeWidgetItem* pItem) const {
    return pItem && PlaybackDropAllowed(ImageOf(pItem), m_State.IsJobRunning());
}

// What a drop does depends on the item: an off unit is connected from the chosen start time, a
// viewed channel is moved to the cell under the point. Drops in the date strip at the top or
// outside the screen are ignored.
void CPagePlayback::DropOnScreen(QTreeWidgetItem* pItem, int x, int y) {
    if (m_State.m_bSearchRunning.load() || !pItem || !m_pScreen) return;
    if (x < 0 || y < DATE_STRIP_HEIGHT || x >= m_pScreen->width() || y >= m_pScreen->height()) return;
    switch (ImageOf(pItem)) {
        case PB_IMG_UNIT_OFF: {
            if (!m_pConnector) return;
            m_pConnector->ConnectPlaybackUnit(DataOf(pItem), GetSearchStartTime(), m_bEventPartition);
            AfterConnect(pItem, m_State.IsConnected());
            break;
        }
        case PB_IMG_CH_VIEWED:
        case PB_IMG_CH_BOTH: {
            const int cell = DropCellAt(x, y, m_pScreen->width(), m_pScreen->height(),
                                        CVideoScreen::CellsPerRow(m_pScreen->GetDivision()));
            if (cell < 0) return;
            m_pScreen->SwapScreenPosition(DataOf(pItem), cell, 1);
            m_pScreen->RefreshScreen();
            break;
        }
        default:
            break;
    }
}

void CPagePlayback::StartDrag(QTreeWidgetItem* pItem) {
    m_hDragItem = pItem;
    m_pTree->setCurrentItem(pItem);
    if (!DropAllowed(pItem)) return;
    // QDrag::exec runs its own event loop until the drop, and the tree may change meanwhile, so
    // pItem is not used after it.
    m_pDrag->MakeDrag(pItem, DataOf(pItem), true)->exec(Qt::MoveAction);
}

bool CPagePlayback::eventFilter(QObject* watched, QEvent* event) {
    if (m_pDrag && m_pDrag->Filter(m_pTree, m_pScreen, watched, event)) return true;
    return CPageBase::eventFilter(watched, event);
}
