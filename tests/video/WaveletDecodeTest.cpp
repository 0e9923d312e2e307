// The public entry: what it writes for each model and output mode, what it
// leaves alone on failure, and the fixed arithmetic of reconstruction.
#include <gtest/gtest.h>

#include <thread>

#include "tests/video/WaveletTestUtil.h"
#include "video/WaveletCodec.h"
#include "video/WaveletColour.h"
#include "video/WaveletDiagnostics.h"
#include "video/WaveletOutput.h"
#include "video/WaveletSynthesis.h"

namespace {

// Decode tests fill the output with this value first, so a word that still holds it was not
// written; this shows both the end of a window and a failed call that touched nothing. Expected
// pictures are built beside the codec, either by indexing a synthetic packed picture or by running
// band decoding, reconstruction and output one after the other. The arithmetic tests call the
// single stages on a few samples, with results small enough to work out by hand.
constexpr uint32_t kSentinel = 0xDEADBEEFu;

// Diagnostics are a process-wide switch, not a codec member: they go off before each test here and
// back on after it, so tests outside the fixture run with them on.
class WaveletDecode : public ::testing::Test {
protected:
    void SetUp() override { WaveletSetDiagnostics(false); }
    void TearDown() override { WaveletSetDiagnostics(true); }
    std::vector<uint32_t> out = std::vector<uint32_t>(WAVELET_OUTPUT_VALUES, kSentinel);
    CWaveletCodec codec;
    int Decode(const std::vector<uint8_t>& f, int bPal, int model, int mode) {
        return codec.DecodeField(f.data(), static_cast<int>(f.size()), out.data(), bPal, model, mode);
    }
};

struct WindowCase {
    int model, pal, mode, width, height;
};
// Mode 0 appears only with 1610 and 910, since 1600 has no window there. Heights are the field's
// rows less 7: 288 - 7 = 281 and 243 - 7 = 236.
const WindowCase kWindows[] = {
    {1600, 1, 1, 680, 281}, {900, 1, 1, 680, 281},  {1600, 0, 1, 680, 236}, {900, 0, 1, 680, 236},
    {1610, 1, 1, 704, 281}, {910, 1, 1, 704, 281},  {1610, 0, 1, 704, 236}, {910, 0, 1, 704, 236},
    {1610, 1, 0, 704, 281}, {910, 1, 0, 704, 281},  {1610, 0, 0, 704, 236}, {910, 0, 0, 704, 236},
};

}  // namespace

TEST_F(WaveletDecode, EmptyFieldIsFlatGrey) {
    const std::vector<uint8_t> f = EmptyField();
    for (const WindowCase& c : kWindows) {
        std::fill(out.begin(), out.end(), kSentinel);
        ASSERT_EQ(Decode(f, c.pal, c.model, c.mode), WAVELET_OK) << c.model;
        const size_t n = static_cast<size_t>(c.width) * c.height;
        // Mode 0 hands out the packed word, four bytes of 128. Mode 1 converts it to a pixel,
        // where luma 128 comes out as 130 (0x82) in all three colours.
        const uint32_t grey = c.mode == 1 ? 0x00828282u : 0x80808080u;
        EXPECT_EQ(std::count(out.begin(), out.begin() + n, grey), static_cast<long>(n)) << c.model << " " << c.mode;
        EXPECT_EQ(std::count(out.begin() + n, out.end(), kSentinel), static_cast<long>(out.size() - n));
    }
}

