/*
 * Turns stretches of data into a CRC-32 and spreads that number over 8 bytes, one table byte per
 * nibble. Crc32Update keeps its running value per thread, so the chunks of one CRC must come from
 * one thread, with no other CRC started in between. ExpandNibbles and CompactNibbles convert the
 * number, and the Store and Load pair moves it to and from bytes, lowest first.
 */
#include "recorded/WatermarkValue.h"

#include <zlib.h>

#include "recorded/NibbleTable.h"

namespace {
// zlib's form of the running value (already complemented), so that it can be
// handed back to crc32_z for the next chunk.
thread_local uLong t_nRunningCrc = 0;
}  // namespace

const uint32_t* BuildCrc32Table() {
    static_assert(sizeof(z_crc_t) == sizeof(uint32_t));
    return reinterpret_cast<const uint32_t*>(get_crc_table());
}

uint32_t ReflectBits(uint32_t value, int count) {
    uint32_t out = 0;
    for (int i = 0; i < count; ++i)
        if (value & (1u << i)) out |= 1u << (count - 1 - i);
    return out;
}

uint32_t Crc32TableEntry(uint32_t i) {
    uint32_t r = ReflectBits(i, 8) << 24;
    for (int k = 0; k < 8; ++k) r = (r & 0x80000000u) ? (r << 1) ^ 0x04C11DB7u : (r << 1);
    return ReflectBits(r, 32);
}

uint32_t Crc32Update(const void* data, size_t length, bool restart) {
    if (restart) t_nRunningCrc = crc32_z(0, Z_NULL, 0);
    // An empty chunk is skipped because crc32_z restarts at 0 when given a null buffer, which
    // would lose the running value.
    if (length) t_nRunningCrc = crc32_z(t_nRunningCrc, static_cast<const Bytef*>(data), length);
    return static_cast<uint32_t>(t_nRunningCrc);
}

// Low nibble first: for 0x12345678 the lowest byte is 0x78, so entry 8 fills bits 0 to 7 and entry
// 7 bits 8 to 15.
WatermarkValue ExpandNibbles(uint32_t crc) {
    WatermarkValue v = 0;
    for (int i = 0; i < 4; ++i) {
        uint8_t c = static_cast<uint8_t>(crc >> (8 * i));
        v |= static_cast<WatermarkValue>(g_NibbleTable[c & 0x0F]) << (16 * i);
        v |= static_cast<WatermarkValue>(g_NibbleTable[c >> 4]) << (16 * i + 8);
    }
    return v;
}

uint32_t CompactNibbles(WatermarkValue value) {
    uint32_t out = 0;
    for (int i = 0; i < 8; ++i) out |= static_cast<uint32_t>(g_InverseNibbleTable[(value >> (8 * i)) & 0xFF]) << (4 * i);
    return out;
}

void StoreWatermarkValue(uint8_t* out8, WatermarkValue value) {
    for (int i = 0; i < 8; ++i) out8[i] = static_cast<uint8_t>(value >> (8 * i));
}

WatermarkValue LoadWatermarkValue(const uint8_t* in8) {
    WatermarkValue v = 0;
    for (int i = 0; i < 8; ++i) v |= static_cast<WatermarkValue>(in8[i]) << (8 * i);
    return v;
}
