/*
 * Checks how MultiReader's worker fills a ring of decoded pictures and how timer ticks take them
 * out for display. RingPlayer turns the real timer off and calls ShowNextFrame itself, waiting
 * before each tick until the worker can do no more, so tick numbers come out the same on each run.
 * The tests compare those numbers, the ids of the pictures drawn and the ring's write, read and
 * pause positions. The last test uses the real timer and therefore checks only bounds and order.
 */
#include <gtest/gtest.h>

#include "tests/recorded/PlaybackFakes.h"

using namespace std::chrono_literals;

namespace {
// A single-cell playback whose ticks the test gives by hand.
struct RingPlayer {
    CTempFolder dir;
    CFakeOwner owner;
    // Declared last so that it is destroyed first, while the owner it points to and the folder
    // with its file still exist.
    std::unique_ptr<MultiReader> reader;

    void OpenBlocks(const std::vector<uint8_t>& file) {
        std::string path = dir.File("ring.602");
        ASSERT_TRUE(WriteBytes(path, file));
        owner.m_Screen.Show(1, {{0, 0}});
        reader = std::make_unique<MultiReader>(path, &owner, false, 1600, int64_t(file.size()));
        // Must come before playback starts, or the real timer could add ticks that the test
        // doesn't count.
        reader->SetPacingTimerEnabled(false);
        ASSERT_TRUE(reader->StartFile1600Playback(-1));
    }
    void OpenClip(const std::string& path, int64_t size) {
        owner.m_Screen.Show(1, {{0, 0}});
        reader = std::make_unique<MultiReader>(path, &owner, false, 0, size);
        reader->SetPacingTimerEnabled(false);
        ASSERT_TRUE(reader->StartClipFilePlayback(-1));
    }
    // The producer can do nothing more until a tick: its next slot is the one
    // due or the one on screen, or it has ended.
    void WaitProducerBlocked() {
        // A worker that has ended counts as blocked too; otherwise the wait would run out at the
        // end of each file.
        ASSERT_TRUE(WaitUntil([&] {
            if (!reader->IsWorkerRunning()) return true;
            int w = reader->GetWriteIdx(), r = reader->GetReadIdx(), p = reader->GetPauseIdc();
            // Nothing has been written yet, so the worker is still on its way to the first
            // picture.
            if (w == -1) return false;
            // The slot the worker would fill next, wrapping to 0 after the last one. It may
            // overwrite neither the picture due next nor the one on screen.
            int n = (w + 1) % FRAME_RING_SLOTS;
            return n == r || (n == p && r != -1);
        }));
    }
    // Ticks until `draws` pictures were shown (or maxTicks); returns the tick numbers of the draws.
    std::vector<int> TickUntil(size_t draws, int maxTicks = 2000) {
        // The result is shorter than `draws` when maxTicks runs out first, so callers compare its
        // content or size.
        std::vector<int> at;
        for (int t = 1; t <= maxTicks && at.size() < draws; ++t) {
            WaitProducerBlocked();
            // A tick may draw nothing while a delay is running; a rise in the count tells the two
            // cases apart.
            size_t before = owner.m_Screen.Count();
            reader->ShowNextFrame();
            if (owner.m_Screen.Count() > before) at.push_back(t);
        }
        return at;
    }
};
}  // namespace

TEST(FrameRing, BlockPicturesArePacedByTheirInterval) {
    // A picture appears on the tick after its interval has run out, so the period is interval + 1:
    // 33 gives ticks 34, 68 and 102, and 0 gives a picture on every tick.
    struct Case {
        uint8_t interval;
        std::vector<int> ticks;
    } cases[] = {{33, {34, 68, 102}}, {0, {1, 2, 3}}, {5, {6, 12, 18}}};
    for (auto& c : cases) {
        RingPlayer p;
        p.OpenBlocks(MakeBlockFile(1600, 1, 12, 1, c.interval));
        EXPECT_EQ(p.TickUntil(3), c.ticks) << int(c.interval);
        EXPECT_EQ(p.owner.m_Screen.Ids(), (std::vector<uint32_t>{RecId(0, 0), RecId(0, 1), RecId(0, 2)}));
        // The worker may still be waiting for a free slot, so playback is set to stopped before
        // the reader is destroyed.
        p.owner.m_nPlayState = PLAY_STOPPED;
    }
}

TEST(FrameRing, TheNewestPictureIsHeldBack) {
    for (int recs : {1, 2}) {
        RingPlayer p;
        p.OpenBlocks(MakeBlockFile(1600, 1, recs, 1, 0));
        // With the worker finished, all pictures are in the ring, so a picture not shown was held
        // back and not merely late.
        ASSERT_TRUE(WaitUntil([&] { return !p.reader->IsWorkerRunning(); }));
        for (int t = 0; t < 50; ++t) p.reader->ShowNextFrame();
        // The last decoded picture is never shown by the timer.
        EXPECT_EQ(p.owner.m_Screen.Count(), size_t(recs - 1)) << recs;
    }
}

