#pragma once
// Fixed tables of the units' wavelet field format: band geometry and coding
// order, the three canonical Huffman code sets and the escape tables. They are
// interoperability data: the units code with exactly these.
#include <array>
#include <cstdint>

constexpr int WAVELET_BAND_COUNT = 42;
constexpr int WAVELET_FIELD_WIDTH = 720;
constexpr int WAVELET_PAL_HEIGHT = 288;
constexpr int WAVELET_NTSC_HEIGHT = 243;

enum WaveletBandKind : uint8_t { BAND_H, BAND_HH, BAND_HL, BAND_LH, BAND_LL };

// Geometry of one sub-band: component (0 Y, 1 Cb, 2 Cr), pyramid level (0..5),
// kind and size.
struct WaveletBandShape {
    int nComponent;
    int nLevel;
    WaveletBandKind kind;
    int nWidth;
    int nHeight;
};

// Shape of band b (0..41) for a 288-line (bPal) or 243-line field.
WaveletBandShape WaveletBandShapeOf(int nBand, bool bPal);

// The k-th block of a field codes band g_WaveletBandOrder[k].
extern const uint8_t g_WaveletBandOrder[WAVELET_BAND_COUNT];

// A canonical code set: number of codes of each length 1..16, then the
// symbols in code order.
struct WaveletCodeSet {
    const uint8_t* pCounts;  // 16 entries
    const uint8_t* pSymbols;
    int nSymbols;
};

// 0: coefficient coder 0; 1: coder 1 in luma bands; 2: coder 1 in Cb and Cr.
extern const WaveletCodeSet g_WaveletCodeSets[3];

// One code of a table in code order: the code left-aligned in 16 bits.
struct HuffmanDecodeEntry {
    uint16_t nCode;
    uint8_t nLength;
    uint8_t nSymbol;
};

// Decode table of one code set, plus a first-level lookup on the top bits that
// gives the same entry as the bisection whenever it is unambiguous.
struct HuffmanDecodeTable {
    static constexpr int FAST_BITS = 10;
    int nEntries = 0;
    std::array<HuffmanDecodeEntry, 256> entries{};
    // Index into entries, or -1 when the top FAST_BITS bits do not settle it.
    std::array<int16_t, 1 << FAST_BITS> fast{};

    // Entry index found by bisection over the entries for a peeked 16-bit value.
    int Bisect(uint32_t nPeek) const {
        int lo = 0, hi = nEntries;
        while (hi - lo > 1) {
            int mid = (lo + hi) / 2;
            if (nPeek < entries[mid].nCode)
                hi = mid;
            else
                lo = mid;
        }
        return lo;
    }
    int Lookup(uint32_t nPeek) const {
        int i = fast[nPeek >> (16 - FAST_BITS)];
        return i >= 0 ? i : Bisect(nPeek);
    }
};

// The three decode tables, built once and shared read-only by every decoder.
const HuffmanDecodeTable& WaveletDecodeTable(int nTable);
void BuildHuffmanDecodeTable(const WaveletCodeSet& codes, HuffmanDecodeTable& table);

// Escape rows: symbol, extra bits, negative bound (value escapes only), bound.
// Row 0 only supplies the bound before row 1.
struct WaveletEscapeRow {
    int nSymbol;
    int nBits;
    int nNegBound;
    int nBound;
};
extern const WaveletEscapeRow g_RunEscapes0[4];     // coder 0 zero runs
extern const WaveletEscapeRow g_ValueEscapes0[4];   // coder 0 single values
extern const WaveletEscapeRow g_LongRunEscapes1[13];  // coder 1 long zero runs

// Error codes of a failed block (status = code + 7) and their texts.
enum WaveletBlockError : int {
    WAVELET_ERR_HUFFMAN = 1,
    WAVELET_ERR_UNEXPECTED_DELIMITER = 2,
    WAVELET_ERR_MISSING_DELIMITER = 3,
    WAVELET_ERR_UNEXPECTED_EOF = 4,
    WAVELET_ERR_MODELLER = 5,
    WAVELET_ERR_BAD_BLOCK_HEADER = 6,
};
const char* WaveletErrorText(int nCode);
