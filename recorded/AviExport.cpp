// AVI export: the three export jobs (type-1610 block files with sound,
// type-1600 block files, clip files), their timing, the part split and the
// part files.
#include "recorded/AviExport.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "app/MainDialogState.h"
#include "platform/ByteIO.h"
#include "platform/LocalTime.h"
#include "recorded/ClipFile.h"
#include "recorded/FileRead.h"
#include "recorded/FilesInUse.h"
#include "recorded/FrameOps.h"
#include "recorded/MotionSearch.h"
#include "recorded/MultiReader.h"
#include "recorded/PlaybackOwner.h"
#include "video/WaveletCodec.h"

namespace {
std::string StampText(int y, int mo, int d, int h, int mi, int s) {
    char buf[48];
    std::snprintf(buf, sizeof(buf), "%04d/%02d/%02d %02d:%02d:%02d", y, mo, d, h, mi, s);
    return buf;
}
}  // namespace

// The picture and sound buffers are allocated once here and reused for each record of the job.
CAviJob::CAviJob(const AviExportParams& params)
    : p(params),
      src(WAVELET_OUTPUT_VALUES, 0),
      half(WAVELET_OUTPUT_VALUES, 0),
      out(size_t(params.nOutWidth) * size_t(params.nOutHeight), 0),
      frame24(Rgb24RowBytes(params.nOutWidth, true) * size_t(params.nOutHeight), 0),
      audio(AVI_AUDIO_BUFFER, 0) {}

// Tells how often the previous frame must be repeated so that the next picture lands at its
// recorded time in a movie of 30 frames a second. With the base at 100 s, a picture at 100.5 s has
// target 15; when one frame is written, 14 repeats fill frames 1 to 14 and the picture becomes
// frame 15, counted from zero.
int CAviJob::BlockRepeats(uint32_t t, uint32_t u, bool audioOnly, int64_t counter) {
    if (!bHasBase) {
        // Sound alone never sets the base, so the movie's clock starts at a picture.
        if (audioOnly) return 0;
        bHasBase = true;
        t0 = t;
        u0 = u;
        ePrev = 0;
        return 0;
    }
    int64_t e = int64_t(t) - t0;
    if (!audioOnly) {
        // A gap longer than one second is dropped from the movie.
        if (e - ePrev > 1) {
            // Moving the base closes the gap for later records too. With ePrev 2 and e 10, t0
            // grows by 8 and e becomes 2 again.
            t0 += e - ePrev;
            e = ePrev;
        }
        ePrev = e;
    }
    const double target = std::trunc((double(e) + double(int64_t(u) - u0) / 1e6) * 30.0);
    // A target at or behind the counter needs no filling, and one that is 30 or more frames ahead
    // is not filled at all.
    if (target > double(counter) && target - double(counter) < 30) return int(target - double(counter));
    return 0;
}

// The clip counterpart of BlockRepeats: it adds up the time from record to record instead of
// measuring from a base. A step of 2 s with equal microseconds gives target 60, so with one frame
// written 59 repeats follow.
int CAviJob::ClipRepeats(uint32_t s, uint32_t us, int64_t counter) {
    if (!bHasPrev) {
        bHasPrev = true;
        sPrev = s;
        usPrev = us;
        return 0;
    }
    const int64_t dt = int64_t(s) - sPrev;
    // A clock that steps back, or a gap of 32 s or more, adds no time; the next step is measured
    // from the new record.
    if (dt > 0 && dt < 32) {
        accSec += dt;
        accUs += int64_t(us) - usPrev;
    }
    sPrev = s;
    usPrev = us;
    const double target = std::trunc((double(accSec) + double(accUs) / 1e6) * 30.0);
    // 960 frames are 32 s at 30 a second, the same bound as for a single step.
    if (target > double(counter) && target - double(counter) < 960) return int(target - double(counter));
    return 0;
}

// Part 2 of "Cam.avi" is "Cam(2).avi". The last four characters are cut as the extension without
// looking at them, and callers pass the first part's name each time, so the numbers do not pile
// up.
std::string AviPartName(const std::string& firstName, int part) {
    if (part <= 0) return firstName;
    std::string base = firstName.size() >= 4 ? firstName.substr(0, firstName.size() - 4) : firstName;
    return base + "(" + std::to_string(part) + ").avi";
}

