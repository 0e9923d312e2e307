/*
 * Runs whole AVI exports of generated recordings and inspects the movies, and checks the frame
 * timing on its own. The generators write a block file or a clip into a temporary folder,
 * ExportAvi or a hand-made MultiReader starts the job on a worker, and the fake owner collects
 * view modes and messages. After the worker ends, ffprobe or a direct look at the bytes confirms
 * the frames, sound and sizes. A started job has to end before its file or the owner's messages
 * are examined, so ExportRig waits for it.
 */
#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/stat.h>

#include <csignal>

#include <filesystem>

#include <cstring>

#include "platform/ByteIO.h"
#include "recorded/AviExport.h"
#include "recorded/FrameOps.h"
#include "video/WaveletEncoder.h"
#include "recorded/ClipFile.h"
#include "tests/recorded/JobFakes.h"
#include "tools/recgen/MotionScene.h"

namespace {
// A missing key gives an empty string, so a comparison fails with a readable message instead of
// the lookup adding an entry.
std::string Val(const std::map<std::string, std::string>& m, const char* k) {
    auto it = m.find(k);
    return it == m.end() ? std::string() : it->second;
}

// Holds what one export needs. The order of the members matters: they are destroyed from the last
// up, so the reader goes before the owner it was given and before the folder it works in.
struct ExportRig {
    CTempFolder dir;
    CJobOwner owner;
    std::unique_ptr<MultiReader> reader;

    // False means that the worker was still running after 60 seconds.
    bool WaitEnd() { return WaitUntil([&] { return !reader->IsWorkerRunning(); }, std::chrono::milliseconds(60000)); }
    // Exports through the command's logic and waits for the job.
    bool Export(const std::string& source, const std::string& avi, int channel, AviCodec codec, int size = 0) {
        AviExportRequest req;
        req.strSourcePath = source;
        req.strAviPath = avi;
        // Index 0 gives 320 x 240, 1 a width of 400 and 2 gives 640 x 480.
        req.nSizeIndex = size;
        req.nChannel = channel;
        req.codec = codec;
        // Cleared so that bit 5, checked below, must come from this export.
        owner.m_nViewModesSet = 0;
        reader = ExportAvi(owner, req);
        // Null means that the export was refused before a job began, so there is nothing to wait
        // for.
        if (!reader) return false;
        EXPECT_TRUE(owner.m_nViewModesSet.load() & (1u << 5));
        return WaitEnd();
    }
};

// Frames of a block-file export of records every half second without gaps.
int BlockFrames(int records) { return 15 * (records - 1) + 1; }
}  // namespace

TEST(AviTiming, BlockFileFrameTimes) {
    // (seconds, microseconds) -> repeats of the previous frame before this one.
    struct Step {
        uint32_t t, u;
        int repeats;
    };
    struct Case {
        const char* name;
        std::vector<Step> steps;
    } cases[] = {
        {"0, .5, 1.0 give frames 0, 15, 30", {{100, 0, 0}, {100, 500000, 14}, {101, 0, 14}}},
        {"a 5 s gap adds nothing", {{100, 0, 0}, {105, 0, 0}, {105, 500000, 13}}},
        {"one second exactly is kept", {{100, 0, 0}, {101, 0, 29}}},
        {"same time twice", {{100, 0, 0}, {100, 0, 0}, {100, 0, 0}}},
    };
    for (const Case& c : cases) {
        CAviJob j(AviExportParams{});
        int64_t counter = 0;
        for (const Step& s : c.steps) {
            // The target is 30 frames a second from the base time, less the frames already
            // written. At 100.5 s that is 15 - 1 = 14 repeats, and at 101.0 s 30 - 16 = 14. A
            // 5-second gap adds nothing and moves the base to 105, so 105.5 s gives 15 - 2 = 13.
            const int r = j.BlockRepeats(s.t, s.u, false, counter);
            EXPECT_EQ(r, s.repeats) << c.name << " at " << s.t << "." << s.u;
            // The repeats and the frame itself both count as written.
            counter += r + 1;
        }
    }
    // An audio-only record keeps the base: a later frame is timed from the first.
    CAviJob j(AviExportParams{});
    EXPECT_EQ(j.BlockRepeats(100, 0, false, 0), 0);
    EXPECT_EQ(j.BlockRepeats(103, 0, true, 1), 0);  // 90 frames ahead: too many to fill
    // Half a second is 15 frames, less the 2 counted. Had the audio record moved the base to 103,
    // this time would lie before it.
    EXPECT_EQ(j.BlockRepeats(100, 500000, false, 2), 13);
}

