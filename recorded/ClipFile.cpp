/*
 * Converts clip file structures between bytes and fields and checks them against the file size.
 * ReadClipIndex comes first and yields the record positions; a header read at one of them then
 * goes through ClipRecordFits before its data size is relied on. The time functions share one
 * fixed text layout, so what FormatTimeText writes for a four-digit year can be read back by
 * ParseTimeText.
 */
#include "recorded/ClipFile.h"

#include <cstdio>
#include <cstring>

#include "platform/ByteIO.h"
#include "platform/LocalTime.h"
#include "recorded/RecordFormat.h"

// The time is eight little-endian words in the first 16 bytes. Bytes 18, 19 and 28 to 31 are not
// read. With too few bytes out stays untouched.
bool ClipRecordHeader::Read(const uint8_t* p, size_t n, ClipRecordHeader& out) {
    if (n < CLIP_RECORD_HEADER_SIZE) return false;
    uint16_t* t[8] = {&out.wYear, &out.wMonth, &out.wDayOfWeek, &out.wDay,
                      &out.wHour, &out.wMinute, &out.wSecond, &out.wMilliseconds};
    for (int i = 0; i < 8; ++i) *t[i] = LoadLE16(p + 2 * i);
    out.nChannel = p[16];
    out.nWhich = p[17];
    out.wStatus = LoadLE16(p + 20);
    out.wDualInfo = LoadLE16(p + 22);
    out.dwDataSize = LoadLE32(p + 24);
    return true;
}

// The caller provides 32 bytes. Clearing them first is what leaves the reserved ones at 0.
void ClipRecordHeader::Write(uint8_t* p) const {
    std::memset(p, 0, CLIP_RECORD_HEADER_SIZE);
    const uint16_t t[8] = {wYear, wMonth, wDayOfWeek, wDay, wHour, wMinute, wSecond, wMilliseconds};
    for (int i = 0; i < 8; ++i) StoreLE16(p + 2 * i, t[i]);
    p[16] = nChannel;
    p[17] = nWhich;
    StoreLE16(p + 20, wStatus);
    StoreLE16(p + 22, wDualInfo);
    StoreLE32(p + 24, dwDataSize);
}

bool IsClipModelCode(int model) { return model == 1610 || model == 1600 || model == 910 || model == 900; }

bool ReadClipIndex(uint64_t fileSize, const std::function<size_t(uint64_t, void*, size_t)>& readAt, ClipIndex& out,
                   std::string* why) {
    auto fail = [&](const char* text) {
        if (why) *why = text;
        return false;
    };
    // Results of an earlier call are dropped at once. A later failure can leave out partly filled,
    // so it counts only when true is returned.
    out = ClipIndex{};
    if (fileSize < CLIP_TRAILER_FIXED_SIZE) return fail("file shorter than a trailer");
    uint8_t tail[CLIP_TRAILER_FIXED_SIZE];
    if (readAt(fileSize - CLIP_TRAILER_FIXED_SIZE, tail, sizeof(tail)) != sizeof(tail)) return fail("trailer unreadable");
    if (LoadLE32(tail + 8) != BLOCK_MAGIC_1 || LoadLE32(tail + 12) != BLOCK_MAGIC_2) return fail("no clip magic");
    out.nCount = LoadLE32(tail);
    out.wModelCode = LoadLE16(tail + 4);
    out.wWatermarkType = LoadLE16(tail + 6);
    if (!IsClipModelCode(out.wModelCode)) return fail("unknown model code");
    if (out.nCount == 0) return fail("no records");
    // Widened to 64 bits so that the products below cannot wrap, even with the largest 32-bit
    // count.
    const uint64_t n = out.nCount;
    // Each record takes 4 bytes in the position table and, with integrity values, 8 more.
    const uint64_t perRecord = out.wWatermarkType == CLIP_INTEGRITY_TABLE ? 12 : 4;
    // Every record needs at least its header before the tables.
    if (n * (perRecord + CLIP_RECORD_HEADER_SIZE) > fileSize - CLIP_TRAILER_FIXED_SIZE)
        return fail("record count does not fit the file");
    // The integrity table, if present, lies before the position table, and the fixed part comes
    // last. For 10,000 bytes and 10 records with integrity values, positions start at 9,944 and
    // the records end at 9,864. The size check above keeps these subtractions from going below
    // zero.
    const uint64_t posTable = fileSize - CLIP_TRAILER_FIXED_SIZE - 4 * n;
    out.nRecordsEnd = fileSize - CLIP_TRAILER_FIXED_SIZE - perRecord * n;
    std::vector<uint8_t> raw(4 * n);
    if (readAt(posTable, raw.data(), raw.size()) != raw.size()) return fail("position table unreadable");
    out.positions.resize(n);
    for (uint64_t i = 0; i < n; ++i) {
        uint32_t pos = LoadLE32(raw.data() + 4 * i);
        // Added in 64 bits, so a position near the 32-bit limit cannot wrap. With the records
        // ending at 9,864, the last position accepted is 9,832.
        if (uint64_t(pos) + CLIP_RECORD_HEADER_SIZE > out.nRecordsEnd) return fail("record position outside the file");
        out.positions[i] = pos;
    }
    if (out.wWatermarkType == CLIP_INTEGRITY_TABLE) {
        raw.resize(8 * n);
        if (readAt(out.nRecordsEnd, raw.data(), raw.size()) != raw.size()) return fail("integrity table unreadable");
        out.integrity.resize(n);
        for (uint64_t i = 0; i < n; ++i) {
            uint64_t v = 0;
            for (int b = 0; b < 8; ++b) v |= uint64_t(raw[8 * i + b]) << (8 * b);
            out.integrity[i] = v;
        }
    }
    return true;
}

