#pragma once
// The Playback page: a start date and time, " from EVENT PARTITION", and the
// tree of the units the user may play back. A connected unit lists its
// channels, whose viewing and saving are switched here; units are connected
// from the menu, by a drag onto the screen or by the play buttons. The
// session itself is the connector's (IPlaybackConnector).
#include <QIcon>
#include <functional>
#include <memory>
#include <vector>

#include "dvr/SearchCommands.h"
#include "recorded/PlaybackPageRules.h"
#include "uikit/PageBase.h"
#include "uikit/TreeDragDrop.h"

class CAddressBook;
class CMainDialogState;
class CVideoScreen;
class IPlaybackConnector;
class QCheckBox;
class QDateEdit;
class QTimeEdit;
class QTreeWidget;
class QTreeWidgetItem;

class CPagePlayback : public CPageBase {
    Q_OBJECT
public:
    static constexpr uint32_t IDD = 294;
    // The drop and no-drop cursors of the tree's drags (drawn by the skin).
    void SetDragCursors(const QPixmap& allowed, const QPixmap& refused) { m_pDrag->SetCursors(allowed, refused); }
    static constexpr int IDC_PLAYBACK_TREE = 1273;
    static constexpr int IDC_START_DATE = 1024;
    static constexpr int IDC_START_TIME = 1023;
    static constexpr int IDC_EVENT_PARTITION = 1302;
    static constexpr uint32_t kPlaybackMenu = 237;

    CPagePlayback(CAddressBook& book, CMainDialogState& state, CVideoScreen* pScreen, QWidget* parent = nullptr);

    void SetConnector(IPlaybackConnector* pConnector) { m_pConnector = pConnector; }
    // The Media listing anew (after the last saved channel stops saving).
    void SetMediaRefresh(std::function<void()> fn) { m_fnMediaRefresh = std::move(fn); }
    // Places from the main window's layout (page coordinates), when it has them.
    void SetPlacer(std::function<QRect(int place)> fn) { m_fnPlace = std::move(fn); }

    void InitPlaybackTree();
    void MarkConnectedUnit(int nBookIndex);
    void SetUnitItemConnected(QTreeWidgetItem* pItem, bool bConnected);
    // The session ended elsewhere: the connected item, if any, shows so.
    void OnSessionClosed();
    void UpdateChannelImage(QTreeWidgetItem* pChannel);
    SearchStartTime GetSearchStartTime() const;
    void SetSearchStartTime(const SearchStartTime& t);
    bool IsEventPartition() const;

    void OnConnect();
    void OnView();
    void OnSave();
    void OnEventPartition();
    PlaybackMenu MenuFor(QTreeWidgetItem* pItem) const;
    bool DropAllowed(QTreeWidgetItem* pItem) const;
    void DropOnScreen(QTreeWidgetItem* pItem, int x, int y);

    QTreeWidget* Tree() const { return m_pTree; }
    QTreeWidgetItem* ConnectedItem() const { return m_hConnectedItem; }
    QTreeWidgetItem* FindUnitItem(int nBookIndex) const;
    QDateEdit* DatePicker() const { return m_pDate; }
    QTimeEdit* TimePicker() const { return m_pTime; }
    QCheckBox* EventPartitionBox() const { return m_pPartition; }
    static int ImageOf(const QTreeWidgetItem* p);
    static int DataOf(const QTreeWidgetItem* p);

protected:
    void OnInitDialog() override;
    void resizeEvent(QResizeEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void SetImage(QTreeWidgetItem* p, int image);
    void OnContextMenu(const QPoint& pos);
    void StartDrag(QTreeWidgetItem* pItem);
    void Place();
    // After a connect attempt from the item: the item shows what came of it.
    void AfterConnect(QTreeWidgetItem* pItem, bool bConnected);

    CAddressBook& m_Book;
    CMainDialogState& m_State;
    CVideoScreen* m_pScreen;
    IPlaybackConnector* m_pConnector = nullptr;
    std::function<void()> m_fnMediaRefresh;
    std::function<QRect(int)> m_fnPlace;
    QDateEdit* m_pDate;
    QTimeEdit* m_pTime;
    QCheckBox* m_pPartition;
    QTreeWidget* m_pTree;
    std::vector<QIcon> m_Images;
    QTreeWidgetItem* m_hDragItem = nullptr;
    QTreeWidgetItem* m_hConnectedItem = nullptr;
    bool m_bEventPartition = false;
    std::unique_ptr<CTreeDragDrop> m_pDrag;
};
