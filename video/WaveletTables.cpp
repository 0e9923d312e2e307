/*
 * Supplies the fixed data of the wavelet decoder: the geometry of each subband, the band order,
 * three prefix code sets, the escape rows and the error texts. The code sets are stored compactly
 * as counts per code length plus symbols in code order, and BuildHuffmanDecodeTable expands them
 * into sorted entries with a prefix lookup in front. Callers get the expanded tables through
 * WaveletDecodeTable, which builds all three on its first call. The counts and symbols of a set
 * depend on each other's order, so they can only be changed together.
 */
#include "video/WaveletTables.h"

// Bands interleave the three components, so nBand % 3 gives the component. Bands 0 to 2 are level
// 0, 3 to 38 are levels 1 to 4 with nine bands each, and 39 to 41 are the LL bands. Band 20, for
// example, is component 2: at level 2 its base is 11, and 11 + 9 makes it the LH band.
WaveletBandShape WaveletBandShapeOf(int nBand, bool bPal) {
    const int c = nBand % 3;
    const int H = bPal ? WAVELET_PAL_HEIGHT : WAVELET_NTSC_HEIGHT;
    const int Wc = c == 0 ? WAVELET_FIELD_WIDTH : WAVELET_FIELD_WIDTH / 2;
    // Level 0 is split only horizontally, so its high band keeps the full field height.
    if (nBand < 3) return {c, 0, BAND_H, Wc / 2, H};
    int w = Wc - Wc / 2, h = H;
    for (int l = 1; l <= 4; ++l) {
        // The low half takes the extra sample of an odd size, matching the ceil(n/2) low and
        // floor(n/2) high samples the synthesis expects. A luma width of 720 leaves 360, 180, 90
        // and 45, and level 4 then splits 45 into 23 low and 22 high.
        const int hw = w / 2, lw = w - hw, hh = h / 2, lh = h - hh;
        const int base = c + 9 * (l - 1);
        if (nBand == base + 3) return {c, l, BAND_HH, hw, hh};
        if (nBand == base + 6) return {c, l, BAND_HL, hw, lh};
        if (nBand == base + 9) return {c, l, BAND_LH, lw, hh};
        // Only the low part is split again, so both sizes must shrink before the next level is
        // tested.
        w = lw;
        h = lh;
    }
    // No range check is made: a number above 38 that matched no level ends here with the size left
    // after four splits.
    return {c, 5, BAND_LL, w, h};
}

// A permutation of 0 to 41, each band number occurring exactly once.
const uint8_t g_WaveletBandOrder[WAVELET_BAND_COUNT] = {
    6,  9,  20, 22, 19, 23, 17, 25, 16, 26, 14, 28, 13, 29, 11, 31, 10, 32, 8,  34, 7,
    35, 5,  37, 4,  38, 2,  40, 1,  41, 0,  39, 12, 36, 15, 33, 18, 30, 21, 27, 24, 3,
};

