#pragma once
// Field encoder for tests, the DVR simulator and recording generators: forward
// 9/7 analysis, quantisation and both coefficient coders, producing fields in
// the units' format. It never emits a data word of all ones, so no data word
// reads as a delimiter.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "video/WaveletTables.h"

// Bits most significant first into 32-bit words stored little-endian.
class WaveletBitWriter {
public:
    void Put(uint32_t nValue, int nBits);  // nBits 0..32
    void PutWord(uint32_t nWord);          // after padding to a word boundary
    void Pad();                            // zero bits to the next word boundary
    size_t BitCount() const { return m_nBits; }
    const std::vector<uint32_t>& Words() const { return m_words; }
    std::vector<uint8_t> Bytes() const;

private:
    std::vector<uint32_t> m_words;
    size_t m_nBits = 0;
};

// Quantised coefficients of a whole field, band by band (sizes of
// WaveletBandShapeOf), as the decoder's first stage returns them.
struct WaveletCoefficientField {
    bool bPal = true;
    int nParity = 0;
    uint8_t header[14] = {};
    std::array<std::vector<int16_t>, WAVELET_BAND_COUNT> bands;
    std::array<uint16_t, WAVELET_BAND_COUNT> quantisers{};

    // Bands sized for the standard and all zero.
    void Reset(bool bPalField);
};

// Coder choice for one band.
enum WaveletCoderChoice { WAVELET_CODER_AUTO = -1, WAVELET_CODER_0 = 0, WAVELET_CODER_1 = 1 };

class CWaveletEncoder {
public:
    // Codes the coefficients exactly as given (all-zero bands as empty
    // blocks; otherwise the smaller of the coders that can code the band, or
    // the forced one). Returns false with a reason when a band cannot be coded
    // exactly (a forced coder out of range, or header bytes that would form a
    // delimiter word).
    static bool EncodeCoefficients(const WaveletCoefficientField& field, std::vector<uint8_t>& out,
                                   std::string* pError = nullptr, WaveletCoderChoice coder = WAVELET_CODER_AUTO);

    // Forward transform and quantisation of 8-bit planes: Y 720 x H, Cb and
    // Cr 360 x H (H 288 PAL or 243 NTSC), rows top first. nQuantiser is the
    // 16-bit quantiser of the finest bands (step (q + 2) >> 2 in units of 1/64
    // sample); each coarser level takes half of it, down to 4, and the LL band
    // that of level 4. 64 is near-lossless; 2048 to 4096 a usual live setting
    // (a natural PAL picture then takes 10 to 18 KB at 37 to 35 dB, measured
    // on the full-resolution rebuild; what DecodeField shows, each odd luma
    // sample drawn twice, scores less: bench_wavelet prints both).
    static void QuantiseYCbCr(const uint8_t* pY, const uint8_t* pCb, const uint8_t* pCr, bool bPal, int nQuantiser,
                              WaveletCoefficientField& field);

    // A whole field from 8-bit planes (layout as QuantiseYCbCr).
    static std::vector<uint8_t> EncodeYCbCr(const uint8_t* pY, const uint8_t* pCb, const uint8_t* pCr, bool bPal,
                                            int nQuantiser, int nParity = 0);

    // A whole field from 720 x H pixels 0x00RRGGBB, rows top first.
    static std::vector<uint8_t> EncodeRgb(const uint32_t* pRgb, bool bPal, int nQuantiser, int nParity = 0);

    // Studio-range BT.601 planes of a 720 x H RGB picture (chroma averaged over
    // each pixel pair).
    static void RgbToYCbCr(const uint32_t* pRgb, int nHeight, std::vector<uint8_t>& y, std::vector<uint8_t>& cb,
                           std::vector<uint8_t>& cr);
};

// A natural-looking 720 x H test picture (sky, sun, hills, a house, grass
// texture), 0x00RRGGBB, rows top first; the same for the same arguments.
std::vector<uint32_t> MakeWaveletTestPicture(int nHeight, uint32_t nSeed = 1);
