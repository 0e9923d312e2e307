// The live slots without a window: real stream clients on simulated units,
// the render thread on a recording screen, and what closing and stopping do
// to the dialog's state.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "dvr/LiveSlots.h"
#include "tests/dvr/EventTestSink.h"
#include "tests/dvr/FakeScreen.h"
#include "tests/dvr/SimFixture.h"

using namespace std::chrono_literals;

namespace {
struct LiveSlotsFixture : SimFixture {
    CMainDialogState state;
    CFakeScreen screen;
    CLiveSlots live{state, screen, [](const uint8_t*, int, uint32_t*, int, int) { return 1; }};
    int refreshes = 0;

    LiveSlotsFixture() {
        live.SetScreenRefresh([this] { ++refreshes; });
    }

    // Two live units on the simulator, as a live connect leaves them.
    void OpenTwo(ViewMode mode) {
        Start("[unit]\nmodel=1610\n[unit]\nmodel=1610\n");
        state.m_bHasWindow = true;
        state.SetViewMode(mode);
        state.m_bConnected = true;
        state.m_Model.m_nChannelCapacity = 9;
        for (int i = 0; i < 2; ++i) live.SetLiveUnit(i, LiveUnitView{true, 0xFFFF, 1610}, 0);
        live.SetLiveUnitCount(2);
        ASSERT_EQ(live.StartCodecThread(), 1);
        for (int i = 0; i < 2; ++i) {
            DownloaderUnit du;
            du.m_strHost = "127.0.0.1";
            du.m_nPort = sim.Unit(static_cast<size_t>(i)).Port();
            ASSERT_NE(live.OpenLiveSlot(0, i, du), nullptr);
        }
        ASSERT_TRUE(WaitUntil([&] { return live.GetDownloader(1)->RequestsSent() > 0; }));
    }
};
}  // namespace

TEST_F(LiveSlotsFixture, CloseAllEndsEveryStreamAndTheRenderThread) {
    OpenTwo(VIEW_LIVE);
    live.CloseAllLiveStreams();
    EXPECT_EQ(live.OpenSlotCount(), 0);
    EXPECT_FALSE(live.IsCodecThreadRunning());
    EXPECT_FALSE(state.IsConnected());
    EXPECT_EQ(state.GetViewMode(), VIEW_NONE);
    EXPECT_EQ(state.GetChannelCapacity(), 16);
    EXPECT_FALSE(live.GetLiveUnit(0).bLive);
    EXPECT_FALSE(live.GetLiveUnit(1).bLive);
    EXPECT_EQ(refreshes, 1);
    // Nothing is asked of the units any more.
    const size_t after = Count(sim.Unit(0), "Ch:");
    std::this_thread::sleep_for(100ms);
    EXPECT_EQ(Count(sim.Unit(0), "Ch:"), after);
}

TEST_F(LiveSlotsFixture, StopViewEndsARemotePlaybackAndLeavesLiveViewAlone) {
    struct Case {
        ViewMode mode;
        RemotePlayState remote;
        bool bCloses;
    } cases[] = {
        // The streams stay open until the last row, which closes them.
        {VIEW_LIVE, REMOTE_PLAY_FORWARD, false},
        {VIEW_REMOTE_PLAYBACK, REMOTE_PLAY_STOPPED, false},  // already over
        {VIEW_REMOTE_PLAYBACK, REMOTE_PLAY_PAUSED, true},
    };
    OpenTwo(VIEW_LIVE);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.mode << "/" << c.remote);
        state.SetViewMode(c.mode);
        state.m_nRemotePlayState = c.remote;
        live.StopView();
        EXPECT_EQ(live.OpenSlotCount(), c.bCloses ? 0 : 2);
        EXPECT_EQ(state.GetViewMode(), c.bCloses ? VIEW_NONE : c.mode);
        if (c.bCloses) {
            EXPECT_EQ(state.m_nRemotePlayState.load(), REMOTE_PLAY_STOPPED);
            EXPECT_FALSE(live.IsCodecThreadRunning());
        }
    }
}

TEST_F(LiveSlotsFixture, CloseAllWithNoStreamOpenChangesNothing) {
    state.SetViewMode(VIEW_LOCAL_FILE);
    live.CloseAllLiveStreams();
    EXPECT_EQ(state.GetViewMode(), VIEW_LOCAL_FILE);
    EXPECT_EQ(refreshes, 0);
}
