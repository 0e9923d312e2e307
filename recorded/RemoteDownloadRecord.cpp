/*
 * Builds the request texts, reads the replies and packs records into blocks, all in memory.
 * ReadBackupRecord checks a reply body and yields pointers into it; CDownloadBlockPacker copies
 * those bytes, so the body may go once Add returns. FinishBlock then completes the header, and
 * WatermarkBlockRecords can walk the result. The packer must be cleared before it takes the
 * records of the next block.
 */
#include "recorded/RemoteDownloadRecord.h"

#include <cstring>

#include "dvr/HexText.h"
#include "dvr/ReplyHeaders.h"
#include "platform/ByteIO.h"
#include "platform/DataFiles.h"
#include "setup/SetupReply.h"

namespace {
bool IsHexDigit(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }
// True for an empty text, so callers check the length first.
bool AllHex(std::string_view s) {
    for (char c : s)
        if (!IsHexDigit(c)) return false;
    return true;
}
// Folds ASCII letters only, independent of the locale.
bool EqualNoCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        char x = a[i], y = b[i];
        if (x >= 'a' && x <= 'z') x = static_cast<char>(x - 32);
        if (y >= 'a' && y <= 'z') y = static_cast<char>(y - 32);
        if (x != y) return false;
    }
    return true;
}
}  // namespace

std::string BackupTimeQuery(const std::string& strStart, const std::string& strEnd, bool bEventPartition,
                            uint16_t wMask) {
    std::string q = "Backuptime" + strStart + strEnd + (bEventPartition ? "1:" : "0:");
    // Bit 0 comes first: mask 0x0005 gives "1010000000000000".
    for (int ch = 0; ch < 16; ++ch) q.push_back((wMask >> ch) & 1 ? '1' : '0');
    return q;
}

std::string BackupStreamQuery(uint16_t wMask) {
    // A full mask 0xFFFF becomes 0x3FFFF, so the text reads "Channel262143Direct0Accel0".
    return "Channel" + std::to_string(static_cast<uint32_t>(wMask) | 0x30000u) + "Direct0Accel0";
}

bool IsDownloadTimeText(const std::string& text) {
    // The length test comes first and makes text[14] valid.
    if (text.size() != 15 || text[14] != ':') return false;
    for (size_t i = 0; i < 14; ++i)
        if (text[i] < '0' || text[i] > '9') return false;
    return true;
}

std::string DownloadFileName(const std::string& strFolder, const std::string& strStart, const std::string& strEnd,
                             bool bNtsc) {
    std::string name = strStart.substr(0, 14) + "_" + strEnd.substr(0, 14) + (bNtsc ? ".602" : ".603");
    return JoinPath(strFolder, name);
}

std::optional<std::string> RetCode(std::string_view headers) {
    auto w = HeaderWindow(headers, "RetString:", 2);
    if (!w) return std::nullopt;
    return std::string(*w);
}

BackupReply ClassifyBackupReply(std::string_view headers) {
    auto code = RetCode(headers);
    if (!code) return BackupReply::NoRetString;
    if (*code == "ok") return BackupReply::Record;
    if (*code == "-1") return BackupReply::End;
    if (*code == "-4") return BackupReply::Reconnect;
    return BackupReply::Unknown;
}

// Fills out only when it returns Ok. The length is tested before any field is read, so the tag and
// both sizes lie inside the body.
BackupRecordStatus ReadBackupRecord(const uint8_t* body, size_t size, BackupRecord& out) {
    ByteReader r(body, size);
    uint32_t tag = 0, video = 0, audio = 0;
    if (size < BACKUP_RECORD_FIXED_SIZE) return BackupRecordStatus::Short;
    r.U32(tag);
    // A stored garbage tag would end every walk of the block there.
    if (tag != TAG_WLFD && tag != TAG_WWFD) return BackupRecordStatus::BadTag;
    // The video size is at offset 8 and the audio size at 12, while in the body the audio bytes
    // come before the video.
    r.Seek(8);
    r.U32(video);
    r.U32(audio);
    if (video > BACKUP_MAX_PART || audio > BACKUP_MAX_PART) return BackupRecordStatus::Oversized;
    // Two parts can each pass their own limit and still be too big together: 65,536 + 65,536 + 72
    // = 131,144, more than the 131,044 an empty block can take.
    if (uint64_t(BACKUP_RECORD_FIXED_SIZE) + audio + video > BACKUP_MAX_RECORD) return BackupRecordStatus::Oversized;
    // The subtraction cannot wrap, since a body under 72 bytes was turned away above.
    if (size - BACKUP_RECORD_FIXED_SIZE < uint64_t(audio) + video) return BackupRecordStatus::Short;
    out.pHeader = body;
    out.pExt = body + BACKUP_RECORD_HEADER_SIZE;
    out.pAudio = body + BACKUP_RECORD_FIXED_SIZE;
    out.nAudio = audio;
    out.pVideo = out.pAudio + audio;
    out.nVideo = video;
    return BackupRecordStatus::Ok;
}

