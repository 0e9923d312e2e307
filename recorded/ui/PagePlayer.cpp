/*
 * Runs a page that lists local recordings: the download folder first, then backup disks with their
 * logs and channels, then folders the user opened. Items are told apart by picture, and by text
 * where the data is 0, so names lead back to files and disks. A menu command or a drop on the
 * screen hands the choice to m_pActions, which plays or converts it, and an opened file gets
 * channel items that can be dragged to a cell. FillTree rebuilds the tree; m_hOpenItem and
 * m_hDragItem point into it and must be reset when their items are deleted.
 */
#include "recorded/ui/PagePlayer.h"

#include <QApplication>
#include <QDrag>
#include <QDropEvent>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QTreeWidget>
#include <algorithm>

#include "addressbook/UserRec.h"
#include "uikit/TreeDragDrop.h"
#include "uikit/TreeItems.h"
#include "app/MainDialogState.h"
#include "app/MainLayout.h"
#include "platform/CommandIds.h"
#include "platform/SessionState.h"
#include "platform/StringIds.h"
#include "recorded/MediaDragRules.h"
#include "recorded/MediaListing.h"
#include "recorded/MediaPageActions.h"
#include "uikit/MessageBox.h"
#include "video/ui/VideoScreen.h"

namespace {
constexpr int kDataRole = kTreeDataRole;
constexpr int kImageRole = kTreeImageRole;
const char* const kDragMime = "application/x-qdvr-media-item";

QPixmap Blank() {
    QPixmap pm(16, 16);
    pm.fill(Qt::transparent);
    return pm;
}

void DrawFolder(QPainter& p, bool open) {
    p.setPen(QColor(120, 90, 20));
    p.setBrush(QColor(235, 195, 80));
    p.drawRect(1, 4, 13, 10);
    p.drawRect(1, 2, 6, 2);
    if (open) {
        p.setBrush(QColor(250, 220, 120));
        p.drawPolygon(QPolygon({QPoint(3, 7), QPoint(15, 7), QPoint(13, 14), QPoint(1, 14)}));
    }
}

void DrawCamera(QPainter& p, QColor body, bool light) {
    p.setPen(body.darker(170));
    p.setBrush(body);
    p.drawRoundedRect(1, 5, 10, 8, 2, 2);
    p.drawPolygon(QPolygon({QPoint(11, 8), QPoint(15, 5), QPoint(15, 13), QPoint(11, 10)}));
    if (light) {
        p.setBrush(QColor(255, 70, 50));
        p.setPen(Qt::NoPen);
        p.drawEllipse(3, 1, 4, 4);
    }
}

// The tree's seven pictures, in the order of MediaImage.
QIcon MakeIcon(int index) {
    QPixmap pm = Blank();
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    switch (index) {
        case MEDIA_IMG_FOLDER_SELECTED:
            DrawFolder(p, false);
            break;
        case MEDIA_IMG_FOLDER:
            DrawFolder(p, true);
            break;
        case MEDIA_IMG_OPEN_FILE:
            DrawCamera(p, QColor(40, 150, 220), true);
            break;
        case MEDIA_IMG_CHANNEL:
            DrawCamera(p, QColor(60, 120, 210), false);
            break;
        case MEDIA_IMG_DISK:
            p.setPen(QColor(40, 40, 60));
            p.setBrush(QColor(130, 130, 160));
            p.drawRect(1, 4, 14, 9);
            p.setBrush(QColor(90, 220, 90));
            p.drawEllipse(11, 9, 3, 3);
            break;
        case MEDIA_IMG_DISK_LOG:
            p.setPen(QColor(90, 60, 40));
            p.setBrush(QColor(220, 170, 130));
            p.drawEllipse(3, 1, 9, 10);
            p.drawRect(4, 11, 7, 4);
            break;
        case MEDIA_IMG_FILE:
            DrawCamera(p, QColor(150, 150, 150), true);
            break;
        default:
            break;
    }
    p.end();
    QIcon icon(pm);
    return icon;
}

bool EndsInSlash(const QString& s) {
    return s.endsWith(QLatin1Char('/'));
}
}  // namespace

