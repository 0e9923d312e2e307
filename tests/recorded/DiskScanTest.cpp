/*
 * Writes small disk images to a temporary folder and checks what the disk scan accepts, refuses
 * and reports about them. MakeImage supplies a good image that one edit callback changes, so a
 * refusal can be traced to that edit; ScanOne then probes it with a field decoder passed in by the
 * test. The decoder decides whether a disk counts as PAL, so fake decoders can steer that result
 * and the last test repeats it with the real codec. Other tests cover the log table arithmetic,
 * the set of scanned disks, and the listing and reading of raw devices and image files.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>

#include "platform/ByteIO.h"
#include "platform/RawDisk.h"
#include "platform/Settings.h"
#include "recorded/CodecFieldDecoder.h"
#include "tests/recorded/DiskFixtures.h"

namespace {
// A good image of two logs of 3 blocks; edit changes it before it is finished.
std::string MakeImage(const CTempFolder& dir, const std::string& name,
                      const std::function<void(CRawDiskImageBuilder&)>& edit = {}) {
    // Room for 16 blocks after the data area starts: the first log takes blocks 0 to 2 and the
    // second 4 to 6, leaving block 3 as a gap between them.
    std::string path = dir.File(name);
    CRawDiskImageBuilder img(path, (DATA_AREA_SECTOR + 16 * SECTORS_PER_BLOCK) * RAW_SECTOR_SIZE);
    img.WriteLog(DATA_AREA_SECTOR, IdBlocks(3));
    img.WriteLog(DATA_AREA_SECTOR + 4 * SECTORS_PER_BLOCK, IdBlocks(3));
    // The edit comes after the logs so that it can overwrite their blocks, and before Finish,
    // which completes the image.
    if (edit) edit(img);
    // EXPECT and not ASSERT, because an ASSERT can't be used in a function that returns a value.
    EXPECT_TRUE(img.Finish());
    return path;
}
}  // namespace

TEST(DiskScan, AcceptsAGoodImageAndRefusesBrokenOnes) {
    CTempFolder dir;
    std::string why;
    auto good = ScanOne(MakeImage(dir, "good.img", [](CRawDiskImageBuilder& b) { b.SetDiskId(0xABCD1234); }), &why);
    ASSERT_TRUE(good) << why;
    EXPECT_EQ(good->GetDvrType(), 1610);
    EXPECT_EQ(good->IsPal(), 0);
    EXPECT_EQ(good->DiskKey(), 0xABCD1234u);
    EXPECT_EQ(good->DisplayName(), "good.img");
    EXPECT_EQ(good->CapacitySectors(), DATA_AREA_SECTOR + 16 * SECTORS_PER_BLOCK);
    ASSERT_EQ(good->LogCount(), 2);
    EXPECT_EQ(good->Log(1)->nStartSector, DATA_AREA_SECTOR + 4 * SECTORS_PER_BLOCK);
    EXPECT_FALSE(good->IsOpen()) << "the scan leaves its readers closed";
    // Not a multiple of the 512-byte sector on purpose: the buffer ends inside its second sector.
    uint8_t sector[1000];
    // A finished scan leaves the reader closed, so a seek fails with -1 until Open is called.
    EXPECT_EQ(good->moveSector(4), -1) << "not open";
    ASSERT_EQ(good->Open(), 1);
    EXPECT_EQ(good->moveSector(4), 4);
    EXPECT_EQ(good->Read(sector, sizeof(sector)), 1) << "whole sectors read";
    EXPECT_EQ(std::memcmp(sector, "KAVNDISK", 8), 0);
    // At the last sector just 512 of the 1000 bytes remain, yet Read returns 1 as before. The
    // result is a success flag and doesn't tell how many bytes arrived.
    EXPECT_EQ(good->moveSector(good->CapacitySectors() - 1), int64_t(good->CapacitySectors() - 1));
    EXPECT_EQ(good->Read(sector, sizeof(sector)), 1) << "short at the disk's end";
    good->Close();
    EXPECT_FALSE(good->IsOpen());

    // Same file as above, which gave 0: the standard follows from which decode succeeds, not from
    // a flag in the image.
    EXPECT_EQ(ScanOne(good->Path(), nullptr, FakeFieldDecoder(1))->IsPal(), 1) << "decodes only as PAL";

    // Each row pairs one edit with a decoder. The last row has an empty edit, so its image is good
    // and the decoder alone causes the refusal. The negative count 0xFFFFFFF0 is -16 when read as
    // a signed 32-bit value.
    struct Case {
        const char* name;
        std::function<void(CRawDiskImageBuilder&)> edit;
        FieldDecodeFn decode;
    } refused[] = {
        {"no signature", [](CRawDiskImageBuilder& b) { b.SetSignature(false); }, FakeFieldDecoder()},
        {"format 3", [](CRawDiskImageBuilder& b) { b.SetFormat(3); }, FakeFieldDecoder()},
        {"log count 0", [](CRawDiskImageBuilder& b) { b.SetLogCount(0); }, FakeFieldDecoder()},
        {"log count negative", [](CRawDiskImageBuilder& b) { b.SetLogCount(0xFFFFFFF0ll); }, FakeFieldDecoder()},
        // m x 40 would wrap in 32 bits, or the table would run into the data area.
        {"log count beyond the table area", [](CRawDiskImageBuilder& b) { b.SetLogCount(MaxLogCount() + 1); },
         FakeFieldDecoder()},
        {"huge log count", [](CRawDiskImageBuilder& b) { b.SetLogCount(0x7FFFFFFF); }, FakeFieldDecoder()},
        // Later blocks carry the magic, but the data area ends at the first block without it.
        {"first data block without magic",
         [](CRawDiskImageBuilder& b) { b.WriteBytes(DATA_AREA_SECTOR, std::vector<uint8_t>(BLOCK_SIZE, 0)); },
         FakeFieldDecoder()},
        {"nothing decodes", {}, [](uint8_t*, int, uint32_t*, bool, int) { return int(WAVELET_BAD_HEADER); }},
    };
    for (auto& c : refused) {
        std::string path = MakeImage(dir, std::string(c.name) + ".img", c.edit);
        EXPECT_FALSE(ScanOne(path, &why, c.decode)) << c.name;
        EXPECT_FALSE(why.empty()) << c.name;
    }
}

TEST(DiskScan, ProbeSkipsBlocksOfOneRecordAndDecodesAWatermarkedField) {
    CTempFolder dir;
    std::string path = MakeImage(dir, "probe.img", [](CRawDiskImageBuilder& b) {
        // Block 0: one record only (skipped); block 1: a watermarked first record.
        b.WriteBlock(DATA_AREA_SECTOR, {DiskRecord(0, 1)});
        // This replaces the block MakeImage already wrote at this place, as the edit runs after
        // the logs.
        GenRecord w = DiskRecord(0, 2);
        w.video = MakeEncodedField(7, false);
        w.bWatermark = true;
        b.WriteBlock(DATA_AREA_SECTOR + SECTORS_PER_BLOCK, {w, DiskRecord(1, 3)});
    });
    // Records the first four bytes of each field at the moment the probe hands it over, before the
    // fake decoder sees it.
    std::vector<int> tried;
    auto decode = [&](uint8_t* f, int n, uint32_t* out, bool pal, int model) {
        tried.push_back(int(LoadLE32(f)));
        return FakeFieldDecoder()(f, n, out, pal, model);
    };
    ASSERT_TRUE(ScanOne(path, nullptr, decode));
    // One entry proves two things: block 0 was passed over, and the probe stopped after its first
    // successful decode.
    ASSERT_EQ(tried.size(), 1u) << "the one-record block is not decoded";
    // The value went through int and was stored as -1; the cast back restores the unsigned pattern
    // for the comparison.
    EXPECT_EQ(uint32_t(tried[0]), 0xFFFFFFFFu) << "the integrity value is replaced by the delimiter first";
}

TEST(DiskScan, LogTableReadAndItsBound) {
    // An entry takes 40 bytes and both results fit bytes / 512 + 1: 520 / 512 + 1 = 2, and 2,560 /
    // 512 + 1 = 6 although 2,560 fills exactly five sectors.
    EXPECT_EQ(LogTableSectors(13), 2u);   // 520 bytes
    EXPECT_EQ(LogTableSectors(64), 6u);   // 2,560 bytes: one sector more than needed
    // These two lines pin MaxLogCount from both sides: its table still ends at or before the data
    // area, and one more entry would cross into it.
    EXPECT_LE(LOG_TABLE_SECTOR + LogTableSectors(MaxLogCount()), DATA_AREA_SECTOR);
    EXPECT_GT(LOG_TABLE_SECTOR + LogTableSectors(MaxLogCount() + 1ull), DATA_AREA_SECTOR);

    // 13 entries, two of them refused (start = end, start after end).
    CTempFolder dir;
    std::string path = MakeImage(dir, "m13.img", [](CRawDiskImageBuilder& b) {
        // Starts at 2 because the two logs of MakeImage already hold entries 0 and 1; eleven more
        // make 13. Entry 5 ends where it starts and entry 9 one sector earlier, so both are empty
        // ranges.
        for (int i = 2; i < 13; ++i) {
            uint64_t s = DATA_AREA_SECTOR + uint64_t(i) * 256;
            b.AddLogEntry({100, 200, s, i == 5 ? s : (i == 9 ? s - 1 : s + 256)});
        }
    });
    auto disk = ScanOne(path);
    ASSERT_TRUE(disk);
    // DiskLogCount keeps the number of entries the disk claims, LogCount the number accepted: 13 -
    // 2 = 11.
    EXPECT_EQ(disk->DiskLogCount(), 13u);
    EXPECT_EQ(disk->LogCount(), 11);
    for (const HddLogEntry& e : disk->Logs()) EXPECT_LT(e.nStartSector, e.nEndSector) << e.nTableIndex;
    // Log() indexes the accepted entries, while nTableIndex keeps the place in the disk's table.
    // The two agree up to 4 and then part by one, since entry 5 is gone.
    EXPECT_EQ(disk->Log(4)->nTableIndex, 4);
    EXPECT_EQ(disk->Log(5)->nTableIndex, 6) << "entry 5 was refused";

    // The parser stops at the bytes it was given, whatever the count says.
    int refusedCount = 0;
    // 100 bytes hold two whole entries of 40. Both are zero, so start equals end and they are
    // refused; the 998 entries with no bytes behind them count as refused too, which gives 1000.
    std::vector<uint8_t> bytes(100, 0);
    EXPECT_TRUE(ParseLogTable(bytes.data(), bytes.size(), 1000, &refusedCount).empty());
    EXPECT_EQ(refusedCount, 1000);
}

TEST(DiskScan, SixteenDisksAtMostAndReleaseKeepsReadersAJobHolds) {
    CTempFolder dir;
    std::vector<std::string> paths;
    for (int i = 0; i < 17; ++i)
        paths.push_back(MakeImage(dir, "d" + std::to_string(i) + ".img",
                                  [i](CRawDiskImageBuilder& b) { b.SetDiskId(uint32_t(100 + i)); }));
    // The missing path sits among the good ones, so the scan has to carry on past it. It takes no
    // slot: the set holds the disks with ids 100 to 115, and the one with id 116 is left over.
    paths.insert(paths.begin() + 3, dir.File("missing.img"));
    CDvrDiskSet disks;
    std::vector<DiskScanNote> notes;
    ASSERT_TRUE(ScanDvrDisks(paths, FakeFieldDecoder(), disks, &notes));
    ASSERT_EQ(disks.Count(), 16);
    EXPECT_EQ(disks.Get(15)->DiskKey(), 115u);
    ASSERT_EQ(notes.size(), 2u);
    EXPECT_EQ(notes[0].strPath, dir.File("missing.img")) << "a missing disk does not end the scan";
    EXPECT_EQ(notes[1].strPath, paths.back()) << "the 17th disk is ignored";

    // A second owner of the reader, as a running job would be. Dropping the set's reference must
    // not destroy it.
    std::shared_ptr<HddReader> held = disks.Get(0);
    ASSERT_TRUE(ScanDvrDisks({paths[0]}, FakeFieldDecoder(), disks));
    EXPECT_EQ(disks.Count(), 1);
    // The same disk scanned again gives a new reader. The comparison is sound because the held one
    // is still alive, so its address can't have been reused.
    EXPECT_NE(disks.Get(0), held);
    disks.Release();
    EXPECT_EQ(disks.Count(), 0);
    EXPECT_EQ(held->LogCount(), 2) << "a held reader outlives the rescan and the release";
}

// A log covers (end - start) / 256 blocks, rounded up: 768 sectors give 3 and 769 give 4. A
// capacity of 0 means no limit; otherwise the end is first cut to it, so 2560 sectors with 512
// left on the disk give 2 blocks instead of 10.
TEST(DiskScan, EndAddressRuleAndDiskEnd) {
    struct Case {
        uint64_t start, end, capacity, blocks, last;
    } cases[] = {
        {0x5000, 0x5000 + 768, 0, 3, 0x5000 + 512},   // the block at the end sector is not the log's
        {0x5000, 0x5000 + 769, 0, 4, 0x5000 + 768},   // one sector of it is
        {0x5000, 0x5000 + 1000, 0, 4, 0x5000 + 768},
        {0x5000, 0x5000 + 1, 0, 1, 0x5000},
        {0x5000, 0x5000 + 2560, 0x5000 + 512, 2, 0x5000 + 256},  // cut at the disk's end
        {0x9000, 0xA000, 0x5000, 0, 0x5000},                      // wholly beyond it
    };
    for (auto& c : cases) {
        HddLogEntry e;
        e.nStartSector = c.start;
        e.nEndSector = c.end;
        LogSpan s = LogBlockSpan(e, c.capacity);
        EXPECT_EQ(s.BlockCount(), c.blocks) << c.start << ".." << c.end;
        // An empty span has no last block, so the value in that row's last column is not compared.
        if (c.blocks) {
            EXPECT_EQ(s.LastBlock(), c.last) << c.start << ".." << c.end;
            EXPECT_TRUE(s.HasBlock(c.last));
            EXPECT_FALSE(s.HasBlock(c.last + 256));
        }
    }
}

TEST(RawDisk, CandidatesAndImagesOpenReadOnly) {
    CTempFolder dir;
    std::string sys = dir.File("sys"), dev = dir.File("dev");
    ASSERT_EQ(::mkdir(sys.c_str(), 0700), 0);
    ASSERT_EQ(::mkdir(dev.c_str(), 0700), 0);
    // These names exist in both folders and must still be listed once each.
    for (const char* n : {"sda", "nvme0n1", "loop0"}) {
        ASSERT_EQ(::mkdir((sys + "/" + n).c_str(), 0700), 0);
        std::ofstream(dev + "/" + n) << "x";
    }
    std::ofstream(dev + "/sdb") << "x";   // only under /dev
    std::ofstream(dev + "/tty1") << "x";  // neither
    std::ofstream(dev + "/sdc") << "x";
    // Root can read a file of mode 0, so the expected list below depends on the effective user.
    ASSERT_EQ(::chmod((dev + "/sdc").c_str(), 0), 0);  // not readable (unless root)
    std::string fifo = dir.File("fifo.img");
    // Opening a fifo for reading normally waits for a writer. None exists here, so a blocking open
    // would hang the test.
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    std::string image = dir.File("disk.img");
    std::ofstream(image) << std::string(1024, 'a');

    // The image is passed twice and expected once. Devices come first, sorted by name, and images
    // follow.
    auto list = ListRawDiskCandidates({image, fifo, dir.File("gone.img"), image}, sys, dev);
    std::vector<std::string> expected = {dev + "/loop0", dev + "/nvme0n1", dev + "/sda", dev + "/sdb"};
    if (::geteuid() == 0) expected.push_back(dev + "/sdc");
    expected.push_back(image);
    EXPECT_EQ(list, expected) << "the fifo is refused without blocking, the missing image dropped";

    CRawDisk d;
    ASSERT_TRUE(d.Open(image));
    EXPECT_EQ(d.SizeBytes(), 1024u);
    EXPECT_EQ(d.SectorCount(), 2u);
    EXPECT_FALSE(d.IsBlockDevice());
    char buf[600];
    // 600 bytes are asked for at offset 1000 of 1024, so 24 are returned. An offset beyond the end
    // gives 0 and not an error.
    EXPECT_EQ(d.ReadAt(1000, buf, sizeof(buf)), 24) << "short at the end";
    EXPECT_EQ(d.ReadAt(5000, buf, sizeof(buf)), 0);
    std::string why;
    EXPECT_FALSE(d.Open(dir.Path(), &why)) << "a folder is no disk";

    // Semicolons separate the paths; outer spaces and empty parts are dropped, while the space
    // inside a path stays.
    EXPECT_EQ(SplitDiskImageSetting(" /a/b.img ;;/c d.img;"), (std::vector<std::string>{"/a/b.img", "/c d.img"}));
    // Both spellings of the option are accepted. The last one has no value after it and adds
    // nothing.
    const char* argv[] = {"qdvr", "--disk-image", "/x.img", "--other", "--disk-image=/y.img", "--disk-image"};
    EXPECT_EQ(DiskImagesFromArgs(6, argv), (std::vector<std::string>{"/x.img", "/y.img"}));
    CSettingsStore settings(dir.File("settings.ini"));
    settings.WriteProfileString("User Set", "Disk Images", "/a.img;/b.img");
    EXPECT_EQ(DiskImagesFromSettings(settings), (std::vector<std::string>{"/a.img", "/b.img"}));
}

TEST(DiskScan, RealDecoderFixesTheStandardOfRecgenImages) {
    CTempFolder dir;
    CWaveletCodec codec;
    // Adapts the real codec to the decoder signature the scan expects. The codec is captured by
    // reference and shared by both rounds, so it must outlive the lambda.
    FieldDecodeFn decode = [&](uint8_t* f, int n, uint32_t* out, bool pal, int model) {
        return DecodeFieldLocked(codec, f, n, out, pal, model, 1);
    };
    // Both standards run through the same steps, so a probe that settled on one of them regardless
    // of the data would fail in one round.
    for (bool pal : {false, true}) {
        GenDiskScene scene;
        scene.nLogs = 2;
        scene.nBlocksPerLog = 1;
        scene.nRecordsPerBlock = 2;
        scene.bPal = pal;
        scene.bEmptyFields = false;
        std::vector<GenLogEntry> logs;
        std::string path = dir.File(pal ? "pal.img" : "ntsc.img");
        ASSERT_TRUE(WriteDemoDiskImage(path, scene, &logs));
        std::string why;
        auto disk = ProbeDvrDisk(path, decode, &why);
        ASSERT_TRUE(disk) << why;
        EXPECT_EQ(disk->IsPal(), pal ? 1 : 0);
        EXPECT_EQ(disk->DiskLogCount(), 3u) << "two logs and the corrupt entry";
        // The table claims three entries, but the corrupt one is refused, which leaves the two
        // logs the generator reported.
        ASSERT_EQ(disk->LogCount(), 2);
        EXPECT_EQ(disk->Log(1)->nStartSector, logs[1].nStartSector);
        EXPECT_EQ(disk->Log(1)->dwStartTime, logs[1].dwStartTime);
    }
}
