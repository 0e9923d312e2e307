/*
 * Checks the render thread of CCodecThread against fakes for the stream client, the main dialog,
 * the screen and the decoder. A test sets state on the fakes, hands an entry to RenderEntry or
 * pushes it on the FrameQueue for the running thread, then reads back the draw calls that
 * FakeScreen recorded. The first byte of a FakeSource buffer comes out of FakeDecoder as the first
 * pixel, so a recorded call shows which field it was drawn from. Tests that call RenderEntry draw
 * on their own thread; those that call StartCodecThread poll with WaitFor and finish with
 * KillCodecThread.
 */
#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <chrono>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

#include "video/CodecThread.h"

namespace {

using namespace std::chrono_literals;

// A stream client with fixed per-channel values.
class FakeSource : public CRenderSource {
public:
    // Channel ch is filled with 0x10 + ch, so channel 4 decodes to pixels of 0x14 and a mix-up of
    // channels shows. The unit's standard 1 and model 1610 differ from FakeHost's 0 and 1600,
    // which tells a test whose format was used.
    FakeSource() {
        for (int ch = 0; ch < STREAM_CHANNELS; ++ch) {
            m_Buf[ch].assign(100, static_cast<uint8_t>(0x10 + ch));
            m_nLen[ch] = 100;
        }
        m_Unit.m_strName = "A unit name longer than fifteen";
        m_Unit.m_nModelCode = 1610;
        m_Unit.m_nVideoStandard = 1;
        m_Time.wYear = 2024;
    }
    bool IsRunning() const override { return m_bRun.load(); }
    // The length comes from m_nLen and not from the buffer, so a test can report 0 or 65537 bytes
    // while the buffer stays at 100. The pointer goes straight into m_Buf and is good only as long
    // as the source lives and the vector is not reallocated.
    const uint8_t* GetChannelField(int ch, uint32_t& n) const override {
        n = m_nLen[ch];
        return m_Buf[ch].data();
    }
    void GetChannelState(int ch, RenderChannelState& st) const override { st = m_State[ch]; }
    RecordTime GetRecordTime() const override { return m_Time; }
    void GetUnitInfo(RenderUnitInfo& info) const override { info = m_Unit; }

    std::atomic<bool> m_bRun{true};
    std::array<std::vector<uint8_t>, STREAM_CHANNELS> m_Buf;
    std::array<uint32_t, STREAM_CHANNELS> m_nLen{};
    std::array<RenderChannelState, STREAM_CHANNELS> m_State;
    RenderUnitInfo m_Unit;
    RecordTime m_Time;
};

// View mode 2 is live and 1 is remote playback. The flags are atomic because tests flip them while
// the render thread runs; the slots and masks are plain and are set while no started thread runs.
class FakeHost : public CRenderHost {
public:
    bool IsConnected() const override { return m_bConnected.load(); }
    void ClearConnected() override { m_bConnected = false; }
    bool IsFetchingImages() const override { return m_bFetching.load(); }
    ViewMode GetViewMode() const override { return static_cast<ViewMode>(m_nViewMode.load()); }
    PlayState GetPlayState() const override { return PLAY_STOPPED; }
    bool HasMainWindow() const override { return m_bWindow.load(); }
    // Indexed without a check, so n must be 0 to 15; an entry for slot 16 has to be refused before
    // this is asked.
    CRenderSource* GetStreamSlot(int n) const override { return m_pSlots[n]; }
    uint16_t GetLiveViewMask(int n) const override { return m_wLiveMask[n]; }
    int GetVideoStandard() const override { return 0; }
    int GetModelCode() const override { return 1600; }
    uint16_t GetViewMask() const override { return m_wViewMask; }

