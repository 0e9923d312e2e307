// The vector paths against the scalar reference, bit for bit, on random and
// extreme planes of every shape the pyramid uses.
#include <gtest/gtest.h>

#include <random>
#include <set>

#include "tests/video/WaveletTestUtil.h"
#include "video/WaveletColour.h"
#include "video/WaveletOutput.h"
#include "video/WaveletReferenceDecode.h"
#include "video/WaveletSynthesis.h"

namespace {

std::vector<WaveletSimdLevel> Levels() {
    std::vector<WaveletSimdLevel> v;
    if (WaveletSimdSupported() >= WAVELET_SIMD_SSE2) v.push_back(WAVELET_SIMD_SSE2);
    if (WaveletSimdSupported() >= WAVELET_SIMD_AVX2) v.push_back(WAVELET_SIMD_AVX2);
    if (WaveletSimdSupported() >= WAVELET_SIMD_AVX512) v.push_back(WAVELET_SIMD_AVX512);
    return v;
}

// (low, high) sizes of every synthesis the pyramid does, rows and columns,
// plus a few more.
std::set<std::pair<int, int>> Sizes() {
    std::set<std::pair<int, int>> s;
    for (int pal = 0; pal < 2; ++pal)
        for (int b = 0; b < WAVELET_BAND_COUNT; ++b) {
            const WaveletBandShape sh = WaveletBandShapeOf(b, pal == 1);
            const int n = sh.nWidth * 2, m = sh.nHeight * 2;
            s.insert({n - n / 2, n / 2});
            s.insert({n + 1 - (n + 1) / 2, (n + 1) / 2});
            s.insert({m - m / 2, m / 2});
            s.insert({m + 1 - (m + 1) / 2, (m + 1) / 2});
        }
    for (int n = 8; n <= 40; ++n) s.insert({n - n / 2, n / 2});
    // Every length on to 400: the long rows mirror their ends in registers,
    // which depends on where each line ends within its last vectors.
    for (int n = 40; n <= 400; ++n) s.insert({n - n / 2, n / 2});
    return s;
}

enum Fill { RANDOM, MAX, MIN, ALTERNATE, SMALL };

void FillPlane(std::vector<int16_t>& v, Fill f, std::mt19937& rng) {
    for (size_t i = 0; i < v.size(); ++i) {
        switch (f) {
        case RANDOM: v[i] = static_cast<int16_t>(rng() >> 16); break;
        case MAX: v[i] = 32767; break;
        case MIN: v[i] = -32768; break;
        case ALTERNATE: v[i] = (i * 7 + i / 3) % 2 ? 32767 : -32768; break;
        case SMALL: v[i] = static_cast<int16_t>(static_cast<int>(rng() % 2001) - 1000); break;
        }
    }
}

}  // namespace

TEST(WaveletSimd, SynthesisMatchesScalar) {
    const auto levels = Levels();
    if (levels.empty()) GTEST_SKIP() << "no vector path on this processor";
    std::mt19937 rng(99);
    for (const auto& [nLow, nHigh] : Sizes()) {
        const int n = nLow + nHigh;
        const int other = 5 + static_cast<int>(rng() % 40);  // rows or columns across
        for (Fill fill : {RANDOM, MAX, MIN, ALTERNATE, SMALL}) {
            std::vector<int16_t> lo(static_cast<size_t>(nLow) * other), hi(static_cast<size_t>(nHigh) * other);
            FillPlane(lo, fill, rng);
            FillPlane(hi, fill == MAX ? MIN : fill, rng);
            // Rows whose high part is all zero take a shorter path.
            if (fill == SMALL)
                for (int r = 1; r < other; r += 2) std::fill_n(hi.begin() + static_cast<ptrdiff_t>(r) * nHigh, nHigh, 0);
            std::vector<int16_t> ref(static_cast<size_t>(n) * other), got(ref.size());
            // Input scales as the dequantisation uses them, wrapping ones too.
            for (const auto& [ls, hs] : {std::pair{1, 1}, std::pair{1, 7}, std::pair{-3, 1000}, std::pair{8192, -8192}}) {
                WaveletSynthRows(WAVELET_SIMD_NONE, lo.data(), nLow, ls, hi.data(), nHigh, hs, nLow, nHigh, other,
                                 ref.data(), n);
                for (WaveletSimdLevel level : levels) {
                    std::fill(got.begin(), got.end(), int16_t{0x5555});
                    WaveletSynthRows(level, lo.data(), nLow, ls, hi.data(), nHigh, hs, nLow, nHigh, other, got.data(),
                                     n);
                    ASSERT_EQ(got, ref) << "rows " << nLow << "+" << nHigh << " level " << level << " fill " << fill
                                        << " scales " << ls << "," << hs;
                }
            }
            // Columns: nLow rows over nHigh rows, `other` wide.
            WaveletSynthColumns(WAVELET_SIMD_NONE, lo.data(), hi.data(), nLow, nHigh, other, ref.data());
            for (WaveletSimdLevel level : levels) {
                std::fill(got.begin(), got.end(), int16_t{0x5555});
                WaveletSynthColumns(level, lo.data(), hi.data(), nLow, nHigh, other, got.data());
                ASSERT_EQ(got, ref) << "columns " << nLow << "+" << nHigh << " level " << level << " fill " << fill;
            }
        }
    }
}

