#pragma once
// The event side of the main dialog without its window: watching units over
// client-opened channels (log-in, open, close, the end of a channel, the
// start after a log-in) and the event-watch port (the port change and the
// server). Runs on the user-interface thread and keeps the connection tree's
// watch flags; the receive threads only post. What needs a window (message
// boxes, the DVR Unit Login dialog, the Live tree, the live reconnect) goes
// through IEventWatchHooks, which the main dialog implements.
#include <memory>
#include <string>

#include "dvr/DvrCgi.h"
#include "dvr/EventChannels.h"
#include "dvr/EventWatchServer.h"
#include "dvr/WatchPort.h"
#include "platform/StringIds.h"

class CAddressBook;
class CSettingsStore;


class IEventWatchHooks {
public:
    virtual ~IEventWatchHooks() = default;
    // An exclamation message box with the text already formatted (id 0: own text).
    virtual void ShowMessage(int id, const std::string& text) { (void)id, (void)text; }
    // The DVR Unit Login dialog for the base address; false on Cancel.
    virtual bool AskUnitLogin(const std::string& strBase, std::string& strId, std::string& strPassword) {
        (void)strBase, (void)strId, (void)strPassword;
        return false;
    }
    virtual void RefreshLiveTree() {}
    // After the event channels of a log-in: reconnect the last live site
    // (nSite valid) and mark the Live tree's live site (-1: none).
    virtual void ReconnectLastSite(int nSite) { (void)nSite; }
    // A pause between unit requests (10 ms); tests pass none.
    virtual void Pause(int ms);
};

struct EventWatchOptions {
    EventChannelOptions channels;
    WatchServerOptions server;
    HttpOptions http = CDvrCgi::DefaultOptions();
    bool bPauses = true;  // the short waits between channel operations
};

class CEventWatch {
public:
    CEventWatch(CAddressBook& book, IEventWatchHooks& hooks, EventWatchOptions options = {});
    ~CEventWatch();
    CEventWatch(const CEventWatch&) = delete;
    CEventWatch& operator=(const CEventWatch&) = delete;

    // 1 when the unit accepts its stored ID and password (or new ones asked
    // for on a refusal, which are then stored in the address book), else 0.
    int LoginUnitForWatch(int nSite, int nUnit);
    // 1 open, -1 failed (41453 on a connect failure), 2 closed (bOn false).
    // Keeps the unit's event flag.
    int WatchConnectUnit(int nSite, int nUnit, bool bOn);
    // WM_WATCH_CLOSED (wParam site, lParam unit).
    void OnWatchClosed(int nSite, int nUnit);
    void CloseAllWatchSockets();
    // Shut-down: every receive thread woken and joined.
    void ExitThread();
    // After a log-in: channels of the units marked for watching on the sites
    // the operator may use, then the last live site.
    void StartupAutoConnect();
    // Channels of the units marked for watching on the sites the operator may use.
    void WatchMarkedUnits();

    // The watch port.
    int WatchPort() const { return m_Port.nWatchPort; }
    // Reads "User Set"/"WatchPort" (default 5151).
    void LoadWatchPort(CSettingsStore& settings);
    // After the Watch Port dialog confirmed nNewPort. Messages go to the hooks.
    WatchPortChangeResult WatchPortChange(int nNewPort);
    CEventWatchServer* WatchServer() { return m_pServer.get(); }
    void DeleteWatchServer();
    // The address book changed: the server's list of which unit may report.
    void UpdateWatchUnitHosts();

    CEventChannels& Channels() { return *m_pChannels; }

private:
    bool ValidUnit(int nSite, int nUnit) const;
    std::map<int, std::string> UnitHosts() const;

    CAddressBook& m_Book;
    IEventWatchHooks& m_Hooks;
    EventWatchOptions m_Options;
    std::unique_ptr<CEventChannels> m_pChannels;
    std::unique_ptr<CEventWatchServer> m_pServer;
    WatchPortContext m_Port;
};
