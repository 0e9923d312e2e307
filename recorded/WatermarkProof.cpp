/*
 * Checks a recording record by record against the values stored with it and reports the records
 * that fail. ProbeWatermarkFile tells the file kind from its last 12 bytes or its first 56, and a
 * worker then runs the matching walk, which reaches the file and the dialog only through
 * callbacks. The controlling side steers the worker with m_bRunning, read before each record, and
 * with the m_Continue event, on which Report can wait after a finding. The walk's result then
 * decides the closing message.
 */
#include "recorded/WatermarkProof.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>

#include "platform/ByteIO.h"
#include "platform/LocalTime.h"
#include "platform/StringTable.h"
#include "platform/TextFormat.h"
#include "recorded/ClipFile.h"
#include "recorded/CodecFieldDecoder.h"
#include "recorded/FileRead.h"
#include "recorded/RecordFormat.h"
#include "recorded/WatermarkValue.h"
#include "video/WaveletCodec.h"

namespace {

// Length of the field buffers, and so also the most video or audio a block record may claim.
constexpr uint32_t kFieldBuffer = 0x10000;

std::string TimeText(int y, int mo, int d, int h, int mi, int s) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%04d/%02d/%02d-%02d:%02d:%02d", y, mo, d, h, mi, s);
    return buf;
}

std::string TimeTextOfSeconds(uint32_t seconds) {
    DvrTime t;
    // Seconds that give no date are printed as a default DvrTime, not as whatever the failed
    // conversion left.
    if (!DvrTimeFromSeconds(seconds, t)) t = DvrTime{};
    return TimeText(t.nYear, t.nMonth, t.nDay, t.nHour, t.nMinute, t.nSecond);
}

// Owns the descriptor; fd stays -1 unless a regular file was opened. Pass it by reference, since a
// copy would close the same descriptor a second time.
struct FileReader {
    int fd = -1;
    uint64_t size = 0;
    explicit FileReader(const std::string& path) {
        fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
        struct stat st {};
        if (fd >= 0 && (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode))) {
            ::close(fd);
            fd = -1;
        }
        if (fd >= 0) size = static_cast<uint64_t>(st.st_size);
    }
    ~FileReader() {
        if (fd >= 0) ::close(fd);
    }
    size_t ReadAt(uint64_t off, void* buf, size_t n) const { return ReadAtFd(fd, off, buf, n); }
};

}  // namespace

std::string WatermarkProofString(int id) {
    return id > 0 ? CStringTable::Current().LoadString(static_cast<uint32_t>(id)) : std::string();
}

std::string WatermarkProofText(int id, const std::vector<std::string>& args) {
    return id > 0 ? LoadFormatted(static_cast<uint32_t>(id), args) : std::string();
}

// True means a worker should be started. On false, lines holds the messages to show, and it is
// empty when the file could not be opened.
bool ProbeWatermarkFile(const std::string& strPath, WatermarkProbe& out) {
    out = WatermarkProbe{};
    FileReader f(strPath);
    if (f.fd < 0) return false;
    out.bOpened = true;
    out.bPal = IsPalPath(strPath);
    uint8_t tail[12] = {};
    // The tail holds the model at 0, the type at 2 and two magic words at 4 and 8. A file under 12
    // bytes has no tail and goes on to the head test, which it fails as well because 56 bytes
    // cannot be read.
    const bool haveTail = f.size >= 12 && f.ReadAt(f.size - 12, tail, 12) == 12;
    if (haveTail) {
        out.wModelCode = LoadLE16(tail);
        out.wType = LoadLE16(tail + 2);
    }
    auto invalid = [&] {
        out.lines = {IDS_WM_CORRUPTED, IDS_WM_ONLY_DOWNLOADED};
        out.wType = WATERMARK_NONE;
        return false;
    };
    if (haveTail && LoadLE32(tail + 4) == BLOCK_MAGIC_1 && LoadLE32(tail + 8) == BLOCK_MAGIC_2) {
        if (out.wType == WATERMARK_CLIP) return out.bStartWorker = true;
        // A converted disk file has no values at all: nothing can be proved.
        if (out.wType == WATERMARK_NONE || out.wType == WATERMARK_CONVERTED) {
            out.lines = {IDS_WM_NOT_WATERMARKED};
            return false;
        }
        // Both magic words with a type not handled above count as corruption.
        return invalid();
    }
    uint8_t head[56];
    // Without the magic words it can only be a block file, whose first record tag is expected at
    // offset 28, right behind the block header.
    if (f.ReadAt(0, head, sizeof head) != sizeof head || LoadLE32(head + 28) != TAG_WWFD) return invalid();
    out.wType = WATERMARK_BLOCK;
    // Only type-1610 records carry "WWFD". The zero end of the last block
    // would give model 0, for which the decoder has no picture.
    out.wModelCode = DVR_TYPE_1610;
    return out.bStartWorker = true;
}