CPagePlayer::CPagePlayer(CMainDialogState& state, ISessionState& session, CVideoScreen* pScreen, QWidget* parent)
    : CPageBase(IDD, parent), m_State(state), m_Session(session), m_pScreen(pScreen) {
    CTreeDragDrop::Hooks drag;
    drag.startDrag = [this](QTreeWidgetItem* item) { StartDrag(item); };
    // Uses the verdict StartDrag stored, not a fresh one; the pointer test covers a tree rebuilt
    // during the drag.
    drag.mayDrop = [this] { return m_bDropAllowed && m_hDragItem; };
    drag.drop = [this](const QPoint& p) {
        QTreeWidgetItem* item = m_hDragItem;
        m_hDragItem = nullptr;
        if (m_bDropAllowed) DropOnScreen(item, p.x(), p.y());
    };
    m_pDrag = std::make_unique<CTreeDragDrop>(this, kDragMime, std::move(drag));
    setObjectName(QStringLiteral("PagePlayer"));
    for (int i = 0; i <= MEDIA_IMG_FILE; ++i) m_Images.push_back(MakeIcon(i));
    // A folder shows open, and closed while selected.
    m_Images[MEDIA_IMG_FOLDER].addPixmap(m_Images[MEDIA_IMG_FOLDER_SELECTED].pixmap(16, 16), QIcon::Selected);
    m_pTree = new QTreeWidget(this);
    m_pTree->setObjectName(QStringLiteral("tree1274"));
    m_pTree->setHeaderHidden(true);
    m_pTree->setRootIsDecorated(true);
    m_pTree->setIconSize(QSize(16, 16));
    m_pTree->setContextMenuPolicy(Qt::CustomContextMenu);
    m_pTree->setAccessibleName(CaptionText());
    m_pTree->setGeometry(DluRect(0, 0, 115, 295));
    connect(m_pTree, &QWidget::customContextMenuRequested, this, [this](const QPoint& p) { OnContextMenu(p); });
    m_pTree->viewport()->installEventFilter(this);
    if (m_pScreen) {
        m_pScreen->setAcceptDrops(true);
        m_pScreen->installEventFilter(this);
    }
}

void CPagePlayer::OnInitDialog() {
    m_pTree->setIconSize(QSize(16, 16));
}

void CPagePlayer::resizeEvent(QResizeEvent* e) {
    CPageBase::resizeEvent(e);
    QRect tree = m_fnPlace ? m_fnPlace(LAYOUT_MEDIA_TREE) : QRect();
    if (tree.isEmpty())
        tree = QRect(0, 0, width(), height());
    else
        tree.setHeight(std::max(0, height() - tree.top()));
    m_pTree->setGeometry(tree);
}

int CPagePlayer::ImageOf(const QTreeWidgetItem* p) {
    return TreeItemImage(p);
}

int CPagePlayer::DataOf(const QTreeWidgetItem* p) {
    return TreeItemData(p);
}

void CPagePlayer::SetImage(QTreeWidgetItem* p, int image) {
    SetTreeItemImage(p, image, m_Images);
}

// A null parent makes a top-level item. The data is the log number or the zero-based channel;
// folders, files and disks pass 0 and are found by their text instead.
QTreeWidgetItem* CPagePlayer::NewItem(QTreeWidgetItem* parent, const QString& text, int image, int data) {
    auto* item = parent ? new QTreeWidgetItem(parent) : new QTreeWidgetItem(m_pTree);
    item->setText(0, text);
    // Folder paths are often wider than the pane.
    if (!parent) item->setToolTip(0, text);
    item->setData(0, kDataRole, data);
    SetImage(item, image);
    return item;
}

void CPagePlayer::AddChannelItems(QTreeWidgetItem* p, int nCount) {
    // Marked twice, an item still lists its channels once.
    if (m_hDragItem && m_hDragItem->parent() == p) m_hDragItem = nullptr;
    qDeleteAll(p->takeChildren());
    const QString word = LoadText(IDS_CHANNEL);
    for (int ch = 0; ch < nCount; ++ch)
        NewItem(p, QStringLiteral("%1 %2").arg(word).arg(ch + 1), MEDIA_IMG_CHANNEL, ch);
}

// The root's text carries no closing slash, as FillTree cuts it, so callers that build a path must
// add one.
QString CPagePlayer::DownloadFolderText() const {
    QTreeWidgetItem* root = m_pTree->topLevelItem(0);
    return root ? root->text(0) : QString();
}

bool CPagePlayer::MayPlayFiles() const {
    return (m_Session.GetClientPermission() & CLIENT_PERM_PLAYFILE) != 0;
}