// Columns wide enough for the walks that take two strips at a time, with the
// last pair overlapping the one before, and odd and even row counts.
TEST(WaveletSimd, WideColumnsMatchScalar) {
    const auto levels = Levels();
    if (levels.empty()) GTEST_SKIP() << "no vector path on this processor";
    std::mt19937 rng(7);
    for (int cols : {32, 63, 64, 65, 96, 127, 128, 129, 180, 200, 360})
        for (const auto& [nLow, nHigh] : {std::pair{4, 4}, std::pair{9, 8}, std::pair{37, 36}, std::pair{144, 144}})
            for (Fill fill : {RANDOM, ALTERNATE}) {
                std::vector<int16_t> lo(static_cast<size_t>(nLow) * cols), hi(static_cast<size_t>(nHigh) * cols);
                FillPlane(lo, fill, rng);
                FillPlane(hi, RANDOM, rng);
                std::vector<int16_t> ref(static_cast<size_t>(nLow + nHigh) * cols), got(ref.size());
                WaveletSynthColumns(WAVELET_SIMD_NONE, lo.data(), hi.data(), nLow, nHigh, cols, ref.data());
                for (WaveletSimdLevel level : levels) {
                    std::fill(got.begin(), got.end(), int16_t{0x5555});
                    WaveletSynthColumns(level, lo.data(), hi.data(), nLow, nHigh, cols, got.data());
                    ASSERT_EQ(got, ref) << cols << " columns of " << nLow << "+" << nHigh << " level " << level;
                }
            }
}

// Rows read from and written into wider planes, as the pyramid does: nothing
// between a row's end and the next row's start may be touched.
TEST(WaveletSimd, RowsKeepToTheirStrides) {
    const auto levels = Levels();
    if (levels.empty()) GTEST_SKIP() << "no vector path on this processor";
    std::mt19937 rng(31);
    for (const auto& [nLow, nHigh] : {std::pair{4, 4}, std::pair{12, 11}, std::pair{32, 32}, std::pair{33, 32},
                                      std::pair{45, 45}, std::pair{64, 64}, std::pair{65, 64}, std::pair{90, 90},
                                      std::pair{97, 96}}) {
        const int n = nLow + nHigh, rows = 9, ls = nLow + 5, hs = nHigh + 3, os = n + 7;
        std::vector<int16_t> lo(static_cast<size_t>(ls) * rows), hi(static_cast<size_t>(hs) * rows);
        FillPlane(lo, RANDOM, rng);
        FillPlane(hi, RANDOM, rng);
        std::vector<int16_t> ref(static_cast<size_t>(os) * rows, int16_t{0x5555}), got(ref.size());
        WaveletSynthRows(WAVELET_SIMD_NONE, lo.data(), ls, 3, hi.data(), hs, -7, nLow, nHigh, rows, ref.data(), os);
        for (WaveletSimdLevel level : levels) {
            std::fill(got.begin(), got.end(), int16_t{0x5555});
            WaveletSynthRows(level, lo.data(), ls, 3, hi.data(), hs, -7, nLow, nHigh, rows, got.data(), os);
            ASSERT_EQ(got, ref) << "rows " << nLow << "+" << nHigh << " level " << level;
        }
    }
}

