/*
 * Records with known ids are packed into block files, played by a real MultiReader, and the ids
 * that reach a fake owner's screen are compared with the expected order. In a typical test Open
 * writes the file and builds the reader, the owner's play state, speed and repeat flag are set,
 * Start launches the worker, and WaitEnd or FirstIds waits for the result. The owner is shared
 * between test and worker, so options that must hold from the first record are set before Start.
 * The seek arithmetic is tested by direct calls, without a worker.
 */
#include <gtest/gtest.h>

#include "tests/recorded/PlaybackFakes.h"
#include "platform/ByteIO.h"

using namespace std::chrono_literals;

namespace {
// Open remembers the type because Start has to pick the matching entry point; that lets one test
// body loop over 1600 and 1610.
struct Player : CFilePlayer {
    int type = 1600;

    // Has to run before Start, which dereferences the reader made here. The reader is told the
    // file size as well as the path, so a test that wants odd bytes at the end only has to append
    // them to the vector. ASSERT_TRUE returns without a value, so this helper and Start must stay
    // void.
    void Open(int dvrType, const std::vector<uint8_t>& file, const char* name = "rec.602") {
        type = dvrType;
        path = dir.File(name);
        ASSERT_TRUE(WriteBytes(path, file));
        reader = std::make_unique<MultiReader>(path, &owner, false, dvrType, int64_t(file.size()));
    }
    // A hit of -1 means no search hit. Otherwise it is an index into the owner's m_Hits, so
    // Start(0) begins at the first hit pushed.
    void Start(int hit = -1) {
        ASSERT_TRUE(type == 1600 ? reader->StartFile1600Playback(hit) : reader->StartFile1610Playback(hit));
    }
};

// Keeps the order and any repeats of the {block, record} pairs, so comparing with the screen's ids
// checks the sequence and not just which records were drawn.
std::vector<uint32_t> Ids(std::initializer_list<std::pair<int, int>> blockRec) {
    std::vector<uint32_t> v;
    for (auto [b, r] : blockRec) v.push_back(RecId(b, r));
    return v;
}
}  // namespace

TEST(BlockPlayback, ForwardPlaysEveryBlockInOrderAndEnds) {
    for (int type : {1600, 1610}) {
        Player p;
        p.Open(type, MakeBlockFile(type, 3, 3));
        p.owner.m_nPlayState = PLAY_FORWARD;
        p.Start();
        ASSERT_TRUE(p.WaitEnd());
        EXPECT_EQ(p.owner.m_Screen.Ids(), Ids({{0, 0}, {0, 1}, {0, 2}, {1, 0}, {1, 1}, {1, 2}, {2, 0}, {2, 1}, {2, 2}}))
            << type;
        EXPECT_EQ(p.owner.m_nPlayState.load(), PLAY_STOPPED);
        EXPECT_EQ(p.owner.m_nViewMode.load(), type == 1610 ? 0 : 3);
        EXPECT_FALSE(p.owner.m_bSearchMode.load());
        EXPECT_FALSE(p.reader->HasThread());
        auto f = p.owner.m_Screen.Frames().front();
        EXPECT_EQ(f.timeText, "2006/01/04   04:46:40");  // 1136350000 with no time-zone offset
    }
}

