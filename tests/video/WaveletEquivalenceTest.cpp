// DecodeField at every vector level against the plain reference pipeline,
// bit for bit, on random, extreme, sparse, picture and street-scene fields of
// both standards, for every model and output mode.
#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "tools/scenegen/SceneGen.h"
#include "video/WaveletCodec.h"
#include "video/WaveletDiagnostics.h"
#include "video/WaveletEncoder.h"
#include "video/WaveletReferenceDecode.h"

namespace {

// Fields builds seeded, repeatable encoded fields, some from made-up coefficients and some from
// pictures. The test decodes each one to bands once, packs those through the reference, and
// derives an expected output per model and mode. One codec then decodes the same bytes at each
// level into a buffer prefilled with this sentinel, so that missing or stray writes show up. The
// forced level and the diagnostics switch live outside the fixture, which sets them around each
// test.
constexpr uint32_t kSentinel = 0xA5A5A5A5u;

struct TestField {
    std::string name;
    std::vector<uint8_t> bytes;
    bool bDense;  // slow to entropy-decode: the 9-channel models (same windows) are left out
};

enum Kind { RANDOM, EXTREME, SPARSE, EDGES, ONLY_LL };

// Quantisers as a unit might send them and beyond: odd, negative, huge.
uint16_t PickQuantiser(std::mt19937& rng) {
    static const uint16_t kSpecial[] = {0, 1, 3, 5, 6, 7, 61, 512, 1023, 0x7FFF, 0x8000, 0x8001, 0xFFFF, 0xFFFD, 0xFFF0};
    // Two draws in three pick from the list, the third takes any 16-bit value.
    return rng() % 3 ? kSpecial[rng() % std::size(kSpecial)] : static_cast<uint16_t>(rng());
}

// Quantisers and samples come from one generator in band order, so an added or moved draw changes
// every later field too.
WaveletCoefficientField MakeField(Kind kind, bool bPal, std::mt19937& rng) {
    WaveletCoefficientField f;
    f.Reset(bPal);
    for (int b = 0; b < WAVELET_BAND_COUNT; ++b) {
        f.quantisers[b] = PickQuantiser(rng);
        std::vector<int16_t>& v = f.bands[b];
        const WaveletBandShape sh = WaveletBandShapeOf(b, bPal);
        for (size_t i = 0; i < v.size(); ++i) {
            const int x = static_cast<int>(i % static_cast<size_t>(sh.nWidth));
            const int y = static_cast<int>(i / static_cast<size_t>(sh.nWidth));
            switch (kind) {
            case RANDOM: v[i] = static_cast<int16_t>(rng() >> 16); break;
            // In row 0 of band 0 this gives 32767, -32768, 32767, 32767, 32767, -32768; adding b
            // shifts the pattern from band to band.
            case EXTREME: v[i] = (x + y + b) % 3 == 0 ? 32767 : (x * 7 + y) % 2 ? -32768 : 32767; break;
            case SPARSE:
                // Most rows all zero, the rest a few values.
                v[i] = (y % 5 == 1 && rng() % 8 == 0) ? static_cast<int16_t>(static_cast<int>(rng() % 401) - 200) : 0;
                break;
            case EDGES:
                // Only the first and last samples of some rows: zero rows with
                // nonzero neighbours and rows that are zero but at their ends.
                v[i] = (y % 3 == 0 && (x == 0 || x == sh.nWidth - 1)) ? static_cast<int16_t>(rng() >> 16) : 0;
                break;
            // The shift leaves 12 bits, so these values run from 0 to 4095 and are never negative.
            case ONLY_LL: v[i] = b >= 39 ? static_cast<int16_t>(rng() >> 20) : 0; break;
            }
        }
    }
    return f;
}

std::vector<TestField> Fields(bool bPal) {
    std::mt19937 rng(bPal ? 1234 : 4321);
    std::vector<TestField> fields;
    // Indexed by Kind, so the order must follow the enum.
    const char* names[] = {"random", "extreme", "sparse", "edges", "only LL"};
    // The second RANDOM is a different field under the same name, because the generator has moved
    // on.
    for (Kind kind : {RANDOM, EXTREME, SPARSE, EDGES, ONLY_LL, RANDOM}) {
        std::vector<uint8_t> bytes;
        // When the encoder refuses a field, the next attempt draws a new one; clearing the bytes
        // keeps partial output from ending the loop.
        for (int attempt = 0; attempt < 8 && bytes.empty(); ++attempt) {
            if (!CWaveletEncoder::EncodeCoefficients(MakeField(kind, bPal, rng), bytes)) bytes.clear();
        }
        EXPECT_FALSE(bytes.empty()) << names[kind];
        fields.push_back({names[kind], bytes, kind == RANDOM || kind == EXTREME});
    }
    const int H = bPal ? WAVELET_PAL_HEIGHT : WAVELET_NTSC_HEIGHT;
    const std::vector<uint32_t> pic = MakeWaveletTestPicture(H, 7);
    fields.push_back({"picture 512", CWaveletEncoder::EncodeRgb(pic.data(), bPal, 512), false});
    fields.push_back({"picture 61", CWaveletEncoder::EncodeRgb(pic.data(), bPal, 61), false});
    // The usual live field, and fine detail with noise at the same quantiser.
    fields.push_back({"picture 2048", CWaveletEncoder::EncodeRgb(pic.data(), bPal, 2048), false});
    const std::vector<uint32_t> scene = MakeNaturalScene(WAVELET_FIELD_WIDTH, H, 3);
    fields.push_back({"street scene 2048", CWaveletEncoder::EncodeRgb(scene.data(), bPal, 2048), false});
    return fields;
}

class WaveletEquivalence : public ::testing::TestWithParam<bool> {
protected:
    void SetUp() override { WaveletSetDiagnostics(false); }
    // Runs even when an ASSERT has ended the test early, so a forced level does not leak into
    // later tests.
    void TearDown() override {
        WaveletForceSimdLevel(-1);
        WaveletSetDiagnostics(true);
    }
};

}  // namespace

