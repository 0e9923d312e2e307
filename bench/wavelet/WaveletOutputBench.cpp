// DecodeField per output window and vector level on one PAL and one NTSC
// field of the test picture, and the reconstruction stage alone for each
// output mode (packed words for mode 0, odd luma straight to RGB for mode 1).
#include <benchmark/benchmark.h>

#include <vector>

#include "video/WaveletBitstream.h"
#include "video/WaveletCodec.h"
#include "video/WaveletDiagnostics.h"
#include "video/WaveletEncoder.h"
#include "video/WaveletOutput.h"
#include "video/WaveletSynthesis.h"

namespace {

const std::vector<uint8_t>& Field(bool bPal) {
    static const std::vector<uint8_t> fields[2] = {
        CWaveletEncoder::EncodeRgb(MakeWaveletTestPicture(WAVELET_NTSC_HEIGHT, 1).data(), false, 512),
        CWaveletEncoder::EncodeRgb(MakeWaveletTestPicture(WAVELET_PAL_HEIGHT, 1).data(), true, 512)};
    return fields[bPal ? 1 : 0];
}

bool Supported(benchmark::State& state, int level) {
    if (level <= WaveletSimdSupported()) return true;
    state.SkipWithError("not supported on this processor");
    return false;
}

// Args: PAL flag, model, output mode, vector level.
void BM_DecodeWindow(benchmark::State& state) {
    const bool bPal = state.range(0) != 0;
    const int model = static_cast<int>(state.range(1)), mode = static_cast<int>(state.range(2));
    const int level = static_cast<int>(state.range(3));
    if (!Supported(state, level)) return;
    WaveletForceSimdLevel(level);
    CWaveletCodec codec;
    std::vector<uint32_t> out(WAVELET_OUTPUT_VALUES);
    const std::vector<uint8_t>& f = Field(bPal);
    for (auto _ : state) {
        benchmark::DoNotOptimize(codec.DecodeField(f.data(), static_cast<int>(f.size()), out.data(), bPal, model, mode));
        benchmark::ClobberMemory();
    }
    WaveletForceSimdLevel(-1);
}
BENCHMARK(BM_DecodeWindow)
    ->ArgNames({"pal", "model", "mode", "simd"})
    ->Args({1, 1610, 1, 2})
    ->Args({1, 1610, 0, 2})
    ->Args({1, 1600, 1, 2})
    ->Args({0, 1610, 1, 2})
    ->Args({1, 1610, 1, 1})
    ->Args({1, 1610, 1, 0});

// The rows stage alone on decoded bands (the bands are only read). Args:
// odd luma only (mode 1), vector level.
void BM_ReconstructRows(benchmark::State& state) {
    const bool bOdd = state.range(0) != 0;
    const auto level = static_cast<WaveletSimdLevel>(state.range(1));
    if (!Supported(state, level)) return;
    WaveletFieldBands bands;
    bands.Layout(true);
    const std::vector<uint8_t>& f = Field(true);
    WaveletDecodeBands(f.data(), static_cast<int>(f.size()), bands);
    WaveletReconstructor recon;
    std::vector<uint32_t> out(static_cast<size_t>(WAVELET_FIELD_WIDTH) * WAVELET_PAL_HEIGHT);
    for (auto _ : state) {
        recon.Rows(bands, level, 4, WAVELET_PAL_HEIGHT - 3, bOdd,
                   [&](int r, const int16_t* y, const int16_t* cb, const int16_t* cr) {
                       uint32_t* dst = out.data() + static_cast<size_t>(r) * WAVELET_FIELD_WIDTH;
                       if (bOdd) {
                           WaveletConvertSamples(y, cb, cr, 352, dst, level);
                       } else {
                           WaveletPackRow(level, y, cb, cr, 352, dst);
                       }
                   });
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_ReconstructRows)->ArgNames({"odd", "simd"})->Args({1, 2})->Args({0, 2})->Args({1, 1})->Args({1, 0});

}  // namespace

int main(int argc, char** argv) {
    WaveletSetDiagnostics(false);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