TEST(WaveletSimd, PackingMatchesScalar) {
    const auto levels = Levels();
    if (levels.empty()) GTEST_SKIP() << "no vector path on this processor";
    std::mt19937 rng(5);
    for (Fill fill : {RANDOM, MAX, MIN, ALTERNATE, SMALL}) {
        std::vector<int16_t> y(720), cb(360), cr(360);
        FillPlane(y, fill, rng);
        FillPlane(cb, fill, rng);
        FillPlane(cr, fill == MAX ? MIN : fill, rng);
        for (int words : {360, 357, 7}) {
            std::vector<uint32_t> ref(360), got(360);
            WaveletPackRow(WAVELET_SIMD_NONE, y.data(), cb.data(), cr.data(), words, ref.data());
            for (WaveletSimdLevel level : levels) {
                std::fill(got.begin(), got.end(), 0u);
                WaveletPackRow(level, y.data(), cb.data(), cr.data(), words, got.data());
                ASSERT_EQ(got, ref) << "level " << level << " fill " << fill << " words " << words;
            }
        }
    }
}

TEST(WaveletSimd, WholeFieldsMatchScalar) {
    const auto levels = Levels();
    if (levels.empty()) GTEST_SKIP() << "no vector path on this processor";
    std::mt19937 rng(77);
    for (int pal = 0; pal < 2; ++pal) {
        const int H = pal ? 288 : 243;
        // A picture field and a field of random coefficients with random
        // quantisers, which overflows the 16-bit arithmetic everywhere.
        std::vector<std::vector<uint8_t>> fields;
        const std::vector<uint32_t> pic = MakeWaveletTestPicture(H, 11);
        fields.push_back(CWaveletEncoder::EncodeRgb(pic.data(), pal == 1, 300));
        WaveletCoefficientField cf;
        cf.Reset(pal == 1);
        for (int b = 0; b < WAVELET_BAND_COUNT; ++b) {
            cf.quantisers[b] = static_cast<uint16_t>(rng());
            for (int16_t& v : cf.bands[b]) v = static_cast<int16_t>(rng() >> 16);
        }
        std::vector<uint8_t> bytes;
        ASSERT_TRUE(CWaveletEncoder::EncodeCoefficients(cf, bytes));
        fields.push_back(bytes);
        for (const auto& f : fields) {
            std::vector<uint32_t> ref(360 * 288), got(360 * 288);
            WaveletFieldBands bands;
            WaveletReconstructor recon;
            bands.Layout(pal == 1);
            ASSERT_EQ(WaveletDecodeBands(f.data(), static_cast<int>(f.size()), bands), 1);
            recon.Run(bands, ref.data(), WAVELET_SIMD_NONE);
            for (WaveletSimdLevel level : levels) {
                bands.Layout(pal == 1);
                ASSERT_EQ(WaveletDecodeBands(f.data(), static_cast<int>(f.size()), bands), 1);
                recon.Run(bands, got.data(), level);
                ASSERT_EQ(got, ref) << "level " << level;
            }
        }
    }
}

