#pragma once
// The one table that spreads a CRC-32 into an 8-byte integrity value, one
// nibble a byte. Every writer and checker of integrity values uses these bytes:
// changing them makes every watermarked recording fail its proof.
#include <array>
#include <cstdint>

inline constexpr std::array<uint8_t, 16> g_NibbleTable = {0x3A, 0xC5, 0x61, 0x9E, 0x17, 0xE8, 0x4D, 0xB2,
                                                          0x70, 0x8F, 0x26, 0xD9, 0x0B, 0xF4, 0x53, 0xAC};

// Byte value -> its index in g_NibbleTable; 0 for a byte that is no entry.
inline constexpr std::array<uint8_t, 256> g_InverseNibbleTable = [] {
    std::array<uint8_t, 256> inv{};
    for (uint8_t i = 0; i < 16; ++i) inv[g_NibbleTable[i]] = i;
    return inv;
}();
