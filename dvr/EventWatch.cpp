/*
 * Keeps event watching in step with the address book's connection tree: it logs in to units, opens
 * and closes their event channels, and manages the port on which events are received. A unit's
 * eventFlag says that its channel is open, and a site's watchFlag that some unit of it is watched;
 * both live in the book and are updated here as channels open and close. At startup
 * WatchMarkedUnits logs in to each marked unit of the allowed sites before opening its channel.
 * Questions and messages to the user go through the hooks, so the class needs no window of its
 * own.
 */
#include "dvr/EventWatch.h"

#include <chrono>
#include <thread>

#include "addressbook/AddressBook.h"
#include "platform/Settings.h"
#include "platform/TextFormat.h"
#include "platform/Trace.h"


void IEventWatchHooks::Pause(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

CEventWatch::CEventWatch(CAddressBook& book, IEventWatchHooks& hooks, EventWatchOptions options)
    : m_Book(book), m_Hooks(hooks), m_Options(std::move(options)) {
    m_pChannels = std::make_unique<CEventChannels>(m_Options.channels);
    // m_Port refers to this object's own server pointer, so it must not be used after the object
    // is gone.
    m_Port.pServer = &m_pServer;
    m_Port.serverOptions = m_Options.server;
    m_Port.httpOptions = m_Options.http;
}

CEventWatch::~CEventWatch() {
    ExitThread();
    DeleteWatchServer();
}

// Sites and units are passed as positions that may be out of date by the time they are used, so
// they are tested here before indexing.
bool CEventWatch::ValidUnit(int nSite, int nUnit) const {
    return nSite >= 0 && static_cast<size_t>(nSite) < m_Book.m_ConnSiteArray.size() && nUnit >= 0 &&
           static_cast<size_t>(nUnit) < m_Book.m_ConnSiteArray[static_cast<size_t>(nSite)].units.size();
}

// Returns 1 when the unit accepts a login and 0 otherwise. The stored login is tried first, an
// empty one if the address book has no such unit.
int CEventWatch::LoginUnitForWatch(int nSite, int nUnit) {
    if (!ValidUnit(nSite, nUnit)) return 0;
    const ConnUnit& u = m_Book.m_ConnSiteArray[static_cast<size_t>(nSite)].units[static_cast<size_t>(nUnit)];
    std::string base = MakeBaseAddress(u.host, u.port);
    // The address-book unit with that address and port gives the ID and password.
    UnitInfo* pInfo = nullptr;
    for (auto& info : m_Book.m_UnitRecArray)
        if (info.address == u.host && info.port == u.port) {
            pInfo = &info;
            break;
        }
    std::string id = pInfo ? pInfo->unitId : std::string();
    std::string pw = pInfo ? pInfo->unitPassword : std::string();
    CDvrCgi cgi(m_Options.http);
    int r = cgi.Authenticate(base, id, pw);
    if (r == URL_CONNECT_SUCCESS) return 1;
    // Only a refused login leads to the question; a unit that cannot be reached would fail with a
    // new password too.
    if (r != URL_CONNECT_UNAUTHORIZED) return 0;

    std::string newId, newPw;
    // pInfo and u are used again after this call, so the address book's units and sites must not
    // be changed while the question is open.
    if (!m_Hooks.AskUnitLogin(base, newId, newPw) || newId.empty() || newPw.empty()) return 0;
    if (cgi.Authenticate(base, newId, newPw) == URL_CONNECT_SUCCESS) {
        // The new login is stored only once the unit has accepted it, so a mistyped one does not
        // replace the old.
        if (pInfo) {
            pInfo->unitId = newId;
            pInfo->unitPassword = newPw;
        }
        return 1;
    }
    m_Hooks.ShowMessage(IDS_CONFIRM_ID_PW, LoadFormatted(IDS_CONFIRM_ID_PW, {u.name}));
    return 0;
}

// Returns 1 when the channel is open, -1 when opening failed and 2 when the watch is off.
// Switching off a unit that is no longer there also counts as 2.
int CEventWatch::WatchConnectUnit(int nSite, int nUnit, bool bOn) {
    if (m_Options.bPauses) m_Hooks.Pause(5);
    if (!ValidUnit(nSite, nUnit)) return bOn ? -1 : 2;
    ConnUnit& u = m_Book.m_ConnSiteArray[static_cast<size_t>(nSite)].units[static_cast<size_t>(nUnit)];
    if (!bOn) {
        // From here on CEventRouter treats the unit as unwatched, even before its channel is
        // closed.
        u.eventFlag = 0;
        m_pChannels->WatchConnectUnit(nSite, nUnit, false, u.host, u.port);
        if (m_Options.bPauses) m_Hooks.Pause(10);
        return 2;
    }
    WatchOpenError err = WatchOpenError::None;
    int r = m_pChannels->WatchConnectUnit(nSite, nUnit, true, u.host, u.port, &err);
    if (r != 1) {
        u.eventFlag = 0;
        // Only a failed connect is shown to the user; other failures are told by the -1 alone.
        if (err == WatchOpenError::Connect) m_Hooks.ShowMessage(IDS_UNABLE_TO_CONNECT, LoadFormatted(IDS_UNABLE_TO_CONNECT, {u.name}));
        return -1;
    }
    u.eventFlag = 1;
    return 1;
}

void CEventWatch::OnWatchClosed(int nSite, int nUnit) {
    if (!m_Book.m_bLoggedIn || !ValidUnit(nSite, nUnit)) return;
    if (m_pChannels->HasOpenChannel(nSite, nUnit)) return;  // a newer channel of the unit is open
    ConnSite& site = m_Book.m_ConnSiteArray[static_cast<size_t>(nSite)];
    site.units[static_cast<size_t>(nUnit)].eventFlag = 0;
    // The site stays watched while another unit has its flag: of two watched units, the first to
    // close leaves watchFlag set and the second clears it.
    bool any = false;
    for (const auto& u : site.units) any = any || u.eventFlag;
    if (!any) site.watchFlag = 0;
    m_Hooks.RefreshLiveTree();
}

void CEventWatch::CloseAllWatchSockets() { m_pChannels->CloseAllWatchSockets(); }

void CEventWatch::ExitThread() { m_pChannels->ExitThread(); }

void CEventWatch::StartupAutoConnect() {
    int last = m_Book.GetLastConnectedSite();
    WatchMarkedUnits();
    // The remembered site may lie beyond a tree that has shrunk: with 3 sites, 2 is kept and 3
    // becomes -1. ReconnectLastSite is called either way, so it must accept -1.
    if (last >= static_cast<int>(m_Book.m_ConnSiteArray.size())) {
        m_Book.SetLastConnectedSite(-1);
        last = -1;
    }
    m_Hooks.ReconnectLastSite(last);
}

void CEventWatch::WatchMarkedUnits() {
    for (size_t i = 0; i < m_Book.m_ConnSiteArray.size(); ++i) {
        ConnSite& site = m_Book.m_ConnSiteArray[i];
        // Built up afresh: it ends as 1 only if at least one marked unit both logs in and opens
        // its channel.
        site.watchFlag = 0;
        int s = static_cast<int>(i);
        if (!m_Book.IsSiteAllowed(s)) {
            for (auto& u : site.units) u.eventFlag = 0;
            continue;
        }
        for (size_t k = 0; k < site.units.size(); ++k) {
            int n = static_cast<int>(k);
            if (site.units[k].watchOption) {
                if (m_Options.bPauses) m_Hooks.Pause(10);
                if (LoginUnitForWatch(s, n) == 1 && WatchConnectUnit(s, n, true) == 1) site.watchFlag = 1;
            } else {
                WatchConnectUnit(s, n, false);
            }
        }
    }
}

void CEventWatch::LoadWatchPort(CSettingsStore& settings) {
    // Only the address is kept, so the settings store must outlive the use of m_Port.
    m_Port.pSettings = &settings;
    m_Port.nWatchPort = settings.GetProfileInt(kWatchPortSection, kWatchPortKey, kDefaultWatchPort);
}

std::map<int, std::string> CEventWatch::UnitHosts() const {
    std::map<int, std::string> hosts;
    // The first unit of an index counts, as the event handler finds it.
    for (const auto& u : m_Book.m_UnitRecArray) hosts.emplace(u.uniqueIden, u.address);
    return hosts;
}

void CEventWatch::UpdateWatchUnitHosts() {
    m_Port.unitHosts = UnitHosts();
    // A running server has its own list and must be told as well, or it would go on with the old
    // addresses.
    if (m_pServer) m_pServer->SetUnitHosts(m_Port.unitHosts);
}

WatchPortChangeResult CEventWatch::WatchPortChange(int nNewPort) {
    // Names and addresses are copied before the port changes, so the list does not refer back into
    // the tree.
    std::vector<WatchedUnit> watched;
    for (size_t i = 0; i < m_Book.m_ConnSiteArray.size(); ++i) {
        const ConnSite& site = m_Book.m_ConnSiteArray[i];
        for (size_t k = 0; k < site.units.size(); ++k) {
            const ConnUnit& u = site.units[k];
            if (!u.eventFlag) continue;
            WatchedUnit w;
            w.nSite = static_cast<int>(i);
            w.nUnit = static_cast<int>(k);
            w.strSiteName = site.name;
            w.strUnitName = u.name;
            w.strHost = u.host;
            w.nPort = u.port;
            w.nUniqueIden = u.uniqueIden;
            watched.push_back(std::move(w));
        }
    }
    m_Port.unitHosts = UnitHosts();
    // The leading :: calls the free function; without it the name would mean this method.
    WatchPortChangeResult r = ::WatchPortChange(m_Port, nNewPort, watched);
    if (!r.bChanged) return r;
    // A failure to listen on the port is shown before the messages about the units.
    if (!r.bListening) m_Hooks.ShowMessage(0, r.strListenError);
    for (const auto& msg : r.messages) m_Hooks.ShowMessage(0, msg);
    return r;
}

void CEventWatch::DeleteWatchServer() { m_pServer.reset(); }
