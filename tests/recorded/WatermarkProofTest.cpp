// The watermark proof over clip files and block files made for each test.
#include <gtest/gtest.h>

#include <cstring>
#include <utility>

#include "platform/ByteIO.h"
#include "platform/DataFiles.h"
#include "tests/recorded/PlaybackFakes.h"
#include "tests/recorded/ProofFakes.h"
#include "tools/recgen/RecGen.h"

using namespace std::chrono_literals;

namespace {

// Builds clip files and 1610 block files, alters chosen bytes and checks what the watermark probe
// and the proof report. ClipRecords and BlockFile give records whose channel and time follow from
// their number, so a test can name the exact line an altered record must produce. VideoOffset
// finds the bytes to alter, and Prover loads the file, answers each pause with Continue and waits
// for the worker. Outcomes are read from the fake sink, which collects lines, percent, waits and
// frames.
const std::string kProved = "Result: Watermark proved.";

// Record i has channel i % 2 and a time ending in second i % 10, so times repeat after ten
// records. Record 1 is reported as 05:06:01, channel 2, because reports count channels from 1.
std::vector<GenClipRecord> ClipRecords(int n) {
    std::vector<GenClipRecord> v;
    for (int i = 0; i < n; ++i) {
        GenClipRecord r;
        r.nChannel = i % 2;
        r.nPartner = uint8_t(i % 2);
        r.strTimeText = "2006/03/04   05:06:0" + std::to_string(i % 10);
        r.data = MakeEmptyBandField(uint32_t(100 + i));
        v.push_back(r);
    }
    return v;
}

// Watermarked 1610 blocks of empty-band fields; records per block as given.
std::vector<uint8_t> BlockFile(std::vector<int> perBlock, bool watermark = true, int dualAt = -1, bool encoded = false) {
    CBlockFileBuilder b(DVR_TYPE_1610);
    int k = 0;
    for (size_t blk = 0; blk < perBlock.size(); ++blk) {
        // k runs on across blocks while i starts again. With {2, 2}, the second record of the
        // second block is k = 3: channel 3 and second 1136350003, reported as 04:46:43, channel 4.
        for (int i = 0; i < perBlock[blk]; ++i, ++k) {
            GenRecord r;
            r.nChannel = uint8_t(k % 4);
            if (k == dualAt) r.nPartner = 5;
            r.dwSeconds = 1136350000u + uint32_t(k);
            r.video = encoded ? MakeEncodedField(uint32_t(k), false, k % 2)
                              : MakeEmptyBandField(uint32_t(k), k % 2 ? 0x41 : 0x40);
            // Audio lengths cycle through 0, 10 and 20 bytes, so the video does not start at a
            // fixed distance from its record header.
            r.audio.assign(size_t(k % 3) * 10, 0x80);
            r.bWatermark = watermark;
            EXPECT_TRUE(b.Add(r));
        }
        // Closes the block after each group, so perBlock decides where records lie, not the space
        // left.
        b.EndBlock();
    }
    return b.Finish();
}

// Offset in the file of record k's video (1610 blocks as BlockFile makes them).
size_t VideoOffset(const std::vector<uint8_t>& file, size_t block, int rec) {
    // Records start 28 bytes into a block, and each header gives the step to the next. rec counts
    // from 0 within the block, unlike k in BlockFile. The lengths must still be intact, so find
    // offsets before damaging any header.
    size_t off = 28;
    for (int i = 0; i < rec; ++i) {
        FieldRecordHeader h;
        FieldRecordHeader::Read(file.data() + block * BLOCK_SIZE + off, 28, 1610, h);
        off += size_t(h.RecordLength(1610));
    }
    FieldRecordHeader h;
    FieldRecordHeader::Read(file.data() + block * BLOCK_SIZE + off, 28, 1610, h);
    // The video lies behind the 72-byte header and the record's audio.
    return block * BLOCK_SIZE + off + 72 + h.dwAudioSize;
}

std::vector<uint8_t> ConvertedDiskFile() {
    std::vector<uint8_t> f = BlockFile({2}, false);
    // Appends a 16-byte trailer: a 32-bit zero, the model, the type and an eight-character mark.
    // The type 2 sits ten bytes from the end, where the probe test expects to find it.
    ByteWriter w;
    w.U32(0);
    w.U16(1610);
    w.U16(2);
    w.Text("KAV_BLCK");
    f.insert(f.end(), w.Data().begin(), w.Data().end());
    return f;
}

struct Prover {
    CTempFolder dir;
    CFakeProofSink sink;
    // Keeps a reference to sink, so it is declared after it and destroyed before it.
    CWatermarkProof proof{sink};