// The day of the month is the largest unit counted, so the seconds fall back when a new month
// begins; ClipRepeats ignores such a step.
void MultiReader::RecordTimeToSeconds(const ClipRecordHeader& t, uint32_t& seconds, uint32_t& microseconds) {
    seconds = uint32_t(t.wDay) * 86400u + uint32_t(t.wHour) * 3600u + uint32_t(t.wMinute) * 60u + t.wSecond;
    microseconds = uint32_t(t.wMilliseconds) * 1000u;
}

MultiReader::MultiReader(const AviExportParams& params, IPlaybackOwner* owner)
    : m_pOwner(owner),
      m_pScreen(owner ? owner->GetScreen() : nullptr),
      m_strSourcePath(params.strSourcePath),
      m_bPal(params.bPal),
      m_nDvrType(1610),
      m_nSourceSize(params.nSourceSize < 0 ? 0 : params.nSourceSize),
      m_pReadBuf(MAX_FIELD_SIZE) {
    // Null when the owner does not offer the export interface; progress and the running flag are
    // then not reported. The jobs use m_pOwner itself without a test, so an export needs an owner.
    m_pExportOwner = dynamic_cast<IAviExportOwner*>(owner);
    m_pAvi = std::make_unique<CAviJob>(params);
}

const std::string& MultiReader::AviPath() const {
    // The result is a reference, so the empty answer needs an object that outlives the call.
    static const std::string none;
    return m_pAvi ? m_pAvi->p.strAviPath : none;
}

void MultiReader::SetAviPartLimit(uint64_t bytes) {
    if (m_pAvi) m_pAvi->nPartLimit = bytes;
}

// Opens the movie file for the first or a later part. The sound scan runs for the first part only,
// and its result is kept in the job, so later parts get the same sound format.
bool MultiReader::OpenAviFile(bool firstPart) {
    CAviJob& j = *m_pAvi;
    if (firstPart) {
        j.strFirstName = j.p.strAviName;
    } else {
        const std::string& path = j.p.strAviPath;
        // The last match is taken, since a folder in the path may contain the same name. Path
        // "/v/Cam.avi" becomes "/v/Cam(1).avi" for part 1; nAviPart must be raised before the
        // call.
        const size_t at = path.rfind(j.p.strAviName);
        if (j.p.strAviName.empty() || at == std::string::npos) return false;
        j.p.strAviName = AviPartName(j.strFirstName, j.nAviPart);
        j.p.strAviPath = path.substr(0, at) + j.p.strAviName;
    }
    // The sound scan: only type-1610 block files carry sound the export writes.
    if (firstPart) {
        j.bSound = false;
        int fd = m_nDvrType == DVR_TYPE_1610 && !m_bClipSource ? ::open(m_strSourcePath.c_str(), O_RDONLY | O_CLOEXEC) : -1;
        if (fd >= 0) {
            std::vector<uint8_t> block(BLOCK_SIZE);
            int steps = 0;
            // The scan is bounded: a block with the channel costs two steps and another block one,
            // so it ends after 33 to 65 blocks. Sound that starts later in the file is not
            // exported.
            for (int64_t off = 0; off < m_nSourceSize && steps <= 64 && !j.bSound; off += BLOCK_SIZE) {
                ++steps;
                LoadBlockAt(fd, off, block.data());
                BlockHeader bh;
                BlockHeader::Read(block.data(), BLOCK_SIZE, bh);
                if (!(bh.wChannelMask & (1u << (j.p.nChannel & 15)))) continue;
                WalkBlockForward(block.data(), BLOCK_SIZE, DVR_TYPE_1610, [&](const BlockRecord& r) {
                    // In a two-channel record the sound counts for both channels. The first such
                    // record fixes the sample rate for the whole export.
                    if (r.hdr.dwAudioSize > 0 && (r.hdr.nChannel == j.p.nChannel || r.hdr.Partner() == j.p.nChannel)) {
                        j.bSound = true;
                        j.nSampleRate = (r.hdr.nFlags & FieldRecordHeader::FLAG_AUDIO_12K) ? 12000 : 8000;
                        return false;
                    }
                    return true;
                });
                ++steps;
            }
            ::close(fd);
        }
    }
    AviVideoFormat v;
    v.nWidth = j.p.nOutWidth;
    v.nHeight = j.p.nOutHeight;
    // BlockRepeats and ClipRepeats count 30 frames a second; this rate has to match them or the
    // movie runs at the wrong speed.
    v.nRate = 30;
    v.codec = j.p.codec;
    AviAudioFormat a;
    a.nSampleRate = j.nSampleRate;
    // Without sound no audio format is given, which is why the jobs test bSound before they write
    // audio.
    return j.writer.Open(j.p.strAviPath, v, j.bSound ? &a : nullptr);
}

