#pragma once
// The wire side of a remote download, without the network: the requests'
// texts, the reply codes, the one record a stream reply carries, the size
// answer, and the packing of records into 128 KB blocks.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "recorded/RecordFormat.h"

constexpr uint32_t BACKUP_RECORD_HEADER_SIZE = 28;  // FieldRecordHeader of type 1610
constexpr uint32_t BACKUP_RECORD_FIXED_SIZE = BACKUP_RECORD_HEADER_SIZE + RECORD_EXT_SIZE;
constexpr uint32_t BACKUP_MAX_PART = 0x10000;                            // audio or video
constexpr uint32_t BACKUP_MAX_RECORD = BLOCK_SIZE - BLOCK_HEADER_SIZE;   // 131,044
constexpr uint32_t BACKUP_MAX_BLOCK_RECORDS = 255;                       // the header's count is one byte

// "Backuptime" + start + end + "0:" or "1:" + 16 characters '0'/'1', channel 1 first.
std::string BackupTimeQuery(const std::string& strStart, const std::string& strEnd, bool bEventPartition,
                            uint16_t wMask);
// "Channel%dDirect0Accel0" of the mask OR 0x30000.
std::string BackupStreamQuery(uint16_t wMask);
// Start and end texts: 14 digits and the closing ':'.
bool IsDownloadTimeText(const std::string& text);
// "<folder>/<start>_<end>.602" (".603" for PAL), the texts without their ':'.
std::string DownloadFileName(const std::string& strFolder, const std::string& strStart, const std::string& strEnd,
                             bool bNtsc);

// The two characters one blank after "RetString:"; nothing without the header.
std::optional<std::string> RetCode(std::string_view headers);

enum class BackupReply { Record, End, Reconnect, Unknown, NoRetString };
// "ok" a record, "-1" the end of the range, "-4" connect again; any other code
// is no record (nothing of its body is read).
BackupReply ClassifyBackupReply(std::string_view headers);

// One record in a stream reply's body, pointing into it.
struct BackupRecord {
    const uint8_t* pHeader = nullptr;  // 28 bytes
    const uint8_t* pExt = nullptr;     // 44 bytes
    const uint8_t* pAudio = nullptr;
    const uint8_t* pVideo = nullptr;
    uint32_t nAudio = 0;
    uint32_t nVideo = 0;
    uint32_t Size() const { return BACKUP_RECORD_FIXED_SIZE + nAudio + nVideo; }
};
enum class BackupRecordStatus { Ok, Short, Oversized, BadTag };
// Checks the tag ("WLFD" or "WWFD"), each size against 65,536, the whole
// record against an empty block, and the body against the sizes. Bytes after
// the record are ignored.
BackupRecordStatus ReadBackupRecord(const uint8_t* body, size_t size, BackupRecord& out);

// The size answer of the "D0" Get. First as the setup Get reply: after "OK"
// and one separator the frame "D0", "08", 16 hex digits (a checksum after
// them must match); when the reply does not have that form, the 16
// characters 17 after the start of "RetString:". Empty when neither holds
// 16 hex digits.
std::string BackupSizeAnswer(std::string_view headers);
// The 16 hex digits as 8 bytes, least significant first, read as a signed size.
int64_t BackupSizeFromAnswer(std::string_view answer16);

// The block being filled: records from offset 28 on, each one's
// previous-record offset set to the record before it (-1 for the first).
class CDownloadBlockPacker {
public:
    explicit CDownloadBlockPacker(uint16_t wChannelMask = 0);
    void SetChannelMask(uint16_t wMask) { m_wMask = wMask; }
    void Clear();
    // Room for a record of that size and fewer than 255 records.
    bool Fits(uint32_t nRecordSize) const;
    // The caller made sure it fits.
    void Add(const BackupRecord& rec);
    uint32_t FillPosition() const { return m_nFill; }
    uint32_t RecordCount() const { return m_nCount; }
    // The whole block with its header (magic, count, last-record offset, mask).
    uint8_t* FinishBlock();

private:
    std::vector<uint8_t> m_Block;
    uint32_t m_nFill = BLOCK_HEADER_SIZE;
    int32_t m_nPrev = -1;
    uint32_t m_nLast = 0;
    uint32_t m_nCount = 0;
    uint16_t m_wMask = 0;
};

// Watermarks every "WLFD" record of a finished block in order. A record with
// no covered stretch keeps "WLFD" and the walk goes on with the next one.
// False when some record could not be watermarked.
bool WatermarkBlockRecords(uint8_t* block);
