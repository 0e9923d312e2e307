/*
 * Builds a tree of sites, units and channels from the address book's connection array and runs the
 * user's commands on it. Each item keeps its model index in the data role and its state as an
 * image number. Commands read both back, so an item must get a new image whenever its state
 * changes. A command typically changes the connection array or calls the live controller, then
 * redraws the affected items from the array. The same items can be dragged onto the video screen,
 * with m_hDragItem naming the one under way.
 */
#include "dvr/ui/PageLive.h"

#include <QApplication>
#include <QDrag>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QHeaderView>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QTreeWidget>

#include "addressbook/AddressBook.h"
#include "uikit/TreeDragDrop.h"
#include "uikit/TreeItems.h"
#include "dvr/LiveConnect.h"
#include "platform/CommandIds.h"
#include "platform/StringIds.h"
#include "video/ui/VideoScreen.h"

namespace {
constexpr int kDataRole = kTreeDataRole;
constexpr int kImageRole = kTreeImageRole;
constexpr uint32_t kLiveMenu = 236;
const char* const kDragMime = "application/x-qdvr-live-item";

// The tree's eleven pictures: state colours on a small shape each.
QIcon MakeIcon(int index) {
    QPixmap pm(16, 16);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    auto disc = [&](QColor c) {
        p.setPen(c.darker(160));
        p.setBrush(c);
        p.drawEllipse(2, 2, 11, 11);
    };
    auto box = [&](QColor c) {
        p.setPen(c.darker(160));
        p.setBrush(c);
        p.drawRoundedRect(2, 3, 12, 10, 2, 2);
    };
    auto eye = [&] { p.setBrush(Qt::white); p.setPen(Qt::NoPen); p.drawEllipse(5, 6, 4, 4); };
    switch (index) {
        case 0: disc(QColor(40, 170, 60)); break;
        case 1: disc(QColor(150, 150, 150)); break;
        case 2: box(QColor(210, 60, 50)); break;
        case 3: box(QColor(60, 120, 210)); eye(); break;
        case 4: box(QColor(150, 70, 190)); eye(); break;
        case 5: box(QColor(190, 190, 190)); break;
        case 6: p.setPen(QColor(90, 70, 20)); p.setBrush(QColor(230, 190, 80)); p.drawRect(1, 4, 14, 10); break;
        case 7: p.setPen(QColor(30, 60, 110)); p.setBrush(QColor(90, 140, 210)); p.drawRect(1, 2, 14, 12); break;
        // The watched pictures repeat the plain live and off discs and add a yellow dot in the top
        // right corner.
        case 9: disc(QColor(40, 170, 60)); p.setBrush(QColor(240, 200, 0)); p.drawEllipse(9, 0, 7, 7); break;
        case 10: disc(QColor(150, 150, 150)); p.setBrush(QColor(240, 200, 0)); p.drawEllipse(9, 0, 7, 7); break;
        default: disc(QColor(200, 200, 200)); break;
    }
    return QIcon(pm);
}
}  // namespace

CPageLive::CPageLive(CAddressBook& book, CLiveConnect& liveConnect, CMainDialogState& state, CVideoScreen* pScreen,
                     QWidget* parent)
    : CPageBase(IDD, parent), m_Book(book), m_Connect(liveConnect), m_State(state), m_pScreen(pScreen) {
    CTreeDragDrop::Hooks drag;
    drag.startDrag = [this](QTreeWidgetItem* item) { StartDrag(item); };
    // The answer is worked out afresh from the dragged item on every call, so a job that starts
    // during the drag turns the drop down.
    drag.mayDrop = [this] { return DropAllowed(m_hDragItem); };
    drag.drop = [this](const QPoint& p) {
        DropOnScreen(m_hDragItem, p.x(), p.y());
        // With no item set, DropAllowed refuses, so nothing more can be dropped until StartDrag
        // names a new item.
        m_hDragItem = nullptr;
    };
    m_pDrag = std::make_unique<CTreeDragDrop>(this, kDragMime, std::move(drag));
    setObjectName(QStringLiteral("PageLive"));
    // Pushed in order, so a picture's place in the vector equals its image number. Number 8 has no
    // constant but still needs an entry, or 9 and 10 would move down; it gets the default grey
    // disc.
    for (int i = 0; i <= 10; ++i) m_Images.push_back(MakeIcon(i));
    m_pTree = new QTreeWidget(this);
    m_pTree->setObjectName(QStringLiteral("tree1272"));
    m_pTree->setHeaderHidden(true);
    m_pTree->setRootIsDecorated(true);
    m_pTree->setIconSize(QSize(16, 16));
    m_pTree->setContextMenuPolicy(Qt::CustomContextMenu);
    m_pTree->setAccessibleName(CaptionText());
    m_pTree->setGeometry(DluRect(0, 1, 100, 293));
    connect(m_pTree, &QWidget::customContextMenuRequested, this, [this](const QPoint& p) { OnContextMenu(p); });
    // A Qt item view receives its mouse events on the viewport, so the filter has to sit there and
    // not on the tree itself.
    m_pTree->viewport()->installEventFilter(this);
    // The page also works without a screen; it then has no drop target, and later uses of the
    // pointer test it again.
    if (m_pScreen) {
        m_pScreen->setAcceptDrops(true);
        m_pScreen->installEventFilter(this);
    }
}

