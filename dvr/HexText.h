#pragma once
// Hex digit text as units write it in setup frames and event records.
#include <cstdint>
#include <string_view>

// Value of a text of hex digits, most significant first; upper and lower case
// alike. Each character adds its code - 48 (or - 55 above '9') kept to four
// bits; higher digits shift out of the 32-bit result. Empty text gives 0.
inline uint32_t HexToInt(std::string_view text) {
    uint32_t result = 0;
    for (char ch : text) {
        int v = static_cast<unsigned char>(ch) - 48;
        if (v > 9) v -= 7;
        result = result * 16 + (static_cast<uint32_t>(v) & 0xF);
    }
    return result;
}