// bCount is set for the download folder, so m_nFileCount leaves out the recordings in folders the
// user opened.
void CPagePlayer::ListFolderFiles(QTreeWidgetItem* pFolder, const std::string& strFolder, bool bCount) {
    for (const std::string& name : ListRecordings(strFolder)) {
        NewItem(pFolder, FromUtf8(name), MEDIA_IMG_FILE, 0);
        if (bCount) ++m_nFileCount;
    }
}

// Rebuilds the whole tree in a fixed order. The download folder must be created first, as other
// methods take topLevelItem(0) for it. strFolder has to end in a slash unless it is empty: "/rec/"
// is shown as "/rec". Disks are added back only when m_bDisksListed is false, so a caller that
// wants them after this clear resets the flag before, as ListBackupFolder does.
void CPagePlayer::FillTree(const std::string& strFolder) {
    if (!IsInitialised()) return;
    m_hOpenItem = nullptr;
    m_hDragItem = nullptr;
    m_pTree->clear();
    const std::string shown = strFolder.empty() ? strFolder : strFolder.substr(0, strFolder.size() - 1);
    QTreeWidgetItem* root = NewItem(nullptr, FromUtf8(shown), MEDIA_IMG_FOLDER, 0);
    m_nFileCount = 0;
    ListFolderFiles(root, strFolder, true);
    // A rescan while a job reads a disk is the disk source's to refuse.
    if ((m_Session.GetClientPermission() & CLIENT_PERM_HDD) && m_pDisks && m_pDisks->RescanForListing() &&
        !m_bDisksListed)
        AddBackupHdd(m_pDisks->DiskCount());
    // AddUserFile can append to m_OpenedFolders, which would invalidate the iterators of a loop
    // over the member itself, so the loop runs over a copy.
    const std::vector<std::string> folders = m_OpenedFolders;
    for (const std::string& f : folders) AddUserFile(f);
    root->setExpanded(true);
}

// Forgets the opened folders too, whereas FillTree keeps them and lists them again.
void CPagePlayer::ClearTree() {
    m_hOpenItem = nullptr;
    m_hDragItem = nullptr;
    m_pTree->clear();
    m_OpenedFolders.clear();
}

void CPagePlayer::ListBackupFolder() {
    if (!IsInitialised()) return;
    ResetBackupHddFlag();
    FillTree(m_State.GetFullPath() + "/");
}

int CPagePlayer::UpdateMediaTab() {
    if (!IsInitialised()) return 0;
    FillTree(m_State.GetFullPath() + "/");
    ListBackupFolder();
    return 1;
}

// Builds the disk, log and channel levels for one disk. m_pDisks is used unchecked here; both
// callers test it first. Logs are named by number, Log0, Log1 and so on, so a name is unique
// within its disk and LogPosition can search by it.
void CPagePlayer::AddDiskItem(int nDisk, bool bExpandLogs) {
    QTreeWidgetItem* disk = NewItem(nullptr, FromUtf8(m_pDisks->DiskName(nDisk)), MEDIA_IMG_DISK, 0);
    const int channels = m_State.GetChannelCapacity();
    for (int log = 0; log < m_pDisks->LogCount(nDisk); ++log) {
        QTreeWidgetItem* item = NewItem(disk, QStringLiteral("Log%1").arg(log), MEDIA_IMG_DISK_LOG, log);
        AddChannelItems(item, channels);
        if (bExpandLogs) item->setExpanded(true);
    }
    disk->setExpanded(bExpandLogs);
}

void CPagePlayer::AddBackupHdd(int nCount) {
    if (nCount <= 0 || !m_pDisks) return;
    for (int d = 0; d < nCount; ++d) AddDiskItem(d, false);
    if (QTreeWidgetItem* last = m_pTree->topLevelItem(m_pTree->topLevelItemCount() - 1)) last->setExpanded(true);
    // A count of 0 returns above with the flag still clear, so a later fill tries again.
    m_bDisksListed = true;
}

void CPagePlayer::AddHddItem(int nDisk) {
    if (!m_pDisks || nDisk < 0 || nDisk >= m_pDisks->DiskCount()) return;
    AddDiskItem(nDisk, true);
}