// The expected lists follow from the block step. Forward at speed +1 moves three blocks, so 20
// blocks give 0, 3 ... 18, and 21 is past the end. Reverse moves four at +1 (19, 15, 11, 7, 3) and
// six at +2 (19, 13, 7, 1). A block that is chosen is played whole, last record first in reverse.
// Reverse wraps before block 0: in the 1610 case {2, 2} follows {1, 0}.
TEST(BlockPlayback, OrderAtSeveralSpeedsAndDirections) {
    struct Case {
        const char* name;
        int type, blocks, recs, state, speed;
        bool repeat;
        size_t take;
        std::vector<uint32_t> expected;
    } cases[] = {
        {"reverse from a fresh file ends at once", 1600, 3, 3, PLAY_REVERSE, 0, false, 0, {}},
        {"reverse with repeat starts at the last block, last record first", 1600, 3, 3, PLAY_REVERSE, 0, true, 6,
         Ids({{2, 2}, {2, 1}, {2, 0}, {1, 2}, {1, 1}, {1, 0}})},
        {"reverse 1610", 1610, 3, 3, PLAY_REVERSE, 0, true, 7,
         Ids({{2, 2}, {2, 1}, {2, 0}, {1, 2}, {1, 1}, {1, 0}, {2, 2}})},
        {"forward with repeat wraps to block 0", 1600, 2, 1, PLAY_FORWARD, 0, true, 3, Ids({{0, 0}, {1, 0}, {0, 0}})},
        {"3 blocks, speed +1: the skip after block 0 reaches the end", 1600, 3, 3, PLAY_FORWARD, 1, false, 99,
         Ids({{0, 0}, {0, 1}, {0, 2}})},
        {"3 blocks, speed +1 with repeat", 1610, 3, 1, PLAY_FORWARD, 1, true, 3, Ids({{0, 0}, {1, 0}, {2, 0}})},
        // A wrap in fast reverse lands on the last block and steps back once more.
        {"3 blocks, speed +1 in reverse", 1600, 3, 2, PLAY_REVERSE, 1, true, 6,
         Ids({{2, 1}, {2, 0}, {1, 1}, {1, 0}, {1, 1}, {1, 0}})},
        {"speed +1: one block played, two skipped", 1600, 20, 1, PLAY_FORWARD, 1, false, 99,
         Ids({{0, 0}, {3, 0}, {6, 0}, {9, 0}, {12, 0}, {15, 0}, {18, 0}})},
        {"speed +1, 1610", 1610, 20, 2, PLAY_FORWARD, 1, false, 99,
         Ids({{0, 0}, {0, 1}, {3, 0}, {3, 1}, {6, 0}, {6, 1}, {9, 0}, {9, 1}, {12, 0}, {12, 1}, {15, 0}, {15, 1},
              {18, 0}, {18, 1}})},
        {"speed +2 in reverse", 1600, 20, 1, PLAY_REVERSE, 2, true, 4, Ids({{19, 0}, {13, 0}, {7, 0}, {1, 0}})},
        {"speed +1 in reverse", 1600, 20, 1, PLAY_REVERSE, 1, true, 5, Ids({{19, 0}, {15, 0}, {11, 0}, {7, 0}, {3, 0}})},
    };
    for (auto& c : cases) {
        Player p;
        p.Open(c.type, MakeBlockFile(c.type, c.blocks, c.recs));
        // These go in before Start because the first block depends on them: reverse with repeat
        // begins at the last block, reverse without it plays nothing.
        p.owner.m_nPlayState = c.state;
        p.owner.m_nSpeed = c.speed;
        p.owner.m_bAutoRepeat = c.repeat;
        p.Start();
        // With repeat the worker goes round and round, so only the first `take` ids can be
        // compared. Without repeat the whole list has to match and `take` is not read.
        if (c.repeat) {
            EXPECT_EQ(p.FirstIds(c.take), c.expected) << c.name;
        } else {
            ASSERT_TRUE(p.WaitEnd()) << c.name;
            EXPECT_EQ(p.owner.m_Screen.Ids(), c.expected) << c.name;
            EXPECT_EQ(p.owner.m_nPlayState.load(), PLAY_STOPPED) << c.name;
        }
    }
}

TEST(BlockPlayback, SlowSpeedWaitsBeforeEachShownRecord) {
    Player p;
    p.Open(1600, MakeBlockFile(1600, 1, 3));
    p.owner.m_nSpeed = -1;  // 100 ms a record
    auto start = std::chrono::steady_clock::now();
    p.Start();
    ASSERT_TRUE(p.WaitEnd());
    // Three records at 100 ms make 300 ms; the bound leaves 20 ms of slack for timing. There is no
    // upper bound here, so a busy machine does not fail this line.
    EXPECT_GE(std::chrono::steady_clock::now() - start, 280ms);
    EXPECT_EQ(p.owner.m_Screen.Count(), 3u);
}

