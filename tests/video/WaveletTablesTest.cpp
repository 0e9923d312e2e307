// The fixed tables against the format: code set sizes and shapes, the band
// geometry against the shape rule, and the escape and colour tables.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "video/WaveletColour.h"
#include "video/WaveletTables.h"

// Checks the constant tables the wavelet decoder works from, without decoding a stream: the three
// code sets and their lookups, the size of each band in PAL and NTSC, the coding order, the escape
// ranges and the colour conversion. Expected values are either literals or relations between
// neighbouring entries, so a changed table entry shows up here before it turns into wrong
// coefficients. The tests only read the tables and share no state, so they can run in any order.
TEST(WaveletTables, CodeSetsAreCompleteButForTheAllOnesPattern) {
    const int expectSymbols[3] = {256, 138, 138};
    const int expectLast[3] = {251, 255, 239};
    for (int t = 0; t < 3; ++t) {
        SCOPED_TRACE(t);
        const WaveletCodeSet& codes = g_WaveletCodeSets[t];
        int count = 0;
        uint32_t kraft = 0;  // in units of 2^-16
        for (int len = 1; len <= 16; ++len) {
            count += codes.pCounts[len - 1];
            // A code of length len owns 2^(16 - len) of the 65536 possible 16-bit patterns: a
            // 2-bit code adds 16384, a 16-bit code adds 1. A sum of 65535 therefore leaves exactly
            // one pattern without a code.
            kraft += codes.pCounts[len - 1] * (1u << (16 - len));
        }
        EXPECT_EQ(count, expectSymbols[t]);
        EXPECT_EQ(codes.nSymbols, expectSymbols[t]);
        EXPECT_EQ(kraft, 65535u);
        std::set<int> distinct(codes.pSymbols, codes.pSymbols + codes.nSymbols);
        EXPECT_EQ(static_cast<int>(distinct.size()), codes.nSymbols);
        const HuffmanDecodeTable& dt = WaveletDecodeTable(t);
        // An ASSERT, because the next line indexes with nEntries - 1.
        ASSERT_EQ(dt.nEntries, expectSymbols[t]);
        const HuffmanDecodeEntry& last = dt.entries[dt.nEntries - 1];
        // The last code is 0xFFFE; the uncovered 0xFFFF falls to it as well.
        EXPECT_EQ(last.nCode, 0xFFFE);
        EXPECT_EQ(last.nLength, 16);
        EXPECT_EQ(last.nSymbol, expectLast[t]);
        EXPECT_EQ(dt.Bisect(0xFFFF), dt.nEntries - 1);
        // Codes ascend and the fast lookup never disagrees with the bisection.
        for (int i = 1; i < dt.nEntries; ++i) EXPECT_LT(dt.entries[i - 1].nCode, dt.entries[i].nCode);
        // All 16-bit inputs are tried; ASSERT stops at the first mismatch instead of reporting
        // thousands.
        for (uint32_t v = 0; v < 65536; ++v) ASSERT_EQ(dt.Lookup(v), dt.Bisect(v)) << v;
    }
    // Both modeller sets code the same symbols: values, runs, escapes.
    std::set<int> expected;
    // Symbols 0 to 123 code the values and short runs. 32 is left out because it would be the
    // value 0, which symbol 65 already codes as a run of one. That makes 123 + 12 + 3 = 138
    // symbols.
    for (int s = 0; s <= 123; ++s)
        if (s != 32) expected.insert(s);
    for (int s = 239; s <= 250; ++s) expected.insert(s);
    for (int s : {253, 254, 255}) expected.insert(s);
    for (int t = 1; t < 3; ++t) {
        const WaveletCodeSet& codes = g_WaveletCodeSets[t];
        EXPECT_EQ(std::set<int>(codes.pSymbols, codes.pSymbols + codes.nSymbols), expected);
    }
    // A few codes by hand: the first codes of each set.
    EXPECT_EQ(WaveletDecodeTable(0).entries[0].nCode, 0x0000);  // 127, "00"
    EXPECT_EQ(WaveletDecodeTable(0).entries[0].nSymbol, 127);
    EXPECT_EQ(WaveletDecodeTable(0).entries[1].nCode, 0x4000);  // 129, "010"
    EXPECT_EQ(WaveletDecodeTable(2).entries[2].nCode, 0x8000);  // 30, "1000"
    EXPECT_EQ(WaveletDecodeTable(2).entries[2].nSymbol, 30);
}

