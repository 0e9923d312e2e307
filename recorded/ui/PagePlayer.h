#pragma once
// The Media page: one tree of what plays locally (the download folder's
// recordings, the logs of the DVR disks, folders of recordings opened
// elsewhere), the open recording marked with its channels. Items are
// dragged onto the screen to play or to move a channel; a disk log's menu
// plays or converts it. Opening is the opener's (IMediaPageActions).
#include <QIcon>
#include <QRect>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/PlayState.h"
#include "uikit/PageBase.h"
#include "uikit/TreeDragDrop.h"

class CMainDialogState;
class CVideoScreen;
class IMediaDiskSource;
class IMediaPageActions;
class ISessionState;
class QTreeWidget;
class QTreeWidgetItem;

class CPagePlayer : public CPageBase {
    Q_OBJECT
public:
    static constexpr uint32_t IDD = 442;
    static constexpr int IDC_MEDIA_TREE = 1274;
    static constexpr uint32_t kLogMenu = 358;

    CPagePlayer(CMainDialogState& state, ISessionState& session, CVideoScreen* pScreen, QWidget* parent = nullptr);

    void SetActions(IMediaPageActions* pActions) { m_pActions = pActions; }
    // The drop and no-drop cursors of the tree's drags (drawn by the skin).
    void SetDragCursors(const QPixmap& allowed, const QPixmap& refused) { m_pDrag->SetCursors(allowed, refused); }
    void SetDiskSource(IMediaDiskSource* pDisks) { m_pDisks = pDisks; }
    // The tree's place from the main window's layout (page coordinates), when it has one.
    void SetPlacer(std::function<QRect(int place)> fn) { m_fnPlace = std::move(fn); }

    // Rebuilds the tree for the download folder (ending in '/').
    void FillTree(const std::string& strFolder);
    void ClearTree();
    void ResetBackupHddFlag() { m_bDisksListed = false; }
    // The main dialog's two refreshes: the listing anew, then with the disks.
    int UpdateMediaTab();
    void ListBackupFolder();
    void AddBackupHdd(int nCount);
    void AddHddItem(int nDisk);
    // Lists a recording opened by File/Open and marks it open.
    void AddUserFile(const std::string& strPath);

    void SetOpenItem(QTreeWidgetItem* pItem);
    void ClearOpenItem();
    void ExpandOpenItem(QTreeWidgetItem* pItem, bool bShow);
    QTreeWidgetItem* OpenItem() const { return m_hOpenItem; }

    // The drag's decision, made when it starts.
    bool DropAllowed(QTreeWidgetItem* pItem) const;
    // A dragged item let go at (x, y) of the screen window.
    void DropOnScreen(QTreeWidgetItem* pItem, int x, int y);
    // Disk-log menu commands on the selected item.
    void OnTreeSave();
    void OnTreeView();
    // Whether the context menu is shown for the item.
    bool HasContextMenu(QTreeWidgetItem* pItem) const;

    QTreeWidget* Tree() const { return m_pTree; }
    int FileCount() const { return m_nFileCount; }
    const std::vector<std::string>& OpenedFolders() const { return m_OpenedFolders; }
    static int ImageOf(const QTreeWidgetItem* p);
    static int DataOf(const QTreeWidgetItem* p);

protected:
    void OnInitDialog() override;
    void resizeEvent(QResizeEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QTreeWidgetItem* NewItem(QTreeWidgetItem* parent, const QString& text, int image, int data);
    void SetImage(QTreeWidgetItem* p, int image);
    void AddChannelItems(QTreeWidgetItem* p, int nCount);
    void ListFolderFiles(QTreeWidgetItem* pFolder, const std::string& strFolder, bool bCount);
    void AddDiskItem(int nDisk, bool bExpandLogs);
    // Disk index of a disk item's text (-1 when none) and log number of a
    // log item among its siblings (-1 when none).
    int DiskByName(const QString& name) const;
    static int LogPosition(const QTreeWidgetItem* pLog);
    bool MayPlayFiles() const;
    void OnContextMenu(const QPoint& pos);
    void StartDrag(QTreeWidgetItem* pItem);
    QString DownloadFolderText() const;

    CMainDialogState& m_State;
    ISessionState& m_Session;
    CVideoScreen* m_pScreen;
    IMediaPageActions* m_pActions = nullptr;
    IMediaDiskSource* m_pDisks = nullptr;
    std::function<QRect(int)> m_fnPlace;
    QTreeWidget* m_pTree;
    std::vector<QIcon> m_Images;
    QTreeWidgetItem* m_hDragItem = nullptr;
    QTreeWidgetItem* m_hOpenItem = nullptr;
    bool m_bDropAllowed = false;
    int m_nFileCount = 0;
    bool m_bDisksListed = false;
    std::vector<std::string> m_OpenedFolders;
    std::unique_ptr<CTreeDragDrop> m_pDrag;
};
