/*
 * Checks recognition, record walks and watermarks on block files built in memory. OneBlock makes a
 * block with known ids and sizes and reports where each record landed; the tests use those offsets
 * as expected results and as places to damage. The damaged cases each start from a fresh copy, so
 * one doesn't affect the next, and they expect a walk to end early instead of leaving the block.
 */
#include <gtest/gtest.h>

#include "tests/recorded/PlaybackFakes.h"
#include "platform/ByteIO.h"
#include "recorded/RecordFormat.h"

namespace {
// Record k has channel k, id k + 1 and 10 * k audio bytes. The first has no audio and all differ
// in length, so a walk that adds up sizes wrongly misses the next record.
std::vector<uint8_t> OneBlock(int type, int nRecs, std::vector<GenPlacement>* where = nullptr) {
    CBlockFileBuilder b(type);
    for (int k = 0; k < nRecs; ++k) {
        GenRecord r;
        r.nChannel = uint8_t(k);
        r.video = MakeEmptyBandField(uint32_t(k + 1));
        r.audio.assign(size_t(k * 10), 0x80);
        GenPlacement p;
        b.Add(r, &p);
        if (where) where->push_back(p);
    }
    return b.Finish();
}

RecordingFileInfo Recognise(const std::vector<uint8_t>& file) {
    size_t head = std::min<size_t>(file.size(), BLOCK_SIZE);
    // Passes the two parts recognition needs: at most one block from the start and the last 12
    // bytes. For a file of 64 bytes the tail begins at byte 52; a file under 12 bytes gets a null
    // tail of length 0.
    const uint8_t* tail = file.size() >= 12 ? file.data() + file.size() - 12 : nullptr;
    return RecogniseRecording(file.data(), head, int64_t(file.size()), tail, tail ? 12 : 0);
}
}  // namespace

// A block file is expected to report its type and a model of 0, a clip the reverse.
TEST(RecordFormat, TypeRecognitionTable) {
    std::vector<uint8_t> clip(64, 0);
    // Byte 52 of 64, the first of the 12 tail bytes, holds the model code that the clip row
    // expects back.
    StoreLE16(clip.data() + clip.size() - 12, 1600);
    struct Case {
        const char* name;
        std::vector<uint8_t> file;
        RecordingKind kind;
        int type;
        int model;
    } cases[] = {
        {"1600, several records", OneBlock(1600, 3), RecordingKind::BlockFile, 1600, 0},
        {"1610, several records", OneBlock(1610, 3), RecordingKind::BlockFile, 1610, 0},
        // The second read lands in the zero padding.
        {"1600, one record", OneBlock(1600, 1), RecordingKind::BlockFile, 1610, 0},
        {"no block magic: clip", clip, RecordingKind::ClipFile, 0, 1600},
        {"empty", {}, RecordingKind::None, 0, 0},
    };
    for (auto& c : cases) {
        RecordingFileInfo info = Recognise(c.file);
        EXPECT_EQ(info.kind, c.kind) << c.name;
        EXPECT_EQ(info.nDvrType, c.type) << c.name;
        EXPECT_EQ(info.nModelCode, c.model) << c.name;
    }
    // A first record whose sizes point past the block is typed 1610, not read out of bounds.
    auto bad = OneBlock(1600, 3);
    // The first record begins at byte 28 and its video size is 8 bytes in, at byte 36. With this
    // size the next record would lie almost 4 GB further on.
    StoreLE32(bad.data() + 28 + 8, 0xFFFFFF00u);
    EXPECT_EQ(Recognise(bad).nDvrType, 1610);
}

TEST(RecordFormat, VideoStandardFromTheNameAlone) {
    EXPECT_TRUE(IsPalPath("/x/clip.603"));
    // The ending 603 is enough without a dot or folder. The same digits in a folder name don't
    // count, and a name shorter than three characters must give false.
    EXPECT_TRUE(IsPalPath("603"));
    EXPECT_FALSE(IsPalPath("/x/clip.602"));
    EXPECT_FALSE(IsPalPath("/x/603/clip"));
    EXPECT_FALSE(IsPalPath("03"));
}

