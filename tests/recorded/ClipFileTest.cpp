/*
 * Clips are written through CClipWriter or the playback engine, read back as raw bytes, and
 * compared with the layout: records, an optional watermark table, a position table and a 16-byte
 * trailer. ExpectedClip builds that layout independently of the writer, so a mistake in the writer
 * cannot hide in its own output. Other tests damage single trailer fields and expect the index
 * reader to refuse them. The last test covers the process-wide register of files in use, which an
 * open clip writer also holds its path in.
 */
#include <gtest/gtest.h>

#include "tests/recorded/PlaybackFakes.h"
#include "platform/ByteIO.h"
#include "platform/DataFiles.h"
#include "recorded/ClipFile.h"
#include "recorded/ClipWriter.h"
#include "recorded/WatermarkValue.h"
#include "tests/recorded/ClipIndexOfBytes.h"

namespace {
// Reads at most 256 MiB (256 << 20 bytes). The status of the read is not passed on, so callers
// check the size or content.
std::vector<uint8_t> ReadAll(const std::string& path) {
    std::vector<uint8_t> out;
    ReadWholeFile(path, out, 256u << 20);
    return out;
}

// The expected bytes of a clip, built field by field from the format.
std::vector<uint8_t> ExpectedClip(const std::vector<GenClipRecord>& recs, uint16_t model, bool watermark,
                                  uint16_t saveMask) {
    ByteWriter body;
    std::vector<uint32_t> pos;
    std::vector<uint64_t> values;
    for (const auto& r : recs) {
        // Taken before the header is added, so a position points at the record's 32-byte header
        // and not at its data.
        pos.push_back(uint32_t(body.Size()));
        ByteWriter h;
        ClipRecordHeader t;
        ParseTimeText(r.strTimeText, t);
        for (uint16_t v : {t.wYear, t.wMonth, uint16_t(0), t.wDay, t.wHour, t.wMinute, t.wSecond, uint16_t(0)}) h.U16(v);
        bool dual = (r.nPartner & 0x0F) != r.nChannel;
        h.U8(uint8_t(r.nChannel));
        // 1 stands for a single channel or a dual record whose own channel is in the save mask, 2
        // for a dual record whose own channel is not. With mask 0x0005, channel 2 gives 1 and
        // channel 3 gives 2.
        h.U8(!dual ? 1 : ((saveMask >> r.nChannel) & 1 ? 1 : 2));
        h.U16(0);
        h.U16(r.wStatus);
        h.U16(uint16_t(r.nPartner | (dual ? 0x80 : 0)));
        h.U32(uint32_t(r.data.size()));
        h.U32(0);
        // The checksum carries over between calls: true starts afresh with the header, false below
        // goes on with the data. The result here is dropped on purpose, because the stored value
        // covers both parts, and swapping or separating the calls would change it.
        Crc32Update(h.Data().data(), h.Size(), true);
        values.push_back(ExpandNibbles(Crc32Update(r.data.data(), r.data.size(), false)));
        body.Bytes(h.Data().data(), h.Size());
        body.Bytes(r.data.data(), r.data.size());
    }
    if (watermark)
        for (uint64_t v : values) body.U64(v);
    // The order is fixed: the table of 8-byte values comes before the 4-byte positions, and the
    // count opens the last 16 bytes (4 + 2 + 2 + 8), where a reader can find it from the end of
    // the file.
    for (uint32_t p : pos) body.U32(p);
    body.U32(uint32_t(recs.size()));
    body.U16(model);
    body.U16(watermark ? 1 : 0);
    body.Text("KAV_BLCK");
    return body.Data();
}

// One record for each case of the channel byte: single, dual with its own channel saved, dual with
// only the partner saved. The last one is cut to 200 bytes so that the records differ in length.
std::vector<GenClipRecord> ThreeRecords() {
    std::vector<GenClipRecord> recs(3);
    recs[0].nChannel = 0;
    recs[0].nPartner = 0;
    recs[0].data = MakeEmptyBandField(1);
    recs[1].nChannel = 2;
    recs[1].nPartner = 5;  // dual, own channel saved
    recs[1].wStatus = 0x0421;
    recs[1].strTimeText = "2006/03/04   05:06:08";
    recs[1].data = MakeEmptyBandField(2, 0x41);
    recs[2].nChannel = 3;
    recs[2].nPartner = 0;  // dual, only the partner (channel 0) saved
    recs[2].strTimeText = "2006/03/04   05:06:09";
    auto f3 = MakeEmptyBandField(3);
    recs[2].data.assign(f3.begin(), f3.begin() + 200);
    return recs;
}
}  // namespace

