#pragma once
// The decoder's second stage written out the plain way, for tests and the
// fuzzer to hold the fast paths against: every row and column through
// WaveletSynth1DReference, the packing and the colour conversion one sample
// at a time, the output windows pixel by pixel. Slow on purpose.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "video/WaveletBitstream.h"
#include "video/WaveletColour.h"
#include "video/WaveletSynthesis.h"

namespace wavelet_reference {

inline int16_t Quantiser(const BandInfo& b) {
    return static_cast<int16_t>(b.nQuantiser);
}

// Coefficient i of a high band times (q + 2) >> 2, low 16 bits kept.
inline int16_t High(const BandInfo& b, int i) {
    const int m = (Quantiser(b) + 2) >> 2;
    return static_cast<int16_t>(b.pCoef[i] * m);
}

// One component's full plane (rows of 720 or 360 samples), from its bands.
inline std::vector<int16_t> Plane(const WaveletFieldBands& bands, int c) {
    const BandInfo& ll = bands.bands[c + 39];
    int w = ll.nWidth, h = ll.nHeight;
    std::vector<int16_t> low(static_cast<size_t>(w) * h);
    for (int i = 0; i < w * h; ++i) low[i] = static_cast<int16_t>((ll.pCoef[i] * Quantiser(ll)) >> 2);
    std::vector<int16_t> lo, hi, out;
    for (int l = 4; l >= 1; --l) {
        const BandInfo& hh = bands.bands[c + 3 + 9 * (l - 1)];
        const BandInfo& hl = bands.bands[c + 6 + 9 * (l - 1)];
        const BandInfo& lh = bands.bands[c + 9 + 9 * (l - 1)];
        const int w2 = w + hl.nWidth, h2 = h + lh.nHeight;
        std::vector<int16_t> top(static_cast<size_t>(w2) * h), bottom(static_cast<size_t>(w2) * lh.nHeight);
        hi.resize(static_cast<size_t>(w2));
        for (int r = 0; r < h; ++r) {
            for (int k = 0; k < hl.nWidth; ++k) hi[k] = High(hl, r * hl.nWidth + k);
            WaveletSynth1DReference(&low[static_cast<size_t>(r) * w], hi.data(), w2, &top[static_cast<size_t>(r) * w2]);
        }
        lo.resize(static_cast<size_t>(w2));
        for (int r = 0; r < lh.nHeight; ++r) {
            for (int k = 0; k < lh.nWidth; ++k) lo[k] = High(lh, r * lh.nWidth + k);
            for (int k = 0; k < hh.nWidth; ++k) hi[k] = High(hh, r * hh.nWidth + k);
            WaveletSynth1DReference(lo.data(), hi.data(), w2, &bottom[static_cast<size_t>(r) * w2]);
        }
        low.assign(static_cast<size_t>(w2) * h2, 0);
        lo.resize(static_cast<size_t>(h2));
        hi.resize(static_cast<size_t>(h2));
        out.resize(static_cast<size_t>(h2));
        for (int x = 0; x < w2; ++x) {
            for (int r = 0; r < h; ++r) lo[r] = top[static_cast<size_t>(r) * w2 + x];
            for (int r = 0; r < lh.nHeight; ++r) hi[r] = bottom[static_cast<size_t>(r) * w2 + x];
            WaveletSynth1DReference(lo.data(), hi.data(), h2, out.data());
            for (int r = 0; r < h2; ++r) low[static_cast<size_t>(r) * w2 + x] = out[r];
        }
        w = w2;
        h = h2;
    }
    const BandInfo& b0 = bands.bands[c];
    const int n = w + b0.nWidth;
    std::vector<int16_t> plane(static_cast<size_t>(n) * h);
    hi.resize(static_cast<size_t>(b0.nWidth));
    for (int r = 0; r < h; ++r) {
        for (int k = 0; k < b0.nWidth; ++k) hi[k] = High(b0, r * b0.nWidth + k);
        WaveletSynth1DReference(&low[static_cast<size_t>(r) * w], hi.data(), n, &plane[static_cast<size_t>(r) * n]);
    }
    return plane;
}

inline uint32_t SampleByte(int x) {
    return static_cast<uint32_t>(std::clamp(x >> 6, -128, 127) + 128);
}

// The packed picture: H rows of 360 words, bytes Cb k, Y 2k, Cr k, Y 2k + 1.
inline std::vector<uint32_t> Packed(const WaveletFieldBands& bands) {
    const std::vector<int16_t> y = Plane(bands, 0), cb = Plane(bands, 1), cr = Plane(bands, 2);
    std::vector<uint32_t> packed(cb.size());
    for (size_t i = 0; i < packed.size(); ++i)
        packed[i] = SampleByte(cb[i]) | (SampleByte(y[2 * i]) << 8) | (SampleByte(cr[i]) << 16) |
                    (SampleByte(y[2 * i + 1]) << 24);
    return packed;
}

// The picture DecodeField writes for a model and output mode, or false when
// it writes nothing. Pixel x of output row i comes from one packed word.
inline bool Output(const std::vector<uint32_t>& packed, bool bPal, int nModel, int nMode, std::vector<uint32_t>& out) {
    const int H = bPal ? 288 : 243;
    const bool narrow = nModel == 1600 || nModel == 900, wide = nModel == 1610 || nModel == 910;
    if (!(wide || (narrow && nMode == 1)) || (nMode != 0 && nMode != 1)) return false;
    const int width = narrow ? 680 : 704, height = H - 7;
    out.assign(static_cast<size_t>(width) * height, 0);
    for (int i = 0; i < height; ++i) {
        const int row = nMode == 1 ? H - 4 - i : 4 + i;
        for (int x = 0; x < width; ++x) {
            const int p = x / 2;
            int r = row, k;
            if (narrow) {
                k = 10 + p;
            } else if (!bPal) {
                k = 2 + p;
            } else if (p < 350) {
                k = 10 + p;
            } else {
                r = row + 1;
                k = p - 350;
            }
            const uint32_t word = packed[static_cast<size_t>(r) * 360 + k];
            out[static_cast<size_t>(i) * width + x] =
                nMode == 0 ? word : ConvertYCbCrPixel(word >> 24, word & 0xFF, (word >> 16) & 0xFF);
        }
    }
    return true;
}

}  // namespace wavelet_reference
