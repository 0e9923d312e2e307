/*
 * Plays generated clip files through MultiReader and checks which records reach the fake screen,
 * in what order, and what is reported when a file is damaged. A test writes its file, may
 * overwrite bytes in it, sets state, speed and repeat on the fake owner, and then starts the
 * reader. Playback runs on a worker, so results are read after WaitEnd, or through FirstIds when
 * repeat keeps it going.
 */
#include <gtest/gtest.h>

#include "tests/recorded/PlaybackFakes.h"
#include "platform/ByteIO.h"
#include "platform/DataFiles.h"

using namespace std::chrono_literals;

namespace {
struct ClipPlayer : CFilePlayer {

    // Record k carries id k + 1 in its field, so a shown id tells which record was read: index 7
    // appears as 8.
    void Make(int n, uint16_t model = 1610) {
        std::vector<GenClipRecord> recs;
        for (int k = 0; k < n; ++k) {
            GenClipRecord r;
            char t[32];
            std::snprintf(t, sizeof(t), "2006/03/04   05:06:%02d", k % 60);
            r.strTimeText = t;
            r.data = MakeEmptyBandField(uint32_t(k + 1));
            recs.push_back(r);
        }
        Write(recs, model);
    }
    void Write(const std::vector<GenClipRecord>& recs, uint16_t model = 1610) {
        path = WriteClip(dir.Path(), recs, model, true);
        ASSERT_FALSE(path.empty());
    }
    // The file size is taken here, so changes to the file have to come first, and so do the
    // owner's state and speed, which the worker may read at once. A hit of -1 means none;
    // otherwise it is an index into m_Hits.
    void Start(int hit = -1) {
        reader = std::make_unique<MultiReader>(path, &owner, false, 0, int64_t(std::filesystem::file_size(path)));
        ASSERT_TRUE(reader->StartClipFilePlayback(hit));
    }
    // Overwrites the value that begins fromEnd bytes before the end of the file, as 32 bits or,
    // for a width other than 4, as 16. fromEnd must lie between the width and the file size.
    void Patch(size_t fromEnd, uint32_t value, int width = 4) {
        std::vector<uint8_t> f;
        ASSERT_TRUE(ReadWholeFile(path, f));
        if (width == 4)
            StoreLE32(f.data() + f.size() - fromEnd, value);
        else
            StoreLE16(f.data() + f.size() - fromEnd, uint16_t(value));
        ASSERT_TRUE(WriteBytes(path, f));
    }
};

std::vector<uint32_t> Range(uint32_t from, uint32_t to, int step = 1) {
    std::vector<uint32_t> v;
    // The 64-bit counter lets a descending range reach 0 and stop, where an unsigned one would
    // wrap round. Both ends are included: Range(10, 2, -1) gives nine values. The step must not be
    // 0.
    for (int64_t i = from; step > 0 ? i <= int64_t(to) : i >= int64_t(to); i += step) v.push_back(uint32_t(i));
    return v;
}
}  // namespace

// A seek of 50 % in ten records lands on record 5, whose id is 6. At speed +1, forward visits
// records 0 and 5 but reverse visits 9, 7, 5, 3 and 1, so the stride depends on the direction too.
TEST(ClipPlayback, OrderAtSpeedsAndDirections) {
    struct Case {
        const char* name;
        int state, speed, seek;
        bool repeat;
        std::vector<uint32_t> ids;
    } cases[] = {
        {"forward", PLAY_FORWARD, 0, -1, false, Range(1, 10)},
        {"reverse: record 0 is not shown", PLAY_REVERSE, 0, -1, false, Range(10, 2, -1)},
        {"forward, speed +1: every fifth record", PLAY_FORWARD, 1, -1, false, {1, 6}},
        {"reverse, speed +1: every second record", PLAY_REVERSE, 1, -1, false, {10, 8, 6, 4, 2}},
        {"seek 50 %", PLAY_FORWARD, 0, 50, false, Range(6, 10)},
        {"seek 100 % wraps to record 0", PLAY_FORWARD, 0, 100, false, Range(1, 10)},
        {"forward with repeat", PLAY_FORWARD, 0, -1, true, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 1, 2}},
        {"reverse with repeat", PLAY_REVERSE, 0, -1, true, {10, 9, 8, 7, 6, 5, 4, 3, 2, 10}},
    };
    for (auto& c : cases) {
        ClipPlayer p;
        p.Make(10);
        p.owner.m_nPlayState = c.state;
        p.owner.m_nSpeed = c.speed;
        p.owner.m_bAutoRepeat = c.repeat;
        if (c.seek >= 0) {
            // Start would launch the worker straight away; the reader is built by hand because the
            // seek position must be computed before playback begins.
            p.reader = std::make_unique<MultiReader>(p.path, &p.owner, false, 0,
                                                     int64_t(std::filesystem::file_size(p.path)));
            p.reader->SetSeekPercent(c.seek);
            p.reader->ComputeSeekPosition();
            ASSERT_TRUE(p.reader->StartClipFilePlayback(-1));
        } else {
            p.Start();
        }
        if (c.repeat) {
            EXPECT_EQ(p.FirstIds(c.ids.size()), c.ids) << c.name;
        } else {
            ASSERT_TRUE(p.WaitEnd()) << c.name;
            EXPECT_EQ(p.owner.m_Screen.Ids(), c.ids) << c.name;
            EXPECT_EQ(p.owner.m_nPlayState.load(), PLAY_STOPPED) << c.name;
            EXPECT_EQ(p.owner.m_nViewMode.load(), 0) << c.name;
        }
        // The reader was built with type 0, so 1610 has to come from the file itself.
        EXPECT_EQ(p.reader->GetDvrType(), 1610);
    }
}

