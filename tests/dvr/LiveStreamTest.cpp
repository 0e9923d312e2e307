// The live stream client's thread against a simulated unit.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "dvr/Downloader.h"
#include "video/CodecThread.h"
#include "video/WaveletCodec.h"
#include "platform/Messages.h"
#include "tests/dvr/FakeScreen.h"
#include "tests/dvr/FakeStreamHost.h"
#include "tests/dvr/SimFixture.h"

using namespace std::chrono_literals;

namespace {

// Counts the slot-ended posts and keeps the slot number that came with the last one. Both fields
// are atomic because a post can come from the client's thread while the test thread is reading.
struct CountingSink : IMessageSink {
    std::atomic<int> slotEnded{0};
    // Stays at -1 until a slot has ended, so slot 0 can be told from none.
    std::atomic<int> lastSlot{-1};
    void PostMessage(uint32_t msg, uintptr_t wParam, intptr_t) override {
        if (msg == WM_LIVE_SLOT_ENDED) {
            ++slotEnded;
            lastSlot = static_cast<int>(wParam);
        }
    }
};

// Polls on the calling thread every 5 ms. The condition is tested before the clock, so it runs at
// least once even with a zero limit. A time-out comes back as false, which lets the caller's
// ASSERT_TRUE end the test.
template <class Pred>
bool WaitUntil(Pred pred, std::chrono::milliseconds limit = 10s) {
    auto end = std::chrono::steady_clock::now() + limit;
    while (!pred()) {
        if (std::chrono::steady_clock::now() > end) return false;
        std::this_thread::sleep_for(5ms);
    }
    return true;
}

// The client is handed the host, queue and screen declared above it, so it is declared last and is
// destroyed before them.
struct LiveFixture : SimFixture {
    CFakeStreamHost host;
    CFakeScreen screen;
    FrameQueue queue;
    CountingSink sink;
    std::unique_ptr<CDownloader> d;

    void SetUp() override { SetMainDialogSink(&sink); }
    // The client goes first, while the sink and the simulated unit it talks to are still there;
    // only then is the sink unhooked and the base torn down.
    void TearDown() override {
        d.reset();
        SetMainDialogSink(nullptr);
        SimFixture::TearDown();
    }
    // Starts a client for the unit on the loopback address. The default slot 3 differs from the
    // first argument 0, so a mix-up of the two would show. Another call replaces the client, but
    // the new one is built before the old one goes; a test that needs the old one gone first
    // resets d itself.
    CDownloader& Run(CSimUnit& u, int slot = 3) {
        DownloaderUnit du;
        du.m_strName = u.Config().strName;
        du.m_strHost = "127.0.0.1";
        du.m_nPort = u.Port();
        du.m_nModelCode = u.Config().nModel;
        du.m_nVideoStandard = u.Config().nStandard;
        d = std::make_unique<CDownloader>(0, slot, du, host, queue, screen);
        // EXPECT and not ASSERT, because ASSERT can only be used in a function that returns void.
        EXPECT_EQ(d->StartLive(), 1);
        return *d;
    }
    // Counts over the whole log since the start or the last ClearLog, so tests compare against an
    // earlier count.
    size_t LiveRequests(const CSimUnit& u) const {
        return u.CountLog([](const SimLogEntry& e) { return e.strPath == "/cgi-bin/live-cgi"; });
    }
    // Empties the queue as a render thread would, so it never flushes.
    int Drain() {
        // The lock is held for the whole drain, so the client cannot add entries between two
        // takes.
        std::lock_guard<std::mutex> lock(queue.m_csFrameQueue);
        int n = 0;
        FrameEntry e;
        while (queue.Take(e)) ++n;
        return n;
    }
};

}  // namespace

