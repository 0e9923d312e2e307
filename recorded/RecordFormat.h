#pragma once
// Block files: 131,072-byte blocks, each a 28-byte header followed by
// video-field records back to back. Every reader here checks each size and
// offset against the block before using it, so a walk never leaves its block.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

constexpr uint32_t BLOCK_SIZE = 0x20000;
constexpr uint32_t BLOCK_HEADER_SIZE = 28;
constexpr uint32_t RECORD_EXT_SIZE = 44;
constexpr uint32_t MAX_FIELD_SIZE = 0x10000;  // larger video data marks a malformed record

constexpr uint32_t FourCC(char a, char b, char c, char d) {
    return static_cast<uint32_t>(static_cast<uint8_t>(a)) | (static_cast<uint32_t>(static_cast<uint8_t>(b)) << 8) |
           (static_cast<uint32_t>(static_cast<uint8_t>(c)) << 16) | (static_cast<uint32_t>(static_cast<uint8_t>(d)) << 24);
}
constexpr uint32_t BLOCK_MAGIC_1 = FourCC('K', 'A', 'V', '_');
constexpr uint32_t BLOCK_MAGIC_2 = FourCC('B', 'L', 'C', 'K');
constexpr uint32_t TAG_WLFD = FourCC('W', 'L', 'F', 'D');
constexpr uint32_t TAG_WWFD = FourCC('W', 'W', 'F', 'D');

constexpr int DVR_TYPE_1600 = 1600;
constexpr int DVR_TYPE_1610 = 1610;

// Record header length of a DVR type: 24 (1600) or 28 (1610).
constexpr uint32_t RecordHeaderSize(int dvrType) { return dvrType == DVR_TYPE_1600 ? 24 : 28; }

struct BlockHeader {
    uint32_t dwMagic1 = 0;
    uint32_t dwMagic2 = 0;
    uint8_t nRecordCount = 0;
    uint32_t dwLastRecordOffset = 0;
    uint16_t wChannelMask = 0;

    bool HasMagic() const { return dwMagic1 == BLOCK_MAGIC_1 && dwMagic2 == BLOCK_MAGIC_2; }
    // False when fewer than 28 bytes are given.
    static bool Read(const uint8_t* p, size_t n, BlockHeader& out);
    void Write(uint8_t* p28) const;  // reserved bytes written as 0
};

struct FieldRecordHeader {
    uint32_t dwTag = 0;
    uint8_t nChannel = 0;
    uint8_t nInterval = 0;
    uint16_t wReserved6 = 0;  // carried unchanged
    uint32_t dwVideoSize = 0;
    uint32_t dwAudioSize = 0;
    uint32_t dwSeconds = 0;
    uint32_t dwMicroseconds = 0;
    uint16_t wReserved24 = 0;  // type 1610 only, carried unchanged
    uint8_t nPartner = 0;      // type 1610 only: low 4 bits
    uint8_t nFlags = 0;        // type 1610 only

    static constexpr uint8_t FLAG_AUDIO_12K = 0x10;
    static constexpr uint8_t FLAG_PARITY_41 = 0x20;

    bool IsRecordTag(int dvrType) const {
        return dwTag == TAG_WLFD || (dvrType != DVR_TYPE_1600 && dwTag == TAG_WWFD);
    }
    // Type 1610 only: the partner channel differs from the channel.
    bool IsDual(int dvrType) const { return dvrType != DVR_TYPE_1600 && (nPartner & 0x0F) != (nChannel & 0x0F); }
    int Partner() const { return nPartner & 0x0F; }
    // Header + extension + audio + video, in 64 bits so no size can wrap.
    uint64_t RecordLength(int dvrType) const {
        return uint64_t(RecordHeaderSize(dvrType)) + RECORD_EXT_SIZE + dwAudioSize + dwVideoSize;
    }
    static bool Read(const uint8_t* p, size_t n, int dvrType, FieldRecordHeader& out);
    void Write(uint8_t* p, int dvrType) const;
};

struct FieldRecordExt {
    int32_t nPrevOffset = -1;
    uint16_t wStatus = 0;
    uint8_t rest[38] = {};  // carried unchanged

    static bool Read(const uint8_t* p, size_t n, FieldRecordExt& out);
    void Write(uint8_t* p44) const;
};

// One record located inside a block buffer.
struct BlockRecord {
    uint32_t nOffset = 0;  // from the block's first byte
    FieldRecordHeader hdr;
    FieldRecordExt ext;
    const uint8_t* pAudio = nullptr;
    const uint8_t* pVideo = nullptr;
};

// Reads the record at offset of a block buffer of blockLen bytes (at most one
// block). False when its header or extension does not lie inside, or its tag is
// no record tag. When bWhole is set the audio and video must fit too.
bool ReadBlockRecord(const uint8_t* block, size_t blockLen, uint32_t offset, int dvrType, bool bWhole,
                     BlockRecord& out);

// Forward walk from offset 28 until a position holds no whole record. visit may
// return false to stop. Returns the number of records visited.
int WalkBlockForward(const uint8_t* block, size_t blockLen, int dvrType,
                     const std::function<bool(const BlockRecord&)>& visit);

// Backward walk from the header's last-record offset along the previous-record
// offsets. Each step must go strictly back and stay at or after offset 28, so a
// corrupt offset can neither loop nor leave the block.
int WalkBlockBackward(const uint8_t* block, size_t blockLen, int dvrType,
                      const std::function<bool(const BlockRecord&)>& visit);

// Recognition of a recording file.
enum class RecordingKind { None, BlockFile, ClipFile };
struct RecordingFileInfo {
    RecordingKind kind = RecordingKind::None;
    int nDvrType = 0;     // block files: 1600 or 1610
    int nModelCode = 0;   // clip files: the 16-bit value 12 bytes before the end
    bool bPal = false;    // from the name alone
    int64_t nFileSize = 0;
};
// The video standard is taken from the name: last three characters "603" is PAL.
bool IsPalPath(const std::string& path);
// Type test over the file's first bytes (at least what the file holds, up to one block).
RecordingFileInfo RecogniseRecording(const uint8_t* head, size_t headLen, int64_t fileSize, const uint8_t* tail12,
                                     size_t tailLen);
// Opens and tests the file; kind None when it cannot be read or is empty.
RecordingFileInfo RecogniseRecordingFile(const std::string& path);

// The covered stretch of a watermarked record's video data: from the 30th word
// equal to 0xFFFFFFFF at offsets 24, 28, ... up to (not including) the 31st.
bool FindWatermarkSpan(const uint8_t* video, size_t size, size_t& begin, size_t& end);
// True when a "WWFD" record is intact.
bool CheckBlockRecordWatermark(const FieldRecordHeader& hdr, const uint8_t* video, size_t size);
// Stores the integrity value in video bytes 0..7, sets "WWFD" and the parity
// flag. Video size 0: true, nothing changed. No covered stretch: false, nothing changed.
bool WatermarkBlockRecord(FieldRecordHeader& hdr, uint8_t* video, size_t size);
// Puts back the delimiter and parity word that the value replaced.
void RestoreWatermarkedField(const FieldRecordHeader& hdr, uint8_t* video, size_t size);
