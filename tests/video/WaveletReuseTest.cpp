// One WaveletFieldBands decoded into field after field, as the decoder's own
// workspace is: whatever an earlier field or a failed one left in the bands,
// each decode must leave exactly what a decode into fresh bands does.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "tests/video/TestField.h"
#include "video/WaveletBitstream.h"
#include "video/WaveletEncoder.h"

namespace {

struct Field {
    std::string name;
    std::vector<uint8_t> bytes;
    bool bPal;
};

std::vector<Field> Fields() {
    std::vector<Field> f;
    const std::vector<uint32_t> pal = MakeWaveletTestPicture(WAVELET_PAL_HEIGHT, 3);
    const std::vector<uint32_t> ntsc = MakeWaveletTestPicture(WAVELET_NTSC_HEIGHT, 3);
    f.push_back({"dense", CWaveletEncoder::EncodeRgb(pal.data(), true, 61), true});
    f.push_back({"sparse", CWaveletEncoder::EncodeRgb(pal.data(), true, 2048), true});
    f.push_back({"noisy coder 0", testfield::MakeNoisyField(1, true), true});
    f.push_back({"ntsc", CWaveletEncoder::EncodeRgb(ntsc.data(), false, 61), false});
    // Cut inside a late block: the blocks before it stay decoded.
    std::vector<uint8_t> cut = f[0].bytes;
    cut.resize(cut.size() * 3 / 4);
    f.push_back({"cut", cut, true});
    std::vector<uint8_t> bad = f[0].bytes;
    bad[0] = 0;
    f.push_back({"bad header", bad, true});
    return f;
}

// The fields in pairs: the first decoded into `bands`, what happens to the
// bands in between, then the second, which must match fresh bands.
void ExpectSame(WaveletFieldBands& bands, const Field& f, const std::string& what) {
    static WaveletFieldBands ref;
    ref.Layout(f.bPal);
    bands.Layout(f.bPal);
    const int n = static_cast<int>(f.bytes.size());
    EXPECT_EQ(WaveletDecodeBands(f.bytes.data(), n, bands), WaveletDecodeBandsReference(f.bytes.data(), n, ref)) << what;
    EXPECT_EQ(bands.nBytesConsumed, ref.nBytesConsumed) << what;
    EXPECT_EQ(bands.nFailedBlock, ref.nFailedBlock) << what;
    for (int b = 0; b < WAVELET_BAND_COUNT; ++b) {
        const BandInfo &x = bands.bands[b], &y = ref.bands[b];
        ASSERT_EQ(x.nWidth * x.nHeight, y.nWidth * y.nHeight);
        EXPECT_EQ(x.nQuantiser, y.nQuantiser) << what << " band " << b;
        EXPECT_TRUE(std::equal(x.pCoef, x.pCoef + x.nWidth * x.nHeight, y.pCoef)) << what << " band " << b;
    }
}

}  // namespace

TEST(WaveletReuse, EveryFieldAfterEveryOther) {
    const std::vector<Field> fields = Fields();
    WaveletFieldBands bands;
    for (const Field& a : fields)
        for (const Field& b : fields) {
            bands.Layout(a.bPal);
            WaveletDecodeBands(a.bytes.data(), static_cast<int>(a.bytes.size()), bands);
            ExpectSame(bands, b, a.name + " then " + b.name);
        }
}
