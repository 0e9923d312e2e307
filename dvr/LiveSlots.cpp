/*
 * Keeps the stream clients in their slots and ties their lifetime to the render thread that reads
 * their buffers. Opening a slot closes what was there, stores the new client and then starts it;
 * one that fails to start is removed through CloseStreamSlot. Slot pointers change under the frame
 * lock, while stopping and deleting run outside it. A full close stops the clients, ends the
 * render thread and only then deletes them. The live units' flags and masks are atomics, so
 * reading them takes no lock.
 */
#include "dvr/LiveSlots.h"

#include <algorithm>
#include <chrono>
#include <thread>

// The render thread object receives *this before m_pDownloader and the members declared after it
// are constructed, so no thread may run until StartCodecThread is called.
CLiveSlots::CLiveSlots(CMainDialogState& state, CScreenTarget& screen, FieldDecoder decode)
    : CViewFactsLink(state),
      m_State(state),
      m_Screen(screen),
      m_CodecThread(*this, m_FrameQueue, screen, std::move(decode)) {}

CLiveSlots::~CLiveSlots() {
    // Normally the shut-down order did this already: the render thread reads
    // the clients' buffers, so it goes first.
    m_CodecThread.KillCodecThread();
    StopAllStreamClients();
    DeleteAllStreamClients();
}

int CLiveSlots::StartCodecThread() {
    // One that ended by itself (its last stream closed) is joined first.
    return m_CodecThread.StartCodecThread();
}

void CLiveSlots::KillCodecThread() {
    // Runs even when no thread exists, so the capacity of the last model does not carry over to
    // the next connection.
    m_State.m_Model.m_nChannelCapacity.store(DvrModelState::kDefaultCapacity);
    m_CodecThread.KillCodecThread();
}

CDownloader* CLiveSlots::GetDownloader(int nSlot) const {
    return ValidSlot(nSlot) ? m_pDownloader[static_cast<size_t>(nSlot)].get() : nullptr;
}

// Slot 0 adds at most one, because both open methods first close whichever client is there.
int CLiveSlots::OpenSlotCount() const {
    return static_cast<int>(std::count_if(m_pDownloader.begin(), m_pDownloader.end(), [](auto& p) { return !!p; })) +
           (m_pSearch ? 1 : 0);
}

CSearchStream* CLiveSlots::OpenPlaybackSlot(const SearchStreamUnit& unit, const SearchStartTime& start,
                                            bool bEventPartition) {
    CloseStreamSlot(0);
    // The playback's saved channels go through the same clip recorder as the live ones.
    auto client = std::make_unique<CSearchStream>(unit, m_State, m_FrameQueue, m_Screen, CDvrCgi::DefaultOptions(),
                                                  m_pClipSink.load());
    // The raw pointer stays usable after the move because the slot now owns the client; it dangles
    // once CloseStreamSlot(0) has run.
    CSearchStream* p = client.get();
    {
        std::lock_guard<std::mutex> lock(m_csFrameQueue);
        m_pSearch = std::move(client);
    }
    if (p->StartSearch(start, bEventPartition) != 1) {
        CloseStreamSlot(0);
        return nullptr;
    }
    return p;
}

CDownloader* CLiveSlots::OpenLiveSlot(int nSite, int nSlot, const DownloaderUnit& unit) {
    if (!ValidSlot(nSlot)) return nullptr;
    CloseStreamSlot(nSlot);
    auto client = std::make_unique<CDownloader>(nSite, nSlot, unit, *this, m_FrameQueue, m_Screen);
    CDownloader* p = client.get();
    {
        std::lock_guard<std::mutex> lock(m_csFrameQueue);
        m_pDownloader[static_cast<size_t>(nSlot)] = std::move(client);
    }
    if (p->StartLive() != 1) {
        CloseStreamSlot(nSlot);
        return nullptr;
    }
    return p;
}

// Safe to call on an empty slot. Slot 0 covers both kinds of client, the live one and the playback
// stream.
void CLiveSlots::CloseStreamSlot(int nSlot) {
    if (!ValidSlot(nSlot)) return;
    if (CDownloader* p = GetDownloader(nSlot)) {
        p->Stop();
        p->CloseHandles();
    }
    std::unique_ptr<CSearchStream> search;
    if (nSlot == 0 && m_pSearch) {
        m_pSearch->Stop();
        m_pSearch->CloseHandles();
    }
    std::unique_ptr<CDownloader> old;
    {
        // The lock covers only the pointer moves, so a thread that holds it to read a slot's
        // buffers never sees the client vanish midway.
        std::lock_guard<std::mutex> lock(m_csFrameQueue);
        old = std::move(m_pDownloader[static_cast<size_t>(nSlot)]);
        if (nSlot == 0) search = std::move(m_pSearch);
    }
    // Its thread may be waiting for the frame lock: deleted outside it.
    old.reset();
    search.reset();
}