TEST_F(LiveFixture, NothingViewedOrSavedSendsNoRequest) {
    CSimUnit& u = Start("[unit]\nmodel=1610\n");
    host.m_wView = 0;
    host.m_wSave = 0;
    Run(u);
    // A request that must not come can only be waited for, so this gives the running thread time
    // to send one by mistake.
    std::this_thread::sleep_for(300ms);
    EXPECT_EQ(LiveRequests(u), 0u);
    // Viewed channels without a cell are not asked for either. The cells are
    // narrowed before the mask opens: the other order lets the running thread
    // see every channel viewed with every cell still there.
    screen.m_nCellMask = 1 << 4;
    screen.m_bAllCells = false;
    host.m_wView = 0xFFFF;
    ASSERT_TRUE(WaitUntil([&] { return LiveRequests(u) >= 5; }));
    // Bit 4 is the only cell left, so every logged query has to be Ch:4, the first one included.
    EXPECT_EQ(u.CountLog([](const SimLogEntry& e) { return e.strQuery != "Ch:4"; }), 0u);
}

TEST_F(LiveFixture, NineChannelUnitNeverAsksForChannelsNineToFifteen) {
    CSimUnit& u = Start("[unit]\nmodel=920\n");
    // All 16 bits are set, so it is the model's nine channels and not the mask that ends the round
    // at 8.
    host.m_wSave = 0xFFFF;
    Run(u);
    ASSERT_TRUE(WaitUntil([&] { return LiveRequests(u) >= 40; }));
    // Stopped before the log is read, so no request is added during the checks.
    d->StopAndWait();
    for (const auto& e : u.Log()) {
        ASSERT_EQ(e.strQuery.size(), 4u) << e.strQuery;  // "Ch:0" .. "Ch:8"
        EXPECT_LE(e.strQuery[3], '8');
    }
    // Channels in order, over one connection.
    auto log = u.Log();
    // Forty requests make more than four rounds of nine: entry 8 is Ch:8, entry 9 is Ch:0 again,
    // entry 10 is Ch:1.
    for (size_t i = 1; i < log.size(); ++i) {
        EXPECT_EQ(log[i].nConnection, log[0].nConnection);
        EXPECT_EQ(log[i].strQuery[3], '0' + static_cast<char>(i % 9));
    }
}

// The unit serves six fields and then refuses, which ends the thread by itself. After that the
// buffer holds still and can be compared with what was sent.
TEST_F(LiveFixture, ServedFieldArrivesInTheBufferByteForByte) {
    CSimUnit& u = Start("[unit]\nvideo=picture\nmodel=1610\ntitle.3=Door\nstatus.3=5\nfault.refuse_stream_after=6\n");
    host.m_wView = 1 << 3;
    Run(u);
    ASSERT_TRUE(WaitUntil([&] { return !d->IsThreadRunning(); }));
    EXPECT_EQ(d->FieldsQueued(), 6u);
    FrameEntry e;
    std::lock_guard<std::mutex> lock(queue.m_csFrameQueue);
    ASSERT_TRUE(queue.Take(e));
    EXPECT_EQ(e.nSlot, 3);
    EXPECT_EQ(e.nChannel, 3);
    uint32_t n = 0;
    // The queue entry only names slot and channel; the bytes are in the client's buffer for that
    // channel. All six fields were for channel 3, so the buffer must match the last one served.
    const uint8_t* p = d->GetChannelField(3, n);
    std::vector<uint8_t> served = u.LastLiveField(3);
    ASSERT_FALSE(served.empty());
    // The sizes must agree first, since std::equal reads as many bytes from p as were served.
    ASSERT_EQ(n, served.size());
    EXPECT_TRUE(std::equal(served.begin(), served.end(), p));
    RenderChannelState st;
    d->GetChannelState(3, st);
    EXPECT_EQ(st.m_strTitle, "Door");
    EXPECT_EQ(st.m_byStatus, 5);
}