TEST(ClipFile, ThreeRecordClipIsByteExact) {
    const uint16_t mask = 0x0005;  // channels 0 and 2
    for (bool watermark : {true, false}) {
        CTempFolder dir;
        auto recs = ThreeRecords();
        std::string path = WriteClip(dir.Path(), recs, 1610, watermark, false, mask);
        ASSERT_FALSE(path.empty());
        EXPECT_EQ(path, dir.File("20060304_050607.602"));
        auto got = ReadAll(path);
        EXPECT_EQ(got, ExpectedClip(recs, 1610, watermark, mask)) << watermark;
        size_t total = 0;
        for (auto& r : recs) total += 32 + r.data.size();
        EXPECT_EQ(got.size(), total + (watermark ? 24 : 0) + 12 + 16);
        // Byte 17 of the third record's header, reached by stepping over the first two records.
        // Channel 3 is not in the mask, hence 2.
        EXPECT_EQ(got[32 + recs[0].data.size() + 32 + recs[1].data.size() + 17], 2) << "which = 2";
    }
}

// The clip's name comes from the first record's time, so a clash is likely and is solved by a _2
// suffix. The .603 name is still free, so it gets no suffix.
TEST(ClipFile, ExistingFileIsNeverTruncated) {
    CTempFolder dir;
    ASSERT_TRUE(WriteBytes(dir.File("20060304_050607.602"), {1, 2, 3}));
    std::string path = WriteClip(dir.Path(), ThreeRecords(), 1600, false);
    EXPECT_EQ(path, dir.File("20060304_050607_2.602"));
    EXPECT_EQ(ReadAll(dir.File("20060304_050607.602")).size(), 3u);
    EXPECT_EQ(WriteClip(dir.Path(), ThreeRecords(), 1600, false, true), dir.File("20060304_050607.603"));
}

TEST(ClipFile, OversizedAndEmptyRecordsAreRefused) {
    CTempFolder dir;
    CClipWriter w;
    ASSERT_TRUE(w.Open(dir.Path(), "2006/03/04   05:06:07", false));
    std::vector<uint8_t> big(CLIP_MAX_DATA_SIZE + 1, 0xAB), max(CLIP_MAX_DATA_SIZE, 0xAB);
    EXPECT_EQ(w.Write(0, 0, 1, big.data(), uint32_t(big.size()), "2006/03/04   05:06:07", 1, false), CClipWriter::REFUSED);
    // A size of 0 is refused even with a valid pointer. Refused records leave no trace: the count
    // stays at 1 and the file ends up holding one record, one position and the trailer.
    EXPECT_EQ(w.Write(0, 0, 1, max.data(), 0, "2006/03/04   05:06:07", 1, false), CClipWriter::REFUSED);
    EXPECT_EQ(w.Write(0, 0, 1, max.data(), uint32_t(max.size()), "2006/03/04   05:06:07", 1, false), CClipWriter::WRITTEN);
    EXPECT_EQ(w.Count(), 1u);
    // The path is fetched before Finish, because the test needs it afterwards to check that the
    // file was released and to read it.
    std::string path = w.Path();
    EXPECT_TRUE(CFilesInUse::Instance().IsInUse(path));
    ASSERT_TRUE(w.Finish(1600, false));
    EXPECT_FALSE(CFilesInUse::Instance().IsInUse(path));
    EXPECT_EQ(ReadAll(path).size(), 32 + max.size() + 4 + 16);
}

