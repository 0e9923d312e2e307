#include "video/WaveletOutput.h"

#include <cstddef>

#include "video/WaveletColour.h"
#include "video/WaveletTables.h"

bool WaveletOutputWindowFor(int nModelCode, bool bPal, int nOutputMode, WaveletOutputWindow& w) {
    const int H = bPal ? WAVELET_PAL_HEIGHT : WAVELET_NTSC_HEIGHT;
    const bool wide = nModelCode == 1610 || nModelCode == 910;
    const bool narrow = nModelCode == 1600 || nModelCode == 900;
    if (nOutputMode != 0 && nOutputMode != 1) return false;
    if (!wide && !(narrow && nOutputMode == 1)) return false;
    w.nRows = H - 7;
    if (nOutputMode == 1) {
        w.nFirstRow = H - 4;  // bottom row first
        w.nRowStep = -1;
    } else {
        w.nFirstRow = 4;
        w.nRowStep = 1;
    }
    if (narrow) {
        w.nFirstWord = 10;
        w.nWords = 340;
    } else {
        w.nFirstWord = bPal ? 10 : 2;
        w.nWords = 352;
    }
    return true;
}

void WaveletWriteOutput(const uint32_t* pPacked, const WaveletOutputWindow& w, int nOutputMode, uint32_t* pOut) {
    const WaveletColourTables& t = YuvRgbTables();
    constexpr int rowWords = WAVELET_FIELD_WIDTH / 2;
    for (int i = 0; i < w.nRows; ++i) {
        const uint32_t* src = pPacked + static_cast<ptrdiff_t>(w.nFirstRow + i * w.nRowStep) * rowWords + w.nFirstWord;
        uint32_t* dst = pOut + static_cast<ptrdiff_t>(i) * w.nWords * 2;
        if (nOutputMode == 1) {
            for (int k = 0; k < w.nWords; ++k) {
                const uint32_t v = src[k];
                const uint32_t px = ConvertYCbCrPixel(t, v >> 24, v & 0xFF, (v >> 16) & 0xFF);
                dst[2 * k] = px;
                dst[2 * k + 1] = px;
            }
        } else {
            for (int k = 0; k < w.nWords; ++k) {
                dst[2 * k] = src[k];
                dst[2 * k + 1] = src[k];
            }
        }
    }
}
