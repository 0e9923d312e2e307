#pragma once
// Which part of the packed picture a caller gets, per DVR model and output
// mode, and writing it out.
#include <cstdint>

#include "video/WaveletSynthesis.h"

// Rows nFirstRow, nFirstRow + nRowStep, ... (nRows of them); from each, nWords
// consecutive words from nFirstWord on, running on into the next packed row
// when the window passes the row's end. Each word gives two output values.
struct WaveletOutputWindow {
    int nFirstRow = 0;
    int nRowStep = 0;
    int nRows = 0;
    int nFirstWord = 0;
    int nWords = 0;
};

// False when the model and mode have no window (nothing may be written).
bool WaveletOutputWindowFor(int nModelCode, bool bPal, int nOutputMode, WaveletOutputWindow& window);

// Mode 1: 0x00RRGGBB from the odd luma sample and both chroma samples of
// each word; mode 0: the word itself. pPacked holds rows of 360 words.
// The vector path computes the colour tables' entries exactly.
void WaveletWriteOutput(const uint32_t* pPacked, const WaveletOutputWindow& window, int nOutputMode, uint32_t* pOut,
                        WaveletSimdLevel level = WaveletSimdSupported());

// Output row i of the window alone (0 <= i < nRows).
void WaveletWriteOutputRow(const uint32_t* pPacked, const WaveletOutputWindow& window, int nOutputMode, int i,
                           uint32_t* pOut, WaveletSimdLevel level = WaveletSimdSupported());
// The last packed row that output row i of the window reads.
int WaveletOutputLastPackedRow(const WaveletOutputWindow& window, int i);

// Mode 1 over n words: 2n pixels (each twice).
void WaveletConvertWords(const uint32_t* pWords, int n, uint32_t* pOut, WaveletSimdLevel level);

// Mode 1 straight from level-0 samples, without the packed words: 2n pixels
// (each twice) from luma samples 2k + 1 (at pYOdd[k]), Cb k and Cr k, each
// first made the byte clamp(x >> 6, -128, 127) + 128.
// bAllowVbmi false keeps the AVX-512 level off its byte-permute body (tests).
void WaveletConvertSamples(const int16_t* pYOdd, const int16_t* pCb, const int16_t* pCr, int n, uint32_t* pOut,
                           WaveletSimdLevel level, bool bAllowVbmi = true);
// Mode 0: each of n words twice.
void WaveletDoubleWords(const uint32_t* pWords, int n, uint32_t* pOut, WaveletSimdLevel level);