// The target is the block count times the percentage, rounded to a whole block with halves going
// down, then turned back into bytes. Three blocks at 51 percent give 1.53 and so block 2, while 50
// percent gives 1.5 and block 1.
TEST(BlockPlayback, SeekArithmetic) {
    const int64_t B = BLOCK_SIZE;
    struct Case {
        int64_t size;
        int percent;
        int64_t offset;
    } cases[] = {
        {3 * B, 50, B},          // x = 1.5: ties go down
        {3 * B, 51, 2 * B},      // x = 1.53
        {3 * B, 100, 3 * B},     // the end of the file
        {3 * B + 16, 100, 3 * B},  // a trailer behind the blocks does not move the target
        {3 * B, 0, 0},
        {3 * B, 17, B},          // x = 0.51
        {3 * B, 16, 0},          // x = 0.48
        {int64_t(50000) * B, 33, int64_t(16500) * B},  // 6.5 GB: no 32-bit overflow
        {int64_t(50001) * B, 1, int64_t(500) * B},   // x = 500.01
    };
    for (auto& c : cases) EXPECT_EQ(MultiReader::ComputeSeekOffset(c.size, c.percent), c.offset) << c.size << " " << c.percent;
    // Raw-disk logs: sectors from the log's start, in steps of 256.
    EXPECT_EQ(MultiReader::ComputeSeekSector(0x5000, 0x5000 + 256 * 3, 50), 0x5000 + 256);
    EXPECT_EQ(MultiReader::ComputeSeekSector(0x5000, 0x5000 + 256 * 3, 100), 0x5000 + 256 * 3);
    // Half of a 2^36 sector span is 2^35, added to a start of 2^40. Neither number fits in 32
    // bits, so the result is right only if the whole calculation is done in 64 bits.
    EXPECT_EQ(MultiReader::ComputeSeekSector(int64_t(1) << 40, (int64_t(1) << 40) + (int64_t(1) << 36), 50),
              (int64_t(1) << 40) + (int64_t(1) << 35));

    // No worker is started here, so x.602 need not exist: the target comes from the size given to
    // the constructor, the percentage and the owner's view mode.
    CFakeOwner owner;
    MultiReader r("x.602", &owner, false, 1600, 3 * B);
    owner.m_nViewMode = 0;
    r.SetSeekPercent(50);
    r.ComputeSeekPosition();
    EXPECT_FALSE(r.IsSeekPending()) << "no seek outside modes 3 and 4";
    owner.m_nViewMode = 3;
    r.ComputeSeekPosition();
    EXPECT_TRUE(r.IsSeekPending());
    EXPECT_EQ(r.GetSeekOffset(), B);
    // A second release while pending changes the percent, not the target.
    r.SetSeekPercent(100);
    r.ComputeSeekPosition();
    EXPECT_EQ(r.GetSeekOffset(), B);
    EXPECT_EQ(r.GetSeekPercent(), 100);
    owner.m_nViewMode = 4;
    MultiReader d("x.602", &owner, false, 1610, 0);
    // In mode 4 the range comes from SetLogSectors and not from the file size, which is 0 here.
    // Its 2560 sectors are ten steps of 256, and the target is sector 1512.
    d.SetLogSectors(1000, 1000 + 256 * 10);
    d.SetSeekPercent(25);
    d.ComputeSeekPosition();
    EXPECT_EQ(d.GetSeekSector(), 1000 + 256 * 2);  // x = 2.5: ties go down
}

// The seek is computed before the worker exists and must survive until it starts. View mode 3 has
// to be set first, or the request would be ignored. With three blocks, 50 percent is block 1, so
// blocks 1 and 2 play; 100 percent is the end of the file, so nothing is drawn, yet the pending
// flag must still be cleared.
TEST(BlockPlayback, PendingSeekIsAppliedBeforeTheNextRecord) {
    for (int type : {1600, 1610}) {
        for (int percent : {50, 100}) {
            Player p;
            p.Open(type, MakeBlockFile(type, 3, 2));
            p.owner.m_nViewMode = 3;
            p.reader->SetSeekPercent(percent);
            p.reader->ComputeSeekPosition();
            p.Start();
            ASSERT_TRUE(p.WaitEnd());
            EXPECT_EQ(p.owner.m_Screen.Ids(), percent == 50 ? Ids({{1, 0}, {1, 1}, {2, 0}, {2, 1}}) : Ids({}))
                << type << " " << percent;
            EXPECT_FALSE(p.reader->IsSeekPending());
        }
    }
}

