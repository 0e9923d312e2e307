#pragma once
// Joins the live connection controller and the Live page to the main
// dialog: the page goes into the left pane's tab 0 when the window first
// shows, WM_LIVE_SLOT_ENDED goes to the controller, the unit login dialog
// and the messages are the window's, and the tree follows the session.
#include <QObject>
#include <QPointer>
#include <functional>
#include <memory>

#include "addressbook/AddressBook.h"
#include "dvr/LiveConnect.h"
#include "dvr/PtzControl.h"
#include "recorded/LiveClipRecorder.h"
#include "dvr/ui/PageLive.h"
#include "setup/ui/RemoteSetupLauncher.h"
#include "platform/SessionState.h"

class CMyPellamDlg;
class CEventWatch;
class CEventWatchLink;

class CLiveLink : public QObject, public ILiveConnectView, public ISessionListener {
public:
    explicit CLiveLink(CAddressBook& book);
    ~CLiveLink() override;

    // Before the dialog initialises. pWatch (may be null) serves the Watch command.
    void Attach(CMyPellamDlg& dlg, CEventWatch* pWatch = nullptr);
    // With the event side: Watch, the tree refreshes of event changes and the
    // automatic connection of the last live site after log-in.
    void Attach(CMyPellamDlg& dlg, CEventWatchLink& events);
    // Puts the page into tab 0 (done on the window's first show).
    CPageLive* EnsurePage();
    CPageLive* Page() const { return m_pPage; }
    CLiveConnect* Controller() const { return m_pConnect.get(); }
    // The camera pad's requests (the pad's buttons call it).
    CPtzControl* Ptz() const { return m_pPtz.get(); }

    // ILiveConnectView
    void SetDivision(int nCells) override;
    void InitScreen(int nSlot, int nStartChannel) override;
    void RefreshScreen() override;
    void RefreshLiveTree() override;
    void RefreshUnitItem(int nSite, int nUnit) override;
    void CloseLocalFile() override;
    bool AskUnitLogin(const std::string& strBase, std::string& strId, std::string& strPassword) override;
    void ShowUnitMessage(uint32_t nId, const std::string& strUnit) override;
    void SetBusy(bool bBusy) override;

    // ISessionListener: the tree is rebuilt for whoever is logged in.
    void OnSessionChanged() override;

    // Told after the streams were closed, by anyone, and after the event
    // list or the Log View started the remote playback of a unit (its
    // address-book index).
    void SetStreamsClosedHook(std::function<void()> fn) { m_fnStreamsClosed = std::move(fn); }
    void SetPlaybackStartedHook(std::function<void(int nBookIndex)> fn) { m_fnPlaybackStarted = std::move(fn); }
    // The playback cell map and picture format of the playback unit.
    void InitPlaybackScreen(int nStartChannel) override;
    void SetImageFormat(int nModelCode, int bPal) override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    CAddressBook& m_Book;
    CMyPellamDlg* m_pDlg = nullptr;
    CEventWatch* m_pWatch = nullptr;
    std::unique_ptr<CLiveConnect> m_pConnect;
    std::unique_ptr<CPtzControl> m_pPtz;
    std::unique_ptr<CLiveClipRecorder> m_pClips;
    // Remote Setup and Log View of the page's unit items.
    std::unique_ptr<CRemoteSetupLauncher> m_pSetup;
    QPointer<CPageLive> m_pPage;
    int m_nBusy = 0;
    std::function<void()> m_fnStreamsClosed;
    std::function<void(int)> m_fnPlaybackStarted;
};