// Shows a recording or a folder chosen by the user. A path split into "/clips/" and "a.dat" ends
// with a.dat marked open below the item "/clips/", if the listing has it; an empty file part just
// lists the folder. The folder is remembered once, so FillTree can list it again, and a folder
// already in the tree is not added twice.
void CPagePlayer::AddUserFile(const std::string& strPath) {
    std::string folder, file;
    SplitRecordingPath(strPath, folder, file);
    if (std::find(m_OpenedFolders.begin(), m_OpenedFolders.end(), folder) == m_OpenedFolders.end())
        m_OpenedFolders.push_back(folder);
    const QString name = FromUtf8(file);
    auto markChild = [&](QTreeWidgetItem* parent) {
        // The first child with the name wins; if there is none, nothing is marked. The channel
        // items go in before SetOpenItem, which changes the picture and the current item but adds
        // no children.
        for (int i = 0; parent && !file.empty() && i < parent->childCount(); ++i)
            if (parent->child(i)->text(0) == name) {
                AddChannelItems(parent->child(i), MediaChannelCount(m_State.GetModelCode()));
                SetOpenItem(parent->child(i));
                return;
            }
    };
    // The download folder's item is shown without the closing slash, so it would not match by text
    // and is handled through its position.
    if (folder == m_State.GetFullPath() + "/") {
        markChild(m_pTree->topLevelItem(0));
        return;
    }
    const QString folderText = FromUtf8(folder);
    for (int i = 1; i < m_pTree->topLevelItemCount(); ++i)
        if (m_pTree->topLevelItem(i)->text(0) == folderText) {
            markChild(m_pTree->topLevelItem(i));
            return;
        }
    QTreeWidgetItem* item = NewItem(nullptr, folderText, MEDIA_IMG_FOLDER, 0);
    ListFolderFiles(item, folder, false);
    markChild(item);
    item->setExpanded(true);
}

void CPagePlayer::SetOpenItem(QTreeWidgetItem* pItem) {
    if (!pItem) return;
    m_hOpenItem = pItem;
    SetImage(pItem, MEDIA_IMG_OPEN_FILE);
    m_pTree->setCurrentItem(pItem);
    m_pTree->viewport()->update();
}

// Opening and closing mirror each other: picture and channel children change together. m_hOpenItem
// is left to the caller, so ClearOpenItem resets it and DropOnScreen sets it.
void CPagePlayer::ExpandOpenItem(QTreeWidgetItem* pItem, bool bShow) {
    if (!pItem) return;
    if (bShow) {
        SetImage(pItem, MEDIA_IMG_OPEN_FILE);
        AddChannelItems(pItem, MediaChannelCount(m_State.GetModelCode()));
        pItem->setExpanded(true);
    } else {
        SetImage(pItem, MEDIA_IMG_FILE);
        if (m_hDragItem && m_hDragItem->parent() == pItem) m_hDragItem = nullptr;
        qDeleteAll(pItem->takeChildren());
    }
}

void CPagePlayer::ClearOpenItem() {
    if (!m_hOpenItem) return;
    ExpandOpenItem(m_hOpenItem, false);
    m_hOpenItem = nullptr;
}

// Disk items hold no number, so the name is the way back to one. With two disks of the same name
// the first is returned.
int CPagePlayer::DiskByName(const QString& name) const {
    if (!m_pDisks) return -1;
    for (int d = 0; d < m_pDisks->DiskCount(); ++d)
        if (FromUtf8(m_pDisks->DiskName(d)) == name) return d;
    return -1;
}

// Found by text among the siblings; the result is -1 for null and for a top-level item, which has
// no parent.
int CPagePlayer::LogPosition(const QTreeWidgetItem* pLog) {
    const QTreeWidgetItem* parent = pLog ? pLog->parent() : nullptr;
    for (int i = 0; parent && i < parent->childCount(); ++i)
        if (parent->child(i)->text(0) == pLog->text(0)) return i;
    return -1;
}

