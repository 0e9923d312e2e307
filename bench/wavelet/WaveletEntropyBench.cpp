// Entropy decoding and whole-field decoding over several kinds of field, so a
// change to the coder loops is judged on more than one picture: the test
// picture at three quantisers (finer fields have more values and fewer
// zeros) and the noisy coder-0 fields of the screen tests.
#include <benchmark/benchmark.h>

#include <vector>

#include "tests/video/TestField.h"
#include "video/WaveletBitstream.h"
#include "video/WaveletCodec.h"
#include "video/WaveletEncoder.h"

namespace {

constexpr int kKinds = 5;

const std::vector<uint8_t>& FieldOf(int kind) {
    static const std::vector<std::vector<uint8_t>> s_fields = [] {
        const std::vector<uint32_t> pic = MakeWaveletTestPicture(WAVELET_PAL_HEIGHT, 1);
        std::vector<std::vector<uint8_t>> f;
        for (int q : {512, 1024, 2048}) f.push_back(CWaveletEncoder::EncodeRgb(pic.data(), true, q));
        f.push_back(testfield::MakeNoisyField(1, true));
        f.push_back(testfield::MakeNoisyField(2, true));
        return f;
    }();
    return s_fields[kind];
}

void SetCounters(benchmark::State& state, const std::vector<uint8_t>& f) {
    state.counters["field_bytes"] = static_cast<double>(f.size());
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(f.size()));
}

// 0..2: test picture at quantiser 512, 1024, 2048; 3, 4: noisy coder-0 fields.
void BM_WaveletEntropyOf(benchmark::State& state) {
    const std::vector<uint8_t>& f = FieldOf(static_cast<int>(state.range(0)));
    WaveletFieldBands bands;
    for (auto _ : state) {
        bands.Layout(true);
        benchmark::DoNotOptimize(WaveletDecodeBands(f.data(), static_cast<int>(f.size()), bands));
        benchmark::ClobberMemory();
    }
    SetCounters(state, f);
}
BENCHMARK(BM_WaveletEntropyOf)->ArgName("field")->DenseRange(0, kKinds - 1);

void BM_WaveletDecodeFieldOf(benchmark::State& state) {
    const std::vector<uint8_t>& f = FieldOf(static_cast<int>(state.range(0)));
    CWaveletCodec codec;
    std::vector<uint32_t> out(WAVELET_OUTPUT_VALUES);
    for (auto _ : state) {
        benchmark::DoNotOptimize(codec.DecodeField(f.data(), static_cast<int>(f.size()), out.data(), 1, 1610, 1));
        benchmark::ClobberMemory();
    }
    SetCounters(state, f);
}
BENCHMARK(BM_WaveletDecodeFieldOf)->ArgName("field")->DenseRange(0, kKinds - 1);

// A fixed amount of work for instruction counts under callgrind
// (--benchmark_filter=EntropyCount): 20 decodes of every kind.
void BM_WaveletEntropyCount(benchmark::State& state) {
    WaveletFieldBands bands;
    for (auto _ : state) {
        for (int k = 0; k < kKinds; ++k) {
            const std::vector<uint8_t>& f = FieldOf(k);
            bands.Layout(true);
            benchmark::DoNotOptimize(WaveletDecodeBands(f.data(), static_cast<int>(f.size()), bands));
        }
    }
}
BENCHMARK(BM_WaveletEntropyCount)->Iterations(20);

}  // namespace