TEST(BlockPlayback, StartsAtASearchHit) {
    std::vector<GenPlacement> where;
    CBlockFileBuilder b(1610);
    for (int blk = 0; blk < 3; ++blk) {
        for (int k = 0; k < 3; ++k) {
            GenRecord r;
            r.video = MakeEmptyBandField(RecId(blk, k));
            GenPlacement at;
            b.Add(r, &at);
            where.push_back(at);
        }
        b.EndBlock();
    }
    Player p;
    p.Open(1610, b.Finish());
    SearchHit hit;
    // Position A is the file offset of the block, position B that of the record. nOffset counts
    // from the start of its block, so the block's offset is added. With three placements a block,
    // where[4] is block 1, record 1: {1, 0} is passed over and play runs on through block 2.
    hit.nPositionA = BLOCK_SIZE;
    hit.nPositionB = BLOCK_SIZE + where[4].nOffset;
    p.owner.m_Hits.push_back(hit);
    p.Start(0);
    ASSERT_TRUE(p.WaitEnd());
    EXPECT_EQ(p.owner.m_Screen.Ids(), Ids({{1, 1}, {1, 2}, {2, 0}, {2, 1}, {2, 2}}));
}

// What follows the third block is either a 16-byte trailer (4 + 2 + 2 + 8) or half a block.
// Neither may be played, nor counted as the last block when reverse looks for its starting point.
TEST(BlockPlayback, PartialBlockAtTheEndIsTheEndInBothDirections) {
    auto blocks = MakeBlockFile(1610, 3, 2);
    auto withTrailer = blocks;
    ByteWriter t;
    t.U32(0);
    t.U16(1610);
    t.U16(2);
    t.Text("KAV_BLCK");
    withTrailer.insert(withTrailer.end(), t.Data().begin(), t.Data().end());
    auto withHalfBlock = blocks;
    auto extra = MakeBlockFile(1610, 1, 2);
    withHalfBlock.insert(withHalfBlock.end(), extra.begin(), extra.begin() + BLOCK_SIZE / 2);
    for (auto* file : {&withTrailer, &withHalfBlock}) {
        for (int type : {1600, 1610}) {
            auto f = *file;
            // Both variants were built from 1610 blocks, so for type 1600 only the bytes behind
            // the third block are reused, appended to fresh 1600 blocks.
            if (type == 1600) {
                f = MakeBlockFile(1600, 3, 2);
                f.insert(f.end(), file->begin() + 3 * BLOCK_SIZE, file->end());
            }
            Player fwd;
            fwd.Open(type, f);
            fwd.Start();
            ASSERT_TRUE(fwd.WaitEnd());
            EXPECT_EQ(fwd.owner.m_Screen.Ids(), Ids({{0, 0}, {0, 1}, {1, 0}, {1, 1}, {2, 0}, {2, 1}})) << type;
            Player rev;
            rev.Open(type, f);
            rev.owner.m_nPlayState = PLAY_REVERSE;
            // Reverse needs repeat to get going from a fresh file. It then has no end to wait for,
            // so only the first four ids are compared.
            rev.owner.m_bAutoRepeat = true;
            rev.Start();
            EXPECT_EQ(rev.FirstIds(4), Ids({{2, 1}, {2, 0}, {1, 1}, {1, 0}})) << type;
        }
    }
}

// The same file is played intact first, which shows that the later stop comes from the changed
// bytes and not from watermarking as such. Records drawn before the altered one stay on the
// screen.
TEST(BlockPlayback, AlteredWatermarkedRecordStopsPlaybackBeforeItIsDrawn) {
    CBlockFileBuilder b(1610);
    std::vector<GenPlacement> where;
    for (int blk = 0; blk < 3; ++blk) {
        for (int k = 0; k < 3; ++k) {
            GenRecord r;
            r.nChannel = uint8_t(k == 2 ? 9 : 0);  // channel 9 has no cell
            r.video = MakeEmptyBandField(RecId(blk, k), (k & 1) ? 0x41 : 0x40);
            r.bWatermark = true;
            GenPlacement at;
            ASSERT_TRUE(b.Add(r, &at));
            where.push_back(at);
        }
        b.EndBlock();
    }
    auto file = b.Finish();
    {   // Intact: every shown record plays, restored to a field the decoder takes.
        Player p;
        p.Open(1610, file);
        p.Start();
        ASSERT_TRUE(p.WaitEnd());
        EXPECT_EQ(p.owner.m_Screen.Ids(), Ids({{0, 0}, {0, 1}, {1, 0}, {1, 1}, {2, 0}, {2, 1}}));
        EXPECT_TRUE(p.owner.Messages().empty());
    }
    auto changed = file;
    // The nine placements run block by block, so where[2] is {0, 2} and where[4] is {1, 1}. A
    // record's video begins 72 bytes in, and the changed byte lies 24 + 232 + 5 = 261 bytes into
    // that video.
    const size_t videoAt = 72, inSpan = 24 + 29 * 8 + 5;
    // A changed record of a channel without a cell is passed over unchecked.
    changed[size_t(where[2].nOffset) + videoAt + inSpan] ^= 0x10;
    // Block 1, record 1: its own channel is shown.
    changed[BLOCK_SIZE + where[4].nOffset + videoAt + inSpan] ^= 0x10;
    Player p;
    p.Open(1610, changed);
    p.Start();
    ASSERT_TRUE(p.WaitEnd());
    // {0, 2} is absent because channel 9 has no cell, not because it was changed. {1, 1} would
    // come next, but it fails the check before it is drawn.
    EXPECT_EQ(p.owner.m_Screen.Ids(), Ids({{0, 0}, {0, 1}, {1, 0}}));
    EXPECT_EQ(p.owner.Messages(), std::vector<int>{IDS_BROKEN_WATERMARK});
    EXPECT_EQ(p.owner.m_nPlayState.load(), PLAY_STOPPED);
    EXPECT_EQ(p.owner.m_nViewMode.load(), 0);
}