TEST_F(LiveFixture, RefusedStreamPostsExactlyOneSlotEndedAndStopPostsNone) {
    CSimUnit& u = Start("[unit]\nfault.refuse_stream_after=3\n");
    Run(u, 5);
    ASSERT_TRUE(WaitUntil([&] { return !d->IsThreadRunning(); }));
    EXPECT_EQ(sink.slotEnded.load(), 1);
    EXPECT_EQ(sink.lastSlot.load(), 5);
    EXPECT_EQ(d->m_bRun.load(), 0);
    size_t requests = LiveRequests(u);
    EXPECT_EQ(requests, 4u);  // three fields, then the refusal; nothing after it
    // Destroying a client whose thread has already ended must not post a second time.
    d.reset();
    EXPECT_EQ(sink.slotEnded.load(), 1);

    // A client its owner stops ends silently.
    u.UpdateFaults([](SimFaults& f) { f.nRefuseStreamAfter = -1; });
    Run(u, 6);
    // The log still holds the first client's 4 requests, so this waits for the eighth in all, past
    // the point where the first stream was refused.
    ASSERT_TRUE(WaitUntil([&] { return LiveRequests(u) > requests + 3; }));
    d->Stop();
    ASSERT_TRUE(WaitUntil([&] { return !d->IsThreadRunning(); }));
    d.reset();
    EXPECT_EQ(sink.slotEnded.load(), 1);
}

TEST_F(LiveFixture, StopReturnsWithinTheFirstWaitWhileAReplyStalls) {
    CSimUnit& u = Start("[unit]\nfault.stall_ms=-1\n");
    Run(u);
    ASSERT_TRUE(WaitUntil([&] { return LiveRequests(u) >= 1; }));
    // Gives the client time to be waiting for the reply when the stop comes.
    std::this_thread::sleep_for(100ms);
    auto start = std::chrono::steady_clock::now();
    d->StopAndWait();
    auto took = std::chrono::steady_clock::now() - start;
    // The limit is well under the 4 s receive time-out, so a stop that merely sat out the time-out
    // would fail here.
    EXPECT_LT(took, 2000ms);
    RecordProperty("stop_us", static_cast<int>(std::chrono::duration_cast<std::chrono::microseconds>(took).count()));
    EXPECT_FALSE(d->IsThreadRunning());
    EXPECT_EQ(sink.slotEnded.load(), 0);
}

TEST_F(LiveFixture, StalledReplyTimesOutAndTheStreamGoesOn) {
    // The stall of 8 s is longer than the receive time-out, and only one reply is stalled, so the
    // requests after it can succeed.
    CSimUnit& u = Start("[unit]\nfault.stall_ms=8000\nfault.stall_count=1\n");
    host.m_wView = 1 << 2;
    Run(u);
    // The receive time-out is 4 s; then "Network failed" and the next request.
    ASSERT_TRUE(WaitUntil([&] { return d->FieldsQueued() >= 3; }, 15s));
    EXPECT_EQ(screen.LastDateBar(), "Network failed");
    EXPECT_EQ(sink.slotEnded.load(), 0);
    auto log = u.Log();
    ASSERT_GE(log.size(), 2u);
    // The second request can only follow the time-out of the first; 3.5 s leaves some slack below
    // the 4 s.
    EXPECT_GE(log[1].time - log[0].time, 3500ms);
    EXPECT_NE(log[1].nConnection, log[0].nConnection);  // the stalled connection was dropped
}

TEST_F(LiveFixture, OversizedHeaderBlockIsNetworkFailedAndTheSlotKeepsRunning) {
    CSimUnit& u = Start("[unit]\nfault.oversized_headers=200\n");
    host.m_wView = 1;
    Run(u);
    // Three messages mean the client asked again after the first failures and did not give up.
    ASSERT_TRUE(WaitUntil([&] { return screen.DateBars() >= 3; }));
    EXPECT_EQ(screen.LastDateBar(), "Network failed");
    EXPECT_EQ(d->FieldsQueued(), 0u);
    EXPECT_TRUE(d->IsThreadRunning());
    u.UpdateFaults([](SimFaults& f) { f.nOversizedHeaders = 0; });
    ASSERT_TRUE(WaitUntil([&] { return d->FieldsQueued() >= 2; }));
    EXPECT_EQ(sink.slotEnded.load(), 0);
}

