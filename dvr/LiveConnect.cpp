/*
 * Connects the units of a site for live view, or one address book unit for remote playback, and
 * takes these sessions down again. A live connect logs the units in, which sets liveFlag on those
 * that accept, then chooses the screen division from their channels and opens a stream slot for
 * each. The slot number is the unit's index within its site, so one site is live at a time and
 * units beyond kStreamSlots get no stream. The live flags in the address book, the view mode and
 * m_bConnected carry the state between the methods, and SyncLiveUnits has to follow a change of
 * the flags for the slots to see it.
 */
#include "dvr/LiveConnect.h"

#include "platform/StringIds.h"

CLiveConnect::CLiveConnect(CMainDialogState& state, CLiveSlots& live, CAddressBook& book, ILiveConnectView& view,
                           CDvrCgi cgi)
    : m_State(state), m_Live(live), m_Book(book), m_View(view), m_Cgi(std::move(cgi)) {}

// Any other code counts as 16, also the one of a unit whose model is not known yet.
int CLiveConnect::UnitChannels(int nModelCode) {
    return (nModelCode == 900 || nModelCode == 910 || nModelCode == 920) ? 9 : 16;
}

// The smallest division that holds the channels: a 9-channel and a 16-channel unit make 25 and get
// 36. No channels give 9, and more than 64 still give 64.
int CLiveConnect::SplitForChannels(int nTotal) {
    if (nTotal <= 9) return 9;
    if (nTotal <= 16) return 16;
    if (nTotal <= 36) return 36;
    return 64;
}

// Null for an index out of range, -1 included. The pointer goes into the book's vector and must
// not be kept across anything that may change the tree.
ConnSite* CLiveConnect::Site(int nSite) {
    if (nSite < 0 || nSite >= static_cast<int>(m_Book.m_ConnSiteArray.size())) return nullptr;
    return &m_Book.m_ConnSiteArray[static_cast<size_t>(nSite)];
}

ConnUnit* CLiveConnect::Unit(int nSite, int nUnit) {
    ConnSite* s = Site(nSite);
    if (!s || nUnit < 0 || nUnit >= static_cast<int>(s->units.size())) return nullptr;
    return &s->units[static_cast<size_t>(nUnit)];
}

// Counts units with liveFlag only, so the total means something only after the log-ins.
int CLiveConnect::SiteChannelTotal(int nSite) const {
    const auto& sites = m_Book.m_ConnSiteArray;
    if (nSite < 0 || nSite >= static_cast<int>(sites.size())) return 0;
    int total = 0;
    for (const ConnUnit& u : sites[static_cast<size_t>(nSite)].units)
        if (u.liveFlag) total += UnitChannels(u.modelCode);
    return total;
}

// Compares the host as exact text and takes the first match; the same machine entered once by name
// and once by address has two separate entries.
UnitInfo* CLiveConnect::FindBookEntry(const std::string& strHost, int nPort) {
    for (UnitInfo& u : m_Book.m_UnitRecArray)
        if (u.address == strHost && u.port == nPort) return &u;
    return nullptr;
}

// Model code and video standard are written back even when the request fails, while unitReady is
// set on success only and not cleared here.
int CLiveConnect::InitUnitModel(int nSite, int nUnit) {
    ConnSite* s = Site(nSite);
    ConnUnit* u = Unit(nSite, nUnit);
    if (!s || !u) return 0;
    LiveUnitModel model;
    model.strHost = u->host;
    model.nPort = u->port;
    model.nModelCode = u->modelCode;
    model.nVideoStandard = u->videoStandard;
    int ok = m_Cgi.LocalInitLive(model, static_cast<int>(s->units.size()), m_State.m_Model);
    u->modelCode = model.nModelCode;
    u->videoStandard = model.nVideoStandard;
    if (ok) u->unitReady = 1;
    return ok;
}

