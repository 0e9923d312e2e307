#pragma once
// Fixed-point conversion of decoded samples to RGB pixels.
#include <cstdint>

struct WaveletColourTables {
    int luma[256];
    int crRed[256];
    int cbBlue[256];
    int crGreen[256];
    int cbGreen[256];
};

// Fills every entry as (d x K + 32768) >> 16.
void BuildYuvRgbTables(WaveletColourTables& tables);

// The tables of the program, built on first use and read-only afterwards.
const WaveletColourTables& YuvRgbTables();

// 0x00RRGGBB of one sample triple.
inline uint32_t ConvertYCbCrPixel(const WaveletColourTables& t, unsigned y, unsigned cb, unsigned cr) {
    auto clamp = [](int v) { return static_cast<uint32_t>(v < 0 ? 0 : v > 255 ? 255 : v); };
    const int l = t.luma[y];
    return (clamp(l + t.crRed[cr]) << 16) | (clamp(l + t.cbGreen[cb] + t.crGreen[cr]) << 8) | clamp(l + t.cbBlue[cb]);
}
inline uint32_t ConvertYCbCrPixel(unsigned y, unsigned cb, unsigned cr) {
    return ConvertYCbCrPixel(YuvRgbTables(), y, cb, cr);
}