TEST(ClipPlayback, StartsAtASearchHit) {
    ClipPlayer p;
    p.Make(10);
    SearchHit hit;
    // The position is a zero-based record index: 7 starts at id 8.
    hit.nPositionA = 7;
    p.owner.m_Hits.push_back(hit);
    p.Start(0);
    ASSERT_TRUE(p.WaitEnd());
    EXPECT_EQ(p.owner.m_Screen.Ids(), Range(8, 10));
}

TEST(ClipPlayback, DualFieldsAndRecordsWithoutACell) {
    ClipPlayer p;
    std::vector<GenClipRecord> recs(3);
    recs[0].nChannel = 1;
    recs[0].nPartner = 2;  // dual; only the partner is saved: which = 2
    recs[0].wStatus = 0x0427;
    recs[0].data = MakeEmptyBandField(1);
    recs[1].nChannel = 9;  // no cell: skipped without reading its data
    recs[1].nPartner = 9;
    recs[1].data = MakeEmptyBandField(2);
    recs[2].nChannel = 2;
    recs[2].nPartner = 2;
    recs[2].data = MakeEmptyBandField(3);
    p.path = WriteClip(p.dir.Path(), recs, 1600, false, false, 0x0004);
    ASSERT_FALSE(p.path.empty());
    // Make record 1's data size 0: reading it would refuse the file.
    std::vector<uint8_t> f;
    ASSERT_TRUE(ReadWholeFile(p.path, f));
    // Record 1 begins behind record 0's 32-byte header and data, and its data size is stored at
    // offset 24.
    StoreLE32(f.data() + 32 + recs[0].data.size() + 24, 0);
    ASSERT_TRUE(WriteBytes(p.path, f));
    p.owner.m_Screen.Show(4, {{2, 0}});
    p.Start();
    ASSERT_TRUE(p.WaitEnd());
    auto frames = p.owner.m_Screen.Frames();
    ASSERT_EQ(frames.size(), 2u);
    EXPECT_EQ(frames[0].channel, 2);
    EXPECT_TRUE(frames[0].dual);
    EXPECT_TRUE(frames[0].secondHalf);
    // 0x0427 shifted right by four bits is 0x42, the partner's part of the status word.
    EXPECT_EQ(frames[0].status, 0x42);
    EXPECT_EQ(frames[1].id, 3u);
    EXPECT_TRUE(p.owner.Messages().empty());
    EXPECT_EQ(p.reader->GetDvrType(), 1600);
}

TEST(ClipPlayback, BrokenTrailersAreRefusedWithAMessage) {
    struct Case {
        const char* name;
        size_t fromEnd;
        uint32_t value;
        int width;
    } cases[] = {
        {"no magic", 8, 0x12345678u, 4},
        {"unknown model", 12, 1234, 2},
        {"no records", 16, 0, 4},
        {"count beyond the file", 16, 0x20000000u, 4},
        {"position outside the file", 20, 0x7FFFFFF0u, 4},
    };
    for (auto& c : cases) {
        ClipPlayer p;
        p.Make(3);
        p.Patch(c.fromEnd, c.value, c.width);
        // Starting succeeds even with a broken trailer; the refusal comes afterwards, as a message
        // and a stop.
        p.Start();
        ASSERT_TRUE(p.WaitEnd()) << c.name;
        EXPECT_EQ(p.owner.Messages(), std::vector<int>{IDS_CLIP_NOT_DOWNLOADED}) << c.name;
        EXPECT_EQ(p.owner.m_Screen.Count(), 0u) << c.name;
        EXPECT_EQ(p.owner.m_nPlayState.load(), PLAY_STOPPED) << c.name;
    }
}

TEST(ClipPlayback, RecordSizesThatDoNotFitEndPlaybackWithAMessage) {
    for (uint32_t size : {0u, 0x10001u, 0x8000u}) {
        ClipPlayer p;
        p.Make(3);
        std::vector<uint8_t> f;
        ASSERT_TRUE(ReadWholeFile(p.path, f));
        size_t rec1 = 32 + MakeEmptyBandField(1).size();
        StoreLE32(f.data() + rec1 + 24, size);  // 0x8000 runs into the trailer
        ASSERT_TRUE(WriteBytes(p.path, f));
        p.Start();
        ASSERT_TRUE(p.WaitEnd());
        EXPECT_EQ(p.owner.Messages(), std::vector<int>{IDS_CLIP_NOT_DOWNLOADED}) << size;
        // Record 0 was shown before the bad size was met; record 2 is intact but is not reached.
        EXPECT_EQ(p.owner.m_Screen.Ids(), std::vector<uint32_t>{1}) << size;
    }
}

TEST(ClipPlayback, DeletingThePausedEngineEndsTheWorkerWithinOneWait) {
    ClipPlayer p;
    p.Make(10);
    p.owner.m_nPlayState = PLAY_PAUSED;
    p.Start();
    ASSERT_TRUE(WaitUntil([&] { return CFilesInUse::Instance().IsInUse(p.path); }));
    // A file in use shows that the worker has got going; the pause gives it time to settle into
    // its wait.
    std::this_thread::sleep_for(20ms);
    auto start = std::chrono::steady_clock::now();
    p.reader.reset();
    EXPECT_LT(std::chrono::steady_clock::now() - start, 1900ms);
    EXPECT_EQ(p.owner.m_Screen.Count(), 0u);
}