// A record passes when the CRC over its raw header and data equals its table entry after
// CompactNibbles. A bad record does not end the walk, as each position comes from the index and
// not from the record before it.
ProofWalkResult WalkClipProof(uint64_t nFileSize, const ProofReadAt& readAt, const ProofWalkHooks& hooks) {
    ProofWalkResult res;
    ClipIndex idx;
    if (!ReadClipIndex(nFileSize, readAt, idx) || idx.wWatermarkType != CLIP_INTEGRITY_TABLE ||
        idx.integrity.size() != idx.nCount) {
        // Positions and integrity values are both indexed by k below, so a table of another length
        // makes the whole file invalid.
        res.bInvalid = true;
        return res;
    }
    std::vector<uint8_t> data(kFieldBuffer);
    const uint32_t n = idx.nCount;
    uint32_t k = 0;
    for (; k < n; ++k) {
        if (hooks.keepGoing && !hooks.keepGoing()) break;
        // Record 50 of 200 shows 25. The 64-bit product cannot overflow, and n is not 0 inside the
        // loop.
        if (hooks.percent) hooks.percent(static_cast<int>(uint64_t(k) * 100 / n));
        uint8_t raw[CLIP_RECORD_HEADER_SIZE];
        ClipRecordHeader h;
        ProofFinding f;
        const bool haveHeader = readAt(idx.positions[k], raw, sizeof raw) == sizeof raw;
        if (haveHeader) {
            ClipRecordHeader::Read(raw, sizeof raw, h);
            f.strTime = TimeText(h.wYear, h.wMonth, h.wDay, h.wHour, h.wMinute, h.wSecond);
            f.nChannel = h.nChannel;
            f.bDual = h.IsDual();
            f.nPartner = h.Partner();
        }
        // Stays false for an unreadable header, a size that does not fit or a short read, so each
        // of these counts as modified.
        bool ok = false;
        // A record whose size cannot be true is reported, not read.
        if (haveHeader && ClipRecordFits(idx, k, h) &&
            readAt(uint64_t(idx.positions[k]) + CLIP_RECORD_HEADER_SIZE, data.data(), h.dwDataSize) == h.dwDataSize) {
            // The CRC runs on from the header into the data, so a changed time or channel is found
            // as well as a changed picture.
            Crc32Update(raw, sizeof raw, true);
            ok = Crc32Update(data.data(), h.dwDataSize, false) == CompactNibbles(idx.integrity[k]);
            // Points into a buffer that the next record overwrites, so the callback has to use it
            // before it returns. A record that was not read leaves it unset.
            f.pField = data.data();
            f.nField = h.dwDataSize;
        }
        if (!ok) {
            ++res.nModified;
            if (hooks.modified) hooks.modified(f, k + 1 == n);
        }
    }
    // A stop through keepGoing leaves k below n; an index without records counts as reached.
    res.bReachedEnd = k == n;
    return res;
}