    std::string Put(const std::vector<uint8_t>& bytes, const std::string& name = "rec.602") {
        std::string p = dir.File(name);
        EXPECT_TRUE(WriteBytes(p, bytes));
        return p;
    }
    // Loads, presses Continue whenever it is offered, and waits for the end.
    bool Prove(const std::string& path) {
        if (!proof.Load(path)) return false;
        // Continue is pressed on every poll while it is offered, so a file with several altered
        // records also runs to its end.
        bool ended = WaitUntil([&] {
            if (sink.m_bContinue.load()) proof.Continue();
            return !proof.IsRunning();
        });
        EXPECT_TRUE(ended);
        EXPECT_TRUE(sink.m_bLoad.load());
        return ended;
    }
};

}  // namespace

TEST(WatermarkProbe, LayoutsAndTheirResults) {
    CTempFolder dir;
    std::vector<uint8_t> clip0, clip1;
    std::filesystem::create_directories(dir.File("0"));
    std::filesystem::create_directories(dir.File("1"));
    ASSERT_TRUE(ReadWholeFile(WriteClip(dir.File("0"), ClipRecords(2), 1610, false), clip0));
    ASSERT_TRUE(ReadWholeFile(WriteClip(dir.File("1"), ClipRecords(2), 1610, true), clip1));
    std::vector<uint8_t> odd = clip1;
    // Overwrites only the type in the trailer; the rest still looks like a watermarked clip.
    StoreLE16(odd.data() + odd.size() - 10, 7);
    // start is the probe's return value and lines holds its message ids in order. Type 0 covers
    // both files that are not recognised and a clip without watermark values.
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
        const char* file;
        bool start;
        uint16_t type;
        std::vector<int> lines;
    } cases[] = {
        {"clip without values", clip0, "a.602", false, 0, {IDS_WM_NOT_WATERMARKED}},
        {"watermarked clip", clip1, "b.603", true, 1, {}},
        {"converted disk file: no values, not proved", ConvertedDiskFile(), "c.602", false, 2, {IDS_WM_NOT_WATERMARKED}},
        {"unknown trailer type", odd, "d.602", false, 0, {IDS_WM_CORRUPTED, IDS_WM_ONLY_DOWNLOADED}},
        {"block file downloaded without the option", BlockFile({3}, false), "e.602", false, 0,
         {IDS_WM_CORRUPTED, IDS_WM_ONLY_DOWNLOADED}},
        {"watermarked block file", BlockFile({3}), "f.603", true, 3, {}},
        {"a few bytes", {1, 2, 3}, "g.602", false, 0, {IDS_WM_CORRUPTED, IDS_WM_ONLY_DOWNLOADED}},
    };
    for (const auto& c : cases) {
        std::string path = dir.File(c.file);
        ASSERT_TRUE(WriteBytes(path, c.bytes));
        WatermarkProbe p;
        EXPECT_EQ(ProbeWatermarkFile(path, p), c.start) << c.name;
        EXPECT_EQ(p.wType, c.type) << c.name;
        EXPECT_EQ(p.lines, c.lines) << c.name;
        // The last character of the name decides PAL, not the content: b.603 is PAL and a.602 is
        // not.
        EXPECT_EQ(p.bPal, path.back() == '3') << c.name;
    }
    WatermarkProbe p;
    EXPECT_FALSE(ProbeWatermarkFile(dir.File("missing.602"), p));
    EXPECT_FALSE(p.bOpened);
    EXPECT_TRUE(p.lines.empty());
    // Probes the file the loop above left in the folder.
    ASSERT_TRUE(ProbeWatermarkFile(dir.File("f.603"), p));
    EXPECT_EQ(p.wModelCode, 1610);  // the 704-pixel layout, and one the decoder has a picture for
}

