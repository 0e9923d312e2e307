/*
 * Decodes one compressed field into a cropped picture. DecodeField first unpacks the coefficient
 * bands into the instance's Workspace, then looks up the output window for the model, and only
 * then lets the reconstructor deliver rows, which a callback converts straight into pOut. Each
 * call overwrites the Workspace, so one instance handles one field at a time. The diagnostics
 * switch and the forced vector level are atomics shared by the whole process.
 */
#include "video/WaveletCodec.h"

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <cstdio>
#include <vector>

#include "video/WaveletBitstream.h"
#include "video/WaveletColour.h"
#include "video/WaveletDiagnostics.h"
#include "video/WaveletOutput.h"
#include "video/WaveletSynthesis.h"

namespace {
std::atomic<bool> g_bWaveletDiagnostics{true};
std::atomic<int> g_nForcedSimdLevel{-1};

void ReportFailure(int status) {
    if (!g_bWaveletDiagnostics.load(std::memory_order_relaxed)) return;
    // Block failures are 8..13, so taking off 7 gives back the block's own error code: status 9 is
    // code 2.
    const char* text = status == WAVELET_BAD_HEADER         ? "Bad Block Header"
                       : status == WAVELET_NO_OUTPUT_WINDOW ? "No Output Window"
                                                            : WaveletErrorText(status - 7);
    std::fprintf(stderr, "Something wrong with decompression (status %d).\n", status);
    std::fprintf(stdout, "%s (%d),  Block %2d\n", text, status, 0);
}
}  // namespace

void WaveletSetDiagnostics(bool bEnabled) {
    g_bWaveletDiagnostics.store(bEnabled, std::memory_order_relaxed);
}
bool WaveletDiagnosticsEnabled() {
    return g_bWaveletDiagnostics.load(std::memory_order_relaxed);
}

void WaveletForceSimdLevel(int nLevel) {
    g_nForcedSimdLevel.store(nLevel, std::memory_order_relaxed);
}

namespace {
// A forced level can only lower the choice: -1, or a level at or above the supported one, yields
// the supported one.
WaveletSimdLevel DecodeSimdLevel() {
    const int forced = g_nForcedSimdLevel.load(std::memory_order_relaxed);
    const WaveletSimdLevel best = WaveletSimdSupported();
    return forced >= 0 && forced < best ? static_cast<WaveletSimdLevel>(forced) : best;
}
}  // namespace

std::mutex& CodecMutex() {
    static std::mutex s_mutex;
    return s_mutex;
}

// Everything one decoder instance works in; allocated once, reused per field.
struct CWaveletCodec::Workspace {
    WaveletFieldBands bands;
    WaveletReconstructor recon;
    std::vector<uint32_t> rowWords = std::vector<uint32_t>(WAVELET_FIELD_WIDTH / 2);  // mode 0: one packed row
    int nWidth = 0;
    int nHeight = 0;
    int bPal = 0;
    int nModelCode = 0;
    int nStatus = 0;
    int nBytesConsumed = 0;
};

CWaveletCodec::CWaveletCodec() : m_pWork(std::make_unique<Workspace>()) {
    // Asking for the colour tables here gets them built before the first field rather than during
    // it.
    YuvRgbTables();
    WaveletDecodeTable(0);
}

// Defined here, where Workspace is complete, because unique_ptr cannot delete a type that is only
// declared.
CWaveletCodec::~CWaveletCodec() = default;

int CWaveletCodec::DecodeField(const uint8_t* pField, int nBytes, uint32_t* pOut, int bPal, int nModelCode,
                               int nOutputMode) {
    Workspace& w = *m_pWork;
    w.bPal = bPal;
    w.nModelCode = nModelCode;
    w.nWidth = WAVELET_FIELD_WIDTH;
    w.nHeight = bPal ? WAVELET_PAL_HEIGHT : WAVELET_NTSC_HEIGHT;
    w.nStatus = 0;
    w.bands.Layout(bPal != 0);
    int status = WaveletDecodeBands(pField, nBytes, w.bands);
    w.nBytesConsumed = w.bands.nBytesConsumed;
    WaveletOutputWindow window;
    // A model without a window reports failure, so no caller draws a stale picture.
    if (status == WAVELET_OK && (!pOut || !WaveletOutputWindowFor(nModelCode, bPal != 0, nOutputMode, window)))
        status = WAVELET_NO_OUTPUT_WINDOW;
    if (status != WAVELET_OK) {
        w.nStatus = status;
        ReportFailure(status);
        return status;
    }
    // Only the packed rows the window reads are built, one at a time, and
    // written out while they are in the cache: in mode 1 straight from the
    // samples (the even luma samples are never used, so they are not made).
    const WaveletSimdLevel level = DecodeSimdLevel();
    constexpr int rowWords = WAVELET_FIELD_WIDTH / 2;
    // A window may run past the end of a row into the next. With 360 words to a row, 352 words
    // from word 10 end at 362, so spill is 2 and mainWords 350.
    const int spill = std::max(0, window.nFirstWord + window.nWords - rowWords);  // words from the row below
    const int mainWords = window.nWords - spill;
    int first = window.nFirstRow, last = window.nFirstRow + (window.nRows - 1) * window.nRowStep;
    if (first > last) std::swap(first, last);
    // The lowest window row takes its tail from the row below it, so one more row is needed.
    if (spill) ++last;
    auto outRow = [&](int r) {
        // Inverts the window's row numbering for steps of 1 and -1: with first row 280 and step
        // -1, row 278 is index 2. The extra spill row falls outside and gives -1.
        const int i = (r - window.nFirstRow) * window.nRowStep;
        return i >= 0 && i < window.nRows ? i : -1;
    };
    const ptrdiff_t outStride = static_cast<ptrdiff_t>(window.nWords) * 2;
    uint32_t* words = w.rowWords.data();
    w.recon.Rows(w.bands, level, first, last, nOutputMode == 1,
                 [&](int r, const int16_t* y, const int16_t* cb, const int16_t* cr) {
                     auto put = [&](int k0, int n, uint32_t* dst) {
                         if (nOutputMode == 1) {
                             // In mode 1 y holds one luma sample per word, in mode 0 two, hence 2
                             // * k0 in the other branch.
                             WaveletConvertSamples(y + k0, cb + k0, cr + k0, n, dst, level);
                         } else {
                             WaveletPackRow(level, y + 2 * k0, cb + k0, cr + k0, n, words);
                             WaveletDoubleWords(words, n, dst, level);
                         }
                     };
                     const int i = outRow(r);
                     if (i >= 0) put(window.nFirstWord, mainWords, pOut + i * outStride);
                     const int above = spill ? outRow(r - 1) : -1;  // the row above reads on into this one
                     if (above >= 0) put(0, spill, pOut + above * outStride + 2 * mainWords);
                 });
    return WAVELET_OK;
}