// Tries the book's ID and password, and on a refusal asks the operator once. A unit without a book
// entry is tried with empty ones, unless bNeedEntry is set; then 0 comes back before any request
// is sent.
int CLiveConnect::LoginUnit(int nSite, int nUnit, bool bNeedEntry) {
    ConnUnit* u = Unit(nSite, nUnit);
    if (!u) return 0;
    const std::string base = MakeBaseAddress(u->host, u->port);
    UnitInfo* entry = FindBookEntry(u->host, u->port);
    if (!entry && bNeedEntry) return 0;
    const std::string id = entry ? entry->unitId : std::string();
    const std::string pw = entry ? entry->unitPassword : std::string();

    // An accepted password alone does not make a unit live: its model must have been read too,
    // because the channel count and the stream slot are built from it.
    auto initLive = [&]() {
        if (InitUnitModel(nSite, nUnit) != 1) return 0;
        u = Unit(nSite, nUnit);
        u->loggedIn = 1;
        u->liveFlag = 1;
        return 1;
    };

    int r = m_Cgi.Authenticate(base, id, pw);
    if (r == URL_CONNECT_SUCCESS) return initLive();
    if (r == URL_CONNECT_UNAUTHORIZED) {
        std::string typedId, typedPw;
        // The busy state is lifted while the dialog waits for the operator and put back for the
        // second request.
        m_View.SetBusy(false);
        bool ok = m_View.AskUnitLogin(base, typedId, typedPw);
        m_View.SetBusy(true);
        // The tree may have changed while the dialog was open, so the old pointer is not used
        // again.
        u = Unit(nSite, nUnit);
        if (!u) return 0;
        // Cancel and an empty field count alike: the unit is left out without a message.
        if (!ok || typedId.empty() || typedPw.empty()) {
            u->liveFlag = 0;
            return 0;
        }
        int r2 = m_Cgi.Authenticate(base, typedId, typedPw);
        if (r2 == URL_CONNECT_SUCCESS) {
            // Kept in memory so the next connect asks nothing; saved with the book.
            if (UnitInfo* e = FindBookEntry(u->host, u->port)) {
                e->unitId = typedId;
                e->unitPassword = typedPw;
            }
            return initLive();
        }
        // There is no third try. A second refusal asks to check ID and password; any other result
        // is reported as a failed connection.
        m_View.ShowUnitMessage(r2 == URL_CONNECT_UNAUTHORIZED ? IDS_CONFIRM_ID_PW : IDS_UNABLE_TO_CONNECT, u->name);
        u->liveFlag = 0;
        return 0;
    }
    m_View.ShowUnitMessage(IDS_UNABLE_TO_CONNECT, u->name);
    u->liveFlag = 0;
    return 0;
}

// Gives 1 when at least one unit logged in; a unit that fails does not stop the ones after it.
// Each flag narrows the choice further, so with both set a unit needs connectOption and eventFlag.
int CLiveConnect::AuthenticateSiteUnit(int nSite, bool bConnectOptionOnly, bool bEventUnitsOnly) {
    ConnSite* s = Site(nSite);
    if (!s) return 0;
    int result = 0;
    m_View.SetBusy(true);
    for (int i = 0; i < static_cast<int>(s->units.size()); ++i) {
        const ConnUnit& u = s->units[static_cast<size_t>(i)];
        if (bConnectOptionOnly && u.connectOption == 0) continue;
        if (bEventUnitsOnly && u.eventFlag == 0) continue;
        if (LoginUnit(nSite, i, false)) result = 1;
        s = Site(nSite);
    }
    m_View.SetBusy(false);
    return result;
}

// Needs a book entry, unlike the log-in of a whole site, where a unit without one is tried too.
int CLiveConnect::AuthenticateLiveUnit(int nSite, int nUnit) {
    m_View.SetBusy(true);
    int r = LoginUnit(nSite, nUnit, true);
    m_View.SetBusy(false);
    if (!r) return 0;
    ConnUnit* u = Unit(nSite, nUnit);
    return u ? u->liveFlag : 0;
}

// Writes every slot, not only those in use: after a change from a site of five units to one of
// three, slots 3 and 4 are emptied. Without a valid live site all of them are.
void CLiveConnect::SyncLiveUnits() {
    const int site = m_State.m_nLiveSite.load();
    ConnSite* s = Site(site);
    const int n = s ? static_cast<int>(s->units.size()) : 0;
    for (int i = 0; i < CLiveSlots::kStreamSlots; ++i) {
        if (i < n) {
            const ConnUnit& u = s->units[static_cast<size_t>(i)];
            m_Live.SetLiveUnit(i, LiveUnitView{u.liveFlag != 0, u.viewMask, u.modelCode}, u.saveMask);
        } else {
            m_Live.SetLiveUnit(i, LiveUnitView{}, 0);
        }
    }
    m_Live.SetLiveUnitCount(n);
}

// Does nothing while a session is connected, so it has to come after the streams were closed. The
// flags cleared are those of m_nLiveSite, which must still name the old site.
void CLiveConnect::ForgetLiveFlags() {
    if (m_State.IsConnected()) return;
    if (ConnSite* s = Site(m_State.m_nLiveSite.load()))
        for (ConnUnit& u : s->units) u.liveFlag = 0;
    SyncLiveUnits();
}

