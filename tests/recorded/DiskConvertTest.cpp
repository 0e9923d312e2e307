/*
 * Converts logs of generated disk images into block files and checks the bytes, the trailer, the
 * file name and the clean-up after a failure. FourLogDisk builds the image and scans it,
 * ConvertHddToFile copies one log into a temporary folder, and its callback reports progress and
 * can stop the copy by returning false. The main test then plays the result through MultiReader to
 * show that the file is usable as a recording.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "platform/ByteIO.h"
#include "platform/DataFiles.h"
#include "platform/LocalTime.h"
#include "recorded/DiskConvert.h"
#include "tests/recorded/DiskFixtures.h"

namespace {
constexpr uint64_t S = DATA_AREA_SECTOR;
uint64_t Blk(int b) { return S + uint64_t(b) * SECTORS_PER_BLOCK; }

uint32_t Seconds(int y, int mo, int d, int h, int mi, int s) {
    DvrTime t;
    t.nYear = y, t.nMonth = mo, t.nDay = d, t.nHour = h, t.nMinute = mi, t.nSecond = s;
    return uint32_t(DvrTimeToSeconds(t));
}

// Directory iteration has no defined order, so the names are sorted to make the result repeatable.
std::vector<std::string> FilesIn(const std::string& dir) {
    std::vector<std::string> names;
    for (auto& e : std::filesystem::directory_iterator(dir)) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// Logs 0-2 of one block each, log 3 of 1,000 sectors (four blocks, the last
// reaching past its end) starting 2005-01-01 09:30:00.
std::shared_ptr<HddReader> FourLogDisk(const CTempFolder& dir, uint64_t capacitySectors = Blk(12)) {
    std::string path = dir.File("disk.img");
    CRawDiskImageBuilder img(path, capacitySectors * RAW_SECTOR_SIZE);
    for (int l = 0; l < 3; ++l) img.WriteLog(Blk(l), IdBlocks(1));
    auto blocks = IdBlocks(4);
    // These blocks are written without WriteLog because their entry must end off a block boundary:
    // with 256 sectors to a block, 1,000 sectors take three whole blocks and 232 sectors of a
    // fourth.
    for (int b = 0; b < 4; ++b) img.WriteBlock(Blk(4 + b), blocks[size_t(b)]);
    uint32_t t = Seconds(2005, 1, 1, 9, 30, 0);
    img.AddLogEntry({t, t + 60, Blk(4), Blk(4) + 1000});
    // This is log 4. It has just an entry and no blocks of its own, which is enough for the cancel
    // and short-read cases.
    img.AddLogEntry({t, t + 60, Blk(0), Blk(40)});  // 40 blocks, partly beyond a short disk
    EXPECT_TRUE(img.Finish());
    return ScanOne(path);
}
}  // namespace

TEST(DiskConvert, ALogBecomesABlockFileWithATypeTwoTrailer) {
    CTempFolder disks, out;
    auto disk = FourLogDisk(disks);
    ASSERT_TRUE(disk);
    std::vector<int> percents;
    DiskConvertResult r = ConvertHddToFile(*disk, 0, 3, out.Path(), [&](uint64_t done, uint64_t total, int pct) {
        // The total is the log's own length, not the 1,024 sectors of the four blocks copied, and
        // the amount done must not run past it.
        EXPECT_EQ(total, 1000u);
        EXPECT_LE(done, total);
        percents.push_back(pct);
        return true;
    });
    ASSERT_EQ(r.nStatus, DiskConvertResult::Done) << r.strError;
    EXPECT_EQ(r.strPath, out.File("HDD_20050101_093000(03).602"));
    EXPECT_EQ(percents.back(), 100);
    EXPECT_FALSE(disk->IsOpen());

    std::vector<uint8_t> file, image;
    ASSERT_TRUE(ReadWholeFile(r.strPath, file));
    ASSERT_EQ(file.size(), 4u * 131072 + 16);
    ASSERT_TRUE(ReadWholeFile(disk->Path(), image));
    EXPECT_TRUE(std::equal(file.begin(), file.end() - 16, image.begin() + Blk(4) * 512)) << "the blocks as on disk";
    // The 16-byte trailer holds a zero word, the recorder type at 4, the trailer type at 6 and
    // eight characters at 8, compared without a terminating zero.
    const uint8_t* t = file.data() + file.size() - 16;
    EXPECT_EQ(LoadLE32(t), 0u);
    EXPECT_EQ(LoadLE16(t + 4), 1610);
    EXPECT_EQ(LoadLE16(t + 6), 2);
    EXPECT_EQ(std::memcmp(t + 8, "KAV_BLCK", 8), 0);

    // It opens and plays as a block file.
    RecordingFileInfo info = RecogniseRecordingFile(r.strPath);
    EXPECT_EQ(info.kind, RecordingKind::BlockFile);
    EXPECT_EQ(info.nDvrType, 1610);
    CFakeOwner owner;
    MultiReader player(r.strPath, &owner, false, info.nDvrType, info.nFileSize);
    ASSERT_TRUE(player.StartFile1610Playback(-1));
    ASSERT_TRUE(WaitUntil([&] { return !player.IsWorkerRunning(); }));
    std::vector<uint32_t> ids;
    for (int b = 0; b < 4; ++b)
        for (int k = 0; k < 2; ++k) ids.push_back(RecId(b, k));
    // Both records of block 3 play as well: the last block is copied whole although the log ends
    // 24 sectors before it does.
    EXPECT_EQ(owner.m_Screen.Ids(), ids);

    // Converting again, or another log of the same start, takes the next free counter.
    DiskConvertResult again = ConvertHddToFile(*disk, 0, 3, out.Path(), {});
    ASSERT_EQ(again.nStatus, DiskConvertResult::Done);
    EXPECT_EQ(again.strPath, out.File("HDD_20050101_093000(04).602"));
    // With true as the last argument the extension is .603. The counter is looked up per
    // extension, so 03 is free here although the .602 file has taken it.
    EXPECT_EQ(FreeConvertedLogPath(out.Path(), Seconds(2005, 1, 1, 9, 30, 0), 3, true),
              out.File("HDD_20050101_093000(03).603"));
}

TEST(DiskConvert, CancelAndFailuresLeaveNoFile) {
    CTempFolder disks, out;
    struct Case {
        const char* name;
        uint64_t capacity;
        int log;
        int cancelAt;  // progress call that cancels, -1 none
        DiskConvertResult::Status status;
        bool shown;
    } cases[] = {
        {"cancel half-way", Blk(40), 4, 1, DiskConvertResult::Cancelled, false},
        // The disk ends in block 35 of the 40: the second read comes back short.
        {"short read mid-way", Blk(35) + 100, 4, -1, DiskConvertResult::ReadFailed, true},
        {"no such log", Blk(40), 9, -1, DiskConvertResult::NoLog, false},
    };
    for (auto& c : cases) {
        auto disk = FourLogDisk(disks, c.capacity);
        ASSERT_TRUE(disk) << c.name;
        int calls = 0;
        DiskConvertResult r = ConvertHddToFile(*disk, 1, c.log, out.Path(), [&](uint64_t, uint64_t, int) {
            // Returning false stops the conversion. A cancelAt of 1 does so on the first call; -1
            // is never reached by the count.
            return ++calls != c.cancelAt;
        });
        EXPECT_EQ(r.nStatus, c.status) << c.name << ": " << r.strError;
        EXPECT_EQ(r.ShowsError(), c.shown) << c.name;
        // A missing log is found out before anything is copied, so no progress call is demanded
        // for it.
        if (c.status != DiskConvertResult::NoLog) {
            EXPECT_GE(calls, 1) << c.name << ": stopped after the first stretch";
        }
        EXPECT_TRUE(FilesIn(out.Path()).empty()) << c.name;
        EXPECT_FALSE(disk->IsOpen()) << c.name;
    }
    auto disk = FourLogDisk(disks);
    DiskConvertResult r = ConvertHddToFile(*disk, 0, 3, out.File("no/such/folder"), {});
    EXPECT_EQ(r.nStatus, DiskConvertResult::CreateFailed);
    EXPECT_FALSE(r.ShowsError());
    // The scanned reader keeps no open handle, so the image can vanish between scan and
    // conversion. Unlike a target that can't be created, this failure is one to show the user.
    std::filesystem::remove(disk->Path());
    r = ConvertHddToFile(*disk, 0, 3, out.Path(), {});
    EXPECT_EQ(r.nStatus, DiskConvertResult::OpenFailed);
    EXPECT_TRUE(r.ShowsError());
    EXPECT_TRUE(FilesIn(out.Path()).empty());
}

TEST(DiskConvert, ProgressTextRule) {
    // The values sit on the edges of two gaps in which no percentage is shown: 28 to 30, and from
    // 99 up.
    for (int p : {0, 27, 31, 98}) EXPECT_TRUE(ShowsConversionPercent(p)) << p;
    for (int p : {28, 29, 30, 99, 100}) EXPECT_FALSE(ShowsConversionPercent(p)) << p;
}
