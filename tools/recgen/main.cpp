// recgen: writes generated recordings.
//   recgen block <file> [--type 1600|1610] [--blocks N] [--channels C] [--watermark] [--audio BYTES] [--empty]
//   recgen clip <folder> [--records N] [--channels C] [--model M] [--watermark] [--pal] [--empty]
//   recgen disk <image> [--logs N] [--blocks N] [--gap N] [--size MiB] [--pal] [--empty]
//   recgen motion <file> [--type 1600|1610] [--seconds N] [--from S] [--to S] [--audio BYTES]
//     (channel 0: a square jumps once a second in seconds [from, to) at x 96..288, y 64..128)
// Fields come from the wavelet encoder; --empty writes fields whose bands are
// all empty (fast, and they carry an id that tests read back).
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "tools/recgen/RawDiskImage.h"
#include "tools/recgen/MotionScene.h"
#include "tools/recgen/RecGen.h"

namespace {
// Returns 2 so that main can pass it on as the exit code for bad arguments; failures while writing
// give 1.
int Usage() {
    std::fprintf(stderr,
                 "usage: recgen block <file> [--type 1600|1610] [--blocks N] [--channels C] [--watermark] "
                 "[--audio BYTES] [--empty]\n"
                 "       recgen clip <folder> [--records N] [--channels C] [--model M] [--watermark] [--pal] "
                 "[--empty]\n"
                 "       recgen disk <image> [--logs N] [--blocks N] [--gap N] [--size MiB] [--pal] [--empty]\n"
                 "       recgen motion <file> [--type 1600|1610] [--seconds N] [--from S] [--to S] [--audio BYTES]\n");
    return 2;
}
}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) return Usage();
    std::string mode = argv[1], target = argv[2];
    int type = 1610, blocks = 3, channels = 4, records = 10, model = 1610, audio = 0, logs = 3, gap = 16, sizeMiB = 0;
    int seconds = 12, from = 4, to = 8;
    bool watermark = false, pal = false, empty = false;
    for (int i = 3; i < argc; ++i) {
        std::string a = argv[i];
        // Captures i by reference, so reading a value also steps the loop past it. Trailing
        // characters ("12x"), negative numbers and values above 100000000 are refused, which also
        // keeps the cast to int lossless. On failure v keeps its old value.
        auto num = [&](int& v) {
            if (i + 1 >= argc) return false;
            char* end = nullptr;
            long x = std::strtol(argv[++i], &end, 10);
            if (!end || *end || x < 0 || x > 100000000) return false;
            v = static_cast<int>(x);
            return true;
        };
        bool ok = true;
        // num has to come first in each condition, since the range tests look at the value it has
        // just stored. Channels must be at least 1 because the block and clip modes divide by it.
        if (a == "--type") ok = num(type) && (type == 1600 || type == 1610);
        else if (a == "--blocks") ok = num(blocks);
        else if (a == "--channels") ok = num(channels) && channels >= 1 && channels <= 16;
        else if (a == "--records") ok = num(records);
        else if (a == "--model") ok = num(model);
        else if (a == "--audio") ok = num(audio) && audio <= 8000;
        else if (a == "--logs") ok = num(logs) && logs >= 1 && logs <= 1000;
        else if (a == "--gap") ok = num(gap);
        else if (a == "--size") ok = num(sizeMiB);
        else if (a == "--seconds") ok = num(seconds) && seconds <= 100000;
        else if (a == "--from") ok = num(from);
        else if (a == "--to") ok = num(to);
        else if (a == "--watermark") watermark = true;
        else if (a == "--pal") pal = true;
        else if (a == "--empty") empty = true;
        else ok = false;
        if (!ok) return Usage();
    }
    // A target that IsPalPath accepts selects PAL even without --pal.
    pal = pal || IsPalPath(target);
    // Parity 0 or 1 becomes 0x40 or 0x41 for an empty field, while the encoder takes it as it is.
    // The id doubles as the encoder's picture seed, so different ids ask for different pictures.
    auto field = [&](uint32_t id, int parity) {
        return empty ? MakeEmptyBandField(id, uint8_t(0x40 + parity)) : MakeEncodedField(id, pal, parity);
    };
    if (mode == "block") {
        FILE* f = std::fopen(target.c_str(), "wb");
        if (!f) {
            std::perror(target.c_str());
            return 1;
        }
        CBlockFileBuilder b(type, f);
        uint32_t id = 1;
        for (int blk = 0; blk < blocks; ++blk) {
            // A block gets at most 8 records per channel, 32 with the default 4 channels, and
            // fewer when they are large.
            for (int k = 0; k < 8 * channels; ++k) {
                GenRecord r;
                r.nChannel = static_cast<uint8_t>(k % channels);
                // Uses id before the next line raises it. With 4 channels, ids 1 to 3 keep the
                // base second and ids 4 to 7 get one more. The id runs on across blocks, so the
                // time does not start again with each block.
                r.dwSeconds = 1136350000u + id / uint32_t(channels);
                r.video = field(id++, k & 1);
                r.audio.assign(static_cast<size_t>(audio), 0x80);
                r.bWatermark = watermark;
                // Exactly the blocks asked for: a block takes what fits.
                if (!b.Fits(r) && k > 0) break;
                // The first record of a block gets here even if Fits refused it, so one too large
                // for an empty block ends in this error instead of a run of empty blocks.
                if (!b.Add(r)) {
                    std::fprintf(stderr, "record does not fit a block\n");
                    return 1;
                }
            }
            // Closing here keeps the next round's records out of this block; Finish then finds
            // nothing open.
            b.EndBlock();
        }
        b.Finish();
        // Add does not report a short write, so the builder's flag is asked here. fclose adds
        // errors that show up only when the last buffered bytes are flushed.
        bool ok = !b.Failed() && std::fclose(f) == 0;
        if (!ok) std::perror(target.c_str());
        return ok ? 0 : 1;
    }
    if (mode == "disk") {
        GenDiskScene scene;
        scene.nLogs = logs;
        scene.nBlocksPerLog = blocks;
        scene.nGapBlocks = gap;
        scene.bPal = pal;
        scene.bEmptyFields = empty;
        // Widened before the shift so that sizes of 2048 MiB and more do not overflow an int. 0
        // stays 0, which lets the image end just past the last log.
        scene.nCapacityBytes = uint64_t(sizeMiB) << 20;
        if (!WriteDemoDiskImage(target, scene)) {
            std::fprintf(stderr, "could not write the disk image %s\n", target.c_str());
            return 1;
        }
        return 0;
    }
    if (mode == "motion") {
        MotionSceneSpec spec;
        spec.nType = type;
        spec.bPal = pal;
        spec.nSeconds = seconds;
        spec.nFirstMoving = from;
        spec.nLastMoving = to;
        spec.nAudioBytes = size_t(audio);
        std::vector<uint8_t> bytes = MakeMotionSceneBlockFile(spec);
        // An empty result counts as a failure, so no empty file is written for it.
        if (bytes.empty() || !WriteBytes(target, bytes)) {
            std::fprintf(stderr, "could not write %s\n", target.c_str());
            return 1;
        }
        return 0;
    }
    if (mode == "clip") {
        std::vector<GenClipRecord> recs;
        for (int k = 0; k < records; ++k) {
            GenClipRecord r;
            r.nChannel = k % channels;
            r.nPartner = static_cast<uint8_t>(r.nChannel);
            char t[32];
            // One record per second: k = 75 gives 05:01:15. The hour is fixed, so record 3600 is
            // back at 05:00:00.
            std::snprintf(t, sizeof(t), "2006/03/04   05:%02d:%02d", (k / 60) % 60, k % 60);
            r.strTimeText = t;
            // Ids start at 1, because EmptyBandFieldId returns 0 for a field that is too short.
            r.data = field(static_cast<uint32_t>(k + 1), 0);
            recs.push_back(std::move(r));
        }
        std::string path = WriteClip(target, recs, static_cast<uint16_t>(model), watermark, pal);
        if (path.empty()) {
            std::fprintf(stderr, "could not write a clip in %s\n", target.c_str());
            return 1;
        }
        // Printed because the caller names only the folder, not the clip file. Errors go to
        // stderr, so stdout holds just the path.
        std::printf("%s\n", path.c_str());
        return 0;
    }
    // An unknown mode ends up here, after its options have been parsed.
    return Usage();
}
