// Encoder against decoder: coefficients come back exactly, pictures come back
// close, and no data word can be taken for a delimiter.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>

#include "tests/video/WaveletTestUtil.h"
#include "video/WaveletBitstream.h"
#include "video/WaveletCodec.h"
#include "video/WaveletSynthesis.h"

namespace {

// All-ones words of a field: exactly the 42 delimiters (word 0 and one
// before each block but the first).
int AllOnesWords(const std::vector<uint8_t>& f) {
    int n = 0;
    for (size_t i = 0; i + 4 <= f.size(); i += 4)
        if (f[i] == 0xFF && f[i + 1] == 0xFF && f[i + 2] == 0xFF && f[i + 3] == 0xFF) ++n;
    return n;
}

void ExpectSameBands(const WaveletCoefficientField& f, const WaveletFieldBands& bands) {
    for (int b = 0; b < WAVELET_BAND_COUNT; ++b) {
        const BandInfo& bi = bands.bands[b];
        ASSERT_EQ(static_cast<size_t>(bi.nWidth) * bi.nHeight, f.bands[b].size());
        EXPECT_TRUE(std::equal(f.bands[b].begin(), f.bands[b].end(), bi.pCoef)) << "band " << b;
        EXPECT_EQ(bi.nQuantiser, f.quantisers[b]) << "band " << b;
    }
}

void RoundTrip(const WaveletCoefficientField& f, WaveletCoderChoice coder) {
    std::vector<uint8_t> bytes;
    std::string err;
    ASSERT_TRUE(CWaveletEncoder::EncodeCoefficients(f, bytes, &err, coder)) << err;
    EXPECT_EQ(AllOnesWords(bytes), 42);
    WaveletFieldBands bands;
    bands.Layout(f.bPal);
    ASSERT_EQ(WaveletDecodeBands(bytes.data(), static_cast<int>(bytes.size()), bands), 1);
    WaveletFieldBands ref;
    ref.Layout(f.bPal);
    ASSERT_EQ(WaveletDecodeBandsReference(bytes.data(), static_cast<int>(bytes.size()), ref), 1);
    EXPECT_EQ(ref.storage, bands.storage);
    EXPECT_EQ(bands.nParity, f.nParity);
    EXPECT_TRUE(std::equal(f.header, f.header + 14, bands.header));
    EXPECT_EQ(bands.nBytesConsumed, static_cast<int>(bytes.size()));
    ExpectSameBands(f, bands);
}

}  // namespace

TEST(WaveletRoundTrip, RandomCoefficientsComeBackExactly) {
    std::mt19937 rng(12345);
    for (int pal = 0; pal < 2; ++pal) {
        for (int kind = 0; kind < 4; ++kind) {
            SCOPED_TRACE(testing::Message() << "pal " << pal << " kind " << kind);
            WaveletCoefficientField f;
            f.Reset(pal == 1);
            f.nParity = kind & 1;
            for (int i = 0; i < 14; ++i) f.header[i] = static_cast<uint8_t>(rng());
            for (int b = 0; b < WAVELET_BAND_COUNT; ++b) {
                f.quantisers[b] = static_cast<uint16_t>(rng());
                for (int16_t& v : f.bands[b]) {
                    const uint32_t r = rng();
                    switch (kind) {
                    case 0:  // sparse small values: long runs
                        v = (r % 100 < 3) ? static_cast<int16_t>(static_cast<int>(r >> 8) % 65 - 32) : 0;
                        break;
                    case 1:  // every magnitude class
                        v = (r % 4 == 0) ? 0 : static_cast<int16_t>(static_cast<int>(r >> 8) % 17473 - 8736);
                        break;
                    case 2:  // the whole 16-bit range, no zeros to split
                        v = static_cast<int16_t>(r >> 16);
                        break;
                    default:  // empty bands now and then
                        v = (b % 5 == 0) ? 0 : static_cast<int16_t>(static_cast<int>(r >> 20) % 9 - 4);
                    }
                }
            }
            RoundTrip(f, WAVELET_CODER_AUTO);
            RoundTrip(f, WAVELET_CODER_0);
            if (kind != 2) RoundTrip(f, WAVELET_CODER_1);
        }
    }
}

TEST(WaveletRoundTrip, EscapeEdgesAndRunLengths) {
    WaveletCoefficientField f;
    f.Reset(true);
    // Band 0 (360 x 288 = 103680 values): values at every escape edge with
    // zero runs of every boundary length between them.
    const int values[] = {1,    -1,   32,   -32,   33,    -33,   123,   -123,  124,    -124, 251, -251, 252,
                          -252, 544,  -544, 545,   -545,  2299,  -2299, 2300,  -2300,  8736, -8736, 8737,
                          -8737, 32767, -32768, 30469, -30469};
    const int runs[] = {1, 4, 5, 20, 21, 59, 60, 61, 62, 276, 277, 569, 570, 2105, 2106, 4372, 4373};
    std::vector<int16_t>& a = f.bands[0];
    size_t pos = 0, r = 0;
    for (int v : values) {
        a[pos++] = static_cast<int16_t>(v);
        pos += runs[r++ % (sizeof(runs) / sizeof(runs[0]))];
    }
    pos += 18489;
    a[pos++] = 7;
    pos += 18490;
    a[pos++] = -7;
    ASSERT_LT(pos, a.size());
    for (int b = 1; b < WAVELET_BAND_COUNT; ++b)
        for (size_t i = 0; i < f.bands[b].size(); i += 7) f.bands[b][i] = static_cast<int16_t>(i % 200) - 100;
    RoundTrip(f, WAVELET_CODER_AUTO);
    RoundTrip(f, WAVELET_CODER_0);
    // Coder 1 cannot carry magnitudes above 8736.
    std::vector<uint8_t> bytes;
    std::string err;
    EXPECT_FALSE(CWaveletEncoder::EncodeCoefficients(f, bytes, &err, WAVELET_CODER_1));
    EXPECT_FALSE(err.empty());
    // Runs longer than 65535 (only band 0 has room for them).
    f.Reset(false);
    f.bands[0][0] = 1;
    f.bands[0][70001] = 2;
    RoundTrip(f, WAVELET_CODER_0);
    RoundTrip(f, WAVELET_CODER_1);
}

