#pragma once
// Joins the event side (CEventWatch, the alert popup) to the main dialog:
// the window's part of watching units (message boxes, the DVR Unit Login
// dialog), the messages the receive threads post, the watch port read at
// start-up, and the event steps of the shut-down order.
#include <QString>
#include <functional>
#include <memory>

#include "app/EventServices.h"
#include "app/ui/EventWindowSide.h"
#include "dvr/EventWatch.h"
#include "dvr/PendingEvent.h"

class CAddressBook;
class CAlertPopupWnd;
class CEventHandler;
class CSkinEventList;
class IEventLiveRoad;
class QMenu;
class QPoint;
class QWidget;
class CMyPellamDlg;
class CSettingsStore;

class CEventWatchLink : public IEventServices, public IEventWatchHooks {
public:
    CEventWatchLink(CAddressBook& book, CSettingsStore& settings, EventWatchOptions options = {});
    ~CEventWatchLink() override;
    CEventWatchLink(const CEventWatchLink&) = delete;
    CEventWatchLink& operator=(const CEventWatchLink&) = delete;

    // Before the dialog initialises: its message handlers and the watch port.
    void Attach(CMyPellamDlg& dlg);
    CEventWatch& Watch() { return m_Watch; }

    // Message handlers (the window's thread).
    intptr_t OnWatchClosed(uintptr_t wParam, intptr_t lParam);
    intptr_t OnEventReceived(intptr_t lParam);
    intptr_t OnShowEventPopup(uintptr_t wParam);

    // Where a received event goes until the window lists it; called on the
    // window's thread before the record is freed.
    using EventHandler = std::function<void(const PendingEvent&)>;
    void SetEventHandler(EventHandler fn) { m_fnEvent = std::move(fn); }
    // The last event's text, the popup's title.
    void SetPopupText(const QString& text) { m_strPopupText = text; }
    CAlertPopupWnd* Popup() const { return m_pPopup.get(); }
    int EventsReceived() const { return m_nEventsReceived; }

    // The event list (control 1261) and its handling, made by Attach.
    CEventHandler* Handler() const { return m_pHandler.get(); }
    CSkinEventList* EventList() const { return m_pList; }
    CEventWindowSide* WindowSide() const { return m_pSide.get(); }
    // The live connection management's steps (nullptr: the window's own).
    void SetLiveRoad(IEventLiveRoad* pRoad);
    // The live connection management's steps for alarms and the list's Playback.
    void SetLiveSteps(CEventWindowSide::LiveSteps steps);
    // The list's context menu at a point of its viewport; none below the
    // last row. Its commands act on the event of the row clicked.
    void OnContextMenu(const QPoint& pos);
    QMenu* BuildContextMenu(QWidget* parent);

    // IEventServices
    void CloseAllWatchSockets() override;
    void ExitEventThreads() override;
    void DeleteWatchServer() override;
    void DeletePopup() override;
    void StartupAutoConnect() override;
    void RewatchUnits() override;
    void AddressBookChanged() override;

    // IEventWatchHooks
    void ShowMessage(int id, const std::string& text) override;
    bool AskUnitLogin(const std::string& strBase, std::string& strId, std::string& strPassword) override;
    void RefreshLiveTree() override;
    void ReconnectLastSite(int nSite) override;
    // The Live page's side of the two above (set by the live link).
    void SetLiveHooks(std::function<void()> refreshTree, std::function<void(int)> reconnect) {
        m_fnRefreshLiveTree = std::move(refreshTree);
        m_fnReconnectLastSite = std::move(reconnect);
    }

private:
    void ScheduleEventHandling();

    std::function<void()> m_fnRefreshLiveTree;
    std::function<void(int)> m_fnReconnectLastSite;
    CAddressBook& m_Book;
    CSettingsStore& m_Settings;
    CEventWatch m_Watch;
    CMyPellamDlg* m_pDlg = nullptr;
    std::unique_ptr<CAlertPopupWnd> m_pPopup;
    QString m_strPopupText;
    EventHandler m_fnEvent;
    int m_nEventsReceived = 0;
    std::unique_ptr<CEventWindowSide> m_pSide;
    std::unique_ptr<CEventHandler> m_pHandler;
    CSkinEventList* m_pList = nullptr;  // a child of the main window
    bool m_bHandlingScheduled = false;
    static constexpr int kHandlingSliceMs = 10;
};