void CPageLive::OnInitDialog() {
    InitLiveTree();
}

void CPageLive::resizeEvent(QResizeEvent* e) {
    CPageBase::resizeEvent(e);
    m_pTree->setGeometry(0, DluY(1), width(), height() - DluY(1));
}

int CPageLive::UnitImage(int liveFlag, int eventFlag) {
    if (liveFlag) return eventFlag ? IMG_UNIT_LIVE_WATCHED : IMG_UNIT_LIVE;
    return eventFlag ? IMG_UNIT_OFF_WATCHED : IMG_UNIT_OFF;
}

// The four results are the neighbouring numbers 2 to 5. OnView and OnSave recognise a channel item
// by that range, so a new image must not be placed inside it.
int CPageLive::ChannelImage(bool bView, bool bSave) {
    if (bView && bSave) return IMG_CH_BOTH;
    if (bSave) return IMG_CH_SAVED;
    if (bView) return IMG_CH_VIEWED;
    return IMG_CH_NONE;
}

int CPageLive::ImageOf(const QTreeWidgetItem* p) {
    return TreeItemImage(p);
}

int CPageLive::DataOf(const QTreeWidgetItem* p) {
    return TreeItemData(p);
}

void CPageLive::SetImage(QTreeWidgetItem* p, int image) {
    SetTreeItemImage(p, image, m_Images);
}

void CPageLive::AddChannelItems(QTreeWidgetItem* pUnit, int nSite, int nUnit) {
    // Neither index is checked here. InitLiveTree passes its own loop counters, and UpdateUnitItem
    // tests both against the array first.
    const ConnUnit& u = m_Book.m_ConnSiteArray[static_cast<size_t>(nSite)].units[static_cast<size_t>(nUnit)];
    const int n = CLiveConnect::UnitChannels(u.modelCode);
    const QString word = LoadText(IDS_CHANNEL);
    for (int ch = 0; ch < n; ++ch) {
        auto* item = new QTreeWidgetItem(pUnit);
        item->setText(0, QStringLiteral("%1 %2").arg(word).arg(ch + 1));
        // The item stores the channel counted from 0 while its text counts from 1: "1" in the
        // label is bit 0 of the masks.
        item->setData(0, kDataRole, ch);
        // The shift binds tighter than the &, so this tests one bit: with viewMask 5 (binary 101),
        // channels 0 and 2 are viewed and channel 1 is not.
        SetImage(item, ChannelImage(u.viewMask >> ch & 1, u.saveMask >> ch & 1));
    }
}