TEST(AviTiming, ClipFileFrameTimes) {
    struct Case {
        const char* name;
        std::vector<std::pair<uint32_t, int>> steps;  // seconds, repeats
    } cases[] = {
        {"a 5 s gap adds 150 frames minus those written", {{10, 0}, {15, 149}}},
        {"40 s adds none", {{10, 0}, {50, 0}}},
        {"31 s is still time, 32 s is not", {{10, 0}, {41, 929}, {73, 0}}},
        {"backwards adds none", {{10, 0}, {9, 0}, {10, 28}}},
        {"same second adds none", {{10, 0}, {10, 0}, {11, 28}}},
    };
    for (const Case& c : cases) {
        CAviJob j(AviExportParams{});
        int64_t counter = 0;
        for (auto [s, want] : c.steps) {
            // Clips fill longer gaps: 5 s is 150 - 1 = 149 and 31 s is 930 - 1 = 929, while 32 s
            // adds none. A step back moves the base: after 9, the reading 10 gives 30 - 2 = 28.
            const int r = j.ClipRepeats(s, 0, counter);
            EXPECT_EQ(r, want) << c.name << " at " << s;
            counter += r + 1;
        }
    }
    ClipRecordHeader t;
    t.wDay = 2;
    t.wHour = 3;
    t.wMinute = 4;
    t.wSecond = 5;
    t.wMilliseconds = 6;
    uint32_t s = 0, us = 0;
    MultiReader::RecordTimeToSeconds(t, s, us);
    // The sum counts from the day of the month and leaves out month and year: 172800 + 10800 + 240
    // + 5 = 183845.
    EXPECT_EQ(s, 2u * 86400 + 3 * 3600 + 4 * 60 + 5);
    EXPECT_EQ(us, 6000u);
}

TEST(AviTiming, PartNames) {
    EXPECT_EQ(AviPartName("clip.avi", 0), "clip.avi");
    EXPECT_EQ(AviPartName("clip.avi", 1), "clip(1).avi");
    EXPECT_EQ(AviPartName("clip.avi", 12), "clip(12).avi");
}