// Any run of level-0 rows, from an odd or even first row and of any length,
// gives the rows of the whole field in order, odd luma only or all of it.
TEST(WaveletSimd, RowRangesMatchWholeField) {
    const std::vector<uint32_t> pic = MakeWaveletTestPicture(288, 5);
    const std::vector<uint8_t> f = CWaveletEncoder::EncodeRgb(pic.data(), true, 700);
    WaveletFieldBands bands;
    WaveletReconstructor recon;
    using Row = std::vector<int16_t>;
    auto rows = [&](WaveletSimdLevel level, int nFirst, int nLast, bool bOddLuma) {
        bands.Layout(true);
        EXPECT_EQ(WaveletDecodeBands(f.data(), static_cast<int>(f.size()), bands), 1);
        std::vector<std::pair<int, Row>> v;
        recon.Rows(bands, level, nFirst, nLast, bOddLuma,
                   [&](int r, const int16_t* y, const int16_t* cb, const int16_t* cr) {
                       Row row(y, y + (bOddLuma ? 360 : 720));
                       row.insert(row.end(), cb, cb + 360);
                       row.insert(row.end(), cr, cr + 360);
                       v.emplace_back(r, std::move(row));
                   });
        return v;
    };
    std::vector<WaveletSimdLevel> levels = Levels();
    levels.insert(levels.begin(), WAVELET_SIMD_NONE);
    // Odd and even first rows, strips cut short, chunks crossed, ranges
    // past both ends of the field.
    const std::pair<int, int> ranges[] = {{0, 0},     {0, 1},     {1, 1},     {1, 2},   {1, 4},
                                          {3, 8},     {2, 7},     {5, 10},    {4, 284}, {7, 282},
                                          {283, 287}, {286, 287}, {287, 287}, {-3, 2},  {281, 400}};
    for (bool bOddLuma : {false, true}) {
        const auto whole = rows(WAVELET_SIMD_NONE, 0, 287, bOddLuma);
        ASSERT_EQ(whole.size(), 288u);
        for (WaveletSimdLevel level : levels)
            for (const auto& [a, b] : ranges) {
                const auto got = rows(level, a, b, bOddLuma);
                const int first = std::max(a, 0), last = std::min(b, 287);
                ASSERT_EQ(got.size(), static_cast<size_t>(last - first + 1)) << a << ".." << b << " level " << level;
                for (size_t i = 0; i < got.size(); ++i) {
                    ASSERT_EQ(got[i].first, first + static_cast<int>(i));
                    ASSERT_EQ(got[i].second, whole[first + i].second)
                        << "row " << got[i].first << " of " << a << ".." << b << " level " << level;
                }
            }
    }
}

TEST(WaveletSimd, ColourConversionMatchesTables) {
    if (WaveletSimdSupported() < WAVELET_SIMD_SSE2) GTEST_SKIP() << "no vector path on this processor";
    // Every (Cb, Cr) pair with luma running through all values, then every
    // luma with extreme chroma; odd counts leave a scalar tail.
    std::vector<uint32_t> words;
    for (uint32_t cb = 0; cb < 256; ++cb)
        for (uint32_t cr = 0; cr < 256; ++cr) {
            const uint32_t y = (cb * 7 + cr * 13) & 0xFF;
            words.push_back(cb | (((y + 1) & 0xFF) << 8) | (cr << 16) | (y << 24));
        }
    for (uint32_t y = 0; y < 256; ++y)
        for (uint32_t c : {0u, 255u, 128u, 16u, 240u}) words.push_back(c | (y << 24) | ((255 - c) << 16));
    words.push_back(0x01020304u);
    std::vector<uint32_t> ref(2 * words.size()), got(2 * words.size());
    const int n = static_cast<int>(words.size());
    WaveletConvertWords(words.data(), n, ref.data(), WAVELET_SIMD_NONE);
    for (WaveletSimdLevel level : Levels()) {
        std::fill(got.begin(), got.end(), 0u);
        WaveletConvertWords(words.data(), n, got.data(), level);
        ASSERT_EQ(got, ref) << "level " << level;
    }
    for (int k = 0; k < n; ++k) {
        const uint32_t v = words[k];
        ASSERT_EQ(ref[2 * k], ConvertYCbCrPixel(v >> 24, v & 0xFF, (v >> 16) & 0xFF));
        ASSERT_EQ(ref[2 * k + 1], ref[2 * k]);
    }
}