    std::atomic<bool> m_bConnected{true};
    std::atomic<bool> m_bFetching{false};
    std::atomic<int> m_nViewMode{2};
    std::atomic<bool> m_bWindow{true};
    std::array<CRenderSource*, 16> m_pSlots{};
    std::array<uint16_t, 16> m_wLiveMask{};
    uint16_t m_wViewMask = 0xFFFF;
};

// One recorded frame. nSlot is -1 for a remote-playback frame, which is drawn without a slot, and
// nFirstPixel is 0 when no picture was passed.
struct DrawCall {
    bool bLive;
    int nSlot, nChannel, nStatus, bDual, bRight;
    std::string strName, strTitle;
    uint32_t nFirstPixel;
};

// Records the image format and the live and stream frames, and ignores the other drawing calls.
// Frames arrive from the render thread while the test thread polls, so m_cs guards the list.
class FakeScreen : public CScreenTarget {
public:
    int GetDivision() const override { return 16; }
    int GetUnitScreenPosition(int, int) const override { return 0; }
    int GetScreenPosition(int) const override { return 0; }
    uint16_t GetVisibleChannelMask() const override { return 0xFFFF; }
    void SetImageFormat(int nModel, int bPal) override {
        std::lock_guard<std::mutex> l(m_cs);
        m_nModel = nModel;
        m_bPal = bPal;
    }
    void DrawLiveFrame(int nSlot, int nChannel, const RecordTime&, int nStatus, const std::string& strName, int bDual,
                       int bRight, const std::string& strTitle, const uint32_t* p) override {
        std::lock_guard<std::mutex> l(m_cs);
        m_Calls.push_back({true, nSlot, nChannel, nStatus, bDual, bRight, strName, strTitle, p ? p[0] : 0});
    }
    void DrawStreamFrame(int nChannel, const RecordTime&, int nStatus, int bDual, int bRight,
                         const std::string& strTitle, const uint32_t* p) override {
        std::lock_guard<std::mutex> l(m_cs);
        m_Calls.push_back({false, -1, nChannel, nStatus, bDual, bRight, "", strTitle, p ? p[0] : 0});
    }
    void DrawPlaybackFrame(int, const std::string&, int, int, int, const uint32_t*, const std::string&) override {}
    void DrawLossCell(int, int, int, const std::string&, const std::string&) override {}
    void DrawEmptyCell(int, int) override {}
    void ClearCell(int) override {}
    void DrawStreamDateBar(const std::string&, int) override {}
    void DrawLocalFrame(int, int, const uint32_t*) override {}
    void DrawThumbnail(int, int, int, const uint32_t*) override {}
    void DrawMotionBlocks(int, int, int, int, int, const uint8_t*) override {}
    uint32_t* GetCellImage(int) override { return nullptr; }
    uint32_t* GetDecodeBuffer() override { return nullptr; }

    // Returns a copy made under the lock, so the caller can index it while the render thread goes
    // on appending.
    std::vector<DrawCall> Calls() {
        std::lock_guard<std::mutex> l(m_cs);
        return m_Calls;
    }
    size_t Count() {
        std::lock_guard<std::mutex> l(m_cs);
        return m_Calls.size();
    }

    std::mutex m_cs;
    std::vector<DrawCall> m_Calls;
    // m_bPal is -1 until SetImageFormat is called, as 0 and 1 are both real values of the flag.
    int m_nModel = 0, m_bPal = -1;
};

// Decodes a field to a picture whose every pixel is the field's first byte.
struct FakeDecoder {
    std::atomic<int> nResult{1};
    std::atomic<int> nCalls{0};
    std::atomic<int> bPal{-1}, nModel{0};
    std::function<void()> onDecode;  // what other threads do while a field is decoded
    // The returned function keeps a pointer to this object, so the FakeDecoder must outlive
    // whoever holds it.
    FieldDecoder Fn() {
        return [this](const uint8_t* f, int n, uint32_t* out, int pal, int model) {
            ++nCalls;
            bPal = pal;
            nModel = model;
            // Runs before the field is read, so a field overwritten here would show in the pixels
            // unless the caller passed its own copy.
            if (onDecode) onDecode();
            // load() makes this return an int like the one below; a lambda whose returns deduce
            // different types does not compile.
            if (nResult != 1) return nResult.load();
            // At most 16 pixels are written, which is enough because FakeScreen looks at the first
            // one only.
            for (int i = 0; i < 16 && i < n; ++i) out[i] = f[0];
            return 1;
        };
    }
};

// Starts each test with a connected host in live view and clients on slots 0 and 3; the other
// slots are null.
class RenderTest : public ::testing::Test {
protected:
    void SetUp() override {
        host.m_pSlots[0] = &slot0;
        host.m_pSlots[3] = &slot3;
        // The live masks start as 0, which would hide the channels from the live view.
        host.m_wLiveMask.fill(0xFFFF);
    }
    // Polls every 10 ms and tries once more after the last sleep, so a condition that never comes
    // true ends in false and not in a hang.
    bool WaitFor(const std::function<bool()>& pred) {
        for (int i = 0; i < 1000; ++i) {  // up to ~10 s
            if (pred()) return true;
            std::this_thread::sleep_for(10ms);
        }
        return pred();
    }
    // The caller holds the frame lock because the render thread works on the same queue. It is a
    // plain std::mutex, which one thread must not lock twice, so Push cannot take it itself.
    void Push(int slot, int ch) {
        std::lock_guard<std::mutex> l(queue.m_csFrameQueue);
        queue.Push(slot, ch);
    }