// Stops at kStreamSlots, so a unit that logged in but has no slot does not count as live here.
int CLiveConnect::LowestLiveUnit(int nSite) const {
    const auto& sites = m_Book.m_ConnSiteArray;
    if (nSite < 0 || nSite >= static_cast<int>(sites.size())) return -1;
    const auto& units = sites[static_cast<size_t>(nSite)].units;
    for (size_t i = 0; i < units.size() && i < CLiveSlots::kStreamSlots; ++i)
        if (units[i].liveFlag) return static_cast<int>(i);
    return -1;
}

void CLiveConnect::OpenUnitSlot(int nSite, int nUnit) {
    ConnUnit* u = Unit(nSite, nUnit);
    if (!u || nUnit >= CLiveSlots::kStreamSlots) return;
    DownloaderUnit du;
    du.m_strName = u->name;
    du.m_strHost = u->host;
    du.m_nPort = u->port;
    du.m_nVideoStandard = u->videoStandard;
    du.m_nModelCode = u->modelCode;
    m_Live.OpenLiveSlot(nSite, nUnit, du);
}

void CLiveConnect::StartLiveStreams() {
    const int site = m_State.m_nLiveSite.load();
    int lowest = LowestLiveUnit(site);
    // If unit 0 failed and units 1 and 3 are live, unit 1 becomes the selected one, in place of
    // the 0 set by the caller.
    if (lowest >= 0) m_State.SetSelectedUnit(lowest);
    SyncLiveUnits();
    m_View.InitScreen(m_State.m_nSelectedUnit.load(), m_State.m_nSelectedChannel.load());
    // Set before the codec thread and the slots start, so that they find the session marked as
    // connected.
    m_State.m_bConnected.store(true);
    if (!m_Live.IsCodecThreadRunning()) m_Live.StartCodecThread();
    ConnSite* s = Site(site);
    if (!s) return;
    for (int i = 0; i < static_cast<int>(s->units.size()); ++i)
        if (s->units[static_cast<size_t>(i)].liveFlag) OpenUnitSlot(site, i);
}

// Opens the slot of the given unit only; streams already running on the site go on.
void CLiveConnect::StartUnitLiveStream(int nSite, int nUnit) {
    int lowest = LowestLiveUnit(m_State.m_nLiveSite.load());
    if (lowest >= 0) m_State.SetSelectedUnit(lowest);
    SyncLiveUnits();
    m_View.InitScreen(m_State.m_nSelectedUnit.load(), m_State.m_nSelectedChannel.load());
    m_State.m_bConnected.store(true);
    if (!m_Live.IsCodecThreadRunning()) m_Live.StartCodecThread();
    OpenUnitSlot(nSite, nUnit);
}

void CLiveConnect::ResetChannelRequests() {
    for (int i = 0; i < CLiveSlots::kStreamSlots; ++i)
        if (CDownloader* p = m_Live.GetDownloader(i)) p->ResetChannelRequests();
}

void CLiveConnect::ConnectSiteLive(int nSite, bool bEventUnitsOnly) {
    m_View.CloseLocalFile();
    // Has to come before m_nLiveSite changes, since the flags of the old site are cleared through
    // it.
    CloseAllLiveStreams();
    m_State.SetViewMode(VIEW_LIVE);
    AuthenticateSiteUnit(nSite, false, bEventUnitsOnly);
    const int total = SiteChannelTotal(nSite);
    // Decided by the flags and not by the log-in result: a unit beyond the last slot may have
    // logged in and still have no stream. Returning here leaves the live site and the last
    // connected site as they were.
    if (LowestLiveUnit(nSite) < 0) return;
    m_State.m_nLiveSite.store(nSite);
    m_State.SetSelectedUnit(0);
    m_State.SetSelectedChannel(0);
    m_Book.SetLastConnectedSite(nSite);
    m_View.SetDivision(SplitForChannels(total));
    StartLiveStreams();
    m_View.RefreshScreen();
}

