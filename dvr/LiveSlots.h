#pragma once
// The live side of the main dialog: the 16 stream slots (one client per live
// unit, remote playback in slot 0), the live units' masks, the frame queue
// with its lock and the render thread that feeds the screen. It is what the
// render thread and the stream clients read of the main dialog, and what its
// shut-down and the log-out stop. The shared facts come from the dialog's
// state; everything else the user-interface thread changes lives here.
#include <array>
#include <atomic>
#include <functional>
#include <memory>
#include <mutex>

#include "app/MainDialogState.h"
#include "app/RenderThreadControl.h"
#include "app/StreamSlots.h"
#include "dvr/Downloader.h"
#include "dvr/SearchStream.h"
#include "video/CodecThread.h"
#include "video/FrameQueue.h"
#include "video/ScreenOwner.h"

// Where the saved channels of the live streams and of the remote playback
// (slot 0) are recorded (the recorded side's clip recorder). Called from the
// stream threads.
class ILiveClipSink {
public:
    virtual ~ILiveClipSink() = default;
    virtual bool OpenClip(int nSlot, int nCounter, int nVideoStandard, const std::string& strUnitName) = 0;
    virtual void WriteClipField(int nSlot, int nChannel, int nSubInfo, const uint8_t* pField, uint32_t nBytes,
                                uint8_t byStatus, const RecordTime& time) = 0;
    virtual void CloseClip(int nSlot) = 0;
};

class CLiveSlots : public CRenderHost,
                   public CLiveStreamHost,
                   public IRenderThreadControl,
                   public IStreamSlots,
                   private CViewFactsLink {
public:
    static constexpr int kStreamSlots = CMainDialogState::kStreamSlots;
    // The pause between cutting the clients' requests and stopping the render thread.
    static constexpr int kCloseSettleMs = 100;

    CLiveSlots(CMainDialogState& state, CScreenTarget& screen, FieldDecoder decode);
    ~CLiveSlots() override;
    CLiveSlots(const CLiveSlots&) = delete;
    CLiveSlots& operator=(const CLiveSlots&) = delete;

    // The screen's full repaint after every stream closed (the window's).
    void SetScreenRefresh(std::function<void()> fn) { m_fnRefreshScreen = std::move(fn); }

    FrameQueue& GetFrameQueue() { return m_FrameQueue; }
    // m_csFrameQueue: the frame queue with the clients' channel buffers.
    std::mutex& FrameLock() { return m_csFrameQueue; }

    // --- render thread ------------------------------------------------------
    // Starts it (and resets the frame queue); the caller sets m_bConnected
    // first. 1 started, 0 when one runs already or it could not start.
    int StartCodecThread();
    // Channel capacity back to 16, then the thread stopped and joined.
    void KillCodecThread() override;
    bool IsCodecThreadRunning() const override { return m_CodecThread.HasThread(); }
    const CCodecThread& CodecThread() const { return m_CodecThread; }

    // --- stream slots (user-interface thread) -------------------------------
    CDownloader* GetDownloader(int nSlot) const;
    // Puts a new live client of (site, slot) for the unit into its slot and
    // starts it; a client still there is closed first. nullptr when it did
    // not start (the slot is left empty).
    CDownloader* OpenLiveSlot(int nSite, int nSlot, const DownloaderUnit& unit);
    // Stops the slot's client, empties the slot under the frame lock, then
    // deletes the client (which waits for its thread).
    void CloseStreamSlot(int nSlot);
    int OpenSlotCount() const;
    // The remote playback stream of a unit in slot 0, started at once (a
    // client there is closed first); nullptr when it did not start.
    CSearchStream* OpenPlaybackSlot(const SearchStreamUnit& unit, const SearchStartTime& start, bool bEventPartition);
    CSearchStream* GetSearchStream() const { return m_pSearch.get(); }
    void StopAllStreamClients() override;
    void DeleteAllStreamClients() override;
    void CloseAllLiveStreams() override;
    void StopView() override;

    // The live site's units as the screen's cell map, the render thread and
    // the stream clients read them. Written on the user-interface thread when
    // the live connection or a unit's masks change; read from any thread.
    void SetLiveUnit(int nSlot, const LiveUnitView& view, uint16_t wSaveMask);
    void SetLiveUnitCount(int nCount);
    int GetLiveUnitCount() const { return m_nLiveUnitCount.load(); }
    LiveUnitView GetLiveUnit(int nUnit) const;

    // CRenderHost
    void ClearConnected() override { m_State.m_bConnected.store(false); }
    CRenderSource* GetStreamSlot(int nSlot) const override {
        if (nSlot == 0 && m_pSearch) return m_pSearch.get();
        return GetDownloader(nSlot);
    }
    uint16_t GetLiveViewMask(int nSlot) const override;
    int GetVideoStandard() const override { return m_State.GetVideoStandard(); }

    // CLiveStreamHost: clients are always of the live site, so the site is
    // not looked at.
    uint16_t GetViewMask(int nSite, int nSlot) const override;
    uint16_t GetSaveMask(int nSite, int nSlot) const override;
    // Clip recording, when a recorder is set (before streams start; it
    // outlives them). The playback stream takes it when it opens.
    void SetClipSink(ILiveClipSink* pSink) { m_pClipSink.store(pSink); }
    bool OpenClip(int nSlot, int nCounter, int nVideoStandard, const std::string& strUnitName) override {
        ILiveClipSink* p = m_pClipSink.load();
        return p && p->OpenClip(nSlot, nCounter, nVideoStandard, strUnitName);
    }
    void WriteClipField(int nSlot, int nChannel, int nSubInfo, const uint8_t* pField, uint32_t nBytes,
                        uint8_t byStatus, const RecordTime& time) override {
        if (ILiveClipSink* p = m_pClipSink.load()) p->WriteClipField(nSlot, nChannel, nSubInfo, pField, nBytes, byStatus, time);
    }
    void CloseClip(int nSlot) override {
        if (ILiveClipSink* p = m_pClipSink.load()) p->CloseClip(nSlot);
    }

private:
    struct LiveUnitSlot {
        std::atomic<bool> bLive{false};
        std::atomic<uint16_t> wViewMask{0};
        std::atomic<uint16_t> wSaveMask{0};
        std::atomic<int> nModelCode{0};
    };
    static bool ValidSlot(int nSlot) { return nSlot >= 0 && nSlot < kStreamSlots; }

    CMainDialogState& m_State;
    CScreenTarget& m_Screen;
    std::mutex m_csFrameQueue;
    FrameQueue m_FrameQueue{m_csFrameQueue};
    CCodecThread m_CodecThread;
    std::array<std::unique_ptr<CDownloader>, kStreamSlots> m_pDownloader;
    std::unique_ptr<CSearchStream> m_pSearch;  // slot 0 in remote playback
    std::array<LiveUnitSlot, kStreamSlots> m_LiveUnits;
    std::atomic<int> m_nLiveUnitCount{0};
    std::function<void()> m_fnRefreshScreen;
    std::atomic<ILiveClipSink*> m_pClipSink{nullptr};
};