TEST_F(WaveletDecode, FailureLeavesTheBufferAlone) {
    const std::vector<uint8_t> good = EmptyField();
    std::vector<uint8_t> bad = good;
    // Five words precede the first block. Its type is the first byte put into the sixth word, and
    // words are stored low byte first, so it lands in that word's last byte, 23.
    bad[4 * 5 + 3] = 0x90;  // first block type
    struct Case {
        const std::vector<uint8_t>* field;
        int model, mode, status;
    };
    const std::vector<uint8_t> none;
    const Case cases[] = {
        {&bad, 1610, 1, 13},
        {&none, 1610, 1, 11},
        // No output window: reported as a failure, nothing written.
        {&good, 1600, 0, WAVELET_NO_OUTPUT_WINDOW},
        {&good, 900, 0, WAVELET_NO_OUTPUT_WINDOW},
        {&good, 920, 1, WAVELET_NO_OUTPUT_WINDOW},
        {&good, 0, 1, WAVELET_NO_OUTPUT_WINDOW},
        {&good, 1610, 2, WAVELET_NO_OUTPUT_WINDOW},
    };
    for (const Case& c : cases) {
        for (int pal = 0; pal < 2; ++pal) {
            EXPECT_EQ(Decode(*c.field, pal, c.model, c.mode), c.status) << c.model << " " << c.mode;
            // The buffer is not refilled between cases: a stray write in one would also fail the
            // cases after it.
            EXPECT_EQ(std::count(out.begin(), out.end(), kSentinel), static_cast<long>(out.size()));
        }
    }
    EXPECT_EQ(codec.DecodeField(good.data(), static_cast<int>(good.size()), nullptr, 1, 1610, 1),
              WAVELET_NO_OUTPUT_WINDOW);
}

TEST_F(WaveletDecode, OutputWindowsPerModelAndMode) {
    // A packed picture whose every word differs: bytes Cb, Y0, Cr, Y1 made
    // from the row and the word number.
    std::vector<uint32_t> packed(360 * 288);
    // The third byte carries the bits that k and r lose in the first two. For k = 300, r = 260 the
    // low bytes are 44 and 4, and the third is 64 + 16 + 7 = 87, which tells the word from k = 44,
    // r = 4.
    for (int r = 0; r < 288; ++r)
        for (int k = 0; k < 360; ++k)
            packed[r * 360 + k] = static_cast<uint32_t>(k & 0xFF) | (static_cast<uint32_t>(r & 0xFF) << 8) |
                                  (static_cast<uint32_t>((k >> 8) * 64 + (r >> 8) * 16 + 7) << 16) |
                                  (static_cast<uint32_t>((r * 7 + k * 3) & 0xFF) << 24);
    for (const WindowCase& c : kWindows) {
        SCOPED_TRACE(testing::Message() << c.model << (c.pal ? " PAL" : " NTSC") << " mode " << c.mode);
        const int H = c.pal ? 288 : 243;
        WaveletOutputWindow w;
        ASSERT_TRUE(WaveletOutputWindowFor(c.model, c.pal == 1, c.mode, w));
        ASSERT_EQ(w.nWords * 2, c.width);
        ASSERT_EQ(w.nRows, c.height);
        std::vector<uint32_t> o(WAVELET_OUTPUT_VALUES, kSentinel);
        WaveletWriteOutput(packed.data(), w, c.mode, o.data());
        const bool narrow = c.model == 1600 || c.model == 900;
        // Both modes cover the same rows in opposite order. For PAL, mode 1 runs from row 284 up
        // to row 4, mode 0 from 4 down to 284.
        for (int i = 0; i < c.height; ++i) {
            // The rows as the format lists them.
            const int row = c.mode == 1 ? H - 4 - i : 4 + i;
            for (int x = 0; x < c.width; ++x) {
                int pr = row, k;
                if (narrow) {
                    k = 10 + x / 2;
                } else if (!c.pal) {
                    k = 2 + x / 2;
                } else if (x / 2 < 350) {
                    k = 10 + x / 2;
                } else {
                    // Starting at word 10, a 360-word row has only 350 words left for the 352
                    // needed. Reading straight on gives words 0 and 1 of the next row; the last
                    // case, row 284, still stays inside the 288 rows.
                    pr = row + 1;  // last two pairs from the row below
                    k = x / 2 - 350;
                }
                const uint32_t word = packed[pr * 360 + k];
                // Both x of a pair share one k, so a word fills two output values. Mode 1 takes
                // luma from the top byte, Y1, for both of them; Y0 is not used.
                const uint32_t expect =
                    c.mode == 0 ? word : ConvertYCbCrPixel(word >> 24, word & 0xFF, (word >> 16) & 0xFF);
                ASSERT_EQ(o[static_cast<size_t>(i) * c.width + x], expect) << "row " << i << " x " << x;
            }
        }
        const size_t n = static_cast<size_t>(c.width) * c.height;
        // A window may fill the buffer exactly, and then there is no word after it to look at.
        if (n < o.size()) {
            EXPECT_EQ(o[n], kSentinel);
        }
    }
    WaveletOutputWindow w;
    EXPECT_FALSE(WaveletOutputWindowFor(1600, true, 0, w));
    EXPECT_FALSE(WaveletOutputWindowFor(920, true, 1, w));
}