// The export of a block file with sound and of a clip, read back by ffprobe.
void CheckReadBack(AviCodec codec) {
    ASSERT_TRUE(HaveFfprobe()) << "ffprobe (Debian's ffmpeg, scripts/install-deps) is needed";
    MotionSceneSpec spec;
    spec.nSeconds = 3;
    spec.nAudioBytes = 5000;  // flagged 12,000 samples a second; more than a 4,096-byte buffer holds
    {
        const bool mjpeg = codec == AviCodec::MotionJpeg;
        SCOPED_TRACE(mjpeg ? "mjpeg" : "uncompressed");
        ExportRig rig;
        std::string src = rig.dir.File("scene.602");
        ASSERT_TRUE(WriteBytes(src, MakeMotionSceneBlockFile(spec)));
        std::string avi = rig.dir.File("scene.avi");
        ASSERT_TRUE(rig.Export(src, avi, 0, codec, 0));
        EXPECT_EQ(rig.owner.m_nViewMode.load(), 0);
        EXPECT_FALSE(rig.owner.m_bJobRunning.load());
        EXPECT_TRUE(rig.owner.Messages().empty());
        auto streams = ProbeStreams(avi);
        // The guard keeps the message from indexing an empty list.
        ASSERT_EQ(streams.size(), 2u) << (streams.empty() ? "" : Val(streams[0], "codec_name"));
        auto& v = streams[0];
        EXPECT_EQ(Val(v, "codec_type"), "video");
        EXPECT_EQ(Val(v, "codec_name"), mjpeg ? "mjpeg" : "rawvideo");
        EXPECT_EQ(Val(v, "width"), "320");
        EXPECT_EQ(Val(v, "height"), "240");
        EXPECT_EQ(Val(v, "r_frame_rate"), "30/1");
        // Six records half a second apart: 15 x 5 + 1 = 76 frames.
        EXPECT_EQ(Val(v, "nb_read_frames"), std::to_string(BlockFrames(2 * spec.nSeconds)));
        auto& a = streams[1];
        EXPECT_EQ(Val(a, "codec_type"), "audio");
        EXPECT_EQ(Val(a, "codec_name"), "pcm_u8");
        EXPECT_EQ(Val(a, "sample_rate"), "12000");
        EXPECT_EQ(Val(a, "channels"), "1");
        EXPECT_EQ(DecodedAudioBytes(avi), size_t(2 * spec.nSeconds) * 5000);  // every byte of every record

        // The clip of the same scene: video only, 30 frames a second of recording.
        std::string clip = WriteClip(rig.dir.Path(), MakeMotionSceneClip(spec), 1610, true);
        ASSERT_FALSE(clip.empty());
        std::string clipAvi = rig.dir.File("clip.avi");
        ASSERT_TRUE(rig.Export(clip, clipAvi, 0, codec, 2));
        streams = ProbeStreams(clipAvi);
        ASSERT_EQ(streams.size(), 1u);
        EXPECT_EQ(Val(streams[0], "width"), "640");
        EXPECT_EQ(Val(streams[0], "height"), "480");
        // Two records a second, both of the same second: frames at 30 s + 0 and + 1.
        EXPECT_EQ(Val(streams[0], "nb_read_frames"), std::to_string(30 * (spec.nSeconds - 1) + 2));
    }
}

TEST(AviExport, UncompressedReadBackByFfprobe) { CheckReadBack(AviCodec::Uncompressed); }
TEST(AviExport, MotionJpegReadBackByFfprobe) { CheckReadBack(AviCodec::MotionJpeg); }

TEST(AviExport, TypeSixteenHundredAndDualHalves) {
    ASSERT_TRUE(HaveFfprobe());
    ExportRig rig;
    MotionSceneSpec spec;
    spec.nType = 1600;
    spec.nSeconds = 2;
    std::string src = rig.dir.File("narrow.602");
    ASSERT_TRUE(WriteBytes(src, MakeMotionSceneBlockFile(spec)));
    ASSERT_TRUE(rig.Export(src, rig.dir.File("narrow.avi"), 0, AviCodec::Uncompressed, 1));
    auto streams = ProbeStreams(rig.dir.File("narrow.avi"));
    ASSERT_EQ(streams.size(), 1u);
    EXPECT_EQ(Val(streams[0], "width"), "400");
    // Two records a second for two seconds make the four frames.
    EXPECT_EQ(Val(streams[0], "nb_read_frames"), "4");  // one frame a record, no timing
}

TEST(AviExport, SplitsIntoNumberedParts) {
    ASSERT_TRUE(HaveFfprobe());
    ExportRig rig;
    MotionSceneSpec spec;
    spec.nSeconds = 4;
    std::string src = rig.dir.File("scene.602");
    std::vector<uint8_t> bytes = MakeMotionSceneBlockFile(spec);
    ASSERT_TRUE(WriteBytes(src, bytes));
    // The parameters are filled by hand because the part limit has to be set between construction
    // and start, and ExportAvi returns with the job already started.
    AviExportParams p;
    p.strSourcePath = src;
    p.nOutWidth = 320;
    p.nOutHeight = 240;
    p.nSrcWidth = 704;
    p.nSrcHeight = 236;
    p.strAviName = "clip.avi";
    p.strAviPath = rig.dir.File("clip.avi");
    p.nSourceSize = int64_t(bytes.size());
    rig.reader = std::make_unique<MultiReader>(p, &rig.owner);
    // About 40 frames of 230,400 bytes a part.
    rig.reader->SetAviPartLimit(40ull * 230400);
    ASSERT_TRUE(rig.reader->StartAviExport());
    ASSERT_TRUE(rig.WaitEnd());
    int total = 0, parts = 0;
    // Parts are numbered without gaps, so the first missing name ends the loop.
    for (int n = 0;; ++n) {
        std::string path = rig.dir.File(AviPartName("clip.avi", n));
        if (!FileExists(path)) break;
        auto s = ProbeStreams(path);
        ASSERT_EQ(s.size(), 1u) << path;
        total += std::stoi(Val(s[0], "nb_read_frames"));
        ++parts;
    }
    EXPECT_GE(parts, 2);
    EXPECT_TRUE(FileExists(rig.dir.File("clip(1).avi")));
    // Each part restarts its frame index, so gaps at a split add nothing: at most the full count.
    EXPECT_LE(total, BlockFrames(2 * spec.nSeconds));
    // The eight records give at least a frame each.
    EXPECT_GE(total, 2 * spec.nSeconds);
}

