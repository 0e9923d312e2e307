// How fast the usual live field could go at best on this machine: the vector
// arithmetic the decoder cannot leave out, in registers, with nothing loaded
// or stored. Every filter term is a product rounded on its own, so the output
// stays bit-exact only if each product is made; the counts below are those of
// DecodeField on a PAL field in RGB mode (levels 4 to 1 in full, level 0 over
// the rows the window reads, luma odd samples only), dense: no zero skipped.
// The colour conversion runs as it is, on one row kept in the first-level
// cache. Compare with BM_WaveletDecodeFieldOf/field:2 and
// BM_WaveletEntropyOf/field:2 of the same run.
#include <benchmark/benchmark.h>

#include <vector>

#include "video/WaveletOutput.h"
#include "video/WaveletSynthesis.h"
#include "video/WaveletTables.h"

#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace {

struct FieldWork {
    long nPairs = 0;     // even and odd output from the same nine inputs, rows and columns
    long nOddOnly = 0;   // luma level-0 outputs of which only the odd one is made
    int nRows = 0;       // output rows of the window
    int nWords = 0;      // words of each
};

FieldWork CountWork() {
    FieldWork f;
    WaveletOutputWindow win;
    WaveletOutputWindowFor(1610, true, 1, win);
    f.nRows = win.nRows;
    f.nWords = win.nWords;
    const int firstRow = win.nFirstRow + (win.nRows - 1) * win.nRowStep;  // bottom-up window
    const int lastRow = win.nFirstRow + 1;                                // and the row its last words spill into
    const int level0Rows = lastRow - firstRow + 1;
    auto shape = [](int b) { return WaveletBandShapeOf(b, true); };
    for (int c = 0; c < 3; ++c) {
        int w = shape(c + 39).nWidth, h = shape(c + 39).nHeight;
        for (int l = 4; l >= 1; --l) {
            const WaveletBandShape hh = shape(c + 3 + 9 * (l - 1)), hl = shape(c + 6 + 9 * (l - 1)),
                                   lh = shape(c + 9 + 9 * (l - 1));
            const int w2 = w + hl.nWidth;
            f.nPairs += static_cast<long>(h) * hl.nWidth + static_cast<long>(lh.nHeight) * hh.nWidth;
            // The last vertical pass only for the level-0 rows the window reads.
            const int verticalPairs = l == 1 ? (level0Rows + 1) / 2 : lh.nHeight;
            f.nPairs += static_cast<long>(w2) * verticalPairs;
            w = w2;
            h += lh.nHeight;
        }
        const int high0 = shape(c).nWidth;
        if (c == 0)
            f.nOddOnly += static_cast<long>(level0Rows) * high0;
        else
            f.nPairs += static_cast<long>(level0Rows) * high0;
    }
    return f;
}

#if defined(__x86_64__)
#define FLOOR_AVX512 __attribute__((target("avx512f,avx512bw")))

// The register inputs look changed to the compiler at every step, so nothing
// is hoisted, while the processor sees no instruction for it.
#define FLOOR_TOUCH(...) asm volatile("" : __VA_ARGS__)

FLOOR_AVX512 inline __m512i M(__m512i a, short c) {
    return _mm512_mulhi_epi16(a, _mm512_set1_epi16(c));
}

// An odd output from low i-1..i+2 (a-d) and high i-2..i+2 (e-k).
FLOOR_AVX512 inline __m512i Odd(__m512i a, __m512i b, __m512i c, __m512i d, __m512i e, __m512i f, __m512i g, __m512i h,
                                __m512i k) {
    __m512i od = M(g, 19757);
    od = _mm512_add_epi16(od, M(_mm512_add_epi16(b, c), 9687));
    od = _mm512_add_epi16(od, M(_mm512_add_epi16(f, h), -2562));
    od = _mm512_add_epi16(od, M(_mm512_add_epi16(a, d), -1494));
    od = _mm512_add_epi16(od, M(_mm512_add_epi16(e, k), 877));
    return _mm512_slli_epi16(od, 2);
}

// n steps of 32 lanes: 9 rounded products, 16 sums and differences, 2 shifts.
FLOOR_AVX512 __attribute__((noinline)) void Pairs(long n) {
    __m512i a = _mm512_set1_epi16(1), b = _mm512_set1_epi16(2), c = _mm512_set1_epi16(3), d = _mm512_set1_epi16(4),
            e = _mm512_set1_epi16(5), f = _mm512_set1_epi16(6), g = _mm512_set1_epi16(7), h = _mm512_set1_epi16(8),
            k = _mm512_set1_epi16(9);
    for (long i = 0; i < n; ++i) {
        FLOOR_TOUCH("+v"(a), "+v"(b), "+v"(c), "+v"(d), "+v"(e), "+v"(f), "+v"(g), "+v"(h), "+v"(k));
        __m512i ev = M(b, 18270);
        ev = _mm512_sub_epi16(ev, M(_mm512_add_epi16(f, g), 8745));
        ev = _mm512_add_epi16(ev, M(_mm512_add_epi16(a, c), -942));
        ev = _mm512_sub_epi16(ev, M(_mm512_add_epi16(e, h), -552));
        ev = _mm512_slli_epi16(ev, 2);
        const __m512i od = Odd(a, b, c, d, e, f, g, h, k);
        FLOOR_TOUCH(: "v"(ev), "v"(od));
    }
}

// n steps of 32 odd outputs alone: 5 products, 9 sums, 1 shift.
FLOOR_AVX512 __attribute__((noinline)) void OddOnly(long n) {
    __m512i a = _mm512_set1_epi16(1), b = _mm512_set1_epi16(2), c = _mm512_set1_epi16(3), d = _mm512_set1_epi16(4),
            e = _mm512_set1_epi16(5), f = _mm512_set1_epi16(6), g = _mm512_set1_epi16(7), h = _mm512_set1_epi16(8),
            k = _mm512_set1_epi16(9);
    for (long i = 0; i < n; ++i) {
        FLOOR_TOUCH("+v"(a), "+v"(b), "+v"(c), "+v"(d), "+v"(e), "+v"(f), "+v"(g), "+v"(h), "+v"(k));
        const __m512i od = Odd(a, b, c, d, e, f, g, h, k);
        FLOOR_TOUCH(: "v"(od));
    }
}
#endif

void BM_WaveletArithmeticFloor(benchmark::State& state) {
#if defined(__x86_64__)
    if (WaveletSimdSupported() < WAVELET_SIMD_AVX512) {
        state.SkipWithError("needs AVX-512BW");
        return;
    }
    const FieldWork work = CountWork();
    const long pairSteps = (work.nPairs + 31) / 32, oddSteps = (work.nOddOnly + 31) / 32;
    const int half = work.nWords;
    std::vector<int16_t> y(half, 1200), cb(half, -300), cr(half, 500);
    std::vector<uint32_t> row(2 * static_cast<size_t>(half));
    for (auto _ : state) {
        Pairs(pairSteps);
        OddOnly(oddSteps);
        for (int r = 0; r < work.nRows; ++r)
            WaveletConvertSamples(y.data(), cb.data(), cr.data(), half, row.data(), WAVELET_SIMD_AVX512);
        benchmark::DoNotOptimize(row.data());
        benchmark::ClobberMemory();
    }
    state.counters["pairs"] = static_cast<double>(work.nPairs);
    state.counters["odd_only"] = static_cast<double>(work.nOddOnly);
    state.counters["colour_words"] = static_cast<double>(work.nRows) * work.nWords;
#else
    state.SkipWithError("x86-64 only");
#endif
}
BENCHMARK(BM_WaveletArithmeticFloor);

}  // namespace