TEST(BlockPlayback, MalformedRecordsEndType1610WithAMessage) {
    CBlockFileBuilder b(1610);
    for (int k = 0; k < 40; ++k) {
        GenRecord r;  // video and audio size both 0
        ASSERT_TRUE(b.Add(r));
    }
    Player p;
    p.Open(1610, b.Finish());
    p.Start();
    ASSERT_TRUE(p.WaitEnd());
    // All 40 records are malformed, yet one message is expected: playback ends with it and does
    // not report record by record.
    EXPECT_EQ(p.owner.Messages(), std::vector<int>{IDS_CANNOT_PLAY_MEDIA});
    EXPECT_EQ(p.owner.m_Screen.Count(), 0u);

    // Type 1600 skips them silently and goes on.
    CBlockFileBuilder b16(1600);
    for (int k = 0; k < 40; ++k) b16.Add(GenRecord{});
    // The good record sits behind the 40 bad ones in the same block, so seeing id 77 proves that
    // the reader stepped over them one by one and did not drop the rest of the block.
    GenRecord good;
    good.video = MakeEmptyBandField(77);
    b16.Add(good);
    Player q;
    q.Open(1600, b16.Finish());
    q.Start();
    ASSERT_TRUE(q.WaitEnd());
    EXPECT_TRUE(q.owner.Messages().empty());
    EXPECT_EQ(q.owner.m_Screen.Ids(), std::vector<uint32_t>{77});
}

TEST(BlockPlayback, CorruptSizesInAFileNeverLeaveTheBlock) {
    auto file = MakeBlockFile(1610, 2, 3);
    // Record 1 of block 0: a video size that runs past the block.
    size_t rec1 = 28 + 72 + MakeEmptyBandField(0).size();
    // Record 0 starts behind the 28-byte block header and takes 72 bytes of header plus its video,
    // so rec1 is where record 1 begins. Its video size is stored 8 bytes in.
    StoreLE32(file.data() + rec1 + 8, BLOCK_SIZE);
    // Block 1: a last-record offset past the block end.
    StoreLE32(file.data() + BLOCK_SIZE + 16, 0xFFFFFFF0u);
    Player p;
    p.Open(1610, file);
    p.Start();
    ASSERT_TRUE(p.WaitEnd());
    // Forward play gives up block 0 at the bad record and goes on with block 1. There all three
    // records appear, since the damaged last-record offset matters only in reverse.
    EXPECT_EQ(p.owner.m_Screen.Ids(), Ids({{0, 0}, {1, 0}, {1, 1}, {1, 2}}));
    Player r;
    r.Open(1610, file);
    r.owner.m_nPlayState = PLAY_REVERSE;
    r.owner.m_bAutoRepeat = true;
    r.Start();
    // Block 1 has no usable last record; block 0 is never played in reverse.
    std::this_thread::sleep_for(200ms);
    // With repeat on there is no end to wait for, so the pause above gives the worker time to draw
    // something wrong. It is stopped before the count is read, so that no frame can arrive
    // afterwards.
    r.owner.m_nPlayState = PLAY_STOPPED;
    r.reader->KillThread();
    EXPECT_EQ(r.owner.m_Screen.Count(), 0u);
}