// Follows the records inside each block by their lengths. A record that breaks this chain ends
// only its own block, because the next block is read at its fixed place in the file.
ProofWalkResult WalkBlockProof(uint64_t nFileSize, const ProofReadAt& readAt, const ProofWalkHooks& hooks) {
    ProofWalkResult res;
    std::vector<uint8_t> block(BLOCK_SIZE);
    std::vector<uint8_t> field(kFieldBuffer);
    const uint32_t hs = RecordHeaderSize(DVR_TYPE_1610);
    bool stopped = false;
    for (uint64_t b = 0; b < nFileSize && !stopped; b += BLOCK_SIZE) {
        // The last block may be shorter, and n then bounds the walk so that bytes left from the
        // block before are not parsed.
        const size_t n = static_cast<size_t>(std::min<uint64_t>(BLOCK_SIZE, nFileSize - b));
        if (readAt(b, block.data(), n) != n) {
            // A file that cannot be read to its end is not proved.
            ++res.nModified;
            if (hooks.modified) hooks.modified(ProofFinding{}, false);
            return res;
        }
        // Every block is walked from offset 28, whatever its header says.
        uint64_t off = BLOCK_HEADER_SIZE;
        // The header and its extension must fit before they are read; a smaller rest ends the
        // block.
        while (off + hs + RECORD_EXT_SIZE <= n) {
            if (hooks.keepGoing && !hooks.keepGoing()) {
                stopped = true;
                break;
            }
            FieldRecordHeader h;
            FieldRecordHeader::Read(block.data() + off, n - off, DVR_TYPE_1610, h);
            // Bytes without a record tag end the block's records and are not counted as a finding.
            if (!h.IsRecordTag(DVR_TYPE_1610)) break;
            if (hooks.percent) hooks.percent(static_cast<int>((b + off + hs + RECORD_EXT_SIZE) * 100 / nFileSize));
            ProofFinding f;
            f.strTime = TimeTextOfSeconds(h.dwSeconds);
            f.nChannel = h.nChannel;
            // Dual as the block format defines it (partner nibble differs), or
            // as some units mark it (bit 7).
            f.bDual = (h.nPartner & 0x80) != 0 || (h.nPartner & 0x0F) != (h.nChannel & 0x0F);
            // The low nibble is the channel: 0x83 gives partner 3, while its bit 7 has already
            // marked the record as dual.
            f.nPartner = h.nPartner & 0x0F;
            const uint64_t len = h.RecordLength(DVR_TYPE_1610);
            // The video limit keeps the copy into field within its buffer, and off + len <= n
            // keeps the record within the bytes read.
            const bool whole = h.dwVideoSize <= kFieldBuffer && h.dwAudioSize <= kFieldBuffer && off + len <= n;
            if (!whole) {
                // Sizes that leave the block or the field buffer: the record
                // is not proved and nothing after it can be found.
                ++res.nModified;
                if (hooks.modified) hooks.modified(f, false);
                break;
            }
            const uint8_t* video = block.data() + off + hs + RECORD_EXT_SIZE + h.dwAudioSize;
            bool ok;
            if (h.dwTag == TAG_WWFD)
                ok = CheckBlockRecordWatermark(h, video, h.dwVideoSize);
            else
                ok = h.dwVideoSize == 0;  // video with no value proves nothing
            if (!ok) {
                // Restoring works on this copy, so the block stays as it was read. As in the clip
                // walk, the finding points into a buffer that is used again.
                std::memcpy(field.data(), video, h.dwVideoSize);
                if (h.dwTag == TAG_WWFD) RestoreWatermarkedField(h, field.data(), h.dwVideoSize);
                f.pField = field.data();
                f.nField = h.dwVideoSize;
                ++res.nModified;
                if (hooks.modified) hooks.modified(f, false);
            }
            off += len;
        }
    }
    // Cleared only by keepGoing; leaving a block early does not count as a stop.
    res.bReachedEnd = !stopped;
    return res;
}

CWatermarkProof::CWatermarkProof(IWatermarkProofSink& sink) : m_Sink(sink) {}

CWatermarkProof::~CWatermarkProof() { Close(); }

bool CWatermarkProof::Load(const std::string& strPath) {
    if (m_Worker.IsRunning()) return false;
    m_Worker.Stop();  // joins a worker that has ended
    // Given back below on each path that returns false, and otherwise by Work when it ends.
    m_Sink.EnableLoad(false);
    // Set here and not in Work, so that a Stop arriving before the worker's first record is not
    // undone.
    m_bRunning = true;
    m_strPath = strPath;
    WatermarkProbe probe;
    bool start = ProbeWatermarkFile(strPath, probe);
    if (probe.bOpened) m_Sink.ClearLines();
    for (int id : probe.lines) m_Sink.AddLine(WatermarkProofString(id));
    if (!start) {
        m_bRunning = false;
        m_Sink.EnableLoad(true);
        return false;
    }
    m_wModelCode = probe.wModelCode;
    m_bPal = probe.bPal;
    m_Sink.SetImageFormat(m_wModelCode, m_bPal);
    // An earlier Stop or Continue may have left the event set, and the first finding would then
    // not wait.
    m_Continue.Reset();
    m_nModified = 0;
    m_bReachedEnd = false;
    const uint16_t type = probe.wType;
    // The type is captured by value, because the worker can outlive this call and its locals.
    if (!m_Worker.Start([this, type] { Work(type); })) {
        m_Sink.EnableLoad(true);
        return false;
    }
    return true;
}

// The flag falls before the event is set, so a worker woken in Report finds it false at its next
// keepGoing. This does not wait for the worker, which still adds its closing message.
void CWatermarkProof::Stop() {
    m_bRunning = false;
    m_Continue.Set();
}