void CPageLive::InitLiveTree() {
    m_pTree->clear();
    // clear() has just deleted every item, so the remembered site item would point at freed
    // memory.
    m_hLiveSiteItem = nullptr;
    // The connection array is brought up to date before the loops below read it, and the
    // permissions are loaded before IsSiteAllowed is asked.
    m_Book.SyncConnectionTree();
    m_Book.LoadUserPermissions();
    auto* root = new QTreeWidgetItem(m_pTree);
    root->setText(0, LoadText(IDS_TREE_SITES));
    root->setData(0, kDataRole, 0);
    SetImage(root, IMG_ROOT);
    // Without a login the tree consists of the root alone.
    if (!m_Book.IsLoggedIn()) return;
    for (size_t i = 0; i < m_Book.m_ConnSiteArray.size(); ++i) {
        const int site = static_cast<int>(i);
        // A skipped site leaves a gap, so the items below the root need not be numbered one after
        // another.
        if (!m_Book.IsSiteAllowed(site)) continue;
        const ConnSite& s = m_Book.m_ConnSiteArray[i];
        auto* siteItem = new QTreeWidgetItem(root);
        siteItem->setText(0, QString::fromStdString(s.name).left(259));
        siteItem->setData(0, kDataRole, site);
        SetImage(siteItem, IMG_SITE);
        for (size_t k = 0; k < s.units.size(); ++k) {
            auto* unitItem = new QTreeWidgetItem(siteItem);
            unitItem->setText(0, QString::fromStdString(s.units[k].name).left(259));
            unitItem->setData(0, kDataRole, static_cast<int>(k));
            SetImage(unitItem, UnitImage(s.units[k].liveFlag, s.units[k].eventFlag));
            // Only live units have channel items; an off unit is a leaf.
            if (s.units[k].liveFlag) AddChannelItems(unitItem, site, static_cast<int>(k));
        }
        siteItem->setExpanded(true);
    }
    // After sorting by name, an item's position no longer tells its site. If "West" is site 0 and
    // "East" is site 2, East becomes child 0 but keeps 2 in its data role, which is why lookups
    // compare DataOf and not the child position.
    root->sortChildren(0, Qt::AscendingOrder);
    root->setExpanded(true);
}

// Redraws one unit from the array. The indices come from the item and are checked again, because
// the array may have shrunk since the tree was built; a stale item is left as it is.
void CPageLive::UpdateUnitItem(QTreeWidgetItem* pUnit) {
    if (!pUnit || !pUnit->parent()) return;
    const int site = DataOf(pUnit->parent());
    const int unit = DataOf(pUnit);
    if (site < 0 || site >= static_cast<int>(m_Book.m_ConnSiteArray.size())) return;
    const auto& units = m_Book.m_ConnSiteArray[static_cast<size_t>(site)].units;
    if (unit < 0 || unit >= static_cast<int>(units.size())) return;
    const ConnUnit& u = units[static_cast<size_t>(unit)];
    SetImage(pUnit, UnitImage(u.liveFlag, u.eventFlag));
    // takeChildren only detaches the items, so they must be deleted here. Any pointer to a channel
    // of this unit is invalid afterwards.
    qDeleteAll(pUnit->takeChildren());
    if (u.liveFlag) {
        AddChannelItems(pUnit, site, unit);
        pUnit->setExpanded(true);
    }
}

void CPageLive::UpdateSiteItem(QTreeWidgetItem* pSite) {
    if (!pSite) return;
    // Besides redrawing, this makes the site the remembered live one. Callers that only want a
    // redraw have to restore the old value, as RefreshLiveTree does.
    m_hLiveSiteItem = pSite;
    for (int i = 0; i < pSite->childCount(); ++i) UpdateUnitItem(pSite->child(i));
    pSite->setExpanded(true);
}

void CPageLive::RefreshLiveTree() {
    // Each UpdateSiteItem call below overwrites m_hLiveSiteItem; without this copy it would end up
    // at the last site in the tree.
    QTreeWidgetItem* keep = m_hLiveSiteItem;
    if (QTreeWidgetItem* root = m_pTree->topLevelItem(0))
        for (int i = 0; i < root->childCount(); ++i) UpdateSiteItem(root->child(i));
    m_hLiveSiteItem = keep;
}

QTreeWidgetItem* CPageLive::FindSiteItem(int nSite) const {
    QTreeWidgetItem* root = m_pTree->topLevelItem(0);
    if (!root) return nullptr;
    for (int i = 0; i < root->childCount(); ++i)
        if (DataOf(root->child(i)) == nSite) return root->child(i);
    return nullptr;
}