    FakeSource slot0, slot3;
    FakeHost host;
    FrameQueue queue;
    FakeScreen screen;
    FakeDecoder decoder;
    // Declared last, so it is built after the fakes it is given and destroyed before them.
    CCodecThread render{host, queue, screen, decoder.Fn()};
};

// Unit 3 reports standard 1 and model 1610, and both the decoder and the screen must get these,
// not the host's 0 and 1600. The title keeps its closing CR, while the unit name is cut to 15
// characters. Pixel 0x14 is 0x10 + 4, the fill of the queued channel.
TEST_F(RenderTest, LiveFieldIsDecodedWithTheUnitsFormatAndDrawn) {
    slot3.m_State[4].m_byStatus = 0x03;
    slot3.m_State[4].m_strTitle = "Door\r";
    EXPECT_EQ(render.RenderEntry({3, 4}), 1);
    EXPECT_EQ(decoder.bPal, 1);
    EXPECT_EQ(decoder.nModel, 1610);
    EXPECT_EQ(screen.m_nModel, 1610);
    EXPECT_EQ(screen.m_bPal, 1);
    auto calls = screen.Calls();
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_TRUE(calls[0].bLive);
    EXPECT_EQ(calls[0].nSlot, 3);
    EXPECT_EQ(calls[0].nChannel, 4);
    EXPECT_EQ(calls[0].nStatus, 0x03);
    EXPECT_EQ(calls[0].strName, "A unit name lon");
    EXPECT_EQ(calls[0].strTitle, "Door\r");
    EXPECT_EQ(calls[0].nFirstPixel, 0x14u);
}

// Each entry must be refused before the decoder is reached, as the closing count of zero calls
// shows. Slots and channels run from 0 to 15, so 16 is the first bad value for both. A state
// changed for one case is put back before the next, so that each refusal has a single cause.
TEST_F(RenderTest, EmptyStoppedOrUnknownSlotsAreDropped) {
    EXPECT_EQ(render.RenderEntry({5, 0}), 0);  // no client
    slot3.m_bRun = false;
    EXPECT_EQ(render.RenderEntry({3, 0}), 0);
    slot3.m_bRun = true;
    EXPECT_EQ(render.RenderEntry({16, 0}), 0);
    EXPECT_EQ(render.RenderEntry({3, 16}), 0);
    host.m_bConnected = false;
    EXPECT_EQ(render.RenderEntry({3, 0}), 0);
    host.m_bConnected = true;
    host.m_nViewMode = 3;
    EXPECT_EQ(render.RenderEntry({3, 0}), 0);
    EXPECT_EQ(decoder.nCalls, 0);
    EXPECT_EQ(screen.Count(), 0u);
}

// The decoder's success value is 1, so 8 counts as a failure. Lengths 0 and 65537 are turned down
// before the decode: the call count stays at the 1 left by the failed decode. The buffer holds 100
// bytes, so copying 65537 would read far past its end.
TEST_F(RenderTest, FailedDecodeOrBadLengthDrawsNothing) {
    decoder.nResult = 8;
    EXPECT_EQ(render.RenderEntry({3, 1}), 0);
    EXPECT_EQ(decoder.nCalls, 1);
    decoder.nResult = 1;
    slot3.m_nLen[1] = 0;
    EXPECT_EQ(render.RenderEntry({3, 1}), 0);
    slot3.m_nLen[1] = 65537;
    EXPECT_EQ(render.RenderEntry({3, 1}), 0);
    EXPECT_EQ(decoder.nCalls, 1);
    host.m_bWindow = false;
    slot3.m_nLen[1] = 100;
    EXPECT_EQ(render.RenderEntry({3, 1}), 0);
    EXPECT_EQ(screen.Count(), 0u);
}

// One field shared by two channels, with the bits that decide which half is drawn. The low four
// bits of byStatus belong to the queued channel and the high four to its partner: 0x21 draws them
// with status 0x01 and 0x02.
struct DualCase {
    const char* name;
    int nViewMode;
    uint8_t byStatus;
    int bSecondHalf;
    // Bit 13 (0x2000) marks the left half as having no picture and bit 14 (0x4000) the right half;
    // they count in live view alone.
    uint16_t wVideoMode;
    uint16_t wMask;  // live view mask, or remote-playback view mask
    // expected: channel drawn (status), partner drawn (status, right); -1 = not drawn
    int nChannelStatus;
    int nPartnerStatus;
};

// GoogleTest finds this by argument-dependent lookup and then reports a failing case by its name
// instead of dumping the struct's bytes.
void PrintTo(const DualCase& c, std::ostream* os) {
    *os << c.name;
}

class DualFieldRules : public RenderTest, public ::testing::WithParamInterface<DualCase> {};

// The queued channel's half is expected first and the partner's second, with i counting the calls
// matched so far. i must end at the number of calls, so a frame too many fails as well.
TEST_P(DualFieldRules, DrawsTheHalvesTheBitsAllow) {
    const DualCase& c = GetParam();
    host.m_nViewMode = c.nViewMode;
    // Remote playback reads slot 0 whatever slot the entry names, so the state must go to the
    // client that will be read.
    FakeSource& src = c.nViewMode == 2 ? slot3 : slot0;
    const int ch = 2, partner = 9;
    src.m_State[ch] = {c.byStatus, 1, c.bSecondHalf, partner, c.wVideoMode, "Front\r"};
    src.m_State[partner].m_strTitle = "Back\r";
    host.m_wLiveMask[3] = c.wMask;
    host.m_wViewMask = c.wMask;
    render.RenderEntry({3, ch});  // in remote playback the slot is always 0
    auto calls = screen.Calls();
    size_t i = 0;
    if (c.nChannelStatus >= 0) {
        ASSERT_GT(calls.size(), i);
        EXPECT_EQ(calls[i].nChannel, ch);
        EXPECT_EQ(calls[i].nStatus, c.nChannelStatus);
        EXPECT_EQ(calls[i].bRight, c.bSecondHalf);
        EXPECT_EQ(calls[i].strTitle, "Front\r");
        EXPECT_EQ(calls[i].nFirstPixel, static_cast<uint32_t>(0x10 + ch)) << "decoded from the queued channel";
        ++i;
    }
    if (c.nPartnerStatus >= 0) {
        ASSERT_GT(calls.size(), i);
        EXPECT_EQ(calls[i].nChannel, partner);
        EXPECT_EQ(calls[i].nStatus, c.nPartnerStatus);
        EXPECT_EQ(calls[i].bDual, 1);
        // The partner has the opposite half: a channel on the left (0) puts its partner on the
        // right (1).
        EXPECT_EQ(calls[i].bRight, 1 - c.bSecondHalf);
        EXPECT_EQ(calls[i].strTitle, "Back\r");
        ++i;
    }
    EXPECT_EQ(calls.size(), i);
    for (const auto& call : calls) EXPECT_EQ(call.bLive, c.nViewMode == 2);
}

// 0x0204, which shows both the queued channel 2 and its partner 9.
const uint16_t kBoth = (1 << 2) | (1 << 9);
// Bit 3 of each four-bit half is the loss bit: 0x81 hides the partner and leaves status 0x01,
// while 0x48 hides the queued channel and leaves the partner's 0x04. The names become test names
// through the last argument, so they must be unique and made of letters and digits.
INSTANTIATE_TEST_SUITE_P(
    Cases, DualFieldRules,
    ::testing::Values(DualCase{"LiveBothHalves", 2, 0x21, 0, 0, kBoth, 0x01, 0x02},
                      // The partner's recording bit (0x10) does not hide it; its loss bit (0x80) does.
                      DualCase{"LivePartnerRecording", 2, 0x12, 0, 0, kBoth, 0x02, 0x01},
                      DualCase{"LivePartnerLoss", 2, 0x81, 0, 0, kBoth, 0x01, -1},
                      DualCase{"LiveFirstHalfNoPicture", 2, 0x11, 0, 0x2000, kBoth, -1, 0x01},
                      DualCase{"LiveSecondHalfNoPicture", 2, 0x11, 0, 0x4000, kBoth, 0x01, -1},
                      // A right half tests bit 14 for itself and bit 13 for its partner.
                      DualCase{"RightHalfOwnBit", 2, 0x11, 1, 0x4000, kBoth, -1, 0x01},
                      DualCase{"RightHalfPartnerBit", 2, 0x11, 1, 0x2000, kBoth, 0x01, -1},
                      DualCase{"LiveChannelHiddenPartnerShown", 2, 0x11, 0, 0, 1 << 9, -1, 0x01},
                      DualCase{"LivePartnerHidden", 2, 0x11, 0, 0, 1 << 2, 0x01, -1},
                      DualCase{"PlaybackBothHalves", 1, 0x42, 0, 0, kBoth, 0x02, 0x04},
                      DualCase{"PlaybackOwnLoss", 1, 0x48, 0, 0, kBoth, -1, 0x04},
                      DualCase{"PlaybackPartnerLoss", 1, 0x82, 0, 0, kBoth, 0x02, -1},
                      // The partner's bit of the playback view mask is not tested; video-mode bits are not used.
                      DualCase{"PlaybackPartnerMaskIgnored", 1, 0x11, 0, 0x6000, 1 << 2, 0x01, 0x01},
                      DualCase{"PlaybackChannelHidden", 1, 0x11, 1, 0, 1 << 9, -1, 0x01}),
    [](const ::testing::TestParamInfo<DualCase>& info) { return std::string(info.param.name); });

// The entry names slot 3, yet the client of slot 0 is read. Both clients fill channel 6 with 0x16,
// so the first byte in slot 0 is changed to 0x66 to tell them apart. The format comes from the
// host, not from the unit.
TEST_F(RenderTest, RemotePlaybackDecodesSlotZeroWithTheSessionsFormat) {
    host.m_nViewMode = 1;
    slot0.m_State[6].m_byStatus = 0x01;
    slot0.m_Buf[6][0] = 0x66;
    EXPECT_EQ(render.RenderEntry({3, 6}), 1);
    EXPECT_EQ(decoder.bPal, 0);
    EXPECT_EQ(decoder.nModel, 1600);
    EXPECT_EQ(screen.m_bPal, -1) << "no image-format call in remote playback";
    auto calls = screen.Calls();
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_FALSE(calls[0].bLive);
    EXPECT_EQ(calls[0].nChannel, 6);
    EXPECT_EQ(calls[0].nFirstPixel, 0x66u);
}

// Runs f on another thread, as a stream thread or the user-interface thread,
// holding the frame lock if it is free at once; false when it was held.
bool WithFreeFrameLock(FrameQueue& queue, const std::function<void()>& f) {
    // try_lock is undefined for a thread that already owns the mutex, hence the separate thread.
    // The join makes bGot and the effects of f visible to the caller before it goes on.
    bool bGot = false;
    std::thread([&] {
        if (!queue.m_csFrameQueue.try_lock()) return;
        bGot = true;
        f();
        queue.m_csFrameQueue.unlock();
    }).join();
    return bGot;
}

// Channel 2 starts as 0x12 and is overwritten with 0x77 from inside the decoder, before the
// decoder reads its input. A drawn 0x12 therefore shows that the field was copied first.
TEST_F(RenderTest, DecodeRunsOnACopyWhileStreamThreadsTakeTheFrameLock) {
    bool bReplaced = false;
    decoder.onDecode = [&] {
        // A stream thread replaces the field in place while it is decoded.
        bReplaced = WithFreeFrameLock(queue, [&] { slot3.m_Buf[2].assign(100, 0x77); });
    };
    EXPECT_EQ(render.RenderEntry({3, 2}), 1);
    EXPECT_TRUE(bReplaced) << "the frame lock was held during the decode";
    auto calls = screen.Calls();
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].nFirstPixel, 0x12u) << "the field decoded is the one taken, not the one written meanwhile";
}