// Finishes the open part, or drops it with a notice when it holds no frame. The path is then
// cleared, so AviPath names no file that was dropped. The owner's running flag is cleared even
// when nothing was open.
void MultiReader::CloseAviFile() {
    if (m_pAvi && m_pAvi->writer.IsOpen()) {
        CAviJob& j = *m_pAvi;
        if (j.writer.FrameCount() == 0) {
            j.writer.Discard();
            j.p.strAviPath.clear();
            m_pOwner->ShowMessageBox(IDS_CHANNEL_NO_IMAGE, MessageIcon::Exclamation, std::string());
        } else if (!j.writer.Finish()) {
            m_pOwner->ShowMessageBox(IDS_ERROR_WRITING_FILE, MessageIcon::Stop, j.p.strAviPath);
        }
    }
    if (m_pExportOwner) m_pExportOwner->SetJobRunning(false);
}

// True means that writing may go on, in the same part or a new one. On false the user has already
// been told, and the caller only has to end its loop.
bool MultiReader::AviSplitIfFull() {
    CAviJob& j = *m_pAvi;
    // The size is tested before a record is written, so a part can pass the limit by what its last
    // record adds.
    if (j.writer.FileBytes() <= j.nPartLimit) return true;
    if (!j.writer.Finish()) {
        m_pOwner->ShowMessageBox(IDS_ERROR_WRITING_FILE, MessageIcon::Stop, j.p.strAviPath);
        return false;
    }
    // The new part counts its frames from zero, and the repeats are worked out against that count,
    // so the time base has to start again with it.
    j.ResetTiming();
    ++j.nAviPart;
    if (!OpenAviFile(false)) {
        m_pOwner->ShowMessageBox(IDS_ERROR_WRITING_FILE, MessageIcon::Stop, j.p.strAviPath);
        return false;
    }
    return true;
}

// The frame pipeline after the decode: the channel's half, the output size,
// the stamp, 24 bits; then the repeats of the previous frame and the frame.
bool MultiReader::AviWriteFrame(const uint32_t* picture, int width, int height, const std::string& stampText,
                                int repeats) {
    CAviJob& j = *m_pAvi;
    ResizeBilinear(width, height, picture, j.out.data(), j.p.nOutWidth, j.p.nOutHeight);
    int pen = 0;
    // A stamp that cannot be drawn ends the job without setting bWriteFailed, so no write error is
    // shown for it.
    if (!DrawTimeStamp(j.out.data(), j.p.nOutWidth, j.p.nOutHeight, stampText, pen)) return false;
    CopyRgb32ToRgb24(j.out.data(), j.p.nOutWidth, j.p.nOutHeight, j.frame24.data(), false, true);
    // The repeats go first because they stand for the time in which the previous picture was still
    // the current one.
    for (int r = 0; r < repeats; ++r)
        if (!j.writer.RepeatFrame()) break;
    // HasFailed is asked first because the loop above may have stopped early at a repeat that was
    // refused.
    if (!j.writer.HasFailed() && j.writer.WriteFrame(j.frame24.data())) return true;
    j.bWriteFailed = true;
    return false;
}

namespace {
// The channel's half of a two-channel picture (left or right), else the picture itself.
const uint32_t* ChannelPicture(CAviJob& j, bool dual, bool right, int& width) {
    width = j.p.nSrcWidth;
    if (!dual) return j.src.data();
    // Of a picture 704 wide, the left half is columns 0 to 351 and the right half starts at 352.
    // The half is packed to its own width, and the caller gets that width back for the resize. The
    // pixels stay valid until the next picture is decoded or cut.
    const int hw = j.p.nSrcWidth / 2;
    CopyPixelRect(j.half.data(), 0, 0, hw, j.p.nSrcHeight, j.src.data(), right ? hw : 0, 0, j.p.nSrcWidth);
    width = hw;
    return j.half.data();
}
}  // namespace