void CLiveConnect::ConnectUnitLive(int nSite, int nUnit) {
    m_View.CloseLocalFile();
    // A unit of the live site joins the running streams; for another site these must end first, as
    // the slots belong to one site.
    if (nSite != m_State.m_nLiveSite.load()) CloseAllLiveStreams();
    m_State.SetViewMode(VIEW_LIVE);
    if (!AuthenticateLiveUnit(nSite, nUnit)) return;
    m_State.m_nLiveSite.store(nSite);
    m_State.SetSelectedChannel(0);
    // Counts all live units of the site, not just the new one: a 9-channel unit joining a
    // 16-channel one makes 25 and the division goes to 36.
    m_View.SetDivision(SplitForChannels(SiteChannelTotal(nSite)));
    StartUnitLiveStream(nSite, nUnit);
    ResetChannelRequests();
    m_View.RefreshScreen();
}

void CLiveConnect::CloseAllLiveStreams() {
    if (!m_State.IsConnected()) return;
    // Read before the close, which resets the mode. Only a live session has flags to clear;
    // playback leaves the tree alone.
    const bool bLive = m_State.GetViewMode() == VIEW_LIVE;
    // Stops, wakes and joins the clients and the render thread, view mode none.
    m_Live.CloseAllLiveStreams();
    if (bLive) {
        ForgetLiveFlags();
        m_View.RefreshLiveTree();
    }
}

intptr_t CLiveConnect::OnLiveSlotEnded(int nSlot) {
    const ViewMode mode = m_State.GetViewMode();
    // Playback runs on a single stream, so its end is the end of the session.
    if (mode == VIEW_REMOTE_PLAYBACK) {
        CloseAllLiveStreams();
        return 1;
    }
    // A message that arrives after the session was closed finds another mode and is dropped.
    if (mode != VIEW_LIVE || nSlot < 0 || nSlot >= CLiveSlots::kStreamSlots) return 1;
    const int site = m_State.m_nLiveSite.load();
    // Out of its slot under the frame lock, then deleted.
    m_Live.CloseStreamSlot(nSlot);
    if (ConnUnit* u = Unit(site, nSlot)) u->liveFlag = 0;
    SyncLiveUnits();
    // Goes by the slots still open, so the selection moves off a unit whose stream has just ended.
    int lowest = -1;
    for (int i = 0; i < CLiveSlots::kStreamSlots && lowest < 0; ++i)
        if (m_Live.GetDownloader(i)) lowest = i;
    if (lowest >= 0) m_State.SetSelectedUnit(lowest);
    m_View.InitScreen(m_State.m_nSelectedUnit.load(), m_State.m_nSelectedChannel.load());
    bool any = false;
    for (int i = 0; i < CLiveSlots::kStreamSlots; ++i) {
        CDownloader* p = m_Live.GetDownloader(i);
        ConnUnit* u = Unit(site, i);
        if (p && u && u->liveFlag) {
            p->ResetChannelRequests();
            any = true;
        }
    }
    // The last stream is gone, so the whole session ends: the connected mark drops first, then the
    // codec thread and the clients go. While one unit still streams, none of this happens.
    if (!any) {
        m_State.m_bConnected.store(false);
        m_Live.KillCodecThread();
        m_Live.DeleteAllStreamClients();
        m_State.SetViewMode(VIEW_NONE);
    }
    m_View.RefreshUnitItem(site, nSlot);
    m_View.RefreshScreen();
    return 1;
}

// nBookIndex counts in the address book's unit list, not in a site. The index, start time and
// partition are stored first, because OpenPlaybackUnit takes them from the members.
int CLiveConnect::ConnectPlaybackUnit(int nBookIndex, const SearchStartTime& start, bool bEventPartition) {
    m_View.CloseLocalFile();
    CloseAllLiveStreams();
    m_nPlaybackUnit = nBookIndex;
    m_State.SetSelectedUnit(nBookIndex);
    m_State.m_nRemotePlayState.store(REMOTE_PLAY_FORWARD);
    m_State.SetViewMode(VIEW_REMOTE_PLAYBACK);
    m_PlaybackStartTime = start;
    m_bEventPartition = bEventPartition;
    m_State.SetSelectedChannel(0);
    m_View.InitPlaybackScreen(0);
    m_View.SetDivision(16);
    // Cleared together with the refusal mark below, since the outcome of OpenPlaybackUnit is read
    // from these two and not from its return value.
    m_State.m_bConnected.store(false);
    m_bUnitLoginRefused = false;
    m_View.SetBusy(true);
    OpenPlaybackUnit();
    m_View.SetBusy(false);
    m_View.RefreshScreen();
    if (!m_State.IsConnected()) {
        const auto& book = m_Book.m_UnitRecArray;
        const std::string name = nBookIndex >= 0 && nBookIndex < static_cast<int>(book.size())
                                     ? book[static_cast<size_t>(nBookIndex)].unitDesc
                                     : std::string();
        m_View.ShowUnitMessage(m_bUnitLoginRefused ? IDS_CONFIRM_ID_PW : IDS_UNABLE_TO_CONNECT, name);
    }
    return m_State.IsConnected() ? 1 : 0;
}