TEST(WatermarkProof, CleanFilesAreProvedAtFullPercent) {
    for (int kind = 0; kind < 2; ++kind) {
        Prover pr;
        std::string path = kind == 0 ? WriteClip(pr.dir.Path(), ClipRecords(5), 1610, true)
                                     : pr.Put(BlockFile({4, 3, 1}));
        ASSERT_TRUE(pr.Prove(path)) << kind;
        EXPECT_EQ(pr.sink.Lines(), std::vector<std::string>{kProved}) << kind;
        EXPECT_EQ(pr.sink.m_nPercent.load(), 100) << kind;
        // The worker pauses only for a record that fails, so a clean file must show no waits.
        EXPECT_EQ(pr.sink.m_nWaits.load(), 0) << kind;
        EXPECT_EQ(pr.proof.Modified(), 0);
    }
}

TEST(WatermarkProof, OneAlteredByteGivesOneModifiedLineAndCountOne) {
    {
        // Clip: a data byte of the middle record; the worker waits for Continue.
        Prover pr;
        std::string path = WriteClip(pr.dir.Path(), ClipRecords(3), 1610, true);
        std::vector<uint8_t> bytes;
        ASSERT_TRUE(ReadWholeFile(path, bytes));
        // A clip record is a 32-byte header followed by its data. Record 0 was made with 100, so
        // its size gives the start of record 1; the next line skips that header and changes data
        // byte 100.
        const size_t rec1 = 32 + MakeEmptyBandField(100).size();
        bytes[rec1 + 32 + 100] ^= 0x01;
        ASSERT_TRUE(WriteBytes(path, bytes));
        ASSERT_TRUE(pr.Prove(path));
        EXPECT_EQ(pr.sink.CountStarting("Modified: "), 1u);
        EXPECT_EQ(pr.sink.CountStarting("Modified: 2006/03/04-05:06:01 channel 2"), 1u);
        EXPECT_EQ(pr.sink.LastLine(), "Result: There are 1 fields which has been modified or not proved.");
        EXPECT_EQ(pr.sink.m_nWaits.load(), 1);
        EXPECT_EQ(pr.proof.Modified(), 1);
        EXPECT_EQ(pr.sink.m_nPercent.load(), 100);
    }
    {
        // Block file: one stored value byte. The field is restored before it
        // is decoded, so its picture is shown rather than the "Display:" line.
        Prover pr;
        auto file = BlockFile({2, 2}, true, -1, true);
        // Block 1, record 1 is k = 3, hence second 43 and channel 4 in the expected line.
        file[VideoOffset(file, 1, 1) + 3] ^= 0x10;
        ASSERT_TRUE(pr.Prove(pr.Put(file)));
        EXPECT_EQ(pr.sink.CountStarting("Modified: 2006/01/04-04:46:43 channel 4"), 1u);
        EXPECT_EQ(pr.sink.CountStarting("Modified: "), 1u);
        EXPECT_EQ(pr.sink.CountStarting("Display: "), 0u);
        EXPECT_EQ(pr.sink.m_nFrames.load(), 1);
        EXPECT_EQ(pr.sink.LastLine(), "Result: There are 1 fields which has been modified or not proved.");
    }
}

TEST(WatermarkProof, RetaggedAndUnreadableRecordsAreNotProved) {
    // Each case expects a count of 1. With {3, 3} the first record of the second block is k = 3.
    // When its size is impossible, the records behind it in the block do not add to the count.
    struct Case {
        const char* name;
        std::function<void(std::vector<uint8_t>&)> change;
        int modified;
        const char* line;
    } cases[] = {
        {"the first record of block 2 re-tagged WLFD",
         [](std::vector<uint8_t>& f) { std::memcpy(f.data() + BLOCK_SIZE + 28, "WLFD", 4); }, 1,
         "Modified: 2006/01/04-04:46:43 channel 4"},
        {"a video size beyond the block",
         [](std::vector<uint8_t>& f) { StoreLE32(f.data() + BLOCK_SIZE + 28 + 8, 0x00100000); }, 1, "Modified: "},
        {"a dual record changed in its stretch",
         [](std::vector<uint8_t>& f) {
             // The third record is the dual one: channel 2 with partner 5, reported as channels 3,
             // 6.
             size_t v = VideoOffset(f, 0, 2);
             f[v + 261] ^= 0x01;  // inside the covered stretch (bytes 256..263)
         },
         1, "Modified: 2006/01/04-04:46:42 channels 3, 6"},
    };
    for (const auto& c : cases) {
        Prover pr;
        auto file = BlockFile({3, 3}, true, 2);
        c.change(file);
        ASSERT_TRUE(pr.Prove(pr.Put(file))) << c.name;
        EXPECT_EQ(pr.proof.Modified(), c.modified) << c.name;
        EXPECT_EQ(pr.sink.CountStarting(c.line), 1u) << c.name;
        EXPECT_NE(pr.sink.LastLine(), kProved) << c.name;
    }
}