void CWatermarkProof::Continue() { m_Continue.Set(); }

void CWatermarkProof::Close() {
    Stop();
    // A worker waiting in Report could not be joined, so the event is set again to wake it.
    m_Worker.Stop([this] { m_Continue.Set(); });
}

// Shows one finding and may hold the worker until Continue or Stop. The picture, field and codec
// belong to Work and are reused from one finding to the next.
void CWatermarkProof::Report(const ProofFinding& f, bool bLast, bool bWaitAfterLast, std::vector<uint32_t>& picture,
                             std::vector<uint8_t>& field, CWaveletCodec& codec) {
    bool shown = false;
    if (f.pField && f.nField > 0 && f.nField <= field.size()) {
        // The finding's bytes are read-only here, so the decoder is given a copy; the size test
        // above keeps that copy within field.
        std::memcpy(field.data(), f.pField, f.nField);
        if (DecodeFieldLocked(codec, field.data(), static_cast<int>(f.nField), picture.data(), m_bPal, m_wModelCode, 1) ==
            1) {
            m_Sink.DrawFrame(f.bDual, 0, picture.data());
            shown = true;
        }
    }
    // Channels count from 0 in the record and from 1 in the text, so channel 0 is shown as 1.
    if (f.bDual)
        m_Sink.AddLine(WatermarkProofText(IDS_WM_MODIFIED_DUAL, {f.strTime, std::to_string(f.nChannel + 1),
                                                                 std::to_string(f.nPartner + 1)}));
    else
        m_Sink.AddLine(WatermarkProofText(IDS_WM_MODIFIED, {f.strTime, std::to_string(f.nChannel + 1)}));
    if (!shown) m_Sink.AddLine(WatermarkProofString(IDS_WM_CANNOT_DISPLAY));
    // A stopped run does not wait, and neither does the last record of a clip, so its closing
    // message follows at once.
    if (m_bRunning && (!bLast || bWaitAfterLast)) {
        m_Sink.EnableContinue(true);
        m_Continue.Wait();
        m_Sink.EnableContinue(false);
    }
    m_Sink.ClearView();
}

void CWatermarkProof::Work(uint16_t wType) {
    CWaveletCodec codec;
    std::vector<uint32_t> picture(WAVELET_OUTPUT_VALUES);
    std::vector<uint8_t> field(kFieldBuffer);
    // The worker opens the path again for itself; if that fails now, the file is reported like a
    // corrupted one.
    FileReader file(m_strPath);
    ProofWalkResult res;
    if (file.fd < 0) {
        res.bInvalid = true;
    } else {
        ProofWalkHooks hooks;
        hooks.keepGoing = [this] { return m_bRunning.load(); };
        hooks.percent = [this](int p) { m_Sink.ShowPercent(p); };
        // The clip worker does not wait after the file's last record; the
        // block worker waits after every modified record.
        const bool waitAfterLast = wType == WATERMARK_BLOCK;
        hooks.modified = [&](const ProofFinding& f, bool last) {
            Report(f, last, waitAfterLast, picture, field, codec);
        };
        auto readAt = [&file](uint64_t off, void* buf, size_t n) { return file.ReadAt(off, buf, n); };
        res = wType == WATERMARK_CLIP ? WalkClipProof(file.size, readAt, hooks) : WalkBlockProof(file.size, readAt, hooks);
    }
    m_nModified = res.nModified;
    m_bReachedEnd = res.bReachedEnd && !res.bInvalid;
    // The order of these tests matters: a modified record outweighs a stop, and the proved message
    // needs a walk to the end without a finding.
    if (res.bInvalid) {
        m_Sink.AddLine(WatermarkProofString(IDS_WM_CORRUPTED));
        m_Sink.AddLine(WatermarkProofString(IDS_WM_ONLY_DOWNLOADED));
    } else if (res.nModified > 0) {
        m_Sink.AddLine(WatermarkProofText(IDS_WM_NOT_PROVED, {std::to_string(res.nModified)}));
    } else if (res.bReachedEnd) {
        m_Sink.AddLine(WatermarkProofString(IDS_WM_PROVED));
    } else {
        // Stopped with nothing found yet: not everything was checked.
        m_Sink.AddLine(WatermarkProofString(IDS_WM_STOPPED));
    }
    m_Sink.EnableLoad(true);
    // The walks report progress from positions before a record's end, so the full 100 is shown
    // here, and only after a complete walk.
    if (m_bReachedEnd) m_Sink.ShowPercent(100);
    m_bRunning = false;
}