TEST(FrameRing, PauseStopsTheDisplayAndThePausedPictureCanBeRedrawn) {
    RingPlayer p;
    p.OpenBlocks(MakeBlockFile(1600, 1, 12, 1, 0));
    ASSERT_EQ(p.TickUntil(2).size(), 2u);
    p.owner.m_nPlayState = PLAY_PAUSED;
    for (int t = 0; t < 20; ++t) p.reader->ShowNextFrame();
    EXPECT_EQ(p.owner.m_Screen.Count(), 2u);
    // Two pictures were drawn from slots 0 and 1, so the pause position is 1, and the ticks given
    // while paused have not moved it.
    EXPECT_EQ(p.reader->GetPauseIdc(), 1);
    p.reader->ShowPausedFrame();
    EXPECT_EQ(p.owner.m_Screen.Ids().back(), RecId(0, 1));
    EXPECT_EQ(p.owner.m_Screen.m_nRedraws.load(), 1);
    // Forward again: the display goes on with the next picture.
    p.owner.m_nPlayState = PLAY_FORWARD;
    // The state is set to forward before Resume, and the next draw is record 2: the redraw of the
    // paused picture used up nothing.
    p.reader->Resume();
    ASSERT_EQ(p.TickUntil(1).size(), 1u);
    EXPECT_EQ(p.owner.m_Screen.Ids().back(), RecId(0, 2));
}

TEST(FrameRing, ResetEmptiesTheRingAndPausedFrameOfAnEmptyRingIsSlotZero) {
    CFakeOwner owner;
    owner.m_Screen.Show(1, {{0, 0}});
    // No playback is started, so there is no worker and the positions change only through the
    // calls below.
    MultiReader r("none.602", &owner, false, 1600, 0);
    r.SetPauseIdc(3);
    // The play state decides what a reset does to the pause position: smart search keeps the 3,
    // paused clears it to -1.
    owner.m_nPlayState = PLAY_SMART_SEARCH;
    r.ResetFrameRing();
    EXPECT_EQ(r.GetPauseIdc(), 3) << "leaving keeps the picture a search starts from";
    owner.m_nPlayState = PLAY_PAUSED;
    r.ResetFrameRing();
    EXPECT_EQ(r.GetPauseIdc(), -1);
    EXPECT_EQ(r.GetWriteIdx(), -1);
    EXPECT_EQ(r.GetReadIdx(), -1);
    // With nothing in the ring this falls back to slot 0, moves both the pause and the read
    // position there and still draws once.
    r.ShowPausedFrame();
    EXPECT_EQ(r.GetPauseIdc(), 0);
    EXPECT_EQ(r.GetReadIdx(), 0);
    EXPECT_EQ(owner.m_Screen.Count(), 1u);
    // Several cells: a tick does nothing.
    owner.m_Screen.Show(4, {{0, 0}});
    r.ShowNextFrame();
    EXPECT_EQ(owner.m_Screen.Count(), 1u);
}

TEST(FrameRing, ClipPicturesArePacedByTheirOwnDelay) {
    CTempFolder dir;
    std::vector<GenClipRecord> recs;
    // The first two pictures share a second, the third is one second later and the fourth jumps by
    // 47 seconds, which brings in the cap. The three further records keep picture 4 from being the
    // newest, which would be held back.
    int seconds[] = {10, 10, 11, 58, 3, 3, 4};
    for (int k = 0; k < 7; ++k) {
        GenClipRecord r;
        char t[32];
        std::snprintf(t, sizeof(t), "2006/03/04   05:06:%02d", seconds[k]);
        r.strTimeText = t;
        r.data = MakeEmptyBandField(uint32_t(k + 1));
        recs.push_back(r);
    }
    std::string path = WriteClip(dir.Path(), recs, 1610, false);
    ASSERT_FALSE(path.empty());
    RingPlayer p;
    // Each draw comes delay + 1 ticks after the one before: 0 + 1 = 1, 1 + 15 + 1 = 17, 17 + 58 +
    // 1 = 76 and 76 + 180 + 1 = 257.
    p.OpenClip(path, int64_t(std::filesystem::file_size(path)));
    // Delays 0, 15, 1000/17 = 58, capped 180: shown one tick after each has run out.
    EXPECT_EQ(p.TickUntil(4), (std::vector<int>{1, 17, 76, 257}));
    EXPECT_EQ(p.owner.m_Screen.Ids(), (std::vector<uint32_t>{1, 2, 3, 4}));
    EXPECT_EQ(p.owner.m_Screen.Frames()[1].timeText, "2006/03/04   05:06:10");
    p.owner.m_nPlayState = PLAY_STOPPED;
}

TEST(FrameRing, RealTimerDrainsTheRing) {
    RingPlayer p;
    std::string path = p.dir.File("t.602");
    auto file = MakeBlockFile(1600, 2, 6, 1, 1);
    ASSERT_TRUE(WriteBytes(path, file));
    p.owner.m_Screen.Show(1, {{0, 0}});
    // Built by hand and not through OpenBlocks, which would switch the pacing timer off.
    p.reader = std::make_unique<MultiReader>(path, &p.owner, false, 1600, int64_t(file.size()));
    ASSERT_TRUE(p.reader->StartFile1600Playback(-1));
    ASSERT_TRUE(WaitUntil([&] { return !p.reader->IsWorkerRunning(); }));
    // The worker stops the timer when its data ends, so the pictures still in
    // the ring stay unshown; those shown came in order.
    auto ids = p.owner.m_Screen.Ids();
    EXPECT_GE(ids.size(), 6u);
    // The file has 2 x 6 = 12 pictures and the newest is held back, so at most 11 can appear. How
    // many do depends on timing.
    EXPECT_LE(ids.size(), 11u);
    // Index 7, for example, must be block 1, record 1. A skipped or repeated picture would shift
    // every id after it.
    for (size_t i = 0; i < ids.size(); ++i) EXPECT_EQ(ids[i], RecId(int(i / 6), int(i % 6)));
}