TEST(WatermarkProof, ClipTablesThatCannotBeTrueAreCorrupted) {
    Prover pr;
    std::string path = WriteClip(pr.dir.Path(), ClipRecords(3), 1610, true);
    std::vector<uint8_t> bytes;
    ASSERT_TRUE(ReadWholeFile(path, bytes));
    // The record count lies 16 bytes from the end. The trailer type stays valid, so Load succeeds
    // and the running proof has to reject the count.
    StoreLE32(bytes.data() + bytes.size() - 16, 100000);  // more records than the file can hold
    ASSERT_TRUE(WriteBytes(path, bytes));
    ASSERT_TRUE(pr.Prove(path));
    EXPECT_EQ(pr.sink.CountStarting("Result: File is corrupted or invalid"), 1u);
    EXPECT_EQ(pr.sink.CountStarting(kProved), 0u);
}

TEST(WatermarkProof, StopWhileWaitingEndsAtOnceWithoutClaimingProof) {
    Prover pr;
    auto file = BlockFile({3, 3});
    file[VideoOffset(file, 0, 1) + 2] ^= 1;
    file[VideoOffset(file, 1, 1) + 2] ^= 1;
    // Calls Load directly, since Prove would press Continue and let the worker go past the first
    // altered record.
    ASSERT_TRUE(pr.proof.Load(pr.Put(file)));
    ASSERT_TRUE(WaitUntil([&] { return pr.sink.m_bContinue.load(); }));
    // Read while the worker is paused, so the value holds still and shows later whether Stop let
    // it advance.
    const int percent = pr.sink.m_nPercent.load();
    pr.proof.Stop();
    ASSERT_TRUE(WaitUntil([&] { return !pr.proof.IsRunning(); }, 3000ms));
    // Two records were altered, but the second lies behind the pause; a count of 2 would mean the
    // proof ran on after Stop.
    EXPECT_EQ(pr.sink.CountStarting("Modified: "), 1u);
    EXPECT_EQ(pr.sink.LastLine(), "Result: There are 1 fields which has been modified or not proved.");
    EXPECT_EQ(pr.sink.m_nPercent.load(), percent);
    EXPECT_FALSE(pr.proof.ReachedEnd());
}

TEST(WatermarkProof, ProofTextsFillTheirPlacesInOrder) {
    // The time and the two channels fill the places in the order given.
    EXPECT_EQ(WatermarkProofText(IDS_WM_MODIFIED_DUAL, {"2006/01/04-04:46:40", "3", "4"}),
              "Modified: 2006/01/04-04:46:40 channels 3, 4");
    // An argument with a percent sign stays as it is.
    EXPECT_EQ(WatermarkProofText(IDS_WM_MODIFIED, {"%s%d", "1"}), "Modified: %s%d channel 1");
}

// The result lines come from the string table with their blanks and line ends.
TEST(WatermarkProof, ResultLinesKeepTheirBlanksAndLineEnds) {
    const std::pair<int, const char*> lines[] = {
        {IDS_WM_NOT_WATERMARKED, "Result: Not watermarked video. \r\n"},
        {IDS_WM_CORRUPTED, "Result: File is corrupted or invalid \r\n "},
        {IDS_WM_ONLY_DOWNLOADED, "- Watermark proof works only with files downloaded through this program. \r\n"},
        {IDS_WM_STOPPED, "Result: Proof stopped before the end of the file."},
    };
    // Compares whole strings, so trimming the blank after the line end of the corrupted message
    // would fail here.
    for (const auto& [id, text] : lines) EXPECT_EQ(WatermarkProofString(id), text) << id;
}