TEST(ClipFile, EngineRollsOverToANewClipAtFortyThousandRecords) {
    CTempFolder dir;
    CFakeOwner owner;
    owner.m_strFolder = dir.Path();
    owner.m_bWatermark = false;
    MultiReader reader("unused.602", &owner, false, 1610, 0);
    auto field = MakeEmptyBandField(9);
    FieldRecordHeader hdr;
    // Two records beyond the limit force one change of file. The first clip must be closed with a
    // full trailer at that moment, and the shared time text makes the second one take the _2 name.
    for (uint32_t i = 0; i < CLIP_MAX_RECORDS + 2; ++i)
        ASSERT_TRUE(reader.WriteClipRecord(1, 1, 1, field.data(), uint32_t(field.size()), hdr, "2006/03/04   05:06:07"));
    reader.CloseClipFile();
    auto first = ReadAll(dir.File("20060304_050607.602"));
    auto second = ReadAll(dir.File("20060304_050607_2.602"));
    ASSERT_GE(first.size(), 16u);
    ASSERT_GE(second.size(), 16u);
    EXPECT_EQ(LoadLE32(first.data() + first.size() - 16), CLIP_MAX_RECORDS);
    EXPECT_EQ(LoadLE32(second.data() + second.size() - 16), 2u);
    EXPECT_EQ(LoadLE16(second.data() + second.size() - 12), 1610);
}

TEST(ClipFile, TrailersThatDoNotFitTheFileAreRefused) {
    CTempFolder dir;
    auto good = ReadAll(WriteClip(dir.Path(), ThreeRecords(), 1610, true));
    ASSERT_FALSE(good.empty());
    ClipIndex idx;
    ASSERT_TRUE(ReadClipIndexOfBytes(good, idx));
    EXPECT_EQ(idx.nCount, 3u);
    // Record 1 starts behind the first record's 32-byte header and its data.
    EXPECT_EQ(idx.positions[1], 32 + ThreeRecords()[0].data.size());
    EXPECT_EQ(idx.integrity.size(), 3u);
    for (uint32_t i = 0; i < 3; ++i) {
        ClipRecordHeader h;
        ClipRecordHeader::Read(good.data() + idx.positions[i], 32, h);
        EXPECT_TRUE(ClipRecordFits(idx, i, h));
    }
    const size_t L = good.size();
    // Each case overwrites one field in a fresh copy. With three watermarked records the tables
    // take 24 + 12 = 36 bytes, so the records end at L - 52, and a position 31 bytes before that
    // leaves no room for a 32-byte header. A count of L / 12 fails because 12 bytes of tables per
    // record plus the trailer exceed the file.
    struct Case {
        const char* name;
        size_t at;
        uint32_t value;
        int width;
    } cases[] = {
        {"count 0", L - 16, 0, 4},
        {"count beyond the file", L - 16, 0x40000000u, 4},
        {"count a little too big", L - 16, uint32_t(L / 12), 4},
        {"position past the records", L - 16 - 4, uint32_t(L - 20), 4},
        {"position just short of a header", L - 16 - 4, uint32_t(L - 16 - 36 - 31), 4},
        {"model code unknown", L - 12, 1234, 2},
        {"magic", L - 8, 0, 4},
    };
    for (auto& c : cases) {
        auto f = good;
        if (c.width == 4)
            StoreLE32(f.data() + c.at, c.value);
        else
            StoreLE16(f.data() + c.at, uint16_t(c.value));
        EXPECT_FALSE(ReadClipIndexOfBytes(f, idx)) << c.name;
    }
    EXPECT_FALSE(ReadClipIndexOfBytes(std::vector<uint8_t>(good.end() - 15, good.end()), idx))
        << "shorter than a trailer";
    // A record whose size runs into the trailer is refused when it is read.
    auto f = good;
    // The index is read again because the refused attempts above used the same object.
    ASSERT_TRUE(ReadClipIndexOfBytes(f, idx));
    ClipRecordHeader h;
    ClipRecordHeader::Read(f.data() + idx.positions[2], 32, h);
    // Record 2 is the last one, so a single extra byte already reaches into the watermark table.
    h.dwDataSize += 1;
    EXPECT_FALSE(ClipRecordFits(idx, 2, h));
    h.dwDataSize = 0;
    EXPECT_FALSE(ClipRecordFits(idx, 2, h));
}

