/*
 * Plays a log straight from a generated disk image and checks the order of records, the end of the
 * log, damaged records, seeking, saving to a clip and the lifetime of the disk reader.
 * DiskPlayer::Make writes and scans the image and builds the MultiReader; a test then sets state,
 * speed and repeat on the owner and calls Start. The worker reads block by block and the fake
 * screen keeps the ids, which encode block and record.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "recorded/DiskLog.h"
#include "tests/recorded/DiskFixtures.h"

using namespace std::chrono_literals;

namespace {
constexpr uint64_t S = DATA_AREA_SECTOR;

struct DiskPlayer : CFilePlayer {
    std::shared_ptr<HddReader> disk;

    // One log of blocks at S (its entry ending at end when given), followed on
    // the disk by extra blocks of the same kind that are not the log's.
    void Make(const std::vector<std::vector<GenRecord>>& blocks, uint64_t end = 0, int extra = 0) {
        path = dir.File("disk.img");
        CRawDiskImageBuilder img(path, (S + 64 * SECTORS_PER_BLOCK) * RAW_SECTOR_SIZE);
        img.WriteLog(S, blocks, end);
        // IdBlocks numbers from block 0, so the full range is generated and just the part behind
        // the log is written. A block read past the end then shows up with ids of its own, such as
        // 4000 and 4001 behind three blocks.
        auto more = IdBlocks(int(blocks.size()) + extra);
        for (size_t i = blocks.size(); i < more.size(); ++i) img.WriteBlock(S + i * SECTORS_PER_BLOCK, more[i]);
        ASSERT_TRUE(img.Finish());
        std::string why;
        disk = ScanOne(path, &why);
        ASSERT_TRUE(disk) << why;
        owner.m_nViewMode = 4;
        owner.m_strFolder = dir.Path();
        owner.m_wSaveMask = 0;
        // Building a reader replaces the previous one, and destroying that one stops the owner.
        // Play settings therefore belong after Make and before Start.
        reader = std::make_unique<MultiReader>(disk, 0, 0, &owner, false);
    }
    void Start() { ASSERT_TRUE(reader->StartHDD1610Playback(-1)); }
};

// Turns pairs of block and record into ids: {1, 1} becomes 2001.
std::vector<uint32_t> Ids(std::initializer_list<std::pair<int, int>> blockRec) {
    std::vector<uint32_t> v;
    for (auto [b, r] : blockRec) v.push_back(RecId(b, r));
    return v;
}
}  // namespace

TEST(DiskLogPlayback, OrderByDirectionSpeedAndTheEndRule) {
    // A block is played if it starts before the log's end. With 256 sectors to a block, block 3
    // starts at S + 768: an end there leaves it out, an end of S + 769 takes it in. The stride
    // grows with the speed: +1 moves three blocks (19, 16, 13), +3 moves seven (0, 7, 14), and the
    // next step, 21, is beyond the twenty blocks.
    struct Case {
        const char* name;
        int blocks;
        uint64_t end;  // 0: right behind the last block
        int state, speed;
        bool repeat;
        size_t take;
        std::vector<uint32_t> expected;
    } cases[] = {
        // A fourth block lies on the disk at the end sector: it is not the log's.
        {"forward stops before the end", 3, 0, PLAY_FORWARD, 0, false, 0,
         Ids({{0, 0}, {0, 1}, {1, 0}, {1, 1}, {2, 0}, {2, 1}})},
        {"an end one sector into a block takes that block", 3, S + 769, PLAY_FORWARD, 0, false, 0,
         Ids({{0, 0}, {0, 1}, {1, 0}, {1, 1}, {2, 0}, {2, 1}, {3, 0}, {3, 1}})},
        {"forward with repeat wraps to the start", 2, 0, PLAY_FORWARD, 0, true, 6,
         Ids({{0, 0}, {0, 1}, {1, 0}, {1, 1}, {0, 0}, {0, 1}})},
        {"reverse from the start ends at once", 3, 0, PLAY_REVERSE, 0, false, 0, {}},
        {"reverse wraps to the last block and skips the start", 3, 0, PLAY_REVERSE, 0, true, 6,
         Ids({{2, 1}, {2, 0}, {1, 1}, {1, 0}, {2, 1}, {2, 0}})},
        {"speed +3: one block played, six skipped", 20, 0, PLAY_FORWARD, 3, false, 0,
         Ids({{0, 0}, {0, 1}, {7, 0}, {7, 1}, {14, 0}, {14, 1}})},
        {"speed +1 in reverse", 20, 0, PLAY_REVERSE, 1, true, 6,
         Ids({{19, 1}, {19, 0}, {16, 1}, {16, 0}, {13, 1}, {13, 0}})},
    };
    for (auto& c : cases) {
        DiskPlayer p;
        p.Make(IdBlocks(c.blocks), c.end, 1);
        p.owner.m_nPlayState = c.state;
        p.owner.m_nSpeed = c.speed;
        p.owner.m_bAutoRepeat = c.repeat;
        p.Start();
        if (c.repeat) {
            EXPECT_EQ(p.FirstIds(c.take), c.expected) << c.name;
        } else {
            ASSERT_TRUE(p.WaitEnd()) << c.name;
            EXPECT_EQ(p.owner.m_Screen.Ids(), c.expected) << c.name;
            EXPECT_EQ(p.owner.m_nPlayState.load(), PLAY_STOPPED) << c.name;
            EXPECT_EQ(p.owner.m_nViewMode.load(), 0) << c.name;
        }
        // This holds for the repeat cases too, where FirstIds has just returned.
        EXPECT_FALSE(p.disk->IsOpen()) << c.name;
    }
}

TEST(DiskLogPlayback, CorruptRecordsAreNeitherTrustedNorShown) {
    DiskPlayer p;
    auto blocks = IdBlocks(3);
    // Block 1: a field too large for the field buffer (skipped), then one whose
    // size leaves the block (the walk ends there).
    GenRecord big = DiskRecord(0, 7);
    // 70,000 bytes still fit into the block of 131,072, so the walk can step over this record and
    // find the next one, which has to be shown.
    big.video.resize(70000, 0);
    GenRecord wild = DiskRecord(1, 8);
    // The header claims this size whatever the field really holds. The start of the next record
    // can't be found from it, so id 9 stays unseen and playback goes on with block 2.
    wild.nForceVideoSize = 0x7FFFFFF0;
    blocks[1] = {DiskRecord(0, RecId(1, 0)), big, DiskRecord(1, RecId(1, 1)), wild, DiskRecord(0, 9)};
    p.Make(blocks);
    p.Start();
    ASSERT_TRUE(p.WaitEnd());
    EXPECT_EQ(p.owner.m_Screen.Ids(), Ids({{0, 0}, {0, 1}, {1, 0}, {1, 1}, {2, 0}, {2, 1}}));
    EXPECT_TRUE(p.owner.Messages().empty());
}

TEST(DiskLogPlayback, SeekToTheEndEndsAndAMissingDiskSaysSo) {
    {
        DiskPlayer p;
        p.Make(IdBlocks(3));
        // Pausing before Start keeps the worker from running to the end before the seek is made.
        // The new state must be set before Resume, or the woken worker would find itself still
        // paused.
        p.owner.m_nPlayState = PLAY_PAUSED;
        p.Start();
        p.reader->SetSeekPercent(100);
        p.reader->ComputeSeekPosition();
        EXPECT_EQ(p.reader->GetSeekSector(), int64_t(S + 768));
        p.owner.m_nPlayState = PLAY_FORWARD;
        p.reader->Resume();
        ASSERT_TRUE(p.WaitEnd());
        EXPECT_LE(p.owner.m_Screen.Count(), 1u) << "at most the record the pause held";
        EXPECT_EQ(p.owner.m_nSlider.load(), 100);
    }
    {
        DiskPlayer p;
        p.Make(IdBlocks(2));
        // The image goes after the reader is built. Start still succeeds, and the loss is reported
        // by the worker.
        std::filesystem::remove(p.disk->Path());
        p.Start();
        ASSERT_TRUE(p.WaitEnd());
        EXPECT_EQ(p.owner.Messages(), std::vector<int>{IDS_FILE_NOT_FOUND_RELOAD});
        EXPECT_EQ(p.owner.m_nPlayState.load(), PLAY_STOPPED);
        EXPECT_EQ(p.owner.m_nViewMode.load(), 0);
    }
}

TEST(DiskLogPlayback, SaveMaskWritesAClipOfThatChannelAndItsDualsThatPlays) {
    DiskPlayer p;
    std::vector<std::vector<GenRecord>> blocks(2);
    for (int b = 0; b < 2; ++b) {
        uint32_t t = 1136350000u + uint32_t(b);
        // Bit 2 of the mask selects channel 2, as own channel or as partner. Records 1, 2 and 3 of
        // each block qualify; 0 and 4 do not.
        blocks[size_t(b)] = {
            DiskRecord(1, RecId(b, 0), 1, -1, t),      // another channel
            DiskRecord(2, RecId(b, 1), 1, -1, t),      // channel 2
            DiskRecord(0, RecId(b, 2), 0x21, 2, t),    // dual, partner 2: saved for the partner
            DiskRecord(2, RecId(b, 3), 0x41, 3, t),    // dual of channel 2 with 3
            DiskRecord(3, RecId(b, 4), 0x11, 1, t),    // dual without channel 2
        };
    }
    p.Make(blocks);
    p.owner.m_wSaveMask = 1u << 2;
    p.Start();
    ASSERT_TRUE(p.WaitEnd());

    std::vector<std::string> clips;
    for (auto& e : std::filesystem::directory_iterator(p.dir.Path()))
        if (e.path().extension() == ".602") clips.push_back(e.path().string());
    ASSERT_EQ(clips.size(), 1u);
    // 1136350000 seconds after 1970 is 2006-01-04 04:46:40 in UTC, with no local offset applied.
    EXPECT_EQ(std::filesystem::path(clips[0]).filename(), "20060104_044640.602") << "named after the first saved record";

    CFakeOwner viewer;
    viewer.m_nViewMode = 3;
    MultiReader clip(clips[0], &viewer, false, 1610, int64_t(std::filesystem::file_size(clips[0])));
    ASSERT_TRUE(clip.StartClipFilePlayback(-1));
    ASSERT_TRUE(WaitUntil([&] { return !clip.IsWorkerRunning(); }));
    EXPECT_EQ(viewer.m_Screen.Ids(), Ids({{0, 1}, {0, 2}, {0, 3}, {1, 1}, {1, 2}, {1, 3}}));
    // A dual record is saved as the half that was asked for, so channels 0 and 3 do not appear.
    for (auto& f : viewer.m_Screen.Frames()) EXPECT_EQ(f.channel, 2);
    auto frames = viewer.m_Screen.Frames();
    ASSERT_EQ(frames.size(), 6u);
    EXPECT_EQ(frames[1].status, 2) << "the partner's status of 0x21";
    EXPECT_EQ(frames[2].status, 1) << "the own status of 0x41";
    EXPECT_TRUE(viewer.Messages().empty());
}

TEST(DiskLogPlayback, ARescanWhilePlayingLeavesThePlayersReaderAlive) {
    DiskPlayer p;
    p.Make(IdBlocks(4));
    CDvrDiskSet disks;
    ASSERT_TRUE(disks.Add(p.disk));
    // The new reader is built before the assignment destroys the old one, so the old one's stop
    // comes last and the state has to be set again below.
    p.reader = std::make_unique<MultiReader>(disks.Get(0), 0, 0, &p.owner, false);
    p.disk.reset();  // the disk array and the player hold it now
    p.owner.m_nPlayState = PLAY_FORWARD;  // the replaced reader stopped it
    p.owner.m_bAutoRepeat = true;
    p.Start();
    ASSERT_TRUE(WaitUntil([&] { return p.owner.m_Screen.Count() >= 2; }));
    ASSERT_TRUE(ScanDvrDisks({p.dir.File("disk.img")}, FakeFieldDecoder(), disks));
    disks.Release();
    size_t seen = p.owner.m_Screen.Count();
    // One pass over the log gives 4 x 2 = 8 records, so twelve more need a wrap and fresh reads
    // from the disk after the set has let go of it.
    EXPECT_TRUE(WaitUntil([&] { return p.owner.m_Screen.Count() >= seen + 12; })) << "playback reads on";
    p.owner.m_nPlayState = PLAY_STOPPED;
    p.reader.reset();
}

TEST(DiskLogPlayback, ComputePercent) {
    // An empty whole gives 0 instead of a division by zero. In the fourth case, multiplying the
    // part by 100 in 64-bit integers would overflow.
    struct Case {
        uint64_t part, whole;
        double percent;
    } cases[] = {
        {512, 1024, 50.0},
        {0, 0, 0.0},        // a log whose start equals its end
        {7, 0, 0.0},
        {uint64_t(1) << 62, uint64_t(1) << 63, 50.0},  // no 64-bit overflow
        {1, 3, 100.0 / 3},
    };
    for (auto& c : cases) EXPECT_DOUBLE_EQ(MultiReader::ComputePercent(c.part, c.whole), c.percent) << c.part;
    // State 1 becomes 0, while 2 and 3 pass unchanged.
    EXPECT_EQ(DiskLogPlayState(1), 0);
    EXPECT_EQ(DiskLogPlayState(3), 3);
    EXPECT_EQ(DiskLogPlayState(2), 2);
}

TEST(DiskLogPlayback, OneCellGoesThroughTheRingWithTheSectorAsPosition) {
    DiskPlayer p;
    p.Make(IdBlocks(3));
    p.owner.m_Screen.Show(1, {{0, 0}});
    p.Start();
    ASSERT_TRUE(p.WaitEnd());
    // Shown in order at the records' pace until the worker ends; the newest is held back.
    auto all = Ids({{0, 0}, {0, 1}, {1, 0}, {1, 1}, {2, 0}, {2, 1}});
    auto shown = p.owner.m_Screen.Ids();
    EXPECT_LT(shown.size(), all.size());
    EXPECT_TRUE(std::equal(shown.begin(), shown.end(), all.begin()));
    // The fake decoder writes the field's id into the first pixel, so the slot last written
    // identifies the record held back.
    EXPECT_EQ(p.reader->Slot(p.reader->GetWriteIdx()).picture[0], all.back());
    const FrameSlot& last = p.reader->Slot(p.reader->GetWriteIdx());
    // The last record is in block 2, which starts 2 x 256 = 512 sectors into the log.
    EXPECT_EQ(last.position[0], uint32_t(S + 512)) << "sector of the block, low word";
    EXPECT_EQ(last.position[1], 0u) << "high word";
    // It is the second record there, so its offset is the block header plus the 72 bytes and the
    // field of the first.
    EXPECT_EQ(last.position[2], BLOCK_HEADER_SIZE + 72 + MakeEmptyBandField(0).size()) << "the record's offset";
}