// Common end of the export jobs, run on every way out of them; fd may be -1. A write error is
// reported before CloseAviFile, which can clear the path that the message shows.
void MultiReader::AviEndJob(int fd) {
    CAviJob& j = *m_pAvi;
    if (fd >= 0) ::close(fd);
    // Only m_bCancel discards the part. A job that ends through the worker's run flag alone still
    // finishes its file with the frames written so far.
    const bool cancelled = m_bCancel.load();
    if (j.bWriteFailed) {
        m_pOwner->ShowMessageBox(IDS_ERROR_WRITING_FILE, MessageIcon::Stop, j.p.strAviPath);
        j.writer.Discard();
    } else if (cancelled) {
        // Cancel removes the part being written; the parts before it stay.
        j.writer.Discard();
    }
    CloseAviFile();
    if (m_pExportOwner) m_pExportOwner->ShowExportProgress(false);
    j.bExportRunning = false;
    ClearThreadHandle();
    m_pOwner->SetViewMode(VIEW_NONE);
}

namespace {
// Either signal ends a job: the reader's own cancel flag or a stop asked of the worker.
bool JobStopped(const std::atomic<bool>& cancel, const CWorkerThread& w) { return cancel.load() || !w.ShouldRun(); }
}  // namespace

void MultiReader::RunAviExport1610() { RunAviBlockExport(true); }
void MultiReader::RunAviSimpleExport() { RunAviBlockExport(false); }