// Gathers facts about the item, its parent and the player, and leaves the verdict to
// MediaDropAllowed. A channel is judged by what holds it: the parent's name is compared with the
// play file, and below a disk log the log's number, the current log and the log the engine plays
// are passed along as well.
bool CPagePlayer::DropAllowed(QTreeWidgetItem* pItem) const {
    if (!pItem) return false;
    MediaDragFacts f;
    const QTreeWidgetItem* first = m_pTree->topLevelItem(0);
    f.bFirstIsDisk = ImageOf(first) == MEDIA_IMG_DISK;
    f.nImage = ImageOf(pItem);
    const QTreeWidgetItem* parent = pItem->parent();
    f.nParentImage = ImageOf(parent);
    f.bJobRunning = m_State.IsJobRunning();
    f.nPlayState = m_State.GetPlayState();
    const QString playFile = FromUtf8(m_State.GetPlayFile());
    const QTreeWidgetItem* log = nullptr;
    if (f.nImage == MEDIA_IMG_FILE) f.bNamedLikePlayFile = pItem->text(0) == playFile;
    if (f.nImage == MEDIA_IMG_CHANNEL && parent) {
        f.bNamedLikePlayFile = parent->text(0) == playFile;
        if (f.nParentImage == MEDIA_IMG_DISK_LOG) log = parent;
    }
    if (f.nImage == MEDIA_IMG_DISK_LOG) log = pItem;
    if (log) {
        f.nLogData = DataOf(log);
        f.nCurrentLog = m_pActions ? m_pActions->GetCurrentDiskLog() : -1;
        if (f.nImage == MEDIA_IMG_CHANNEL && m_pActions && log->parent())
            f.bEnginePlaysThatLog = m_pActions->IsSameDiskLog(DiskByName(log->parent()->text(0)), LogPosition(log));
    }
    return MediaDropAllowed(f);
}