TEST(ClipFile, WatermarkOptionChangedWhileWriting) {
    CTempFolder dir;
    auto field = MakeEmptyBandField(5);
    const std::string t = "2006/03/04   05:06:07";
    // Takes one watermark flag per record and a separate one for Finish. The flag at Finish
    // decides whether the table is written; the flag per record decides whether that record's
    // value is filled in or zero.
    auto write = [&](std::initializer_list<bool> perRecord, bool atFinish) {
        CClipWriter w;
        EXPECT_TRUE(w.Open(dir.Path(), t, false));
        for (bool on : perRecord) EXPECT_EQ(w.Write(0, 0, 1, field.data(), uint32_t(field.size()), t, 1, on), CClipWriter::WRITTEN);
        std::string path = w.Path();
        EXPECT_TRUE(w.Finish(1610, atFinish));
        return ReadAll(path);
    };
    const size_t rec = 32 + field.size();
    // Off at the end: no table, type 0, positions right behind the records.
    auto off = write({true, true}, false);
    ASSERT_EQ(off.size(), 2 * rec + 8 + 16);
    EXPECT_EQ(LoadLE16(off.data() + off.size() - 10), 0);
    // The position table starts at 2 * rec, so its second entry is 4 bytes further on and holds
    // the start of record 1.
    EXPECT_EQ(LoadLE32(off.data() + 2 * rec + 4), rec);
    // On at the end: records written while it was off have zero values.
    auto on = write({false, true, false}, true);
    ASSERT_EQ(on.size(), 3 * rec + 24 + 12 + 16);
    EXPECT_EQ(LoadLE16(on.data() + on.size() - 10), 1);
    const uint8_t* table = on.data() + 3 * rec;
    EXPECT_EQ(LoadWatermarkValue(table), 0u);
    EXPECT_NE(LoadWatermarkValue(table + 8), 0u);
    EXPECT_EQ(LoadWatermarkValue(table + 16), 0u);
    // The header bytes are taken from the file itself, so the stored value is checked against what
    // was really written. The restart flag matters, since earlier writes have left their own
    // checksum state behind.
    Crc32Update(on.data() + rec, 32, true);
    EXPECT_EQ(LoadWatermarkValue(table + 8), ExpandNibbles(Crc32Update(field.data(), field.size(), false)));
}

TEST(FilesInUse, OneFileUnderEverySpellingOfItsPath) {
    CTempFolder dir;
    ASSERT_TRUE(WriteBytes(dir.File("a.602"), {1}));
    std::filesystem::create_symlink(dir.File("a.602"), dir.File("link.602"));
    CFileInUseLock lock(dir.Path() + "/./a.602");
    ASSERT_TRUE(lock.Held());
    EXPECT_TRUE(CFilesInUse::Instance().IsInUse(dir.File("link.602")));
    // The path leaves the folder and comes back in by name, so it must be recognised as the file
    // already held.
    EXPECT_FALSE(CFilesInUse::Instance().Acquire(dir.Path() + "/../" + std::filesystem::path(dir.Path()).filename().string() + "/a.602"));
    // A held file that is deleted meanwhile is still released.
    std::filesystem::remove(dir.File("a.602"));
    // By now the path no longer leads to a file, so releasing must not depend on the file still
    // being there.
    lock.Release();
    EXPECT_FALSE(CFilesInUse::Instance().IsInUse(dir.File("a.602")));
    // Acquire works for a name that does not exist yet. Without a lock object it has to be paired
    // with Release by hand, or the entry would stay in the shared register.
    EXPECT_TRUE(CFilesInUse::Instance().Acquire(dir.File("gone.602")));
    CFilesInUse::Instance().Release(dir.File("gone.602"));

    // A file held before it is made (a download's target), through a linked
    // folder, is the same file once it exists.
    std::filesystem::create_directory(dir.File("real"));
    std::filesystem::create_directory_symlink(dir.File("real"), dir.File("linked"));
    // The folder exists but the file does not, so the link in the folder part must be resolved
    // now. Otherwise the entry would not match real/new.602 after the file is made.
    CFileInUseLock early(dir.File("linked/new.602"));
    ASSERT_TRUE(early.Held());
    ASSERT_TRUE(WriteBytes(dir.File("real/new.602"), {1}));
    EXPECT_TRUE(CFilesInUse::Instance().IsInUse(dir.File("real/new.602")));
    early.Release();
    EXPECT_FALSE(CFilesInUse::Instance().IsInUse(dir.File("linked/new.602")));
}