// Walks the source block by block and each block record by record, and writes what belongs to the
// chosen channel. For type 1610 that includes partner channels, watermarks, sound and repeats;
// type 1600 gives pictures only.
void MultiReader::RunAviBlockExport(bool b1610) {
    CAviJob& j = *m_pAvi;
    const int type = b1610 ? DVR_TYPE_1610 : DVR_TYPE_1600;
    // The lock object lives until the function returns, so the source stays marked as in use while
    // it is read.
    CFileInUseLock inUse;
    int fd = inUse.Acquire(m_strSourcePath) ? ::open(m_strSourcePath.c_str(), O_RDONLY | O_CLOEXEC) : -1;
    if (fd < 0) {
        AviEndJob(fd);
        return;
    }
    if (m_pExportOwner) m_pExportOwner->ShowExportProgress(true);
    const int ch = j.p.nChannel;
    std::vector<uint8_t> block(BLOCK_SIZE);
    bool end = false;
    for (int64_t blockOff = 0; !end && !JobStopped(m_bCancel, m_Worker) && blockOff < m_nSourceSize;
         blockOff += BLOCK_SIZE) {
        LoadBlockAt(fd, blockOff, block.data());
        // The loop runs only while blockOff is below the size, so the size cannot be zero here.
        // The owner is called only when the whole percent changes.
        const int percent = int(blockOff * 100 / m_nSourceSize);
        if (percent != j.nLastPercent && m_pExportOwner) m_pExportOwner->SetExportProgress(percent);
        j.nLastPercent = percent;
        BlockHeader bh;
        BlockHeader::Read(block.data(), BLOCK_SIZE, bh);
        // The header's mask tells which channels the block holds, so a block without the channel
        // is skipped unread.
        if (!(bh.wChannelMask & (1u << (ch & 15)))) continue;
        uint64_t off = BLOCK_HEADER_SIZE;
        while (!end && !JobStopped(m_bCancel, m_Worker)) {
            BlockRecord rec;
            if (off >= BLOCK_SIZE || !ReadBlockRecord(block.data(), BLOCK_SIZE, uint32_t(off), type, true, rec)) break;
            const FieldRecordHeader& h = rec.hdr;
            // The step is made before any record is skipped; otherwise a continue below would read
            // the same record for ever. The offset has 64 bits and is checked against BLOCK_SIZE
            // before it is cut to 32.
            off += h.RecordLength(type);
            if (!b1610 && h.dwTag != TAG_WLFD) break;
            const bool mine = h.nChannel == ch || (b1610 && h.Partner() == ch);
            if (!mine) continue;
            // MAX_FIELD_SIZE is the size of m_pReadBuf, into which the field is copied below.
            if (h.dwVideoSize > MAX_FIELD_SIZE) continue;
            // Split before the record, so no record is lost at a part's end.
            if (!AviSplitIfFull()) {
                end = true;
                break;
            }
            // Sound parts are taken whole up to the buffer's 65,536 bytes; a larger one is left out.
            const uint32_t audioBytes = b1610 && h.dwAudioSize <= AVI_AUDIO_BUFFER ? h.dwAudioSize : 0;
            if (audioBytes) std::memcpy(j.audio.data(), rec.pAudio, audioBytes);
            if (h.dwVideoSize > 0) {
                std::memcpy(m_pReadBuf.data(), rec.pVideo, h.dwVideoSize);
                if (b1610 && h.dwTag == TAG_WWFD) {
                    // The check sees the bytes as stored, before they are restored in place. A
                    // broken mark ends the export, but the frames written before it are kept as a
                    // finished file.
                    if (!CheckWatermarkRecord(h, m_pReadBuf.data(), h.dwVideoSize)) {
                        m_pOwner->ShowMessageBox(IDS_BROKEN_WATERMARK, MessageIcon::Exclamation, std::string());
                        end = true;
                        break;
                    }
                    RestoreWatermarkedField(h, m_pReadBuf.data(), h.dwVideoSize);
                }
                // A field that does not decode is left out together with the sound of its record.
                if (m_pOwner->DecodeField(m_pReadBuf.data(), int(h.dwVideoSize), j.src.data(), m_bPal, type, 1) != 1)
                    continue;
                const bool dual = h.IsDual(type);
                int w = 0;
                // When the record names the channel only as its partner, the picture is the right
                // half. For channel 2 with partner 5, an export of channel 5 takes the right side.
                const uint32_t* pic = ChannelPicture(j, dual, h.nChannel != ch, w);
                DvrTime t;
                DvrTimeFromSeconds(h.dwSeconds, t);
                // Type-1600 pictures are written once each, so the movie's length follows their
                // number and not the recorded times.
                const int repeats = b1610 ? j.BlockRepeats(h.dwSeconds, h.dwMicroseconds, false, j.writer.FrameCount()) : 0;
                if (!AviWriteFrame(pic, w, j.p.nSrcHeight,
                                   StampText(t.nYear, t.nMonth, t.nDay, t.nHour, t.nMinute, t.nSecond), repeats)) {
                    end = true;
                    break;
                }
            } else if (audioBytes && j.bSound && j.writer.FrameCount() > 0) {
                const int repeats = j.BlockRepeats(h.dwSeconds, h.dwMicroseconds, true, j.writer.FrameCount());
                bool ok = true;
                // The loop runs once more than repeats, so each sound-only record adds at least
                // one frame to the movie.
                for (int r = 0; r <= repeats && ok; ++r) ok = j.writer.RepeatFrame();
                if (!ok) {
                    j.bWriteFailed = true;
                    end = true;
                    break;
                }
            } else {
                continue;
            }
            // The sound follows the frames of its own record. A failed write sets bWriteFailed,
            // and AviEndJob then drops the part.
            if (audioBytes && j.bSound && !j.writer.WriteAudio(j.audio.data(), audioBytes)) {
                j.bWriteFailed = true;
                end = true;
                break;
            }
        }
    }
    AviEndJob(fd);
}