TEST(RecordFormat, RecogniseFileOnDisk) {
    CTempFolder dir;
    ASSERT_TRUE(WriteBytes(dir.File("a.603"), MakeBlockFile(1600, 2, 4)));
    RecordingFileInfo info = RecogniseRecordingFile(dir.File("a.603"));
    EXPECT_EQ(info.kind, RecordingKind::BlockFile);
    EXPECT_EQ(info.nDvrType, 1600);
    EXPECT_TRUE(info.bPal);
    // Four small records don't fill a block, but each block still takes its full size in the file.
    EXPECT_EQ(info.nFileSize, 2 * int64_t(BLOCK_SIZE));
    EXPECT_EQ(RecogniseRecordingFile(dir.File("missing.602")).kind, RecordingKind::None);
}

TEST(RecordFormat, ForwardAndBackwardWalksVisitEveryRecord) {
    for (int type : {1600, 1610}) {
        std::vector<GenPlacement> where;
        auto blk = OneBlock(type, 5, &where);
        std::vector<uint32_t> fwd, back;
        EXPECT_EQ(WalkBlockForward(blk.data(), blk.size(), type, [&](const BlockRecord& r) {
                      fwd.push_back(r.nOffset);
                      // The offset was pushed just before, so the list size is the record's number
                      // counted from 1. For the third record that means id 3 and (3 - 1) * 10 = 20
                      // audio bytes.
                      EXPECT_EQ(EmptyBandFieldId(r.pVideo, r.hdr.dwVideoSize), fwd.size());
                      EXPECT_EQ(r.hdr.dwAudioSize, (fwd.size() - 1) * 10);
                      return true;
                  }),
                  5);
        WalkBlockBackward(blk.data(), blk.size(), type, [&](const BlockRecord& r) {
            back.push_back(r.nOffset);
            return true;
        });
        ASSERT_EQ(fwd.size(), 5u);
        EXPECT_EQ(fwd[0], 28u);
        // The backward walk must give the same offsets in reverse, which checks the
        // previous-record links against the sizes the forward walk uses.
        EXPECT_EQ(std::vector<uint32_t>(fwd.rbegin(), fwd.rend()), back) << type;
        for (size_t i = 0; i < 5; ++i) EXPECT_EQ(fwd[i], where[i].nOffset);
    }
}

TEST(RecordFormat, CorruptSizesAndOffsetsStayInsideTheBlock) {
    const int type = 1610;
    std::vector<GenPlacement> where;
    auto base = OneBlock(type, 4, &where);
    auto count = [&](const std::vector<uint8_t>& b, bool forward) {
        auto visit = [&](const BlockRecord& r) {
            // The sum is made in 64 bits, so that a huge damaged size can't wrap round and pass.
            EXPECT_LE(uint64_t(r.nOffset) + r.hdr.RecordLength(type), BLOCK_SIZE);
            return true;
        };
        return forward ? WalkBlockForward(b.data(), b.size(), type, visit)
                       : WalkBlockBackward(b.data(), b.size(), type, visit);
    };
    {   // A video size that runs past the block ends the forward walk at that record.
        auto b = base;
        // The video size is at byte 8 of the record. Records 0 and 1 are still visited, so the
        // count is 2.
        StoreLE32(b.data() + where[2].nOffset + 8, 0xFFFFFFF0u);
        EXPECT_EQ(count(b, true), 2);
    }
    {   // An audio size that wraps a 32-bit sum.
        auto b = base;
        // In 32 bits, adding 0xFFFFFFFF is the same as taking away 1, so a wrapped length would
        // look valid. Only record 0 comes before it.
        StoreLE32(b.data() + where[1].nOffset + 12, 0xFFFFFFFFu);
        EXPECT_EQ(count(b, true), 1);
    }
    {   // A previous-record offset pointing forward would loop.
        auto b = base;
        // The walk visits record 3, then record 2, whose link leads back to 3. It must stop there
        // with 2 visited.
        StoreLE32(b.data() + where[2].nOffset + 28, where[3].nOffset);
        EXPECT_EQ(count(b, false), 2);
    }
    {   // Last-record offset outside the block, and inside the header.
        auto b = base;
        // Ten bytes are too few for a record header, which has a link field at bytes 28 to 31
        // alone.
        StoreLE32(b.data() + 16, BLOCK_SIZE - 10);
        EXPECT_EQ(count(b, false), 0);
        // The first record begins at byte 28, so offset 3 lies in the block header.
        StoreLE32(b.data() + 16, 3);
        EXPECT_EQ(count(b, false), 0);
    }
    {   // Last-record offset 28: exactly one record.
        auto b = base;
        StoreLE32(b.data() + 16, 28);
        EXPECT_EQ(count(b, false), 1);
    }
    {   // A block cut short: the walk stops at the missing bytes.
        // Thirty bytes of record 2 remain, which cuts through its link field, so just records 0
        // and 1 are complete.
        std::vector<uint8_t> b(base.begin(), base.begin() + where[2].nOffset + 30);
        EXPECT_EQ(count(b, true), 2);
    }
}