// The client changes after its field was taken and before the drawing, so the slot has to be
// looked up again once the decode is done. A pointer kept from before would dangle in the delete
// case.
TEST_F(RenderTest, ClientEndedOrDeletedDuringTheDecodeIsNotDrawn) {
    for (bool bDelete : {false, true}) {
        SCOPED_TRACE(bDelete ? "slot emptied and client deleted" : "client stopped");
        auto* pClient = new FakeSource;
        host.m_pSlots[5] = pClient;
        bool bChanged = false;
        decoder.onDecode = [&] {
            bChanged = WithFreeFrameLock(queue, [&] {
                if (bDelete) {
                    host.m_pSlots[5] = nullptr;
                    delete pClient;  // ASan reports any later read of it
                    // Turns the delete at the end of the pass into a no-op; in the other case that
                    // delete frees the stopped client.
                    pClient = nullptr;
                } else {
                    pClient->m_bRun = false;
                }
            });
        };
        EXPECT_EQ(render.RenderEntry({5, 1}), 0);
        EXPECT_TRUE(bChanged);
        EXPECT_EQ(screen.Count(), 0u);
        delete pClient;
        host.m_pSlots[5] = nullptr;
    }
}

// The eight entries name different channels, as a channel still waiting is queued once, and they
// must be drawn in queue order. KillCodecThread clears the connected flag, must return within 3 s
// and may be called again when no thread is left.
TEST_F(RenderTest, ThreadDrawsQueuedEntriesAndStopsWithinBounds) {
    host.m_bConnected = true;
    ASSERT_EQ(render.StartCodecThread(), 1);
    EXPECT_TRUE(render.HasThread());
    EXPECT_EQ(render.StartCodecThread(), 0) << "only one render thread";
    for (int ch = 0; ch < 8; ++ch) Push(3, ch);
    ASSERT_TRUE(WaitFor([&] { return screen.Count() == 8; }));
    auto calls = screen.Calls();
    for (int ch = 0; ch < 8; ++ch) EXPECT_EQ(calls[ch].nChannel, ch);
    const auto t0 = std::chrono::steady_clock::now();
    render.KillCodecThread();
    EXPECT_LT(std::chrono::steady_clock::now() - t0, 3s);
    EXPECT_FALSE(render.HasThread());
    EXPECT_FALSE(host.m_bConnected);
    render.KillCodecThread();  // nothing left to stop
}