// Works through the clip's index instead of walking blocks; the decode, timing and writing steps
// are those of the block export, without sound.
void MultiReader::RunAviClipExport() {
    CAviJob& j = *m_pAvi;
    CFileInUseLock inUse;
    int fd = inUse.Acquire(m_strSourcePath) ? ::open(m_strSourcePath.c_str(), O_RDONLY | O_CLOEXEC) : -1;
    struct stat st {};
    ClipIndex idx;
    // The index is located from the file's size, so the size must be known before the index can be
    // read.
    if (fd < 0 || ::fstat(fd, &st) != 0 ||
        !ReadClipIndex(uint64_t(st.st_size), [fd](uint64_t o, void* b, size_t n) { return ReadAtFd(fd, o, b, n); },
                       idx)) {
        AviEndJob(fd);
        return;
    }
    if (m_pExportOwner) m_pExportOwner->ShowExportProgress(true);
    const int ch = j.p.nChannel;
    const int model = idx.wModelCode;
    for (uint32_t i = 0; i < idx.nCount && !JobStopped(m_bCancel, m_Worker); ++i) {
        uint8_t raw[CLIP_RECORD_HEADER_SIZE];
        ClipRecordHeader h;
        const uint64_t at = idx.positions[i];
        // An unreadable record header ends the export and keeps what was written, while a bad data
        // size further down skips just that record.
        if (ReadAtFd(fd, at, raw, sizeof(raw)) != sizeof(raw) || !ClipRecordHeader::Read(raw, sizeof(raw), h)) break;
        const int percent = int(uint64_t(i) * 100 / idx.nCount);
        if (percent != j.nLastPercent && m_pExportOwner) m_pExportOwner->SetExportProgress(percent);
        j.nLastPercent = percent;
        const bool dual = h.wDualInfo != 0 && h.IsDual();
        const int partner = h.Partner();
        // Bit 1 of nWhich stands for the record's own channel and bit 2 for the partner. With
        // nWhich 2, a record of channels 2 and 5 is exported for channel 5 but skipped for channel
        // 2.
        const bool exported = (h.nChannel == ch && (h.nWhich & 1)) || (dual && partner == ch && (h.nWhich & 2));
        if (!exported) continue;
        // The skip the header's last field asks for stays inside the record area.
        const uint32_t skip = LoadLE32(raw + 28);
        // The sum is made in 64 bits, so a huge skip or size cannot wrap round and pass the test.
        if (h.dwDataSize == 0 || h.dwDataSize > MAX_FIELD_SIZE ||
            at + CLIP_RECORD_HEADER_SIZE + uint64_t(skip) + h.dwDataSize > idx.nRecordsEnd)
            continue;
        if (ReadAtFd(fd, at + CLIP_RECORD_HEADER_SIZE + skip, m_pReadBuf.data(), h.dwDataSize) != h.dwDataSize) continue;
        // The part is changed before the repeats are computed, since these depend on the new
        // part's frame count.
        if (!AviSplitIfFull()) break;
        if (m_pOwner->DecodeField(m_pReadBuf.data(), int(h.dwDataSize), j.src.data(), m_bPal, model, 1) != 1) continue;
        int w = 0;
        // The searched channel is the right half when the partner nibble names it.
        const uint32_t* pic = ChannelPicture(j, dual, dual && partner == ch, w);
        uint32_t s = 0, us = 0;
        RecordTimeToSeconds(h, s, us);
        const int repeats = j.ClipRepeats(s, us, j.writer.FrameCount());
        if (!AviWriteFrame(pic, w, j.p.nSrcHeight, StampText(h.wYear, h.wMonth, h.wDay, h.wHour, h.wMinute, h.wSecond),
                           repeats))
            break;
    }
    AviEndJob(fd);
}

// Opens the file on the caller's thread, so a failure is known at once, and then starts the job.
// Each failure drops the file and clears the owner's running flag, which ExportAvi has set.
bool MultiReader::StartAviJob(void (MultiReader::*body)()) {
    CAviJob& j = *m_pAvi;
    if (!OpenAviFile(true)) {
        j.writer.Discard();
        if (m_pExportOwner) m_pExportOwner->SetJobRunning(false);
        return false;
    }
    // Set before the thread starts, because AviEndJob clears it there; set afterwards, it could
    // stay true for a job that has already ended.
    j.bExportRunning = true;
    if (!StartJob(body)) {
        j.bExportRunning = false;
        j.writer.Discard();
        if (m_pExportOwner) m_pExportOwner->SetJobRunning(false);
        return false;
    }
    return true;
}

bool MultiReader::StartAviExport() {
    // Both fields must be set before StartAviJob, whose sound scan reads them.
    m_nDvrType = DVR_TYPE_1610;
    m_bClipSource = false;
    return StartAviJob(&MultiReader::RunAviExport1610);
}

bool MultiReader::StartAviSimpleExport() {
    m_nDvrType = DVR_TYPE_1600;
    m_bClipSource = false;
    return StartAviJob(&MultiReader::RunAviSimpleExport);
}