// Leaves the clients in their slots, since the render thread may still be reading their buffers;
// DeleteAllStreamClients removes them later and calls Stop and CloseHandles on them once more.
void CLiveSlots::StopAllStreamClients() {
    for (auto& p : m_pDownloader) {
        if (!p) continue;
        p->Stop();
        p->CloseHandles();
    }
    if (m_pSearch) {
        m_pSearch->Stop();
        m_pSearch->CloseHandles();
    }
}

void CLiveSlots::DeleteAllStreamClients() {
    for (int i = 0; i < kStreamSlots; ++i) CloseStreamSlot(i);
}

// Does nothing when not connected, so a repeated call is harmless. Blocks the caller for the
// settle time plus the joins.
void CLiveSlots::CloseAllLiveStreams() {
    if (!m_State.IsConnected()) return;
    StopAllStreamClients();
    std::this_thread::sleep_for(std::chrono::milliseconds(kCloseSettleMs));
    m_State.m_bConnected.store(false);
    KillCodecThread();
    DeleteAllStreamClients();
    // Must come before SetViewMode(VIEW_NONE), which would make this test fail and leave the flags
    // set.
    if (m_State.GetViewMode() == VIEW_LIVE)
        for (LiveUnitSlot& u : m_LiveUnits) u.bLive.store(false);
    m_State.SetViewMode(VIEW_NONE);
    if (m_fnRefreshScreen) m_fnRefreshScreen();
}

void CLiveSlots::StopView() {
    // A remote playback or search session ends here; live view is left alone
    // (local playback is the recorded side's).
    if (m_State.GetViewMode() != VIEW_REMOTE_PLAYBACK) return;
    if (m_State.m_nRemotePlayState.load() == REMOTE_PLAY_STOPPED) return;
    // Stored before the close, so a second StopView returns at the check above.
    m_State.m_nRemotePlayState.store(REMOTE_PLAY_STOPPED);
    // The unit's Disconnect belongs to the remote playback session, which
    // this build does not open yet.
    CloseAllLiveStreams();
    // CloseAllLiveStreams returns early when not connected, and the view mode is then reset only
    // here.
    m_State.SetViewMode(VIEW_NONE);
}

// The fields are stored one after another, so a reader on another thread can briefly see the new
// flag with the old masks.
void CLiveSlots::SetLiveUnit(int nSlot, const LiveUnitView& view, uint16_t wSaveMask) {
    if (!ValidSlot(nSlot)) return;
    LiveUnitSlot& u = m_LiveUnits[static_cast<size_t>(nSlot)];
    u.bLive.store(view.bLive);
    u.wViewMask.store(view.wViewMask);
    u.wSaveMask.store(wSaveMask);
    u.nModelCode.store(view.nModelCode);
}

void CLiveSlots::SetLiveUnitCount(int nCount) {
    // With 16 slots, a count of 20 is stored as 16 and -1 as 0.
    m_nLiveUnitCount.store(std::clamp(nCount, 0, static_cast<int>(kStreamSlots)));
}

LiveUnitView CLiveSlots::GetLiveUnit(int nUnit) const {
    LiveUnitView v;
    // An index out of range yields the default view, not an error.
    if (!ValidSlot(nUnit)) return v;
    const LiveUnitSlot& u = m_LiveUnits[static_cast<size_t>(nUnit)];
    v.bLive = u.bLive.load();
    v.wViewMask = u.wViewMask.load();
    v.nModelCode = u.nModelCode.load();
    return v;
}

uint16_t CLiveSlots::GetLiveViewMask(int nSlot) const {
    return ValidSlot(nSlot) ? m_LiveUnits[static_cast<size_t>(nSlot)].wViewMask.load() : 0;
}

uint16_t CLiveSlots::GetViewMask(int, int nSlot) const {
    return GetLiveViewMask(nSlot);
}

uint16_t CLiveSlots::GetSaveMask(int, int nSlot) const {
    return ValidSlot(nSlot) ? m_LiveUnits[static_cast<size_t>(nSlot)].wSaveMask.load() : 0;
}