// The record covers channels 1 and 2, and only channel 2 is on the screen in both layouts. The
// partner's status is the word shifted right by four bits: 0x0325 becomes 0x32.
TEST(BlockPlayback, DualRecordShowsTheChannelThatHasACell) {
    CBlockFileBuilder b(1610);
    GenRecord r;
    r.nChannel = 1;
    r.nPartner = 2;
    r.wStatus = 0x0325;  // own status 5, partner 0x32
    r.video = MakeEmptyBandField(42);
    b.Add(r);
    auto file = b.Finish();
    {   // Several cells: only the partner has one.
        Player p;
        p.owner.m_Screen.Show(4, {{2, 0}});
        p.Open(1610, file);
        p.Start();
        ASSERT_TRUE(p.WaitEnd());
        auto frames = p.owner.m_Screen.Frames();
        ASSERT_EQ(frames.size(), 1u);
        EXPECT_EQ(frames[0].channel, 2);
        EXPECT_TRUE(frames[0].dual);
        EXPECT_TRUE(frames[0].secondHalf);
        EXPECT_EQ(frames[0].status, 0x32);
    }
    {   // One cell: the ring slot gets the partner, the right half and the shifted status.
        Player p;
        p.owner.m_Screen.Show(1, {{2, 0}});
        p.Open(1610, file);
        // With a single cell the picture waits in a ring slot. Nothing is drawn by the end, so
        // slot 0 can be examined directly.
        p.reader->SetPacingTimerEnabled(false);
        p.Start();
        ASSERT_TRUE(p.WaitEnd());
        EXPECT_EQ(p.owner.m_Screen.Count(), 0u) << "the newest picture is held back";
        const FrameSlot& s = p.reader->Slot(0);
        EXPECT_EQ(s.nChannel, 2);
        EXPECT_EQ(s.bDual, 1);
        EXPECT_EQ(s.bSecondHalf, 1);
        EXPECT_EQ(s.wStatus, 0x32);
        EXPECT_EQ(s.picture[0], 42u);
        // The first value is the block's offset, the second the record's offset inside it: 28 is
        // just behind the block header.
        EXPECT_EQ(s.position[0], 0u);
        EXPECT_EQ(s.position[1], 28u);
    }
}

TEST(BlockPlayback, AFileInUseIsNotOpenedTwice) {
    Player a;
    a.Open(1600, MakeBlockFile(1600, 2, 2));
    a.owner.m_nPlayState = PLAY_PAUSED;
    a.Start();
    // The file is marked as in use some time after Start returns. Without this wait the second
    // reader could get hold of the file first.
    ASSERT_TRUE(WaitUntil([&] { return CFilesInUse::Instance().IsInUse(a.path); }));
    CFakeOwner other;
    MultiReader second(a.path, &other, false, 1600, 2 * BLOCK_SIZE);
    // Starting succeeds even though the file is taken; the refusal shows in the worker, which ends
    // without drawing. The screen count therefore means something only once that worker has
    // stopped.
    ASSERT_TRUE(second.StartFile1600Playback(-1));
    ASSERT_TRUE(WaitUntil([&] { return !second.IsWorkerRunning(); }));
    EXPECT_EQ(other.m_Screen.Count(), 0u);
    // Destroying the reader has to release the file before it returns, so the next line checks at
    // once and does not poll.
    a.reader.reset();
    EXPECT_FALSE(CFilesInUse::Instance().IsInUse(a.path));
}

TEST(BlockPlayback, DeletingThePausedEngineEndsTheWorkerWithinOneWait) {
    for (int type : {1600, 1610}) {
        Player p;
        p.Open(type, MakeBlockFile(type, 3, 3));
        p.owner.m_nPlayState = PLAY_PAUSED;
        p.Start();
        ASSERT_TRUE(WaitUntil([&] { return CFilesInUse::Instance().IsInUse(p.path); }));
        std::this_thread::sleep_for(20ms);  // let it reach its pause
        auto start = std::chrono::steady_clock::now();
        p.reader.reset();
        // The measured time is that of the destructor, which has to get the paused worker to
        // finish. Only the reader is gone afterwards; the owner still exists and must have been
        // left stopped with its slider at 0.
        EXPECT_LT(std::chrono::steady_clock::now() - start, 1900ms) << type;
        EXPECT_EQ(p.owner.m_nPlayState.load(), PLAY_STOPPED);
        EXPECT_EQ(p.owner.m_nSlider.load(), 0);
    }
}
