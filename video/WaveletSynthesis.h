#pragma once
// Second decoding stage: dequantisation, the inverse 9/7 wavelet over the
// pyramid levels in 16-bit two's complement arithmetic, and packing of the
// three planes into sample words. Every rounding step is fixed, so the vector
// paths match the scalar reference bit for bit.
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "video/WaveletBitstream.h"

// Filter taps of the synthesis (constant / 16384 after the final x4).
inline int16_t WaveletMulHigh(int x, int c) {
    return static_cast<int16_t>((x * c) >> 16);
}

// One-dimensional synthesis of n samples (n >= 8) from ceil(n/2) low and
// floor(n/2) high samples, written out literally: interleave, extend
// symmetrically by four, filter.
void WaveletSynth1DReference(const int16_t* pLow, const int16_t* pHigh, int n, int16_t* pOut);

// High bands in place: each coefficient times (q + 2) >> 2, low 16 bits kept.
void WaveletDequantiseHigh(BandInfo& band);
// The LL band: (c x q) >> 2 with a 32-bit product, into pOut.
void WaveletDequantiseLow(const BandInfo& band, int16_t* pOut);

enum WaveletSimdLevel { WAVELET_SIMD_NONE = 0, WAVELET_SIMD_SSE2 = 1, WAVELET_SIMD_AVX2 = 2, WAVELET_SIMD_AVX512 = 3 };

// Best level this processor runs.
WaveletSimdLevel WaveletSimdSupported();

// Rows of n = nLow + nHigh outputs: row r from pLow + r*nLowStride and
// pHigh + r*nHighStride into pOut + r*nOutStride. The inputs are first
// multiplied by nLowScale and nHighScale (low 16 bits kept; 1 leaves them).
void WaveletSynthRows(WaveletSimdLevel level, const int16_t* pLow, int nLowStride, int nLowScale,
                      const int16_t* pHigh, int nHighStride, int nHighScale, int nLow, int nHigh, int nRows,
                      int16_t* pOut, int nOutStride);

// Columns: nTop low rows then nBottom high rows, each nCols wide (stride
// nCols), give nTop + nBottom output rows of stride nCols. pOut must not
// overlap the input.
void WaveletSynthColumns(WaveletSimdLevel level, const int16_t* pTop, const int16_t* pBottom, int nTop, int nBottom,
                         int nCols, int16_t* pOut);

// Sample words of a row: Cb k, luma 2k, Cr k, luma 2k + 1 (memory order),
// each byte clamp(x >> 6, -128, 127) + 128.
void WaveletPackRow(WaveletSimdLevel level, const int16_t* pY, const int16_t* pCb, const int16_t* pCr, int nWords,
                    uint32_t* pOut);

// Rebuilds the three planes of a decoded field. Scratch and planes are owned
// by the reconstructor; the bands are left as they are (their scaling is
// applied as they are read).
class WaveletReconstructor {
public:
    WaveletReconstructor();
    ~WaveletReconstructor();
    WaveletReconstructor(const WaveletReconstructor&) = delete;
    WaveletReconstructor& operator=(const WaveletReconstructor&) = delete;
    // Writes the field's rows of 360 words. onRow, when given, is called with
    // each row's number once it is packed, so a caller can take it while it
    // is still in the cache.
    void Run(WaveletFieldBands& bands, uint32_t* pPacked, WaveletSimdLevel level,
             const std::function<void(int)>& onRow = {});

    // Level-0 rows nFirst..nLast of the three planes, each handed over while
    // it is in the cache: luma (720 samples, or with bOddLuma only the 360 odd
    // ones, sample 2k + 1 at k), Cb and Cr (360 each). Only those rows of the
    // last vertical pass are computed.
    using RowSink = std::function<void(int r, const int16_t* pY, const int16_t* pCb, const int16_t* pCr)>;
    void Rows(WaveletFieldBands& bands, WaveletSimdLevel level, int nFirst, int nLast, bool bOddLuma,
              const RowSink& onRow);

private:
    // Levels 4 to 2 of component c and the horizontal passes of level 1,
    // leaving the row tables of its last vertical pass.
    void Levels(WaveletFieldBands& bands, int c, WaveletSimdLevel level);
    static constexpr int TABLE = 184;  // rows of a level-1 half (144), 32 table entries before and four after
    struct Strip;
    std::vector<int16_t> m_low[3];     // current low part of each component
    std::vector<int16_t> m_halves[3];  // top and bottom halves of a level
    std::unique_ptr<Strip> m_pStrip;   // level-0 lines and outputs of a few rows
    const int16_t* m_top[3][TABLE] = {};
    const int16_t* m_bottom[3][TABLE] = {};
    int m_nLowWidth[3] = {};
};
