#pragma once
// The client's only video decoder: one compressed wavelet field in, a cropped
// picture of 32-bit values out.
#include <cstdint>
#include <memory>
#include <mutex>

// Result of CWaveletCodec::DecodeField: 1 success, 2 decoded but the model
// code and output mode have no output window (nothing written), 6 no valid
// field header, 8..13 a block failed with error code 1..6 (status = code + 7).
enum WaveletStatus : int {
    WAVELET_OK = 1,
    WAVELET_NO_OUTPUT_WINDOW = 2,
    WAVELET_BAD_HEADER = 6,
    WAVELET_BLOCK_ERROR_FIRST = 8,
    WAVELET_BLOCK_ERROR_LAST = 13,
};

// Largest picture DecodeField writes: 704 x 281 values.
constexpr int WAVELET_MAX_WIDTH = 704;
constexpr int WAVELET_MAX_HEIGHT = 281;
constexpr int WAVELET_OUTPUT_VALUES = WAVELET_MAX_WIDTH * WAVELET_MAX_HEIGHT;

// Every DecodeField call, on any instance, is made holding this lock (the main
// dialog's m_csCodec), taken just before the call and released just after.
std::mutex& CodecMutex();

class CWaveletCodec {
public:
    CWaveletCodec();
    ~CWaveletCodec();
    CWaveletCodec(const CWaveletCodec&) = delete;
    CWaveletCodec& operator=(const CWaveletCodec&) = delete;

    // pField/nBytes: one compressed field. pOut: at least WAVELET_OUTPUT_VALUES
    // values. bPal nonzero: 288-line field, else 243. nModelCode: the unit's DVR
    // model code. nOutputMode 1: RGB pixels 0x00RRGGBB, 0: packed sample words.
    // Returns 1 when decoded and written; otherwise a WaveletStatus and pOut is
    // left unchanged.
    int DecodeField(const uint8_t* pField, int nBytes, uint32_t* pOut, int bPal, int nModelCode, int nOutputMode);

private:
    struct Workspace;
    std::unique_ptr<Workspace> m_pWork;
};