void CPagePlayer::DropOnScreen(QTreeWidgetItem* pItem, int x, int y) {
    if (m_State.m_bSearchRunning.load() || !pItem || !m_pScreen) return;
    // The date strip at the top is no drop target, and the right and bottom limits are exclusive:
    // on a screen 640 wide, x 639 is the last column accepted.
    if (x < 0 || y < DATE_STRIP_HEIGHT || x >= m_pScreen->width() || y >= m_pScreen->height()) return;
    switch (ImageOf(pItem)) {
        case MEDIA_IMG_FILE: {
            if (!m_pActions) return;
            m_pActions->Stop();
            ClearOpenItem();
            if (!MayPlayFiles()) {
                ShowMessageBox(this, LoadText(IDS_NO_FILE_PLAY_PERMISSION));
                return;
            }
            const QString name = pItem->text(0);
            const QTreeWidgetItem* parent = pItem->parent();
            bool opened = false;
            // Folders the user opened keep their closing slash as item text, unlike the download
            // folder, so the slash tells which is which: "/clips/" plus "a.dat" opens
            // "/clips/a.dat" directly.
            if (parent && EndsInSlash(parent->text(0))) {
                opened = m_pActions->OpenRecordingFile((parent->text(0) + name).toStdString(), PLAY_FORWARD);
                if (opened) m_State.SetPlayFile(m_State.GetPlayFolder(), name.toStdString());
            } else if (name.startsWith(QLatin1Char('/'))) {
                // The item is itself a full path.
                if (m_pActions->OpenRecordingFile(name.toStdString(), PLAY_FORWARD)) return;
            } else {
                // OpenCurrentRecording is given no path, so folder and file are put into the
                // shared state first; the slash cut from the root's text is added back.
                m_State.SetSelectedChannel(0);
                m_pScreen->InitPlaybackScreen(0);
                m_State.SetPlayFile(DownloadFolderText().toStdString() + "/", name.toStdString());
                opened = m_pActions->OpenCurrentRecording(PLAY_FORWARD);
            }
            if (!opened) {
                m_pActions->Stop();
                ClearOpenItem();
                ShowMessageBox(this, LoadText(IDS_FILE_NOT_FOUND_RELOAD));
                return;
            }
            m_State.EnablePositionSlider(true);
            // ClearOpenItem above reset the pointer, so it is set here only when an item was
            // marked open in the meantime; that one is closed before the dropped item takes its
            // place.
            if (m_hOpenItem) ExpandOpenItem(m_hOpenItem, false);
            m_hOpenItem = pItem;
            ExpandOpenItem(pItem, true);
            break;
        }
        case MEDIA_IMG_DISK_LOG: {
            ClearOpenItem();
            const QTreeWidgetItem* parent = pItem->parent();
            const int log = LogPosition(pItem);
            if (!m_pActions || !parent || log < 0) return;
            const int disk = std::max(0, DiskByName(parent->text(0)));
            m_pActions->SetCurrentDiskLog(log);
            m_pActions->PlayDiskLog(disk, log, PLAY_FORWARD);
            break;
        }
        case MEDIA_IMG_CHANNEL: {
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

// Only disk logs have a menu, and not while a job runs.
bool CPagePlayer::HasContextMenu(QTreeWidgetItem* pItem) const {
    if (!pItem || pItem == m_pTree->topLevelItem(0) || m_State.IsJobRunning()) return false;
    return ImageOf(pItem) == MEDIA_IMG_DISK_LOG;
}

void CPagePlayer::OnContextMenu(const QPoint& pos) {
    QTreeWidgetItem* item = m_pTree->itemAt(pos);
    if (!item || item == m_pTree->topLevelItem(0) || m_State.IsJobRunning()) return;
    // Right-clicking selects even where no menu follows; the handlers below read the current item,
    // so this must precede the menu.
    m_pTree->setCurrentItem(item);
    if (!HasContextMenu(item)) return;
    QMenu menu(this);
    QAction* save = menu.addAction(MenuText(kLogMenu, ID_LIVE_SAVE));
    save->setData(ID_LIVE_SAVE);
    save->setCheckable(true);
    save->setChecked(false);
    connect(save, &QAction::triggered, this, [this] { OnTreeSave(); });
    QAction* view = menu.addAction(MenuText(kLogMenu, ID_MEDIA_VIEW));
    view->setData(ID_MEDIA_VIEW);
    connect(view, &QAction::triggered, this, [this] { OnTreeView(); });
    menu.exec(m_pTree->viewport()->mapToGlobal(pos));
}

void CPagePlayer::OnTreeSave() {
    // Closing the open file deletes its channel items, one of which may be current, so the current
    // item is read after this and not before.
    ClearOpenItem();
    QTreeWidgetItem* log = m_pTree->currentItem();
    if (!log || !log->parent() || ImageOf(log) != MEDIA_IMG_DISK_LOG || !m_pActions) return;
    const int number = LogPosition(log);
    if (number < 0) return;
    const int disk = DiskByName(log->parent()->text(0));
    // The disk may have left the source's list since the tree was filled; then the user is told,
    // and nothing is stopped or converted.
    if (disk < 0) {
        ShowMessageBox(this, LoadText(IDS_NO_BACKUP_LOG_INFO));
        return;
    }
    if (m_State.IsLocalPlayback() && m_State.IsPlaybackActive()) {
        if (ShowMessageBox(this, LoadText(IDS_ASK_STOP_PLAYBACK), MessageIcon::Question, MessageButtons::OkCancel) !=
            IDOK)
            return;
        // The stop joins the engine's worker before the conversion reads the disk.
        m_pActions->Stop();
    }
    m_pActions->ConvertDiskLog(log->text(0).toStdString(), disk, number);
}

void CPagePlayer::OnTreeView() {
    ClearOpenItem();
    QTreeWidgetItem* log = m_pTree->currentItem();
    if (!log || !log->parent() || ImageOf(log) != MEDIA_IMG_DISK_LOG || !m_pActions) return;
    const int number = LogPosition(log);
    if (number < 0) return;
    const int disk = std::max(0, DiskByName(log->parent()->text(0)));
    m_pActions->SetCurrentDiskLog(number);
    m_pActions->PlayDiskLog(disk, number, PLAY_FORWARD);
}

void CPagePlayer::StartDrag(QTreeWidgetItem* pItem) {
    m_hDragItem = pItem;
    m_pTree->setCurrentItem(pItem);
    // With search results on the screen a drag only selects.
    if (m_State.GetPlayState() == PLAY_SMART_SEARCH) return;
    // The verdict is taken once, at the start; the mayDrop and drop hooks reuse it until the next
    // drag.
    m_bDropAllowed = DropAllowed(pItem);
    if (!m_bDropAllowed) return;
    // Blocks in its own event loop until the drop is over, so pItem is not touched after it.
    m_pDrag->MakeDrag(pItem, DataOf(pItem), true)->exec(Qt::MoveAction);
}

bool CPagePlayer::eventFilter(QObject* watched, QEvent* event) {
    // This filter sees the events of both the tree's viewport and the screen, so Filter gets both
    // to tell them apart; what it does not take goes on to the base class.
    if (m_pDrag && m_pDrag->Filter(m_pTree, m_pScreen, watched, event)) return true;
    return CPageBase::eventFilter(watched, event);
}