TEST_F(WaveletDecode, PictureMatchesReconstructionAndInstancesAreIndependent) {
    for (int pal = 0; pal < 2; ++pal) {
        const int H = pal ? 288 : 243;
        const std::vector<uint32_t> pic = MakeWaveletTestPicture(H, 3);
        const std::vector<uint8_t> f = CWaveletEncoder::EncodeRgb(pic.data(), pal == 1, 512, 1);
        // The entry's output is the window over the reconstructed packed picture.
        WaveletFieldBands bands;
        // The layout sets band sizes for PAL or NTSC, so it has to come before the decoder fills
        // the bands.
        bands.Layout(pal == 1);
        ASSERT_EQ(WaveletDecodeBands(f.data(), static_cast<int>(f.size()), bands), 1);
        EXPECT_EQ(bands.nParity, 1);
        std::vector<uint32_t> packed(360 * 288);
        WaveletReconstructor recon;
        recon.Run(bands, packed.data(), WAVELET_SIMD_NONE);
        for (int mode = 0; mode < 2; ++mode) {
            WaveletOutputWindow w;
            ASSERT_TRUE(WaveletOutputWindowFor(1610, pal == 1, mode, w));
            std::vector<uint32_t> expect(WAVELET_OUTPUT_VALUES, kSentinel);
            WaveletWriteOutput(packed.data(), w, mode, expect.data());
            std::fill(out.begin(), out.end(), kSentinel);
            ASSERT_EQ(Decode(f, pal, 1610, mode), WAVELET_OK);
            // Comparing whole buffers also checks that the words behind the window keep the
            // sentinel.
            EXPECT_EQ(out, expect);
        }
        // Two decoders at once on their own workspaces give the same pictures.
        std::vector<uint32_t> a(WAVELET_OUTPUT_VALUES), b(WAVELET_OUTPUT_VALUES);
        CWaveletCodec ca, cb;
        const std::vector<uint8_t> empty = EmptyField();
        std::thread t1([&] {
            for (int i = 0; i < 5; ++i) ca.DecodeField(f.data(), static_cast<int>(f.size()), a.data(), pal, 1600, 1);
        });
        // This codec alternates an empty field with the real one, so anything kept from the
        // previous field would show in b. Both threads end on f and share only read-only input.
        std::thread t2([&] {
            for (int i = 0; i < 5; ++i) {
                cb.DecodeField(empty.data(), static_cast<int>(empty.size()), b.data(), pal, 1600, 1);
                cb.DecodeField(f.data(), static_cast<int>(f.size()), b.data(), pal, 1600, 1);
            }
        });
        t1.join();
        t2.join();
        EXPECT_EQ(a, b);
    }
}