TEST(WaveletTables, BandShapesFollowTheTableAndTheRule) {
    // width x height per row of bands: Y PAL, Y NTSC, chroma PAL, chroma NTSC.
    struct Row {
        int band, level;
        WaveletBandKind kind;
        int w[4], h[4];
    };
    // Odd sizes split unevenly, and the table pins which band gets the extra line: 243 rows become
    // 121 and 122, 61 become 30 and 31, and 45 columns become 22 and 23.
    const Row rows[] = {
        {0, 0, BAND_H, {360, 360, 180, 180}, {288, 243, 288, 243}},
        {3, 1, BAND_HH, {180, 180, 90, 90}, {144, 121, 144, 121}},
        {6, 1, BAND_HL, {180, 180, 90, 90}, {144, 122, 144, 122}},
        {9, 1, BAND_LH, {180, 180, 90, 90}, {144, 121, 144, 121}},
        {12, 2, BAND_HH, {90, 90, 45, 45}, {72, 61, 72, 61}},
        {15, 2, BAND_HL, {90, 90, 45, 45}, {72, 61, 72, 61}},
        {18, 2, BAND_LH, {90, 90, 45, 45}, {72, 61, 72, 61}},
        {21, 3, BAND_HH, {45, 45, 22, 22}, {36, 30, 36, 30}},
        {24, 3, BAND_HL, {45, 45, 22, 22}, {36, 31, 36, 31}},
        {27, 3, BAND_LH, {45, 45, 23, 23}, {36, 30, 36, 30}},
        {30, 4, BAND_HH, {22, 22, 11, 11}, {18, 15, 18, 15}},
        {33, 4, BAND_HL, {22, 22, 11, 11}, {18, 16, 18, 16}},
        {36, 4, BAND_LH, {23, 23, 12, 12}, {18, 15, 18, 15}},
        {39, 5, BAND_LL, {23, 23, 12, 12}, {18, 16, 18, 16}},
    };
    for (const Row& r : rows) {
        for (int c = 0; c < 3; ++c) {
            for (int pal = 0; pal < 2; ++pal) {
                const WaveletBandShape s = WaveletBandShapeOf(r.band + c, pal == 1);
                // Both chroma components share columns 2 and 3, so chroma NTSC is 2 + 1 = 3.
                const int col = (c == 0 ? 0 : 2) + (pal == 1 ? 0 : 1);
                EXPECT_EQ(s.nComponent, c);
                EXPECT_EQ(s.nLevel, r.level);
                EXPECT_EQ(s.kind, r.kind);
                EXPECT_EQ(s.nWidth, r.w[col]) << "band " << r.band + c;
                EXPECT_EQ(s.nHeight, r.h[col]) << "band " << r.band + c;
            }
        }
    }
    // The bands of a component tile its plane.
    for (int pal = 0; pal < 2; ++pal) {
        int area[3] = {};
        for (int b = 0; b < WAVELET_BAND_COUNT; ++b) {
            const WaveletBandShape s = WaveletBandShapeOf(b, pal == 1);
            area[b % 3] += s.nWidth * s.nHeight;
        }
        const int H = pal ? 288 : 243;
        // For PAL luma this is 720 x 288 = 207360. A row or column lost or counted twice in the
        // halving would change the sum.
        EXPECT_EQ(area[0], 720 * H);
        EXPECT_EQ(area[1], 360 * H);
        EXPECT_EQ(area[2], 360 * H);
    }
}

