#pragma once
// The Live page: the connection tree (sites the user may see, their units,
// the channels of live units) whose item images carry the state every
// command reads back. Connect, View, Save and Watch change the connection
// tree through the live connection controller; channels and sites are
// dragged onto the screen.
#include <QIcon>
#include <QPixmap>
#include <functional>
#include <memory>
#include <vector>

#include "uikit/PageBase.h"
#include "uikit/TreeDragDrop.h"

class CAddressBook;
class CLiveConnect;
class CMainDialogState;
class CVideoScreen;
class QDrag;
class QTreeWidget;
class QTreeWidgetItem;

class CPageLive : public CPageBase {
    Q_OBJECT
public:
    static constexpr uint32_t IDD = 439;
    static constexpr int IDC_LIVE_TREE = 1272;
    // Item images.
    enum Image {
        IMG_UNIT_LIVE = 0,
        IMG_UNIT_OFF = 1,
        IMG_CH_SAVED = 2,
        IMG_CH_VIEWED = 3,
        IMG_CH_BOTH = 4,
        IMG_CH_NONE = 5,
        IMG_SITE = 6,
        IMG_ROOT = 7,
        IMG_UNIT_LIVE_WATCHED = 9,
        IMG_UNIT_OFF_WATCHED = 10,
    };

    CPageLive(CAddressBook& book, CLiveConnect& connect, CMainDialogState& state, CVideoScreen* pScreen,
              QWidget* parent = nullptr);

    // The context of the page's commands that is not the controller's.
    struct Hooks {
        std::function<void(int nSlot)> endSlot;                    // posts WM_LIVE_SLOT_ENDED
        std::function<bool(int nSite, int nUnit, bool bOn)> watch;  // opens or closes an event channel
        std::function<void(int nSite, int nUnit)> logView;
        std::function<void(int nSite, int nUnit)> remoteSetup;
        std::function<void()> loadAddressBook;
    };
    void SetHooks(Hooks hooks) { m_Hooks = std::move(hooks); }

    void InitLiveTree();
    void UpdateSiteItem(QTreeWidgetItem* pSite);
    void RefreshLiveTree();
    void RefreshUnitItem(int nSite, int nUnit);
    void UpdateUnitItem(QTreeWidgetItem* pUnit);
    void UpdateChannelItemImage(QTreeWidgetItem* pChannel);

    static int UnitImage(int liveFlag, int eventFlag);
    static int ChannelImage(bool bView, bool bSave);
    // Whether a dragged item of this image may be dropped.
    bool DropAllowed(QTreeWidgetItem* pItem) const;
    // Drops the dragged item on the screen at a point of the screen window.
    void DropOnScreen(QTreeWidgetItem* pItem, int x, int y);
    // The main window's drag cursors: a drop will act, it will not.
    void SetDragCursors(const QPixmap& allowed, const QPixmap& refused);
    // The drag of an item, not yet run: its cursor says from the start
    // whether a drop will act.
    QDrag* MakeDrag(QTreeWidgetItem* pItem);

    // Commands on the selected item.
    void OnConnect();
    void OnView();
    void OnSave();
    void OnWatch();
    void OnLoadAddr();
    // The context menu's actions for the selected item (for tests; shown by OnContextMenu).
    struct MenuState {
        bool bShown = false;
        bool bConnect = false, bView = false, bSave = false, bWatch = false, bLogView = false, bSetup = false;
        bool bConnectIsDisconnect = false, bWatchIsOff = false;
        bool bViewChecked = false, bSaveChecked = false, bSaveEnabled = true;
        bool bLogViewEnabled = true, bSetupEnabled = true;
    };
    MenuState MenuFor(QTreeWidgetItem* pItem) const;

    QTreeWidget* Tree() const { return m_pTree; }
    QTreeWidgetItem* FindSiteItem(int nSite) const;
    QTreeWidgetItem* FindUnitItem(int nSite, int nUnit) const;
    QTreeWidgetItem* m_hLiveSiteItem = nullptr;

protected:
    void OnInitDialog() override;
    void resizeEvent(QResizeEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void OnContextMenu(const QPoint& pos);
    static int ImageOf(const QTreeWidgetItem* p);
    static int DataOf(const QTreeWidgetItem* p);
    void SetImage(QTreeWidgetItem* p, int image);
    void AddChannelItems(QTreeWidgetItem* pUnit, int nSite, int nUnit);
    int SiteOfUnitItem(const QTreeWidgetItem* pUnit) const;
    bool IsLiveSite(int nSite) const;
    void EndRemotePlayback();
    void StartDrag(QTreeWidgetItem* pItem);

    CAddressBook& m_Book;
    CLiveConnect& m_Connect;
    CMainDialogState& m_State;
    CVideoScreen* m_pScreen;
    Hooks m_Hooks;
    QTreeWidget* m_pTree;
    std::vector<QIcon> m_Images;
    QTreeWidgetItem* m_hDragItem = nullptr;
    std::unique_ptr<CTreeDragDrop> m_pDrag;
};
