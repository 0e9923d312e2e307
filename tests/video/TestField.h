#pragma once
// Builds compressed test fields: a field whose three low bands hold one
// constant each and whose other bands are empty decodes to a flat picture of
// luma 128 + dy, Cb 128 + dcb, Cr 128 + dcr.
#include <cstdint>
#include <stdexcept>
#include <vector>

#include "video/WaveletTables.h"

namespace testfield {

class BitWriter {
public:
    void Put(uint32_t value, int nBits) {
        for (int i = nBits - 1; i >= 0; --i) {
            m_nWord = (m_nWord << 1) | ((value >> i) & 1u);
            if (++m_nBits == 32) Flush();
        }
    }
    // Pads the current word with zero bits.
    void Align() {
        if (m_nBits) Put(0, 32 - m_nBits);
    }
    void Word(uint32_t w) {
        Align();
        Put(w, 32);
    }
    std::vector<uint8_t> m_Bytes;

private:
    void Flush() {
        for (int i = 0; i < 4; ++i) m_Bytes.push_back(static_cast<uint8_t>(m_nWord >> (8 * i)));
        m_nWord = 0;
        m_nBits = 0;
    }
    uint32_t m_nWord = 0;
    int m_nBits = 0;
};

// dy, dcb, dcr in -100..100 (0 leaves that component's band empty); far from
// the longest code, so no data word is all ones (which could read as a delimiter).
inline std::vector<uint8_t> MakeFlatField(int dy, int dcb, int dcr, bool bPal) {
    const HuffmanDecodeTable& table = WaveletDecodeTable(0);
    auto putSymbol = [&](BitWriter& w, int symbol) {
        for (int i = 0; i < table.nEntries; ++i) {
            if (table.entries[i].nSymbol == symbol) {
                const int len = table.entries[i].nLength;
                w.Put(table.entries[i].nCode >> (16 - len), len);
                return;
            }
        }
        throw std::runtime_error("no code for symbol");
    };
    BitWriter w;
    w.Word(0xFFFFFFFFu);
    w.Put(0x40, 8);
    w.Put(0, 8);
    for (int i = 0; i < 14; ++i) w.Put(0, 8);
    const int offsets[3] = {dy, dcb, dcr};
    for (int k = 0; k < WAVELET_BAND_COUNT; ++k) {
        const int band = g_WaveletBandOrder[k];
        if (k > 0) w.Word(0xFFFFFFFFu);
        const bool bLow = band >= 39;
        const int v = bLow ? offsets[band % 3] : 0;
        if (v == 0) {
            w.Put(0x8F, 8);
            w.Put(0, 16);
            w.Align();
            continue;
        }
        // Quantiser 256: a coefficient c becomes 64 c, which packs to byte 128 + c.
        w.Put(0x81, 8);
        w.Put(256, 16);
        const WaveletBandShape shape = WaveletBandShapeOf(band, bPal);
        for (int i = 0; i < shape.nWidth * shape.nHeight; ++i) putSymbol(w, v + 128);
        w.Align();
    }
    return w.m_Bytes;
}

// A field with every band coded like a camera picture's: small pseudo-random
// coefficients, sparse in the fine bands (long zero runs) and dense in the
// coarse ones. About 25 KB, a textured picture, and a decoder cost
// close to a real field's.
inline std::vector<uint8_t> MakeNoisyField(uint32_t nSeed, bool bPal) {
    const HuffmanDecodeTable& table = WaveletDecodeTable(0);
    int codeOf[256][2] = {};
    for (int i = 0; i < table.nEntries; ++i) {
        codeOf[table.entries[i].nSymbol][0] = table.entries[i].nCode >> (16 - table.entries[i].nLength);
        codeOf[table.entries[i].nSymbol][1] = table.entries[i].nLength;
    }
    uint32_t x = nSeed * 2654435761u + 12345u;
    auto next = [&x] {
        x ^= x << 13;
        x ^= x >> 17;
        x ^= x << 5;
        return x;
    };
    BitWriter w;
    auto sym = [&](int s) { w.Put(static_cast<uint32_t>(codeOf[s][0]), codeOf[s][1]); };
    auto run = [&](int r) {
        while (r > 0) {
            if (r >= 277) {
                const int chunk = r > 4372 ? 4372 : r;
                sym(4);
                w.Put(static_cast<uint32_t>(chunk - 277), 12);
                r -= chunk;
            } else if (r >= 21) {
                sym(3);
                w.Put(static_cast<uint32_t>(r - 21), 8);
                r = 0;
            } else if (r >= 5) {
                const int chunk = r > 20 ? 20 : r;
                sym(2);
                w.Put(static_cast<uint32_t>(chunk - 5), 4);
                r -= chunk;
            } else {
                sym(251 + r);  // 252..255: runs of 1..4
                r = 0;
            }
        }
    };
    w.Word(0xFFFFFFFFu);
    w.Put(0x40 + (nSeed & 1), 8);
    w.Put(0, 8);
    for (int i = 0; i < 14; ++i) w.Put(0, 8);
    // Share of non-zero coefficients per level: the finest level is sparsest.
    static const uint32_t kPermille[6] = {6, 25, 100, 250, 450, 1000};
    for (int k = 0; k < WAVELET_BAND_COUNT; ++k) {
        const int band = g_WaveletBandOrder[k];
        if (k > 0) w.Word(0xFFFFFFFFu);
        const WaveletBandShape shape = WaveletBandShapeOf(band, bPal);
        const bool bLow = band >= 39;
        w.Put(0x81, 8);
        w.Put(bLow ? 256 : 64, 16);
        const int n = shape.nWidth * shape.nHeight;
        const int base = bLow ? static_cast<int>(nSeed % 80) - 40 : 0;
        int zeros = 0;
        for (int i = 0; i < n; ++i) {
            int v;
            if (bLow) {
                v = base + static_cast<int>(next() % 21) - 10;
            } else if (next() % 1000 < kPermille[shape.nLevel]) {
                v = static_cast<int>(next() % 13) - 6;
            } else {
                v = 0;
            }
            if (v == 0) {
                ++zeros;
                continue;
            }
            run(zeros);
            zeros = 0;
            sym(v + 128);
        }
        run(zeros);
        w.Align();
    }
    return w.m_Bytes;
}

}  // namespace testfield