TEST(WaveletTables, BandOrderIsAPermutation) {
    std::vector<int> order(g_WaveletBandOrder, g_WaveletBandOrder + WAVELET_BAND_COUNT);
    EXPECT_EQ(order.front(), 6);
    EXPECT_EQ(order.back(), 3);
    std::sort(order.begin(), order.end());
    // After sorting, a repeated or missing band leaves some index with the wrong number.
    for (int i = 0; i < WAVELET_BAND_COUNT; ++i) EXPECT_EQ(order[i], i);
}

TEST(WaveletTables, EscapeBounds) {
    // A range with n extra bits extends the previous bound by 2^n. Entry 12 is checked apart
    // because its range is cut off at 65535.
    for (int i = 1; i < 12; ++i)
        EXPECT_EQ(g_LongRunEscapes1[i].nBound, g_LongRunEscapes1[i - 1].nBound + (1 << g_LongRunEscapes1[i].nBits));
    EXPECT_EQ(g_LongRunEscapes1[12].nBound, 65535);
    for (int i = 1; i < 12; ++i) EXPECT_EQ(g_LongRunEscapes1[i].nSymbol, 251 - i);
    for (int i = 1; i < 4; ++i) {
        // With 4, 8 and 12 extra bits the longest runs are 20, 276 and 4372.
        EXPECT_EQ(g_RunEscapes0[i].nBound, g_RunEscapes0[i - 1].nBound + (1 << g_RunEscapes0[i].nBits));
        // With 8 extra bits, 0 to 127 give 124 to 251 and 128 to 255 give -251 to -124.
        EXPECT_EQ(g_ValueEscapes0[i].nNegBound, -g_ValueEscapes0[i].nBound);
        // Each value escape covers both signs of the next magnitudes.
        EXPECT_EQ(2 * (g_ValueEscapes0[i].nBound - g_ValueEscapes0[i - 1].nBound), 1 << g_ValueEscapes0[i].nBits);
    }
}

TEST(WaveletTables, ColourTables) {
    const WaveletColourTables& t = YuvRgbTables();
    EXPECT_EQ(t.luma[128], 130);
    EXPECT_EQ(t.luma[16], 0);
    // The exact quotient is about -18.1, so rounding toward zero would give -18 instead.
    EXPECT_EQ(t.luma[0], -19);  // (-16 x 76309 + 32768) >> 16, floor
    EXPECT_EQ(t.crRed[128], 0);
    EXPECT_EQ(t.cbBlue[255], 256);
    EXPECT_EQ(t.crGreen[0], 104);
    EXPECT_EQ(t.cbGreen[255], -50);
    // Neutral chroma adds nothing, so all three channels equal luma[128] = 130 = 0x82.
    EXPECT_EQ(ConvertYCbCrPixel(128, 128, 128), 0x00828282u);
    EXPECT_EQ(ConvertYCbCrPixel(255, 128, 128), 0x00FFFFFFu);  // clamped
    EXPECT_EQ(ConvertYCbCrPixel(0, 128, 128), 0x00000000u);
    int lo = 1000, hi = -1000;
    for (int y = 0; y < 256; ++y)
        for (int c = 0; c < 256; ++c) {
            // One index serves both green offsets, since both fall as it rises and so reach their
            // extremes together.
            lo = std::min({lo, t.luma[y] + t.crRed[c], t.luma[y] + t.cbBlue[c], t.luma[y] + t.cbGreen[c] + t.crGreen[c]});
            hi = std::max({hi, t.luma[y] + t.crRed[c], t.luma[y] + t.cbBlue[c], t.luma[y] + t.cbGreen[c] + t.crGreen[c]});
        }
    EXPECT_GE(lo, -277);
    // The top is blue: luma[255] = 278 plus cbBlue[255] = 256.
    EXPECT_LE(hi, 534);
}