TEST(AviExport, EmptyPartCancelAndEarlyExits) {
    ExportRig rig;
    MotionSceneSpec spec;
    spec.nSeconds = 3;
    spec.nOtherChannel = -1;
    std::string src = rig.dir.File("scene.602");
    ASSERT_TRUE(WriteBytes(src, MakeMotionSceneBlockFile(spec)));
    // No record of channel 5: the part is deleted with its message.
    ASSERT_TRUE(rig.Export(src, rig.dir.File("empty.avi"), 5, AviCodec::Uncompressed));
    EXPECT_FALSE(FileExists(rig.dir.File("empty.avi")));
    EXPECT_EQ(rig.owner.Messages(), std::vector<int>{IDS_CHANNEL_NO_IMAGE});
    EXPECT_EQ(rig.owner.m_nViewMode.load(), 0);
    // Cancel during the job removes the part being written.
    spec.nSeconds = 10;
    src = rig.dir.File("long.602");
    ASSERT_TRUE(WriteBytes(src, MakeMotionSceneBlockFile(spec)));
    rig.owner.m_nCancelAt = 30;
    // Only the path of this request is used; the job is built from the parameters below.
    AviExportRequest req{src, rig.dir.File("cancel.avi"), 0, 0, AviCodec::Uncompressed};
    AviExportParams p;
    p.strSourcePath = src;
    p.nOutWidth = 320;
    p.nOutHeight = 240;
    p.strAviName = "cancel.avi";
    p.strAviPath = req.strAviPath;
    p.nSourceSize = int64_t(std::filesystem::file_size(src));
    rig.reader = std::make_unique<MultiReader>(p, &rig.owner);
    // Set before the start, since the worker may reach the cancel point at once.
    rig.owner.m_pCancel = rig.reader.get();
    ASSERT_TRUE(rig.reader->StartAviExport());
    ASSERT_TRUE(rig.WaitEnd());
    EXPECT_FALSE(FileExists(req.strAviPath));
    for (auto& e : std::filesystem::directory_iterator(rig.dir.Path()))
        EXPECT_EQ(e.path().string().find(".part-"), std::string::npos) << e.path();
    EXPECT_EQ(rig.owner.m_nViewMode.load(), 0);
    // Early exits return the view mode to 0: no recording, a clip without trailer, no folder to write in.
    rig.owner.m_nCancelAt = -1;
    std::string junk = rig.dir.File("junk.602");
    ASSERT_TRUE(WriteBytes(junk, std::vector<uint8_t>(100, 7)));
    struct Case {
        std::string source, avi;
        int message;
    } cases[] = {{rig.dir.File("missing.602"), rig.dir.File("a.avi"), 0},
                 {junk, rig.dir.File("b.avi"), IDS_FILE_CORRUPTED},
                 {src, rig.dir.File("no-such-folder/c.avi"), 0}};
    for (const Case& c : cases) {
        // A value other than 0 makes the return to 0 visible.
        rig.owner.m_nViewMode = 3;
        // The owner keeps messages from earlier cases, so a case without one is checked by the
        // count and the others by the last entry.
        const size_t before = rig.owner.Messages().size();
        AviExportRequest r{c.source, c.avi, 0, 0, AviCodec::Uncompressed};
        EXPECT_EQ(ExportAvi(rig.owner, r), nullptr) << c.source;
        EXPECT_EQ(rig.owner.m_nViewMode.load(), 0) << c.source;
        EXPECT_FALSE(rig.owner.m_bJobRunning.load());
        auto msgs = rig.owner.Messages();
        if (c.message)
            EXPECT_EQ(msgs.back(), c.message);
        else
            EXPECT_EQ(msgs.size(), before);
    }
}