// Code set 1 (256 symbols).
static const uint8_t kCounts1[16] = {0, 1, 2, 2, 6, 6, 4, 8, 5, 10, 10, 10, 13, 1, 1, 177};
static const uint8_t kSymbols1[256] = {
    127,  // length 2
    129, 252,  // length 3
    126, 130,  // length 4
    2, 124, 125, 131, 132, 253,  // length 5
    122, 123, 133, 134, 254, 255,  // length 6
    120, 121, 135, 136,  // length 7
    3, 117, 118, 119, 137, 138, 139, 140,  // length 8
    114, 115, 116, 141, 142,  // length 9
    111, 112, 113, 143, 144, 145, 146, 147, 148, 152,  // length 10
    102, 105, 106, 107, 108, 109, 110, 149, 150, 151,  // length 11
    100, 101, 103, 104, 153, 154, 155, 156, 157, 158,  // length 12
    91, 93, 94, 95, 96, 97, 98, 99, 159, 160, 161, 162, 164,  // length 13
    165,  // length 14
    167,  // length 15
    190, 79, 85, 92, 163, 166, 170, 171, 176, 177, 178, 189, 191, 77, 81, 84,  // length 16
    86, 88, 89, 90, 168, 169, 172, 173, 179, 180, 181, 182, 187, 0, 66, 69,
    71, 76, 87, 174, 175, 183, 185, 188, 1, 4, 5, 6, 7, 8, 9, 10,
    11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24, 25, 26,
    27, 28, 29, 30, 31, 32, 33, 34, 35, 36, 37, 38, 39, 40, 41, 42,
    43, 44, 45, 46, 47, 48, 49, 50, 51, 52, 53, 54, 55, 56, 57, 58,
    59, 60, 61, 62, 63, 64, 65, 67, 68, 70, 72, 73, 74, 75, 78, 80,
    82, 83, 128, 184, 186, 192, 193, 194, 195, 196, 197, 198, 199, 200, 201, 202,
    203, 204, 205, 206, 207, 208, 209, 210, 211, 212, 213, 214, 215, 216, 217, 218,
    219, 220, 221, 222, 223, 224, 225, 226, 227, 228, 229, 230, 231, 232, 233, 234,
    235, 236, 237, 238, 239, 240, 241, 242, 243, 244, 245, 246, 247, 248, 249, 250,
    251,
};
// Code set 2 (138 symbols).
static const uint8_t kCounts2[16] = {0, 2, 1, 1, 3, 5, 6, 10, 14, 12, 23, 13, 4, 1, 0, 43};
static const uint8_t kSymbols2[138] = {
    31, 33,  // length 2
    65,  // length 3
    66,  // length 4
    30, 34, 67,  // length 5
    29, 35, 68, 69, 70,  // length 6
    28, 36, 71, 72, 73, 74,  // length 7
    27, 37, 75, 76, 77, 78, 79, 80, 244, 245,  // length 8
    26, 38, 81, 82, 83, 84, 85, 86, 87, 88, 89, 246, 247, 248,  // length 9
    25, 39, 90, 91, 92, 93, 94, 95, 96, 97, 98, 249,  // length 10
    23, 24, 40, 41, 42, 99, 100, 101, 102, 103, 104, 105, 106, 107, 108, 109,  // length 11
    110, 111, 112, 113, 114, 243, 250,
    21, 22, 43, 115, 116, 117, 118, 119, 120, 121, 122, 123, 242,  // length 12
    19, 20, 44, 240,  // length 13
    241,  // length 14
    253, 17, 18, 45, 46, 47, 16, 14, 15, 48, 49, 239, 13, 50, 51, 54,  // length 16
    0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 52, 53, 55,
    56, 57, 58, 59, 60, 61, 62, 63, 64, 254, 255,
};
// Code set 3 (138 symbols).
static const uint8_t kCounts3[16] = {0, 2, 0, 3, 1, 5, 8, 15, 20, 27, 25, 10, 11, 9, 1, 1};
static const uint8_t kSymbols3[138] = {
    31, 33,  // length 2
    30, 34, 65,  // length 4
    66,  // length 5
    29, 35, 67, 68, 69,  // length 6
    27, 28, 36, 37, 70, 71, 72, 73,  // length 7
    25, 26, 38, 74, 75, 76, 77, 78, 79, 80, 81, 83, 246, 247, 253,  // length 8
    23, 24, 39, 40, 41, 82, 84, 85, 86, 87, 88, 89, 91, 93, 94, 244,  // length 9
    245, 248, 249, 255,
    20, 21, 22, 42, 43, 44, 45, 90, 92, 95, 96, 97, 98, 99, 101, 102,  // length 10
    103, 107, 108, 114, 115, 117, 118, 119, 243, 250, 254,
    13, 15, 16, 17, 18, 19, 46, 47, 48, 49, 100, 104, 105, 106, 109, 110,  // length 11
    111, 112, 113, 116, 120, 121, 122, 123, 242,
    11, 12, 14, 50, 51, 53, 54, 56, 240, 241,  // length 12
    2, 6, 7, 8, 9, 10, 52, 55, 57, 58, 62,  // length 13
    0, 1, 3, 4, 5, 59, 60, 61, 63,  // length 14
    64,  // length 15
    239,  // length 16
};

// Indexed from 0, so code set 1 is element 0. Each symbol count equals the sum of the set's
// sixteen length counts.
const WaveletCodeSet g_WaveletCodeSets[3] = {
    {kCounts1, kSymbols1, 256},
    {kCounts2, kSymbols2, 138},
    {kCounts3, kSymbols3, 138},
};