// With the records ending at 9,864, a record at 9,800 may hold 32 bytes of data but not 33.
bool ClipRecordFits(const ClipIndex& idx, uint32_t i, const ClipRecordHeader& hdr) {
    if (i >= idx.positions.size()) return false;
    if (hdr.dwDataSize == 0 || hdr.dwDataSize > CLIP_MAX_DATA_SIZE) return false;
    return uint64_t(idx.positions[i]) + CLIP_RECORD_HEADER_SIZE + hdr.dwDataSize <= idx.nRecordsEnd;
}

namespace {
// Reads exactly n digits and writes out only when all of them are digits. The callers ask for 4 at
// most, so the value fits 16 bits.
bool Digits(const std::string& s, size_t at, size_t n, uint16_t& out) {
    if (at + n > s.size()) return false;
    unsigned v = 0;
    for (size_t i = at; i < at + n; ++i) {
        if (s[i] < '0' || s[i] > '9') return false;
        v = v * 10 + unsigned(s[i] - '0');
    }
    out = static_cast<uint16_t>(v);
    return true;
}
}  // namespace

// In "2024/03/07   14:05:09" the hour starts at 13 because of the three blanks. Only the digit
// positions are looked at. A failure leaves the fields before it already set; weekday and
// milliseconds are not touched.
bool ParseTimeText(const std::string& text, ClipRecordHeader& hdr) {
    return Digits(text, 0, 4, hdr.wYear) && Digits(text, 5, 2, hdr.wMonth) && Digits(text, 8, 2, hdr.wDay) &&
           Digits(text, 13, 2, hdr.wHour) && Digits(text, 16, 2, hdr.wMinute) && Digits(text, 19, 2, hdr.wSecond);
}

// The widths and the three blanks have to agree with the offsets in ParseTimeText.
std::string FormatTimeText(int year, int month, int day, int hour, int minute, int second) {
    char buf[64];
    std::snprintf(buf, sizeof(buf), "%04d/%02d/%02d   %02d:%02d:%02d", year, month, day, hour, minute, second);
    return buf;
}

std::string TimeTextFromSeconds(uint32_t seconds) {
    // The recorded seconds are the DVR's wall clock: convert with no offset.
    DvrTime t;
    DvrTimeFromSeconds(seconds, t);
    return FormatTimeText(t.nYear, t.nMonth, t.nDay, t.nHour, t.nMinute, t.nSecond);
}
