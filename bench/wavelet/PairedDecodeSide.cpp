// One decoder build as a shared library for bench/compare-decoders: the
// decoder's own sources of a tree, compiled with this file and nothing else
// visible, so two trees' builds can sit in one process side by side.
#include <cstdint>
#include <x86intrin.h>

#include "video/WaveletCodec.h"

// Time-stamp counter ticks per field over n decodes of the field.
extern "C" __attribute__((visibility("default"))) double qdvr_paired_decode(const uint8_t* pField, int nBytes,
                                                                             uint32_t* pOut, int n) {
    static CWaveletCodec s_codec;
    const unsigned long long t0 = __rdtsc();
    for (int i = 0; i < n; ++i) s_codec.DecodeField(pField, nBytes, pOut, 1, 1610, 1);
    return static_cast<double>(__rdtsc() - t0) / n;
}