int CLiveConnect::OpenPlaybackUnit() {
    const auto& book = m_Book.m_UnitRecArray;
    if (m_nPlaybackUnit < 0 || m_nPlaybackUnit >= static_cast<int>(book.size())) return 0;
    // A copy, because the log-in may show a dialog during which the book can change.
    const UnitInfo entry = book[static_cast<size_t>(m_nPlaybackUnit)];
    // The model is asked for only after an accepted log-in, and it must be known before the image
    // format is set and the stream opened.
    if (LoginPlaybackUnit() != 1 || m_Cgi.QueryModelAndMode(entry.address, entry.port, m_State.m_Model) != 1) {
        m_State.m_bConnected.store(false);
        return 0;
    }
    m_View.SetImageFormat(m_State.GetModelCode(), m_State.GetVideoStandard());
    m_State.m_wSaveMask.store(0);
    m_State.m_wViewMask.store(0xFFFF);
    m_State.m_bConnected.store(true);
    if (!m_Live.IsCodecThreadRunning()) m_Live.StartCodecThread();
    SearchStreamUnit unit;
    unit.strHost = entry.address;
    unit.nPort = entry.port;
    unit.strName = entry.unitDesc;
    unit.nVideoStandard = m_State.GetVideoStandard();
    unit.nModelCode = m_State.GetModelCode();
    if (!m_Live.OpenPlaybackSlot(unit, m_PlaybackStartTime, m_bEventPartition)) {
        // Nothing runs: the session is as if it had failed.
        m_State.m_bConnected.store(false);
        m_Live.KillCodecThread();
        return 0;
    }
    return 1;
}

int CLiveConnect::LoginPlaybackUnit() {
    auto& book = m_Book.m_UnitRecArray;
    if (m_nPlaybackUnit < 0 || m_nPlaybackUnit >= static_cast<int>(book.size())) return 0;
    UnitInfo& entry = book[static_cast<size_t>(m_nPlaybackUnit)];
    const std::string base = MakeBaseAddress(entry.address, entry.port);
    const int r = m_Cgi.Authenticate(base, entry.unitId, entry.unitPassword);
    if (r == URL_CONNECT_SUCCESS) return 1;
    // The unit did not answer properly: m_bUnitLoginRefused stays false, so the caller reports a
    // failed connection and not a wrong password.
    if (r != URL_CONNECT_UNAUTHORIZED) return 0;
    std::string id, pw;
    m_View.SetBusy(false);
    const bool ok = m_View.AskUnitLogin(base, id, pw);
    m_View.SetBusy(true);
    if (ok && !id.empty() && !pw.empty() && m_Cgi.Authenticate(base, id, pw) == URL_CONNECT_SUCCESS) {
        // Fetched again by index, as the reference taken before the dialog may no longer hold.
        UnitInfo& e = m_Book.m_UnitRecArray[static_cast<size_t>(m_nPlaybackUnit)];
        e.unitId = id;
        e.unitPassword = pw;
        m_bUnitLoginRefused = false;
        return 1;
    }
    // Reached on Cancel, on an empty field and on any failed second try; the caller then asks to
    // check ID and password.
    m_bUnitLoginRefused = true;
    return 0;
}

// An index out of range or a site the operator may not use is ignored before anything is closed,
// so a running session goes on.
void CLiveConnect::ReconnectLastSite(int nSite) {
    if (nSite < 0 || nSite >= static_cast<int>(m_Book.m_ConnSiteArray.size()) || !m_Book.IsSiteAllowed(nSite)) return;
    CloseAllLiveStreams();
    m_State.SetViewMode(VIEW_LIVE);
    // Only units with connectOption set are logged in. If none accepts, no stream is started and
    // the live site stays unchanged.
    if (!AuthenticateSiteUnit(nSite, true, false)) return;
    m_State.m_nLiveSite.store(nSite);
    m_State.SetSelectedUnit(0);
    m_State.SetSelectedChannel(0);
    m_View.SetDivision(SplitForChannels(SiteChannelTotal(nSite)));
    StartLiveStreams();
    m_View.RefreshScreen();
    m_View.RefreshLiveTree();
}