QTreeWidgetItem* CPageLive::FindUnitItem(int nSite, int nUnit) const {
    QTreeWidgetItem* site = FindSiteItem(nSite);
    if (!site) return nullptr;
    for (int i = 0; i < site->childCount(); ++i)
        if (DataOf(site->child(i)) == nUnit) return site->child(i);
    return nullptr;
}

void CPageLive::RefreshUnitItem(int nSite, int nUnit) {
    // A unit that is not in the tree gives null, which UpdateUnitItem ignores.
    UpdateUnitItem(FindUnitItem(nSite, nUnit));
}

// Changes only the picture and keeps the item, unlike UpdateUnitItem, which deletes and recreates
// the channels. The current item therefore stays valid while OnView and OnSave work on it.
void CPageLive::UpdateChannelItemImage(QTreeWidgetItem* pChannel) {
    if (!pChannel || !pChannel->parent() || !pChannel->parent()->parent()) return;
    const int site = DataOf(pChannel->parent()->parent());
    const int unit = DataOf(pChannel->parent());
    const int ch = DataOf(pChannel);
    if (site < 0 || site >= static_cast<int>(m_Book.m_ConnSiteArray.size())) return;
    const auto& units = m_Book.m_ConnSiteArray[static_cast<size_t>(site)].units;
    if (unit < 0 || unit >= static_cast<int>(units.size()) || ch < 0 || ch > 15) return;
    SetImage(pChannel, ChannelImage(units[static_cast<size_t>(unit)].viewMask >> ch & 1,
                                    units[static_cast<size_t>(unit)].saveMask >> ch & 1));
}

bool CPageLive::IsLiveSite(int nSite) const {
    return m_Connect.IsLiveOpen() && m_Connect.GetLiveSiteIndex() == nSite;
}

int CPageLive::SiteOfUnitItem(const QTreeWidgetItem* pUnit) const {
    return pUnit && pUnit->parent() ? DataOf(pUnit->parent()) : -1;
}

// Derives the menu from the item's image, without changing anything. An item that matches no case,
// or a null one, returns the defaults, whose bShown is false, and OnContextMenu then opens no
// menu.
CPageLive::MenuState CPageLive::MenuFor(QTreeWidgetItem* pItem) const {
    MenuState m;
    if (!pItem) return m;
    const int image = ImageOf(pItem);
    const int unitPerm = m_Book.GetUnitPermission();
    const int clientPerm = m_Book.GetClientPermission();
    switch (image) {
        case IMG_ROOT:
            // The root offers nothing but disconnecting, so its menu appears only while a live
            // connection is open.
            m.bShown = m_Connect.IsLiveOpen();
            m.bConnect = m.bConnectIsDisconnect = true;
            break;
        case IMG_UNIT_LIVE:
        case IMG_UNIT_OFF:
        case IMG_UNIT_LIVE_WATCHED:
        case IMG_UNIT_OFF_WATCHED:
            m.bShown = m.bConnect = m.bWatch = m.bLogView = m.bSetup = true;
            m.bConnectIsDisconnect = image == IMG_UNIT_LIVE || image == IMG_UNIT_LIVE_WATCHED;
            m.bWatchIsOff = image == IMG_UNIT_LIVE_WATCHED || image == IMG_UNIT_OFF_WATCHED;
            // Bit 2 of the unit permission enables the log view and bit 8 the setup: a value of 10
            // enables both, a value of 2 only the log. The entries are still shown when disabled.
            m.bLogViewEnabled = (unitPerm & 2) != 0;
            m.bSetupEnabled = (unitPerm & 8) != 0;
            break;
        case IMG_CH_SAVED:
        case IMG_CH_VIEWED:
        case IMG_CH_BOTH:
        case IMG_CH_NONE:
            m.bShown = m.bView = m.bSave = true;
            m.bViewChecked = image == IMG_CH_VIEWED || image == IMG_CH_BOTH;
            m.bSaveChecked = image == IMG_CH_SAVED || image == IMG_CH_BOTH;
            // Turning saving on needs the client right; turning it off never does.
            m.bSaveEnabled = m.bSaveChecked || (clientPerm & 8) != 0;
            break;
        case IMG_SITE: {
            const int site = DataOf(pItem);
            m.bShown = m.bConnect = m.bWatch = true;
            m.bConnectIsDisconnect = IsLiveSite(site);
            // The range test must come first, as it guards the array access after it.
            m.bWatchIsOff = site >= 0 && site < static_cast<int>(m_Book.m_ConnSiteArray.size()) &&
                            m_Book.m_ConnSiteArray[static_cast<size_t>(site)].watchFlag != 0;
            break;
        }
        default:
            break;
    }
    return m;
}

