#pragma once
// AVI export of one channel of a local recording: the export parameters,
// what the export needs of the main dialog, the engine-side state of the job,
// and the command's logic once the recording and the AVI name are chosen.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/AviWriter.h"
#include "platform/StringIds.h"
#include "recorded/RecordFormat.h"

class IPlaybackOwner;
class MultiReader;

constexpr uint64_t AVI_PART_LIMIT = 599999999;   // a part ends once it holds more than this
constexpr uint32_t AVI_AUDIO_BUFFER = 0x10000;   // the largest audio part an export takes

// The codec chooser's entry of a codec.
constexpr uint32_t AviCodecTextId(AviCodec codec) {
    return codec == AviCodec::MotionJpeg ? IDS_CODEC_MOTION_JPEG : IDS_CODEC_UNCOMPRESSED;
}

struct AviExportParams {
    std::string strSourcePath;
    bool bPal = false;
    int nOutWidth = 640, nOutHeight = 480;
    int nChannel = 0;                        // 0..15
    int nSrcWidth = 704, nSrcHeight = 236;   // decoded picture
    std::string strAviName, strAviPath;      // part 0: the chosen name and its full path
    int64_t nSourceSize = 0;
    AviCodec codec = AviCodec::Uncompressed;
};

class IAviExportOwner {
public:
    virtual ~IAviExportOwner() = default;
    virtual void SetJobRunning(bool running) = 0;
    // The progress window (title IDS_CONVERTING_FILE, range 1..100, Cancel
    // calls the engine's RequestCancel): shown while the job runs.
    virtual void ShowExportProgress(bool visible) = 0;
    // "%d %" of the percent in its status text, and the bar.
    virtual void SetExportProgress(int percent) = 0;
};

// The engine-side state of an export job.
struct CAviJob {
    AviExportParams p;
    CAviWriter writer;
    std::string strFirstName;
    int nAviPart = 0;
    bool bSound = false;
    int nSampleRate = 8000;
    uint64_t nPartLimit = AVI_PART_LIMIT;
    bool bExportRunning = false;
    bool bWriteFailed = false;
    int nModel = 1610;
    std::vector<uint32_t> src, half, out;
    std::vector<uint8_t> frame24, audio;
    // Timing of block files: base (t0, u0) and the previous elapsed seconds.
    bool bHasBase = false;
    int64_t t0 = 0, u0 = 0, ePrev = 0;
    // Timing of clip files.
    bool bHasPrev = false;
    int64_t sPrev = 0, usPrev = 0, accSec = 0, accUs = 0;
    int nLastPercent = -1;

    explicit CAviJob(const AviExportParams& params);
    void ResetTiming() {
        bHasBase = bHasPrev = false;
        t0 = u0 = ePrev = sPrev = usPrev = accSec = accUs = 0;
    }
    // Repeats of the previous frame before a block-file frame at (t, u);
    // audioOnly never moves the base.
    // counter: the frames the part holds (the index of the next frame).
    int BlockRepeats(uint32_t t, uint32_t u, bool audioOnly, int64_t counter);
    // Repeats before a clip-file frame at (s, us) (day-of-month based seconds).
    int ClipRepeats(uint32_t s, uint32_t us, int64_t counter);
};

// The name of part n of an export to firstName: "clip.avi", "clip(1).avi", ...
std::string AviPartName(const std::string& firstName, int part);

// What the export reads of a recording before it asks for the AVI name: its
// kind, the decoded picture size and the model the screen is set to.
struct AviSourceCheck {
    bool bOk = false;
    uint32_t nMessage = 0;  // shown when not ok (0: nothing to say, the file cannot be read)
    RecordingFileInfo info;
    int nModelCode = 1610;  // block files: their DVR type; clips: the trailer's model
    int nSrcWidth = 704, nSrcHeight = 236;
};
AviSourceCheck CheckAviSource(const std::string& path);

// File/Make Video Clip once the recording and the AVI path are chosen: checks
// the recording, builds the export engine and starts the job. The view mode is
// 5 while the job runs and back at 0 on every way out that starts nothing.
struct AviExportRequest {
    std::string strSourcePath;
    std::string strAviPath;
    int nSizeIndex = 2;  // 320 x 240, 400 x 300, 640 x 480
    int nChannel = 0;
    AviCodec codec = AviCodec::Uncompressed;
};
std::unique_ptr<MultiReader> ExportAvi(IPlaybackOwner& owner, const AviExportRequest& request);
