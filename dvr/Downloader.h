#pragma once
// The stream client of one unit: its thread asks the unit for one live field
// per request over one kept-alive connection, channel after channel, keeps
// each channel's last field with the values its reply carried, and queues
// (slot, channel) for the render thread. The render thread reads the fields
// and values through CRenderSource, under the frame queue's lock.
#include <array>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/HttpClient.h"
#include "platform/ViewFacts.h"
#include "platform/WorkerThread.h"
#include "video/FrameQueue.h"
#include "video/RecordTime.h"
#include "video/RenderSource.h"
#include "video/ScreenTarget.h"

// The parts of the unit's connection-tree entry the client copies at start.
struct DownloaderUnit {
    std::string m_strName;
    std::string m_strHost;
    int m_nPort = 80;
    int m_nVideoStandard = 0;
    int m_nModelCode = 1610;
};

// What the stream thread reads of, and tells, the main dialog. Called from the
// stream thread; implementations read single values (atomics) and post. The
// render pause and the window are the shared IViewFacts.
class CLiveStreamHost : public virtual IViewFacts {
public:
    virtual ~CLiveStreamHost() = default;
    // The unit's masks in the live connection tree (site, unit = slot), read
    // afresh for every channel so Live page changes apply at once.
    virtual uint16_t GetViewMask(int nSite, int nSlot) const = 0;
    virtual uint16_t GetSaveMask(int nSite, int nSlot) const = 0;
    // WM_LIVE_SLOT_ENDED (wParam slot, lParam 0) to the main dialog.
    virtual void PostSlotEnded(int nSlot);

    // Clip recording of saved channels (the clip writer lives elsewhere).
    // Called from the stream thread without any lock held.
    virtual bool OpenClip(int /*nSlot*/, int /*nCounter*/, int /*nVideoStandard*/, const std::string& /*strUnitName*/) {
        return false;
    }
    virtual void WriteClipField(int /*nSlot*/, int /*nChannel*/, int /*nSubInfo*/, const uint8_t* /*pField*/,
                                uint32_t /*nBytes*/, uint8_t /*byStatus*/, const RecordTime& /*time*/) {}
    virtual void CloseClip(int /*nSlot*/) {}
};

class CDownloader : public CRenderSource {
public:
    static constexpr int kReceiveTimeoutMs = 4000;
    static constexpr int kMaxBackoffMs = 2000;

    // Live constructor: site index, slot (the unit's index in the site), the
    // unit, and what the thread talks to. Allocates the channel buffers.
    CDownloader(int nSite, int nSlot, DownloaderUnit unit, CLiveStreamHost& host, FrameQueue& queue,
                CScreenTarget& screen, HttpOptions options = StreamOptions());
    ~CDownloader() override;
    CDownloader(const CDownloader&) = delete;
    CDownloader& operator=(const CDownloader&) = delete;

    static HttpOptions StreamOptions();

    // Sets m_bRun and starts LiveThreadProc; 1 started, 0 not.
    int StartLive();
    // Clears m_bRun: the thread ends after its current request.
    void Stop();
    // Cuts the pending request short (and every later one): after Stop, so
    // that a thread blocked in a stalled reply ends at once.
    void CloseHandles();
    // Waits for the thread with the stop routine (used by the destructor too).
    void StopAndWait();
    bool IsThreadRunning() const { return m_Thread.IsRunning(); }

    int GetScreenUnit() const { return m_nSlot; }
    // The masks and cells are read afresh on every pass: nothing to reset.
    void ResetChannelRequests() {}
    // True when the address-book entry found by the caller (its host text and
    // port) is this client's unit: host compared exactly, case included.
    bool MatchesUnit(const std::string& strHost, int nPort) const {
        return strHost == m_Unit.m_strHost && nPort == m_Unit.m_nPort;
    }
    int ChannelCount() const { return m_nChannels; }

    // CRenderSource, read by the render thread under the frame lock.
    bool IsRunning() const override { return m_bRun.load(std::memory_order_acquire) != 0; }
    const uint8_t* GetChannelField(int nChannel, uint32_t& nLength) const override;
    void GetChannelState(int nChannel, RenderChannelState& state) const override;
    RecordTime GetRecordTime() const override { return m_RecordTime; }
    void GetUnitInfo(RenderUnitInfo& info) const override;

    // Outcome of one reply.
    enum ReplyResult { REPLY_OK, REPLY_FAILED, REPLY_REFUSED, REPLY_ABORTED };
    // Steps of one reply for channel ch: state, status rules, drawing,
    // queueing. Public so the rules can be tested on given reply texts.
    ReplyResult ProcessLiveReply(int ch, HttpError err, const HttpResponse& resp);

    // The thread body.
    static void LiveThreadProc(CDownloader* pThis);

    // Counters for tests and the benchmark.
    uint64_t RequestsSent() const { return m_nRequests.load(); }
    uint64_t FieldsQueued() const { return m_nQueued.load(); }
    int CurrentBackoffMs() const { return m_nBackoffMs.load(); }

    // Values of the last reply per channel (the render thread reads them
    // under the frame lock; the stream thread writes them under it).
    std::atomic<int> m_bRun{0};
    DownloaderUnit m_Unit;
    const int m_nSite;
    const int m_nSlot;
    const int m_nModel;
    RecordTime m_RecordTime{};
    std::array<int, 16> m_bDual{};
    std::array<int, 16> m_bSecondHalf{};
    std::array<int, 16> m_nPartner{};
    std::array<uint8_t, 16> m_byStatus{};
    std::array<uint32_t, 16> m_nContentLength{};  // of the channel's last reply
    std::array<uint16_t, 16> m_wVideoMode{};
    std::array<std::string, 16> m_strTitle{};

private:
    void EndStream();
    bool Backoff();
    // A channel whose replies fail is asked again after its own pause, so the
    // unit's other channels keep their rate.
    void BackoffChannel(int ch);

    CLiveStreamHost& m_Host;
    FrameQueue& m_Queue;
    CScreenTarget& m_Screen;
    const int m_nChannels;
    std::vector<std::unique_ptr<uint8_t[]>> m_pChannelBuf;
    // Bytes of the field really in each buffer: a later reply that was not
    // read (loss, bad length) changes m_nContentLength but not the buffer.
    std::array<uint32_t, 16> m_nFieldBytes{};
    CHttpClient m_Http;
    CWorkerThread m_Thread;
    int m_nClipCounter = 0;
    bool m_bClipOpen = false;
    std::atomic<int> m_nBackoffMs{0};  // the unit's, while it cannot be reached
    std::array<int, 16> m_nChannelBackoffMs{};
    std::array<std::chrono::steady_clock::time_point, 16> m_ChannelRetryAt{};
    std::atomic<uint64_t> m_nRequests{0};
    std::atomic<uint64_t> m_nQueued{0};
};