void CPageLive::OnContextMenu(const QPoint& pos) {
    if (m_State.IsJobRunning()) return;
    QTreeWidgetItem* item = m_pTree->itemAt(pos);
    if (!item) return;
    // The commands act on the tree's current item, so the item under the mouse has to become
    // current before one of them can run.
    m_pTree->setCurrentItem(item);
    const MenuState m = MenuFor(item);
    if (!m.bShown) return;
    QMenu menu(this);
    // Returns null for a hidden entry, so the callers below set check marks and enabling only on
    // an action that exists.
    auto add = [&](bool show, int id, QString text, std::function<void()> run) -> QAction* {
        if (!show) return nullptr;
        QAction* a = menu.addAction(text);
        a->setData(id);
        connect(a, &QAction::triggered, this, std::move(run));
        return a;
    };
    add(m.bConnect, ID_LIVE_CONNECT,
        m.bConnectIsDisconnect ? LoadText(IDS_DISCONNECT_ITEM) : MenuText(kLiveMenu, ID_LIVE_CONNECT),
        [this] { OnConnect(); });
    if (QAction* a = add(m.bView, ID_LIVE_VIEW, MenuText(kLiveMenu, ID_LIVE_VIEW), [this] { OnView(); })) {
        a->setCheckable(true);
        a->setChecked(m.bViewChecked);
    }
    if (QAction* a = add(m.bSave, ID_LIVE_SAVE, MenuText(kLiveMenu, ID_LIVE_SAVE), [this] { OnSave(); })) {
        a->setCheckable(true);
        a->setChecked(m.bSaveChecked);
        a->setEnabled(m.bSaveEnabled);
    }
    add(m.bWatch, ID_LIVE_WATCH, m.bWatchIsOff ? LoadText(IDS_WATCH_OFF_ITEM) : MenuText(kLiveMenu, ID_LIVE_WATCH),
        [this] { OnWatch(); });
    // The handlers capture these numbers instead of the item, so they do not depend on the item
    // still existing. The pair is meaningful only for a unit, and only units show the two entries
    // that use it.
    const int site = SiteOfUnitItem(item), unit = DataOf(item);
    if (QAction* a = add(m.bLogView, ID_LOG_VIEW, MenuText(kLiveMenu, ID_LOG_VIEW), [this, site, unit] {
            if (m_Hooks.logView) m_Hooks.logView(site, unit);
        }))
        a->setEnabled(m.bLogViewEnabled && m_Hooks.logView);
    if (QAction* a = add(m.bSetup, ID_TREE_CONFIGURE, MenuText(kLiveMenu, ID_TREE_CONFIGURE), [this, site, unit] {
            if (m_Hooks.remoteSetup) m_Hooks.remoteSetup(site, unit);
        }))
        a->setEnabled(m.bSetupEnabled && m_Hooks.remoteSetup);
    // exec runs the menu until it closes. The position arrives in viewport coordinates, hence the
    // mapping through the viewport.
    menu.exec(m_pTree->viewport()->mapToGlobal(pos));
}

// Called before a new live connection is made. It does nothing unless the view is in remote
// playback and connected.
void CPageLive::EndRemotePlayback() {
    if (m_State.GetViewMode() == VIEW_REMOTE_PLAYBACK && m_State.IsConnected()) m_Connect.CloseAllLiveStreams();
}