TEST(AviExport, BrokenWatermarkEndsTheExportWithWhatWasWritten) {
    ExportRig rig;
    CBlockFileBuilder b(1610);
    for (int k = 0; k < 6; ++k) {
        GenRecord r;
        r.dwSeconds = 1136350000u + uint32_t(k);
        r.video = MakeEncodedField(uint32_t(k + 1), false);
        r.bWatermark = true;
        ASSERT_TRUE(b.Add(r));
    }
    std::vector<uint8_t> bytes = b.Finish();
    // Change one byte inside the covered stretch of the fourth record.
    BlockRecord rec;
    // Records follow one another after the block header, and their length depends on the recording
    // type, so the fourth is reached by stepping over three.
    uint32_t off = BLOCK_HEADER_SIZE;
    for (int k = 0; k < 3; ++k) {
        ASSERT_TRUE(ReadBlockRecord(bytes.data(), BLOCK_SIZE, off, 1610, true, rec));
        off += uint32_t(rec.hdr.RecordLength(1610));
    }
    ASSERT_TRUE(ReadBlockRecord(bytes.data(), BLOCK_SIZE, off, 1610, true, rec));
    size_t begin = 0, end = 0;
    ASSERT_TRUE(FindWatermarkSpan(rec.pVideo, rec.hdr.dwVideoSize, begin, end));
    // pVideo points into bytes, so the difference is an index into it. Flipping one bit leaves the
    // lengths as they were, and the record still parses.
    bytes[size_t(rec.pVideo - bytes.data()) + begin + 4] ^= 1;
    std::string src = rig.dir.File("marked.602");
    ASSERT_TRUE(WriteBytes(src, bytes));
    ASSERT_TRUE(rig.Export(src, rig.dir.File("marked.avi"), 0, AviCodec::Uncompressed));
    // The three records before it were unchanged, so the part is finished and kept, unlike after a
    // cancel.
    EXPECT_EQ(rig.owner.Messages(), std::vector<int>{IDS_BROKEN_WATERMARK});
    EXPECT_TRUE(FileExists(rig.dir.File("marked.avi")));
}

TEST(AviExport, FailedWriteEndsWithAMessageAndRemovesThePart) {
    ExportRig rig;
    MotionSceneSpec spec;
    spec.nSeconds = 2;
    std::string src = rig.dir.File("scene.602");
    ASSERT_TRUE(WriteBytes(src, MakeMotionSceneBlockFile(spec)));
    // Files of this process may not grow past 3 MB: the fourth 640 x 480 frame fails.
    std::signal(SIGXFSZ, SIG_IGN);
    // With SIGXFSZ ignored, a write past the limit returns an error instead of ending the process.
    rlimit old{};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &old), 0);
    rlimit small = old;
    // Only the soft limit is lowered, which lets the process raise it again. Three frames take
    // 2,764,800 of the 3,145,728 bytes, and the fourth would need 3,686,400.
    small.rlim_cur = 3u << 20;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    const bool done = rig.Export(src, rig.dir.File("full.avi"), 0, AviCodec::Uncompressed, 2);
    ::setrlimit(RLIMIT_FSIZE, &old);
    // Asserted after the limit is restored, as a failed assertion leaves the function at once and
    // later tests would keep the small limit.
    ASSERT_TRUE(done);
    EXPECT_EQ(rig.owner.Messages(), std::vector<int>{IDS_ERROR_WRITING_FILE});
    EXPECT_FALSE(FileExists(rig.dir.File("full.avi")));
    for (auto& e : std::filesystem::directory_iterator(rig.dir.Path()))
        EXPECT_EQ(e.path().string().find(".part-"), std::string::npos) << e.path();
    EXPECT_EQ(rig.owner.m_nViewMode.load(), 0);
    EXPECT_FALSE(rig.owner.m_bJobRunning.load());
}