TEST(WaveletSimd, SampleConversionMatchesScalarForEveryValue) {
    if (WaveletSimdSupported() < WAVELET_SIMD_SSE2) GTEST_SKIP() << "no vector path on this processor";
    // Each plane runs through all 65536 samples in a different order (odd
    // multipliers), so every value meets the clamps and saturations in every
    // channel; the counts leave overlapped last vectors and rows shorter
    // than a vector.
    constexpr int kAll = 65536;
    std::vector<int16_t> y(kAll), cb(kAll), cr(kAll);
    for (int k = 0; k < kAll; ++k) {
        y[k] = static_cast<int16_t>(static_cast<uint16_t>(k));
        cb[k] = static_cast<int16_t>(static_cast<uint16_t>(k * 7919 + 101));
        cr[k] = static_cast<int16_t>(static_cast<uint16_t>(k * 40503 + 12345));
    }
    for (int n : {kAll, kAll - 13, 33, 47, 31, 2, 1}) {
        std::vector<uint32_t> ref(2 * n), got(2 * n);
        WaveletConvertSamples(y.data(), cb.data(), cr.data(), n, ref.data(), WAVELET_SIMD_NONE);
        for (WaveletSimdLevel level : Levels())
            for (bool bVbmi : {false, true}) {
                std::fill(got.begin(), got.end(), 0u);
                WaveletConvertSamples(y.data(), cb.data(), cr.data(), n, got.data(), level, bVbmi);
                ASSERT_EQ(got, ref) << "n " << n << " level " << level << " vbmi " << bVbmi;
            }
    }
}

// Level-1 high bands zero but for scattered values: the high rows of the
// last vertical pass are zero around some pairs and not around others, the
// runs switching in the middle of strips of columns, next to strip edges, in
// the last (overlapping) strip and at both ends of the field, where the rows
// are mirrored. Every level must still give the reference pipeline's picture.
TEST(WaveletSimd, QuietHighRowsMatchReference) {
    std::mt19937 rng(2025);
    for (int pal = 0; pal < 2; ++pal) {
        WaveletCoefficientField cf;
        cf.Reset(pal == 1);
        for (int b = 0; b < WAVELET_BAND_COUNT; ++b) {
            const WaveletBandShape sh = WaveletBandShapeOf(b, pal == 1);
            cf.quantisers[b] = static_cast<uint16_t>(b >= 39 ? 64 : 150 + b);
            std::vector<int16_t>& v = cf.bands[b];
            const bool bLevel1High = (b >= 3 && b < 6) || (b >= 9 && b < 12);  // HH1, LH1
            if (!bLevel1High) {
                for (int16_t& x : v) x = static_cast<int16_t>(static_cast<int>(rng() % 301) - 150);
                continue;
            }
            std::fill(v.begin(), v.end(), 0);
            auto put = [&](int y, int x) {
                v[static_cast<size_t>(y) * sh.nWidth + x] = static_cast<int16_t>(static_cast<int>(rng() % 61) - 30);
            };
            const int W = sh.nWidth, H = sh.nHeight;
            // Both ends of the field, both ends of the rows.
            for (int y : {0, 1, H - 1}) put(y, y == 1 ? W - 1 : 0);
            put(H - 2, W - 3);
            // Runs of rows with one or two values, near strip edges (16
            // coefficients a strip of 32 columns) or anywhere.
            for (int y = 3; y < H - 3; ++y) {
                if (rng() % 7) continue;
                const int x = rng() % 2 ? 15 + 16 * static_cast<int>(rng() % (W / 16)) : static_cast<int>(rng() % W);
                put(y, std::min(x, W - 1));
                if (rng() % 3 == 0) put(y, static_cast<int>(rng() % W));
            }
        }
        std::vector<uint8_t> bytes;
        ASSERT_TRUE(CWaveletEncoder::EncodeCoefficients(cf, bytes));
        WaveletFieldBands bands;
        bands.Layout(pal == 1);
        ASSERT_EQ(WaveletDecodeBands(bytes.data(), static_cast<int>(bytes.size()), bands), 1);
        const std::vector<uint32_t> ref = wavelet_reference::Packed(bands);
        WaveletReconstructor recon;
        std::vector<WaveletSimdLevel> levels = Levels();
        levels.insert(levels.begin(), WAVELET_SIMD_NONE);
        for (WaveletSimdLevel level : levels) {
            bands.Layout(pal == 1);
            ASSERT_EQ(WaveletDecodeBands(bytes.data(), static_cast<int>(bytes.size()), bands), 1);
            std::vector<uint32_t> got(360 * 288, 0);
            recon.Run(bands, got.data(), level);
            got.resize(ref.size());
            ASSERT_EQ(got, ref) << (pal ? "PAL" : "NTSC") << " level " << level;
        }
    }
}