void CPageLive::OnConnect() {
    QTreeWidgetItem* item = m_pTree->currentItem();
    if (!item) return;
    // The image decides between connecting and disconnecting, so a picture that lags behind the
    // real state would choose the wrong branch.
    switch (ImageOf(item)) {
        case IMG_ROOT:
            m_Connect.CloseAllLiveStreams();
            RefreshLiveTree();
            break;
        case IMG_UNIT_LIVE:
        case IMG_UNIT_LIVE_WATCHED:
            // The unit index serves as the slot number. The tree is not redrawn here, unlike in
            // the other branches.
            if (m_Hooks.endSlot) m_Hooks.endSlot(DataOf(item));
            break;
        case IMG_UNIT_OFF:
        case IMG_UNIT_OFF_WATCHED:
            EndRemotePlayback();
            m_Connect.ConnectUnitLive(SiteOfUnitItem(item), DataOf(item));
            // Set before the refresh, which saves this pointer and puts it back when it is done.
            m_hLiveSiteItem = item->parent();
            RefreshLiveTree();
            break;
        case IMG_SITE: {
            const int site = DataOf(item);
            // The same command on the site that is already live closes it, matching the disconnect
            // text that MenuFor chooses.
            if (IsLiveSite(site)) {
                m_Connect.CloseAllLiveStreams();
                RefreshLiveTree();
                break;
            }
            EndRemotePlayback();
            if (m_hLiveSiteItem && m_hLiveSiteItem != item) UpdateSiteItem(m_hLiveSiteItem);
            m_Connect.ConnectSiteLive(site, false);
            m_hLiveSiteItem = item;
            RefreshLiveTree();
            break;
        }
        default:
            break;
    }
}

void CPageLive::OnView() {
    QTreeWidgetItem* item = m_pTree->currentItem();
    const int image = ImageOf(item);
    // The range 2 to 5 admits channel items only, which guarantees the unit and site parents that
    // the next line follows.
    if (m_State.GetViewMode() != VIEW_LIVE || image < IMG_CH_SAVED || image > IMG_CH_NONE) return;
    const int site = DataOf(item->parent()->parent()), unit = DataOf(item->parent()), ch = DataOf(item);
    ConnUnit& u = m_Book.m_ConnSiteArray.at(static_cast<size_t>(site)).units.at(static_cast<size_t>(unit));
    // The XOR flips one bit: for channel 3 it is 8, so a mask of 1 becomes 9, and the same command
    // again brings it back to 1.
    u.viewMask ^= static_cast<uint16_t>(1u << ch);
    UpdateChannelItemImage(item);
    m_Connect.SyncLiveUnits();
    if (m_pScreen) m_pScreen->InitScreen(m_State.m_nSelectedUnit.load(), m_State.m_nSelectedChannel.load());
    m_Connect.ResetChannelRequests();
    if (m_pScreen) m_pScreen->RefreshScreen();
}

void CPageLive::OnSave() {
    QTreeWidgetItem* item = m_pTree->currentItem();
    const int image = ImageOf(item);
    if (m_State.GetViewMode() != VIEW_LIVE || image < IMG_CH_SAVED || image > IMG_CH_NONE) return;
    const int site = DataOf(item->parent()->parent()), unit = DataOf(item->parent()), ch = DataOf(item);
    ConnUnit& u = m_Book.m_ConnSiteArray.at(static_cast<size_t>(site)).units.at(static_cast<size_t>(unit));
    u.saveMask ^= static_cast<uint16_t>(1u << ch);
    UpdateChannelItemImage(item);
    // Saving leaves the screen alone; only OnView lays it out again.
    m_Connect.SyncLiveUnits();
}

void CPageLive::OnWatch() {
    QTreeWidgetItem* item = m_pTree->currentItem();
    if (!item || !m_Hooks.watch) return;
    const int image = ImageOf(item);
    auto& sites = m_Book.m_ConnSiteArray;
    if (image == IMG_SITE) {
        const int site = DataOf(item);
        if (site < 0 || site >= static_cast<int>(sites.size())) return;
        ConnSite& s = sites[static_cast<size_t>(site)];
        // One direction is chosen for the whole site from its flag, so units in a mixed state all
        // end up being asked for the same thing.
        const bool off = s.watchFlag != 0;
        bool any = false;
        for (size_t k = 0; k < s.units.size(); ++k)
            if (m_Hooks.watch(site, static_cast<int>(k), !off)) any = true;
        // Switching on sets the flag if at least one unit succeeded: with three units of which
        // only the second opens, it becomes 1; if none opens, it stays 0. Switching off clears it
        // whatever the hook returns.
        s.watchFlag = off ? 0 : (any ? 1 : 0);
        RefreshLiveTree();
        return;
    }
    if (image != IMG_UNIT_LIVE && image != IMG_UNIT_OFF && image != IMG_UNIT_LIVE_WATCHED &&
        image != IMG_UNIT_OFF_WATCHED)
        return;
    const int site = SiteOfUnitItem(item), unit = DataOf(item);
    if (site < 0 || site >= static_cast<int>(sites.size())) return;
    ConnSite& s = sites[static_cast<size_t>(site)];
    const bool watched = image == IMG_UNIT_LIVE_WATCHED || image == IMG_UNIT_OFF_WATCHED;
    if (!watched) {
        if (m_Hooks.watch(site, unit, true)) s.watchFlag = 1;
    } else {
        m_Hooks.watch(site, unit, false);
        bool any = false;
        // Looks at the event flags after the hook has run. With flags 0 and 1 the site stays
        // watched because of the second unit; with 0 and 0 its flag is cleared.
        for (const ConnUnit& u : s.units) any = any || u.eventFlag != 0;
        if (!any) s.watchFlag = 0;
    }
    UpdateSiteItem(item->parent());
}