TEST_F(RenderTest, ThreadEndsWhenTheConnectedFlagIsCleared) {
    ASSERT_EQ(render.StartCodecThread(), 1);
    host.m_bConnected = false;
    // It ends by itself; a new start succeeds once it has.
    ASSERT_TRUE(WaitFor([&] {
        // The old thread may not have seen the cleared flag yet. If the start is refused, the flag
        // is cleared again so that the old thread can still end before the next try.
        host.m_bConnected = true;
        bool started = render.StartCodecThread() == 1;
        if (!started) host.m_bConnected = false;
        return started;
    }));
    render.KillCodecThread();
}

// Entries must stay queued and not be dropped: after 100 ms nothing is drawn and both are still
// counted, and clearing the flag then releases them.
TEST_F(RenderTest, EntriesWaitWhileStillsAreFetchedAndAreDrawnAfter) {
    host.m_bFetching = true;
    ASSERT_EQ(render.StartCodecThread(), 1);
    Push(3, 1);
    Push(3, 2);
    std::this_thread::sleep_for(100ms);
    EXPECT_EQ(screen.Count(), 0u);
    {
        std::lock_guard<std::mutex> l(queue.m_csFrameQueue);
        EXPECT_EQ(queue.Count(), 2);
    }
    host.m_bFetching = false;
    ASSERT_TRUE(WaitFor([&] { return screen.Count() == 2; }));
    render.KillCodecThread();
}

// Channels 1 and 2 are pushed before the start and channel 5 after it. The extra 50 ms gives a
// stale entry time to show, so a single drawing of channel 5 means that the start emptied the
// queue.
TEST_F(RenderTest, StartDiscardsEntriesOfAnEarlierRun) {
    Push(3, 1);
    Push(3, 2);
    ASSERT_EQ(render.StartCodecThread(), 1);
    Push(3, 5);
    ASSERT_TRUE(WaitFor([&] { return screen.Count() >= 1; }));
    std::this_thread::sleep_for(50ms);
    auto calls = screen.Calls();
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].nChannel, 5);
    render.KillCodecThread();
}

TEST_F(RenderTest, ThreadEndsWhenTheMainWindowIsGone) {
    ASSERT_EQ(render.StartCodecThread(), 1);
    // Cleared before the push, so the thread can meet the entry only with the window already gone.
    host.m_bWindow = false;
    Push(3, 1);
    std::this_thread::sleep_for(100ms);
    EXPECT_EQ(screen.Count(), 0u);
    render.KillCodecThread();
}

}  // namespace
