#pragma once
// Clip files: 32-byte record headers each followed by one compressed field,
// then a trailer that indexes the records from the end of the file.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

constexpr uint32_t CLIP_RECORD_HEADER_SIZE = 32;
constexpr uint32_t CLIP_TRAILER_FIXED_SIZE = 16;  // count, model, type, magic
constexpr uint32_t CLIP_MAX_RECORDS = 40000;
constexpr uint32_t CLIP_MAX_DATA_SIZE = 0x10000;

enum ClipWatermarkType : uint16_t { CLIP_NO_INTEGRITY = 0, CLIP_INTEGRITY_TABLE = 1, CLIP_CONVERTED_DISK = 2 };

struct ClipRecordHeader {
    // SYSTEMTIME order
    uint16_t wYear = 0, wMonth = 0, wDayOfWeek = 0, wDay = 0, wHour = 0, wMinute = 0, wSecond = 0, wMilliseconds = 0;
    uint8_t nChannel = 0;
    uint8_t nWhich = 0;  // bit 0 own channel shown, bit 1 partner shown
    uint16_t wStatus = 0;
    uint16_t wDualInfo = 0;  // 0x80 or more: dual field, low nibble the partner
    uint32_t dwDataSize = 0;

    bool IsDual() const { return wDualInfo >= 0x80; }
    int Partner() const { return wDualInfo & 0x0F; }
    // With a dual field the own channel is the right half when the partner nibble names it.
    bool OwnIsRight() const { return IsDual() && Partner() == nChannel; }

    static bool Read(const uint8_t* p, size_t n, ClipRecordHeader& out);
    void Write(uint8_t* p32) const;  // reserved fields 0
};

// The trailer's index, validated against the file it came from.
struct ClipIndex {
    uint32_t nCount = 0;
    uint16_t wModelCode = 0;
    uint16_t wWatermarkType = 0;
    std::vector<uint32_t> positions;     // record header offsets
    std::vector<uint64_t> integrity;     // with CLIP_INTEGRITY_TABLE
    uint64_t nRecordsEnd = 0;            // where the trailer begins: no record reaches past it
};

bool IsClipModelCode(int model);

// Reads the trailer through readAt(offset, buffer, length) -> bytes read. It is
// refused (false, why set) when the magic or model code is wrong, N is 0, the
// tables do not fit the file, or a position leaves no room for a record header
// before the trailer. Record sizes are checked as each record is read.
bool ReadClipIndex(uint64_t fileSize, const std::function<size_t(uint64_t, void*, size_t)>& readAt, ClipIndex& out,
                   std::string* why = nullptr);

// Does the record at index i (header already read) fit: data size 1..65,536 and
// the data ends at or before the trailer.
bool ClipRecordFits(const ClipIndex& idx, uint32_t i, const ClipRecordHeader& hdr);

// Parses "%04d/%02d/%02d   %02d:%02d:%02d" by character positions; false when too short.
bool ParseTimeText(const std::string& text, ClipRecordHeader& hdr);
std::string FormatTimeText(int year, int month, int day, int hour, int minute, int second);
// Seconds since 1970 of the DVR wall clock, shown with no time-zone offset.
std::string TimeTextFromSeconds(uint32_t seconds);
