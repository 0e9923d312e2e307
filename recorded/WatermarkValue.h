#pragma once
// The record integrity value: the standard CRC-32 of a stretch of a record,
// spread into 8 bytes through the nibble table.
#include <cstddef>
#include <cstdint>

// 8 bytes in file order; as a little-endian number the first 4 bytes are the low word.
using WatermarkValue = uint64_t;

// Makes sure the CRC table exists (zlib's). Called once at start-up; harmless later.
const uint32_t* BuildCrc32Table();

// The low count bits of value in reverse order (count 1..32).
uint32_t ReflectBits(uint32_t value, int count);

// Entry i of the reflected CRC-32 table, computed bit by bit (used to check the table).
uint32_t Crc32TableEntry(uint32_t i);

// Running CRC-32, kept per thread. restart begins a new CRC; the result is the
// CRC-32 of every chunk since the last restart.
uint32_t Crc32Update(const void* data, size_t length, bool restart);

WatermarkValue ExpandNibbles(uint32_t crc);
uint32_t CompactNibbles(WatermarkValue value);

void StoreWatermarkValue(uint8_t* out8, WatermarkValue value);
WatermarkValue LoadWatermarkValue(const uint8_t* in8);
