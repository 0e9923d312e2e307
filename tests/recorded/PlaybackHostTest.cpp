// The playback host without a window: the one engine, and what the Stop,
// file close, job cancel and engine delete steps leave of the dialog's state.
#include <gtest/gtest.h>

#include "recorded/PlaybackHost.h"
#include "tests/recorded/PlaybackFakes.h"
#include "video/WaveletCodec.h"

namespace {
struct HostFixture : ::testing::Test {
    CTempFolder dir;
    CMainDialogState state;
    CWaveletCodec codec;
    int redraws = 0;
    int busy = 0;
    CPlaybackHost host{state, nullptr, codec, [this] { ++redraws; }};
    std::string path;
    int64_t size = 0;

    HostFixture() {
        host.SetBusyCursor([this](bool on) { busy += on ? 1 : -1; });
        const std::vector<uint8_t> file = MakeBlockFile(1610, 3, 3);
        path = dir.File("rec.602");
        EXPECT_TRUE(WriteBytes(path, file));
        size = int64_t(file.size());
    }
    // An engine playing round and round in the given view.
    MultiReader& Play(ViewMode mode) {
        host.SetReader(std::make_unique<MultiReader>(path, &host, false, 1610, size));
        state.SetViewMode(mode);
        state.SetPlayState(PLAY_FORWARD);
        state.m_bAutoRepeat = true;
        EXPECT_TRUE(host.Reader()->StartFile1610Playback(-1));
        return *host.Reader();
    }
};
}  // namespace

TEST_F(HostFixture, StopAndCloseActOnlyOnALocalPlayback) {
    struct Case {
        ViewMode mode;
        bool bLocal;
    } cases[] = {{VIEW_LOCAL_FILE, true}, {VIEW_RAW_DISK, true}, {VIEW_LIVE, false}, {VIEW_REMOTE_PLAYBACK, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        MultiReader& engine = Play(c.mode);
        host.SetPositionSlider(40);
        host.StopLocalPlayback();
        EXPECT_EQ(engine.IsWorkerRunning(), !c.bLocal);
        EXPECT_EQ(state.GetViewMode(), c.bLocal ? VIEW_NONE : c.mode);
        EXPECT_EQ(state.GetPlayState(), c.bLocal ? PLAY_STOPPED : PLAY_FORWARD);
        EXPECT_EQ(host.GetPositionSlider(), c.bLocal ? 0 : 40);

        Play(c.mode);
        host.CloseLocalFile();
        EXPECT_EQ(host.Reader() == nullptr, c.bLocal);
        EXPECT_EQ(state.GetViewMode(), c.bLocal ? VIEW_NONE : c.mode);
        host.DeleteReader();
    }
}

TEST_F(HostFixture, CancelAndDeleteEndTheEngineAndClearTheFlags) {
    MultiReader& engine = Play(VIEW_AVI_EXPORT);
    state.SetJobRunning(true);
    host.CancelReaderJob();
    EXPECT_FALSE(engine.IsWorkerRunning());
    EXPECT_FALSE(state.IsJobRunning());
    EXPECT_NE(host.Reader(), nullptr);  // cancelled, not yet deleted

    state.m_bConnected = true;
    state.SetJobRunning(true);
    host.DeleteReader();
    EXPECT_EQ(host.Reader(), nullptr);
    EXPECT_EQ(state.GetPlayState(), PLAY_STOPPED);
    EXPECT_FALSE(state.IsJobRunning());
    EXPECT_FALSE(state.IsConnected());
    EXPECT_EQ(busy, 0);   // the wait cursor came back
    host.DeleteReader();  // safe without an engine
}

TEST_F(HostFixture, ANewEngineStopsTheOneBefore) {
    MultiReader& first = Play(VIEW_LOCAL_FILE);
    ASSERT_TRUE(first.IsWorkerRunning());
    // The file is in use by the first engine until it is gone.
    // The old engine's end sets the play state to stopped; the new one is started playing
    // again, or its worker may end at once and the check below would race with it.
    Play(VIEW_LOCAL_FILE);
    EXPECT_TRUE(host.Reader()->IsWorkerRunning());
    host.DeleteReader();
}
