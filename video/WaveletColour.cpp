/*
 * Fills five 256-entry tables for converting samples to RGB, once, behind a function-local static.
 */
#include "video/WaveletColour.h"

namespace {
int Entry(int d, int k) {
    // Adding 32768 rounds to nearest: luma 235 gives 219 * 76309 = 16711671, which becomes 255.
    return (d * k + 32768) >> 16;
}
}  // namespace

void BuildYuvRgbTables(WaveletColourTables& t) {
    for (int v = 0; v < 256; ++v) {
        t.luma[v] = Entry(v - 16, 76309);
        t.crRed[v] = Entry(v - 128, 104597);
        t.cbBlue[v] = Entry(v - 128, 132201);
        t.crGreen[v] = Entry(v - 128, -53279);
        t.cbGreen[v] = Entry(v - 128, -25674);
    }
}

const WaveletColourTables& YuvRgbTables() {
    static const WaveletColourTables s_tables = [] {
        WaveletColourTables t{};
        BuildYuvRgbTables(t);
        return t;
    }();
    return s_tables;
}