std::string BackupSizeAnswer(std::string_view headers) {
    if (auto frame = ParseSetupReply(headers, true)) {
        std::string_view f = *frame;
        if (f.size() >= 20 && EqualNoCase(f.substr(0, 4), "D008") && AllHex(f.substr(4, 16))) {
            if (f.size() >= 22 && AllHex(f.substr(20, 2))) {
                // The checksum is the low byte of the sum of the first ten bytes. For "D008" and
                // "0010000000000000" that is D0 + 08 + 10 = E8. A mismatch gives an empty answer
                // and does not try the fixed-place form below.
                unsigned sum = 0;
                for (size_t k = 0; k < 10; ++k) sum += HexToInt(f.substr(2 * k, 2));
                if ((sum & 0xFF) != HexToInt(f.substr(20, 2))) return {};
            }
            return std::string(f.substr(4, 16));
        }
    }
    // The form some units give: the size at a fixed place in the header.
    size_t at = headers.find("RetString:");
    if (at == std::string_view::npos || headers.size() < at + 17 + 16) return {};
    std::string_view s = headers.substr(at + 17, 16);
    return AllHex(s) ? std::string(s) : std::string();
}

// "0010000000000000" holds the bytes 00, 10, 00 and so on, which gives 0x1000 or 4,096. With the
// top bit set the result is negative, and the download treats that as no data.
int64_t BackupSizeFromAnswer(std::string_view answer16) {
    uint64_t v = 0;
    for (size_t k = 0; k < 8 && 2 * k + 2 <= answer16.size(); ++k)
        v |= uint64_t(HexToInt(answer16.substr(2 * k, 2))) << (8 * k);
    return static_cast<int64_t>(v);
}

CDownloadBlockPacker::CDownloadBlockPacker(uint16_t wChannelMask) : m_Block(BLOCK_SIZE, 0), m_wMask(wChannelMask) {}

// The zeros matter: a shorter block would otherwise carry old records behind its last one, and the
// walk in WatermarkBlockRecords could run into them.
void CDownloadBlockPacker::Clear() {
    std::memset(m_Block.data(), 0, m_Block.size());
    m_nFill = BLOCK_HEADER_SIZE;
    m_nPrev = -1;
    m_nLast = 0;
    m_nCount = 0;
}

bool CDownloadBlockPacker::Fits(uint32_t nRecordSize) const {
    // The sum is taken in 64 bits so that a huge record size cannot wrap and seem to fit.
    return m_nCount < BACKUP_MAX_BLOCK_RECORDS && uint64_t(m_nFill) + nRecordSize <= BLOCK_SIZE;
}

void CDownloadBlockPacker::Add(const BackupRecord& rec) {
    uint8_t* p = m_Block.data() + m_nFill;
    std::memcpy(p, rec.pHeader, BACKUP_RECORD_HEADER_SIZE);
    std::memcpy(p + BACKUP_RECORD_HEADER_SIZE, rec.pExt, RECORD_EXT_SIZE);
    // Must follow the copy of the extension, whose first four bytes it replaces. If the first
    // record is 1,000 bytes long, it stores -1 and the second, at 1,028, stores 28.
    StoreLE32(p + BACKUP_RECORD_HEADER_SIZE, static_cast<uint32_t>(m_nPrev));
    if (rec.nAudio) std::memcpy(p + BACKUP_RECORD_FIXED_SIZE, rec.pAudio, rec.nAudio);
    if (rec.nVideo) std::memcpy(p + BACKUP_RECORD_FIXED_SIZE + rec.nAudio, rec.pVideo, rec.nVideo);
    m_nPrev = static_cast<int32_t>(m_nFill);
    m_nLast = m_nFill;
    m_nFill += rec.Size();
    ++m_nCount;
}

// Hands out the packer's own buffer, which the caller may change in place until the next Clear or
// Add. The count fits its one byte because Fits stops at 255 records.
uint8_t* CDownloadBlockPacker::FinishBlock() {
    BlockHeader bh;
    bh.dwMagic1 = BLOCK_MAGIC_1;
    bh.dwMagic2 = BLOCK_MAGIC_2;
    bh.nRecordCount = static_cast<uint8_t>(m_nCount);
    bh.dwLastRecordOffset = m_nLast;
    bh.wChannelMask = m_wMask;
    bh.Write(m_Block.data());
    return m_Block.data();
}

bool WatermarkBlockRecords(uint8_t* block) {
    bool all = true;
    uint64_t off = BLOCK_HEADER_SIZE;
    // The walk ends at the first place without a record tag, normally the zeroed rest of the
    // block, or at a record that would reach past the block's end.
    while (off + BACKUP_RECORD_FIXED_SIZE <= BLOCK_SIZE) {
        FieldRecordHeader h;
        FieldRecordHeader::Read(block + off, BLOCK_SIZE - off, DVR_TYPE_1610, h);
        if (!h.IsRecordTag(DVR_TYPE_1610)) break;
        uint64_t len = h.RecordLength(DVR_TYPE_1610);
        if (off + len > BLOCK_SIZE) break;
        // Other records, those tagged "WWFD", are stepped over and do not affect the result.
        if (h.dwTag == TAG_WLFD) {
            uint8_t* video = block + off + BACKUP_RECORD_FIXED_SIZE + h.dwAudioSize;
            // A record without a covered stretch stays "WLFD"; the ones after
            // it are still watermarked.
            if (WatermarkBlockRecord(h, video, h.dwVideoSize))
                h.Write(block + off, DVR_TYPE_1610);
            else
                all = false;
        }
        off += len;
    }
    return all;
}