TEST_F(LiveFixture, FailedRequestsBackOffInsteadOfSpinning) {
    CSimUnit& u = Start("[unit]\n");
    // The port is read while the unit still runs; afterwards connections to it are refused.
    int port = u.Port();
    u.Stop();  // nothing listens any more
    DownloaderUnit du;
    du.m_strHost = "127.0.0.1";
    du.m_nPort = port;
    d = std::make_unique<CDownloader>(0, 0, du, host, queue, screen);
    ASSERT_EQ(d->StartLive(), 1);
    std::this_thread::sleep_for(1500ms);
    // 50, 100, 200, 400, 800 ms: a handful, not thousands.
    EXPECT_LE(d->RequestsSent(), 8u);
    // With those pauses the tries fall at about 0, 50, 150, 350 and 750 ms, and the next only at
    // 1550 ms. That makes five within the wait, inside both bounds.
    EXPECT_GE(d->RequestsSent(), 2u);
    EXPECT_GT(d->CurrentBackoffMs(), 100);
    auto start = std::chrono::steady_clock::now();
    d->StopAndWait();  // a stop wakes the pause
    EXPECT_LT(std::chrono::steady_clock::now() - start, 1000ms);
    // A unit that cannot be reached does not end the slot; the client goes on trying until its
    // owner stops it.
    EXPECT_EQ(sink.slotEnded.load(), 0);
}

TEST_F(LiveFixture, FaultyBodiesAreNotQueuedAndTheStreamRecovers) {
    CSimUnit& u = Start("[unit]\nfault.close_mid_body=1\n");
    host.m_wView = 1;
    Run(u);
    ASSERT_TRUE(WaitUntil([&] { return LiveRequests(u) >= 3; }));
    EXPECT_EQ(d->FieldsQueued(), 0u);
    struct Step {
        long long contentLength;
        bool queued;
    } steps[] = {{0, false}, {70000, false}, {65536, true}};
    // A length of 0 and one of 70000 are turned away, while 65536 is still taken. Each row checks
    // whether the counter grows, not its value, because it runs on from row to row.
    for (const auto& s : steps) {
        u.UpdateFaults([&](SimFaults& f) {
            f.bCloseMidBody = false;
            f.nContentLength = s.contentLength;
        });
        size_t start = LiveRequests(u);
        uint64_t queued = d->FieldsQueued();
        // Three more requests leave time for replies made under the new setting to be handled
        // before the counter is compared.
        ASSERT_TRUE(WaitUntil([&] { return LiveRequests(u) >= start + 3; }));
        EXPECT_EQ(d->FieldsQueued() > queued, s.queued) << s.contentLength;
    }
    // Garbage bodies are still fields to the stream client (the decoder judges them).
    u.UpdateFaults([](SimFaults& f) {
        f.nContentLength = -1;
        f.bGarbageBody = true;
    });
    uint64_t queued = d->FieldsQueued();
    ASSERT_TRUE(WaitUntil([&] { return d->FieldsQueued() > queued + 2; }));
    EXPECT_TRUE(d->IsThreadRunning());
    EXPECT_EQ(Drain() > 0, true);
}

TEST_F(LiveFixture, StillFetchPausesRequests) {
    CSimUnit& u = Start("[unit]\n");
    // Set before the client starts, so not even a first request slips out. Clearing it later is
    // enough to set the running thread going, with no restart.
    host.m_bFetching = true;
    Run(u);
    std::this_thread::sleep_for(200ms);
    EXPECT_EQ(LiveRequests(u), 0u);
    host.m_bFetching = false;
    ASSERT_TRUE(WaitUntil([&] { return LiveRequests(u) >= 2; }));
}