bool MultiReader::StartAviClipExport() {
    // This flag alone keeps the sound scan away from a clip, since m_nDvrType still holds 1610
    // from the constructor.
    m_bClipSource = true;
    return StartAviJob(&MultiReader::RunAviClipExport);
}

// Finds out whether a file can be exported and how large its decoded pictures are. An unknown file
// returns with bOk unset and no message chosen here.
AviSourceCheck CheckAviSource(const std::string& path) {
    AviSourceCheck c;
    c.info = RecogniseRecordingFile(path);
    if (c.info.kind == RecordingKind::None) return c;
    c.nSrcHeight = c.info.bPal ? 281 : 236;
    if (c.info.kind == RecordingKind::BlockFile) {
        c.nModelCode = c.info.nDvrType == DVR_TYPE_1600 ? 1600 : 1610;
        c.nSrcWidth = c.nModelCode == 1600 ? 680 : 704;
        c.bOk = true;
        return c;
    }
    uint8_t tail[8] = {};
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    // A clip must end with the two block magic values. The size test comes first, so the offset of
    // the last 8 bytes cannot be negative.
    const bool magic = fd >= 0 && c.info.nFileSize >= 16 &&
                       ReadAtFd(fd, uint64_t(c.info.nFileSize - 8), tail, 8) == 8 && LoadLE32(tail) == BLOCK_MAGIC_1 &&
                       LoadLE32(tail + 4) == BLOCK_MAGIC_2;
    if (fd >= 0) ::close(fd);
    if (!magic) {
        c.nMessage = IDS_FILE_CORRUPTED;
        return c;
    }
    c.nModelCode = c.info.nModelCode;
    // Models 1600 and 900 decode 680 pixels wide, as the decoder does.
    c.nSrcWidth = (c.info.nModelCode == 1600 || c.info.nModelCode == 900) ? 680 : 704;
    c.bOk = true;
    return c;
}

// Checks the source, builds the parameters and starts the job that fits the file. The job goes on
// in the background after the return, so the caller must keep the reader while it runs.
std::unique_ptr<MultiReader> ExportAvi(IPlaybackOwner& owner, const AviExportRequest& req) {
    owner.SetViewMode(VIEW_AVI_EXPORT);
    // Each failure takes the view mode back; message 0 does so without a message box.
    auto fail = [&](int message) -> std::unique_ptr<MultiReader> {
        if (message) owner.ShowMessageBox(message, MessageIcon::Exclamation, std::string());
        owner.SetViewMode(VIEW_NONE);
        return nullptr;
    };
    const AviSourceCheck src = CheckAviSource(req.strSourcePath);
    if (!src.bOk) return fail(int(src.nMessage));
    const RecordingFileInfo& info = src.info;
    // The clamp keeps the index inside the size table; the channel is held to 0 to 15 in the same
    // way.
    const int si = std::clamp(req.nSizeIndex, 0, 2);
    AviExportParams p;
    p.strSourcePath = req.strSourcePath;
    p.bPal = info.bPal;
    p.nOutWidth = ImageDimensionTable[size_t(si)].nWidth;
    p.nOutHeight = ImageDimensionTable[size_t(si)].nHeight;
    p.nChannel = std::clamp(req.nChannel, 0, 15);
    p.nSrcWidth = src.nSrcWidth;
    p.nSrcHeight = src.nSrcHeight;
    p.strAviPath = req.strAviPath;
    const size_t slash = req.strAviPath.rfind('/');
    // OpenAviFile looks for this name inside the path when it names later parts, so it must be the
    // path's own ending.
    p.strAviName = slash == std::string::npos ? req.strAviPath : req.strAviPath.substr(slash + 1);
    p.nSourceSize = info.nFileSize;
    p.codec = req.codec;
    auto reader = std::make_unique<MultiReader>(p, &owner);
    // Set before the start, because a short job may clear the flag on its own thread before the
    // start call returns.
    if (auto* ex = dynamic_cast<IAviExportOwner*>(&owner)) ex->SetJobRunning(true);
    bool ok = info.kind == RecordingKind::ClipFile   ? reader->StartAviClipExport()
              : info.nDvrType == DVR_TYPE_1600       ? reader->StartAviSimpleExport()
                                                     : reader->StartAviExport();
    if (!ok) {
        reader.reset();
        return fail(0);
    }
    return reader;
}