TEST(WaveletArithmetic, DequantisationRounding) {
    int16_t c[3] = {-1, 7, -3};
    BandInfo b;
    b.nWidth = 3;
    b.nHeight = 1;
    b.pCoef = c;
    b.nQuantiser = 3;
    int16_t low[3];
    // The low band is scaled by q / 4, rounded down, into a separate array: 7 x 3 / 4 = 5.25 gives
    // 5, and -9 / 4 gives -3. The coefficients stay as they were for the next step.
    WaveletDequantiseLow(b, low);
    EXPECT_EQ(low[0], -1);  // floor of -0.75
    EXPECT_EQ(low[1], 5);
    EXPECT_EQ(low[2], -3);
    b.nQuantiser = 5;
    // The high bands are scaled in place by the whole number (q + 2) >> 2, so 5 gives 1 and 6
    // gives 2. Each call works on the result of the one before.
    WaveletDequantiseHigh(b);
    EXPECT_EQ(c[1], 7);  // times 1
    b.nQuantiser = 6;
    WaveletDequantiseHigh(b);
    EXPECT_EQ(c[1], 14);  // times 2
    // Products keep their low 16 bits; quantisers are signed.
    int16_t big[2] = {20000, -1};
    b.pCoef = big;
    b.nWidth = 2;
    b.nQuantiser = 14;  // times 4
    WaveletDequantiseHigh(b);
    EXPECT_EQ(big[0], static_cast<int16_t>(80000 - 65536));
    b.nQuantiser = 0xFFF0;  // -16: times (-14 >> 2) = -4
    WaveletDequantiseHigh(b);
    // The earlier call had already turned -1 into -4, and -4 x -4 = 16.
    EXPECT_EQ(big[1], 16);
}

TEST(WaveletArithmetic, SynthesisWrapsSixteenBitSums) {
    // Low samples of 20000: neighbour sums of 40000 wrap to -25536 before the
    // products; worked out by hand from the filter.
    std::vector<int16_t> low(16, 20000), high(16, 0), out(32);
    // P(a, b) is the product's upper 16 bits, rounded down: 20000 x 18270 / 65536 = 5575.6 gives
    // 5575. The high band is zero and adds nothing, and samples 10 and 11 lie well away from both
    // ends.
    WaveletSynth1DReference(low.data(), high.data(), 32, out.data());
    // even: 4 x (P(20000, 18270) + P(-25536, -942)) = 4 x (5575 + 367)
    EXPECT_EQ(out[10], 23768);
    // odd: 4 x (P(-25536, 9687) + P(-25536, -1494)) = 4 x (-3775 + 582)
    EXPECT_EQ(out[11], -12772);
    // Small flat input comes back flat (DC gain 1, within rounding).
    std::fill(low.begin(), low.end(), 1000);
    WaveletSynth1DReference(low.data(), high.data(), 32, out.data());
    // Neighbour sums of 2000 do not wrap here. An inner even sample is 4 x (278 - 29) = 996, and
    // the rounding down accounts for the missing 4.
    for (int16_t v : out) EXPECT_NEAR(v, 1000, 8);
}

TEST(WaveletArithmetic, SampleBytesSaturate) {
    const int16_t y[4] = {32767, -32768, 8128, 8127};
    const int16_t cb[2] = {-8193, 63}, cr[2] = {-8192, -1};
    uint32_t w[2];
    // A byte is 128 + (v >> 6), held to 0..255. 8127 >> 6 = 126 gives 254 and 8128 gives 255
    // without clamping; -8193 >> 6 = -129 would be -1 and becomes 0. The shift rounds down, so -1
    // gives 127, not 128. The count of 2 is in words, each taking two luma samples and one of each
    // chroma.
    WaveletPackRow(WAVELET_SIMD_NONE, y, cb, cr, 2, w);
    EXPECT_EQ(w[0], 0x00000000u | (0x00u << 16) | (255u << 8) | 0u);  // Cb 0, Y0 255, Cr 0, Y1 0
    EXPECT_EQ(w[1], 128u | (255u << 8) | (127u << 16) | (254u << 24));
}