TEST(RecordFormat, WatermarkedRecordCheck) {
    FieldRecordHeader h;
    h.dwTag = TAG_WLFD;
    // Parity byte 0x41 is chosen so that the flag checked below has to be set.
    auto video = MakeEmptyBandField(7, 0x41);
    h.dwVideoSize = uint32_t(video.size());
    // The unmarked field is kept for the comparison after the restore.
    auto marked = video;
    ASSERT_TRUE(WatermarkBlockRecord(h, marked.data(), marked.size()));
    EXPECT_EQ(h.dwTag, TAG_WWFD);
    EXPECT_TRUE(h.nFlags & FieldRecordHeader::FLAG_PARITY_41);
    EXPECT_TRUE(MultiReader::CheckWatermarkRecord(h, marked.data(), marked.size()));

    size_t begin = 0, end = 0;
    ASSERT_TRUE(FindWatermarkSpan(marked.data(), marked.size(), begin, end));
    // Delimiters at bytes 24, 32, 40, ...: the 30th at 24 + 29 * 8.
    EXPECT_EQ(begin, 24u + 29 * 8);
    // 24 + 232 gives 256, so the span is the 8 bytes from 256 to 263.
    EXPECT_EQ(end, begin + 8);

    auto changed = marked;
    // Byte 261. The check must notice one changed bit here.
    changed[begin + 5] ^= 1;  // inside the span
    EXPECT_FALSE(MultiReader::CheckWatermarkRecord(h, changed.data(), changed.size()));
    changed = marked;
    changed[3] ^= 1;  // the stored value
    EXPECT_FALSE(MultiReader::CheckWatermarkRecord(h, changed.data(), changed.size()));
    changed = marked;
    changed[12] ^= 1;  // between byte 8 and the span
    // Byte 12 is outside what the mark covers, so an intact mark does not prove that the whole
    // field is unchanged.
    EXPECT_TRUE(MultiReader::CheckWatermarkRecord(h, changed.data(), changed.size()));

    RestoreWatermarkedField(h, marked.data(), marked.size());
    // The restore must give back every byte, the 0x41 parity included.
    EXPECT_EQ(marked, video);

    FieldRecordHeader plain = h;
    // Without the watermark tag the check fails, even though the field itself is unchanged.
    plain.dwTag = TAG_WLFD;
    EXPECT_FALSE(MultiReader::CheckWatermarkRecord(plain, video.data(), video.size()));
}

TEST(RecordFormat, WatermarkNeedsThirtyOneDelimiters) {
    auto video = MakeEmptyBandField(1);
    // Delimiters at bytes 24 + 8k; keep exactly 30 of them from byte 24 on.
    std::vector<uint8_t> v30(video.begin(), video.begin() + 24 + 29 * 8 + 8);
    FieldRecordHeader h;
    h.dwVideoSize = uint32_t(v30.size());
    auto copy = v30;
    // The cut field is 264 bytes long. The 30th delimiter starts at 256, but no 31st follows to
    // end the span, so marking is refused and the bytes stay as they were.
    EXPECT_FALSE(WatermarkBlockRecord(h, copy.data(), copy.size()));
    EXPECT_EQ(copy, v30);
    // The 31st in the last 4 bytes is enough.
    std::vector<uint8_t> v31(video.begin(), video.begin() + 24 + 30 * 8 + 4);
    h.dwVideoSize = uint32_t(v31.size());
    // Here the field has 268 bytes, and the 31st delimiter fills bytes 264 to 267.
    EXPECT_TRUE(WatermarkBlockRecord(h, v31.data(), v31.size()));
    EXPECT_TRUE(CheckBlockRecordWatermark(h, v31.data(), v31.size()));
    // Video size 0: reported as done, nothing changed, and never intact.
    FieldRecordHeader empty;
    EXPECT_TRUE(WatermarkBlockRecord(empty, nullptr, 0));
    EXPECT_EQ(empty.dwTag, 0u);
    // Even with the watermark tag, a record without video has no span to check.
    empty.dwTag = TAG_WWFD;
    EXPECT_FALSE(CheckBlockRecordWatermark(empty, nullptr, 0));
}