void CPageLive::OnLoadAddr() {
    if (m_Hooks.loadAddressBook) m_Hooks.loadAddressBook();
}

bool CPageLive::DropAllowed(QTreeWidgetItem* pItem) const {
    if (!pItem || m_State.IsJobRunning()) return false;
    switch (ImageOf(pItem)) {
        case IMG_CH_VIEWED:
        case IMG_CH_BOTH:
        case IMG_UNIT_LIVE_WATCHED:
        case IMG_UNIT_OFF_WATCHED:
            return true;
        case IMG_SITE:
            // A live site is refused because dropping a site connects it, and this one already is.
            return !IsLiveSite(DataOf(pItem));
        case IMG_UNIT_OFF:
            // A unit that is off can be dragged only while its own site is the live one.
            return IsLiveSite(SiteOfUnitItem(pItem));
        default:
            return false;
    }
}

void CPageLive::DropOnScreen(QTreeWidgetItem* pItem, int x, int y) {
    if (m_State.m_bSearchRunning.load() || !pItem || !m_pScreen) return;
    const int cell = m_pScreen->CellAtPoint(x, y);
    // A negative cell means the point lies in no cell, and the drop is ignored.
    if (cell < 0) return;
    const int image = ImageOf(pItem);
    if (image == IMG_CH_VIEWED || image == IMG_CH_BOTH) {
        m_pScreen->PlaceChannel(DataOf(pItem->parent()), DataOf(pItem), cell, 1);
        m_pScreen->RefreshScreen();
        m_Connect.ResetChannelRequests();
    } else if (image == IMG_SITE) {
        EndRemotePlayback();
        m_Connect.ConnectSiteLive(DataOf(pItem), false);
        // The earlier site is redrawn first and the dropped one last, since each call moves
        // m_hLiveSiteItem. After a successful connection it thus ends on the dropped site; without
        // one the earlier site stays remembered.
        if (m_hLiveSiteItem && m_hLiveSiteItem != pItem) UpdateSiteItem(m_hLiveSiteItem);
        if (m_State.IsConnected()) UpdateSiteItem(pItem);
    }
}

void CPageLive::SetDragCursors(const QPixmap& allowed, const QPixmap& refused) {
    m_pDrag->SetCursors(allowed, refused);
}

QDrag* CPageLive::MakeDrag(QTreeWidgetItem* pItem) {
    return m_pDrag->MakeDrag(pItem, DataOf(pItem), DropAllowed(pItem));
}

void CPageLive::StartDrag(QTreeWidgetItem* pItem) {
    // Must be set before exec, which returns only when the drag has ended; the mayDrop and drop
    // hooks read the item in the meantime.
    m_hDragItem = pItem;
    m_pTree->setCurrentItem(pItem);
    MakeDrag(pItem)->exec(Qt::MoveAction);
}

bool CPageLive::eventFilter(QObject* watched, QEvent* event) {
    // The drag helper sees the events of both the tree's viewport and the screen first; those it
    // consumes go no further.
    if (m_pDrag && m_pDrag->Filter(m_pTree, m_pScreen, watched, event)) return true;
    return CPageBase::eventFilter(watched, event);
}
