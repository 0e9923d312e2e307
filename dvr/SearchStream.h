#pragma once
// The remote playback and search stream of one unit (slot 0): its thread
// tells the unit where to start, then asks for one recorded field after the
// other with the channels wanted, the direction and the speed, and hands each
// field to the render thread as the live stream does. While paused it only
// keeps the session alive with paced watchdogs.
#include <array>
#include <atomic>
#include <memory>
#include <string>
#include <vector>

#include "app/MainDialogState.h"
#include "dvr/SearchCommands.h"
#include "platform/HttpClient.h"
#include "platform/WorkerThread.h"
#include "video/FrameQueue.h"
#include "video/RenderSource.h"
#include "video/ScreenTarget.h"

class ILiveClipSink;

struct SearchStreamUnit {
    std::string strHost;
    int nPort = 80;
    std::string strName;
    int nVideoStandard = 0;
    int nModelCode = 1610;
};

class CSearchStream : public CRenderSource {
public:
    static constexpr int kReceiveTimeoutMs = 4000;
    // Between watchdogs while paused, and after a failed request.
    static constexpr int kWatchdogMs = 500;
    static constexpr int kRetryMs = 100;

    // pClips: where the fields of the save mask are recorded (slot 0), or none.
    CSearchStream(SearchStreamUnit unit, CMainDialogState& state, FrameQueue& queue, CScreenTarget& screen,
                  HttpOptions commandOptions = CDvrCgi::DefaultOptions(), ILiveClipSink* pClips = nullptr);
    ~CSearchStream() override;
    CSearchStream(const CSearchStream&) = delete;
    CSearchStream& operator=(const CSearchStream&) = delete;

    // m_bRun set, then the thread; 1 started, 0 not.
    int StartSearch(const SearchStartTime& start, bool bEventPartition);
    void Stop();
    // Cuts a pending request short (after Stop).
    void CloseHandles();
    void StopAndWait();
    bool IsThreadRunning() const { return m_Thread.IsRunning(); }
    const std::string& BaseTime() const { return m_strBaseTime; }

    // CRenderSource (under the frame lock).
    bool IsRunning() const override { return m_bRun.load() != 0; }
    const uint8_t* GetChannelField(int nChannel, uint32_t& nLength) const override;
    void GetChannelState(int nChannel, RenderChannelState& state) const override;
    RecordTime GetRecordTime() const override { return m_RecordTime; }
    void GetUnitInfo(RenderUnitInfo& info) const override;

    uint64_t FieldsQueued() const { return m_nQueued.load(); }
    uint64_t FieldRequests() const { return m_nFieldRequests.load(); }

    std::atomic<int> m_bRun{0};
    std::array<uint8_t, 16> m_byStatus{};
    std::array<std::string, 16> m_strTitle{};

private:
    void SearchThreadProc();
    // One field reply; false when the request failed.
    bool ProcessReply(HttpError err, const HttpResponse& resp);
    void EndStream();
    bool Wait(int ms);
    void CloseClip();

    SearchStreamUnit m_Unit;
    CMainDialogState& m_State;
    FrameQueue& m_Queue;
    CScreenTarget& m_Screen;
    const int m_nChannels;
    std::string m_strBase;
    std::string m_strBaseTime;
    CSearchCommander m_Commands;
    CDvrCgi m_Cgi;
    CHttpClient m_Http;
    CWorkerThread m_Thread;
    std::vector<std::unique_ptr<uint8_t[]>> m_pChannelBuf;
    std::array<uint32_t, 16> m_nFieldBytes{};
    std::array<int, 16> m_bDual{};
    std::array<int, 16> m_bSecondHalf{};
    std::array<int, 16> m_nPartner{};
    RecordTime m_RecordTime{};
    int m_nSubInfo = 0;  // the last RSubInfo; kept when a reply has none
    // Stream thread only: one clip open for the thread's life once a saved field came.
    ILiveClipSink* const m_pClips;
    int m_nClipCounter = 0;
    bool m_bClipOpen = false;
    std::atomic<uint64_t> m_nQueued{0};
    std::atomic<uint64_t> m_nFieldRequests{0};
};
