// Two decoder builds in one process, taking turns field batch by field batch
// (A B, then B A, ...), so that whatever the shared machine does to the cache
// and the clock falls on both alike. Prints the median time of each and the
// median of the paired ratios B / A. Run through bench/compare-decoders.
//   bench_wavelet_paired A.so B.so [rounds] [quantiser]
#include <dlfcn.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "video/WaveletEncoder.h"
#include "video/WaveletCodec.h"
#include "video/WaveletTables.h"

namespace {
using DecodeFn = double (*)(const uint8_t*, int, uint32_t*, int);

DecodeFn Load(const char* path) {
    void* h = dlopen(path, RTLD_NOW | RTLD_LOCAL);
    if (!h) {
        std::fprintf(stderr, "%s\n", dlerror());
        return nullptr;
    }
    return reinterpret_cast<DecodeFn>(dlsym(h, "qdvr_paired_decode"));
}

double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

double Quartile(std::vector<double> v, int q) {
    std::sort(v.begin(), v.end());
    return v[v.size() * q / 4];
}
}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s A.so B.so [rounds] [quantiser]\n", argv[0]);
        return 2;
    }
    const DecodeFn a = Load(argv[1]), b = Load(argv[2]);
    if (!a || !b) return 1;
    const int rounds = argc > 3 ? std::max(1, std::atoi(argv[3])) : 300;
    const int q = argc > 4 ? std::atoi(argv[4]) : 2048;
    const std::vector<uint32_t> picture = MakeWaveletTestPicture(WAVELET_PAL_HEIGHT, 1);
    const std::vector<uint8_t> field = CWaveletEncoder::EncodeRgb(picture.data(), true, q);
    std::vector<uint32_t> out(WAVELET_OUTPUT_VALUES);
    const int n = static_cast<int>(field.size());
    constexpr int kBatch = 10;
    a(field.data(), n, out.data(), kBatch);
    b(field.data(), n, out.data(), kBatch);
    std::vector<double> ta, tb, ratio;
    for (int r = 0; r < rounds; ++r) {
        double x, y;
        if (r & 1) {
            y = b(field.data(), n, out.data(), kBatch);
            x = a(field.data(), n, out.data(), kBatch);
        } else {
            x = a(field.data(), n, out.data(), kBatch);
            y = b(field.data(), n, out.data(), kBatch);
        }
        ta.push_back(x);
        tb.push_back(y);
        ratio.push_back(y / x);
    }
    std::printf("quantiser %d, %d rounds of %d fields each side\n", q, rounds, kBatch);
    std::printf("A median %.0f ticks, B median %.0f ticks a field\n", Median(ta), Median(tb));
    std::printf("B / A: %.4f (median of paired ratios; quartiles %.4f .. %.4f)\n", Median(ratio), Quartile(ratio, 1),
                Quartile(ratio, 3));
    return 0;
}
