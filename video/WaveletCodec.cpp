#include "video/WaveletCodec.h"

#include <atomic>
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
    std::vector<uint32_t> packed = std::vector<uint32_t>(WAVELET_FIELD_WIDTH / 2 * WAVELET_PAL_HEIGHT);
    int nWidth = 0;
    int nHeight = 0;
    int bPal = 0;
    int nModelCode = 0;
    int nStatus = 0;
    int nBytesConsumed = 0;
    std::vector<int> outputRowFor;  // per packed row: the output row it completes, or -1
    std::vector<uint8_t> outputRowDone;
};

CWaveletCodec::CWaveletCodec() : m_pWork(std::make_unique<Workspace>()) {
    YuvRgbTables();
    WaveletDecodeTable(0);
}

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
    // Each output row is written as soon as the last packed row it reads is
    // done, while that row is still in the cache.
    const WaveletSimdLevel level = DecodeSimdLevel();
    const uint32_t* packed = w.packed.data();
    std::vector<int>& rowFor = w.outputRowFor;
    rowFor.assign(static_cast<size_t>(w.nHeight), -1);
    for (int i = 0; i < window.nRows; ++i) {
        const int last = WaveletOutputLastPackedRow(window, i);
        if (last >= 0 && last < w.nHeight) rowFor[static_cast<size_t>(last)] = i;
    }
    std::vector<uint8_t>& done = w.outputRowDone;
    done.assign(static_cast<size_t>(window.nRows), 0);
    w.recon.Run(w.bands, w.packed.data(), level, [&](int r) {
        const int i = rowFor[static_cast<size_t>(r)];
        if (i < 0) return;
        WaveletWriteOutputRow(packed, window, nOutputMode, i, pOut, level);
        done[static_cast<size_t>(i)] = 1;
    });
    // Any row the packed rows did not settle (none for the known windows).
    for (int i = 0; i < window.nRows; ++i)
        if (!done[static_cast<size_t>(i)]) WaveletWriteOutputRow(packed, window, nOutputMode, i, pOut, level);
    return WAVELET_OK;
}