namespace {
// The first frame's pixel (x, y) of an uncompressed movie, rows bottom-up; false when none.
bool FirstFramePixel(const std::string& avi, int width, int x, int y, uint8_t bgr[3]) {
    std::vector<uint8_t> f;
    if (!ReadWholeFile(avi, f)) return false;
    for (size_t i = 12; i + 8 <= f.size(); ++i)
        if (std::memcmp(f.data() + i, "00db", 4) == 0) {
            // Past the 8 bytes of id and size, a row 320 pixels wide takes 960 bytes, so pixel
            // (160, 120) begins 115,680 bytes into the picture.
            const size_t at = i + 8 + size_t(y) * Rgb24RowBytes(width, true) + size_t(x) * 3;
            if (at + 3 > f.size()) return false;
            std::memcpy(bgr, f.data() + at, 3);
            return true;
        }
    return false;
}

// A clip of one dual field written by hand: dark left half, bright right half.
std::string DualClip(const std::string& dir, uint8_t channel, uint16_t dualInfo, uint8_t which) {
    std::vector<uint32_t> pic(size_t(WAVELET_FIELD_WIDTH) * WAVELET_NTSC_HEIGHT);
    for (size_t i = 0; i < pic.size(); ++i) pic[i] = (i % WAVELET_FIELD_WIDTH) < 360 ? 0x00202020u : 0x00E0E0E0u;
    std::vector<uint8_t> field = CWaveletEncoder::EncodeRgb(pic.data(), false, 512);
    ByteWriter w;
    for (int k = 0; k < 2; ++k) {
        ClipRecordHeader h;
        h.wYear = 2006;
        h.wMonth = 3;
        h.wDay = 4;
        h.wSecond = uint16_t(k);
        h.nChannel = channel;
        h.nWhich = which;
        h.wDualInfo = dualInfo;
        h.dwDataSize = uint32_t(field.size());
        uint8_t raw[CLIP_RECORD_HEADER_SIZE];
        h.Write(raw);
        w.Bytes(raw, sizeof(raw));
        w.Bytes(field.data(), field.size());
    }
    // The trailer begins with the offsets of both records, 0 and the length of the first, followed
    // by their count and the recording type.
    w.U32(0);
    w.U32(uint32_t(CLIP_RECORD_HEADER_SIZE + field.size()));
    w.U32(2);
    w.U16(1610);
    w.U16(0);
    w.Text("KAV_BLCK");
    std::string path = dir + "/dual.602";
    return WriteBytes(path, w.Data()) ? path : std::string();
}
}  // namespace

TEST(AviExport, DualClipHalfIsTheSelectedChannels) {
    // (record channel, dual info, which, exported channel) -> the right half is taken.
    struct Case {
        uint8_t channel;
        uint16_t dual;
        uint8_t which;
        int exported;
        bool right;
    } cases[] = {
        {0, 0x81, 1, 0, false},  // own channel on the left
        {0, 0x81, 2, 1, true},   // the partner on the right
        {1, 0x81, 1, 1, true},   // the nibble names the own channel: it is the right half
    };
    for (const Case& c : cases) {
        // A new rig for each case keeps files and messages of one from reaching the next.
        ExportRig rig;
        std::string clip = DualClip(rig.dir.Path(), c.channel, c.dual, c.which);
        ASSERT_FALSE(clip.empty());
        std::string avi = rig.dir.File("half.avi");
        ASSERT_TRUE(rig.Export(clip, avi, c.exported, AviCodec::Uncompressed, 0));
        uint8_t px[3] = {};
        ASSERT_TRUE(FirstFramePixel(avi, 320, 160, 120, px)) << int(c.channel);
        // Green is 32 in the dark half and 224 in the bright one before coding, so 128 separates
        // them with room for coding loss.
        EXPECT_EQ(px[1] > 128, c.right) << int(c.channel) << " " << c.exported << " green " << int(px[1]);
    }
}