namespace {
// Knows a single slot and answers null for the others. The slot pointer is not owned and is not
// atomic, so the test changes it only under the frame queue's lock.
struct RenderHost : CRenderHost {
    std::atomic<bool> connected{true};
    CDownloader* slot = nullptr;
    int nSlot = 0;
    bool IsConnected() const override { return connected; }
    void ClearConnected() override { connected = false; }
    bool IsFetchingImages() const override { return false; }
    ViewMode GetViewMode() const override { return VIEW_LIVE; }
    PlayState GetPlayState() const override { return PLAY_STOPPED; }
    bool HasMainWindow() const override { return true; }
    CRenderSource* GetStreamSlot(int n) const override { return n == nSlot ? slot : nullptr; }
    uint16_t GetLiveViewMask(int) const override { return 0xFFFF; }
    int GetVideoStandard() const override { return 0; }
    int GetModelCode() const override { return 1610; }
    uint16_t GetViewMask() const override { return 0xFFFF; }
};
}  // namespace

// Runs the whole path: the client queues served fields, the render thread decodes them through the
// real codec, and the fake screen counts what is drawn.
TEST_F(LiveFixture, RenderThreadDecodesAndDrawsTheServedPictures) {
    CSimUnit& u = Start("[unit]\nvideo=picture\nmodel=1610\nstandard=1\n");
    host.m_wView = (1 << 1) | (1 << 2);
    CWaveletCodec codec;
    RenderHost rh;
    rh.nSlot = 3;
    CCodecThread render(rh, queue, screen, MakeCodecDecoder(codec));
    Run(u, 3);
    {
        std::lock_guard<std::mutex> lock(queue.m_csFrameQueue);
        rh.slot = d.get();
    }
    ASSERT_EQ(render.StartCodecThread(), 1);
    ASSERT_TRUE(WaitUntil([&] { return screen.m_nLiveFrames.load() >= 6; }, 15s));
    EXPECT_GE(render.FieldsDecoded(), 6u);
    int last = screen.m_nLastLiveChannel.load();
    EXPECT_TRUE(last == 1 || last == 2) << last;
    // The render thread ends before its slot pointer is cleared and the client stopped, so it
    // never works on a client that is going away.
    render.KillCodecThread();
    {
        std::lock_guard<std::mutex> lock(queue.m_csFrameQueue);
        rh.slot = nullptr;
    }
    d->StopAndWait();
}

TEST_F(LiveFixture, FailingChannelsBackOffAloneAndTheirNeighboursKeepTheirRate) {
    // Channels 1 and 10 to 15 answer with a header block over the limit.
    CSimUnit& u = Start("[unit]\nmodel=1610\nfault.match=Ch:1\nfault.oversized_headers=400\n");
    Run(u);
    std::atomic<bool> draining{true};
    // Empties the queue about every millisecond, so that a full queue does not hold down the rate
    // being measured.
    std::thread drainer([&] {
        while (draining) {
            Drain();
            std::this_thread::sleep_for(1ms);
        }
    });
    // Leaves the start-up and the first short pauses out of the measured second.
    std::this_thread::sleep_for(300ms);
    const uint64_t queued0 = d->FieldsQueued();
    const int failing0 = screen.DateBars();  // one "Network failed" a failed reply
    std::this_thread::sleep_for(1000ms);
    const uint64_t good = d->FieldsQueued() - queued0;
    const int failing = screen.DateBars() - failing0;
    RecordProperty("good_fields_per_s", static_cast<int>(good));
    // Before, each failure paused the whole unit: a few fields a second.
    EXPECT_GT(good, 300u);
    // The 7 failing channels are still asked, a few times each, not at full rate.
    EXPECT_GE(failing, 7);
    // At most 56 failures in the second, eight for each failing channel on average.
    EXPECT_LE(failing, 7 * 8);
    // Mended, they come back within the longest pause.
    u.UpdateFaults([](SimFaults& f) { f.nOversizedHeaders = 0; });
    // Cleared after the mend, so the requests counted next are new ones.
    u.ClearLog();
    EXPECT_TRUE(WaitUntil([&] { return Count(u, "Ch:15") > 20; }, 5s));
    draining = false;
    // The thread must be joined before the test returns. That is why the checks above are EXPECTs:
    // an ASSERT would leave early and destroy a running thread, which ends the program.
    drainer.join();
}