TEST_P(WaveletEquivalence, DecodeMatchesReferenceAtEveryLevel) {
    const bool bPal = GetParam();
    CWaveletCodec codec;  // one decoder throughout: nothing may carry over
    std::vector<uint32_t> out(WAVELET_OUTPUT_VALUES), expect;
    for (const TestField& f : Fields(bPal)) {
        WaveletFieldBands bands;
        bands.Layout(bPal);
        ASSERT_EQ(WaveletDecodeBands(f.bytes.data(), static_cast<int>(f.bytes.size()), bands), WAVELET_OK) << f.name;
        // The packed picture does not depend on model or mode, so one serves all the loops below.
        const std::vector<uint32_t> packed = wavelet_reference::Packed(bands);
        for (int model : {1610, 910, 1600, 900}) {
            if (f.bDense && (model == 910 || model == 900)) continue;
            for (int mode : {1, 0}) {
                const bool hasWindow = wavelet_reference::Output(packed, bPal, model, mode, expect);
                // The highest level depends on the processor, so a lesser machine checks fewer of
                // them.
                for (int level = 0; level <= WaveletSimdSupported(); ++level) {
                    SCOPED_TRACE(testing::Message() << f.name << " model " << model << " mode " << mode << " level "
                                                    << level);
                    WaveletForceSimdLevel(level);
                    // Without the refill, correct values left by the previous level would hide a
                    // value this level failed to write.
                    std::fill(out.begin(), out.end(), kSentinel);
                    const int status = codec.DecodeField(f.bytes.data(), static_cast<int>(f.bytes.size()), out.data(),
                                                         bPal, model, mode);
                    // Without a window the decoder must say so and leave the whole buffer
                    // untouched.
                    if (!hasWindow) {
                        ASSERT_EQ(status, WAVELET_NO_OUTPUT_WINDOW);
                        ASSERT_EQ(std::count(out.begin(), out.end(), kSentinel), static_cast<long>(out.size()));
                        continue;
                    }
                    ASSERT_EQ(status, WAVELET_OK);
                    const auto diff = std::mismatch(expect.begin(), expect.end(), out.begin());
                    // The message is built only on failure, when diff.first is not the end and may
                    // be dereferenced.
                    ASSERT_TRUE(diff.first == expect.end())
                        << "value " << (diff.first - expect.begin()) << " is " << std::hex << *diff.second
                        << ", expected " << *diff.first;
                    // Past the expected values every sentinel must survive: with 100 expected out
                    // of 250, exactly 150 remain.
                    ASSERT_EQ(std::count(out.begin() + static_cast<long>(expect.size()), out.end(), kSentinel),
                              static_cast<long>(out.size() - expect.size()));
                }
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Standards, WaveletEquivalence, ::testing::Values(true, false),
                         [](const auto& info) { return info.param ? "Pal" : "Ntsc"; });