// Assigns canonical codes: consecutive values within a length, then a shift to the next length.
// Set 1 starts with 00 for 127, 010 and 011 for 129 and 252, then 1000 and 1001 for 126 and 130.
// Codes are stored left-aligned in 16 bits, here 0x0000, 0x4000, 0x6000, 0x8000 and 0x9000, so the
// entries come out in ascending order.
void BuildHuffmanDecodeTable(const WaveletCodeSet& codes, HuffmanDecodeTable& table) {
    int n = 0;
    uint32_t code = 0;
    for (int len = 1; len <= 16; ++len) {
        for (int i = 0; i < codes.pCounts[len - 1] && n < codes.nSymbols; ++i, ++n, ++code)
            table.entries[n] = {static_cast<uint16_t>(code << (16 - len)), static_cast<uint8_t>(len), codes.pSymbols[n]};
        // Runs for lengths without codes too, since every length adds one bit to the running code.
        code <<= 1;
    }
    table.nEntries = n;
    // The bisection is monotone in the peeked value: when both ends of a range
    // of low bits give the same short entry, every value in between does too.
    constexpr int low = 16 - HuffmanDecodeTable::FAST_BITS;
    // Tests the lowest and highest 16-bit values sharing each prefix. The entries must be complete
    // by now because Bisect searches them.
    for (uint32_t top = 0; top < (1u << HuffmanDecodeTable::FAST_BITS); ++top) {
        const int a = table.Bisect(top << low);
        const int b = table.Bisect((top << low) | ((1u << low) - 1));
        // The length test ensures the prefix holds the whole code; -1 marks prefixes the fast
        // table can't settle alone.
        table.fast[top] = (a == b && table.entries[a].nLength <= HuffmanDecodeTable::FAST_BITS)
                              ? static_cast<int16_t>(a)
                              : static_cast<int16_t>(-1);
    }
}

const HuffmanDecodeTable& WaveletDecodeTable(int nTable) {
    // Initialisation of a local static runs once, even with concurrent first calls, and the
    // returned reference stays valid afterwards. nTable must be 0 to 2.
    static const std::array<HuffmanDecodeTable, 3> s_tables = [] {
        std::array<HuffmanDecodeTable, 3> t;
        for (int i = 0; i < 3; ++i) BuildHuffmanDecodeTable(g_WaveletCodeSets[i], t[i]);
        return t;
    }();
    return s_tables[nTable];
}

// Each upper limit adds two to the power of the second column to the one before: 4 + 16 = 20, 20 +
// 256 = 276, 276 + 4096 = 4372.
const WaveletEscapeRow g_RunEscapes0[4] = {
    {-1, 0, 0, 4},
    {2, 4, 0, 20},
    {3, 8, 0, 276},
    {4, 12, 0, 4372},
};

// The ranges are symmetric, so each side grows by half the power of two: 123 + 128 = 251, 251 +
// 2048 = 2299, 2299 + 32768 = 35067.
const WaveletEscapeRow g_ValueEscapes0[4] = {
    {-1, 0, -123, 123},
    {0, 8, -251, 251},
    {1, 12, -2299, 2299},
    {128, 16, -35067, 35067},
};

// Limits grow as in g_RunEscapes0, for example 59 + 2 = 61 and 2105 + 16384 = 18489, except that
// the last is capped at 65535.
const WaveletEscapeRow g_LongRunEscapes1[13] = {
    {-1, 0, 0, 59},      {250, 1, 0, 61},    {249, 2, 0, 65},    {248, 3, 0, 73},     {247, 4, 0, 89},
    {246, 5, 0, 121},    {245, 6, 0, 185},   {244, 7, 0, 313},   {243, 8, 0, 569},    {242, 9, 0, 1081},
    {241, 10, 0, 2105},  {240, 14, 0, 18489}, {239, 16, 0, 65535},
};

// Returns string literals, which the caller must not free. Any code outside 1 to 6, including 0,
// gets the default text.
const char* WaveletErrorText(int nCode) {
    switch (nCode) {
    case 1: return "Huffman Error";
    case 2: return "Unexpected Delimiter";
    case 3: return "Missing Delimiter";
    case 4: return "Unexpected Eof";
    case 5: return "Modeller Error";
    case 6: return "Bad Block Header";
    default: return "============== U N K N O W N   E R R O R ===============";
    }
}
