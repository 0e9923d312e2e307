#pragma once
// Builders for hand-made fields.
#include <cstdint>
#include <vector>

#include "video/WaveletEncoder.h"

// Word 0 the delimiter, then the 16 header bytes (first byte, second byte,
// 14 zero bytes).
inline WaveletBitWriter FieldHeader(uint32_t first = 0x40, uint32_t second = 0) {
    WaveletBitWriter w;
    w.PutWord(0xFFFFFFFFu);
    w.Put(first, 8);
    w.Put(second, 8);
    for (int i = 0; i < 14; ++i) w.Put(0, 8);
    return w;
}

// Empty blocks for bands k0..k1-1 of the coding order, delimiters between.
inline void EmptyBlocks(WaveletBitWriter& w, int k0, int k1, uint16_t quant = 0) {
    for (int k = k0; k < k1; ++k) {
        if (k > 0) w.PutWord(0xFFFFFFFFu);
        w.Put(0x8F, 8);
        w.Put(quant, 16);
        w.Pad();
    }
}

inline std::vector<uint8_t> EmptyField(int parity = 0) {
    WaveletBitWriter w = FieldHeader(0x40u | static_cast<uint32_t>(parity));
    EmptyBlocks(w, 0, 42);
    return w.Bytes();
}