TEST(WaveletRoundTrip, NoFalseDelimiterWords) {
    // The longest runs of one bits the codes can make: -2300 in coder 0 (an
    // escape with sixteen extra ones) before 123 (fifteen ones and a zero),
    // and in coder 1 a long run escape whose extra bits end in ones before
    // the escape of -545. Try every bit alignment of both.
    for (int shift = 0; shift < 32; ++shift) {
        WaveletCoefficientField f;
        f.Reset(true);
        std::vector<int16_t>& a = f.bands[0];
        std::vector<int16_t>& c = f.bands[1];
        for (int i = 0; i < shift; ++i) a[i] = c[i] = static_cast<int16_t>(i % 2 ? 1 : 40);
        size_t pos = shift;
        for (int rep = 0; rep < 8; ++rep) {
            a[pos++] = -2300;
            a[pos++] = 123;
        }
        pos = shift;
        for (int rep = 0; rep < 2; ++rep) {
            pos += 18489;
            c[pos++] = -545;
            c[pos++] = -545;
        }
        RoundTrip(f, WAVELET_CODER_0);
        RoundTrip(f, WAVELET_CODER_AUTO);
        for (int16_t& v : a) v = static_cast<int16_t>(std::clamp<int>(v, -8736, 8736));
        RoundTrip(f, WAVELET_CODER_1);
    }
    // Header bytes that would form an all-ones word are refused.
    WaveletCoefficientField f;
    f.Reset(true);
    std::fill(f.header, f.header + 14, uint8_t{0xFF});
    std::vector<uint8_t> bytes;
    std::string err;
    EXPECT_FALSE(CWaveletEncoder::EncodeCoefficients(f, bytes, &err));
    EXPECT_NE(err.find("delimiter"), std::string::npos);
}

TEST(WaveletRoundTrip, PictureQuality) {
    for (int pal = 0; pal < 2; ++pal) {
        const int H = pal ? 288 : 243;
        const std::vector<uint32_t> pic = MakeWaveletTestPicture(H, 7);
        std::vector<uint8_t> y, cb, cr;
        CWaveletEncoder::RgbToYCbCr(pic.data(), H, y, cb, cr);
        for (int q : {64, 512, 2048}) {
            const std::vector<uint8_t> f = CWaveletEncoder::EncodeYCbCr(y.data(), cb.data(), cr.data(), pal == 1, q);
            EXPECT_EQ(AllOnesWords(f), 42);
            WaveletFieldBands bands;
            bands.Layout(pal == 1);
            ASSERT_EQ(WaveletDecodeBands(f.data(), static_cast<int>(f.size()), bands), 1);
            std::vector<uint32_t> packed(360 * 288);
            WaveletReconstructor recon;
            recon.Run(bands, packed.data(), WaveletSimdSupported());
            double se[3] = {};
            for (int r = 0; r < H; ++r)
                for (int k = 0; k < 360; ++k) {
                    const uint32_t w = packed[r * 360 + k];
                    auto sq = [](int a, int b) { return static_cast<double>(a - b) * (a - b); };
                    se[0] += sq(static_cast<int>((w >> 8) & 0xFF), y[r * 720 + 2 * k]) +
                             sq(static_cast<int>(w >> 24), y[r * 720 + 2 * k + 1]);
                    se[1] += sq(static_cast<int>(w & 0xFF), cb[r * 360 + k]);
                    se[2] += sq(static_cast<int>((w >> 16) & 0xFF), cr[r * 360 + k]);
                }
            const double psnrY = 10 * std::log10(255.0 * 255.0 / (se[0] / (720.0 * H)));
            const double psnrC = 10 * std::log10(255.0 * 255.0 / ((se[1] + se[2]) / (720.0 * H)));
            std::printf("%s q %d: %zu bytes, PSNR Y %.2f dB, chroma %.2f dB\n", pal ? "PAL" : "NTSC", q, f.size(),
                        psnrY, psnrC);
            EXPECT_GT(psnrY, q == 64 ? 45.0 : 35.0);
            EXPECT_GT(psnrC, q == 64 ? 45.0 : 35.0);
            // A usual live setting stays far below the 64 KB a reply may carry.
            if (q == 2048) {
                EXPECT_LT(f.size(), 24000u);
            }
        }
    }
}
