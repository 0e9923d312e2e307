// A synthetic but natural-looking scene, so tests, tools and benchmarks work on
// pictures with smooth areas, edges and texture like a camera's.
#include <algorithm>
#include <cmath>
#include <cstddef>

#include "video/WaveletEncoder.h"

namespace {

// Unsigned arithmetic wraps without undefined behaviour, and the same x, y and seed give the same
// value, so a seed repeats its picture.
uint32_t Hash(int x, int y, uint32_t seed) {
    uint32_t h = static_cast<uint32_t>(x) * 374761393u + static_cast<uint32_t>(y) * 668265263u + seed * 2246822519u;
    h = (h ^ (h >> 13)) * 1274126177u;
    return h ^ (h >> 16);
}

// Keeps the low 16 bits and divides by 65535, so both 0 and 1 can occur.
double Lattice(int x, int y, uint32_t seed) {
    return (Hash(x, y, seed) & 0xFFFF) / 65535.0;
}

// Smooth value noise in 0..1.
double Noise(double x, double y, uint32_t seed) {
    // With floor the fractions stay in 0..1 below zero too, where a plain cast would round toward
    // zero.
    const int xi = static_cast<int>(std::floor(x)), yi = static_cast<int>(std::floor(y));
    const double fx = x - xi, fy = y - yi;
    // The curve 3f² - 2f³ is flat at both ends, so neighbouring lattice squares join without a
    // crease; f = 0.25 gives 0.15625.
    const double sx = fx * fx * (3 - 2 * fx), sy = fy * fy * (3 - 2 * fy);
    const double a = Lattice(xi, yi, seed), b = Lattice(xi + 1, yi, seed);
    const double c = Lattice(xi, yi + 1, seed), d = Lattice(xi + 1, yi + 1, seed);
    return (a + (b - a) * sx) + ((c + (d - c) * sx) - (a + (b - a) * sx)) * sy;
}

// Dividing by the summed amplitudes keeps the result in 0..1 for one octave or more; three octaves
// sum to 0.5 + 0.25 + 0.125 = 0.875.
double Fractal(double x, double y, uint32_t seed, int octaves) {
    double v = 0, amp = 0.5, sum = 0;
    for (int o = 0; o < octaves; ++o) {
        v += amp * Noise(x, y, seed + static_cast<uint32_t>(o) * 101u);
        sum += amp;
        x *= 2.03;
        y *= 2.03;
        amp *= 0.5;
    }
    return v / sum;
}

struct Rgb {
    double r, g, b;
};

// Since t is clamped, callers can pass an open-ended ramp and get a plain end colour outside it.
Rgb Mix(Rgb a, Rgb b, double t) {
    t = std::clamp(t, 0.0, 1.0);
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t};
}

}  // namespace

// Each pixel is painted back to front, so a later layer covers an earlier one. The result has the
// top row first, as 0x00RRGGBB.
std::vector<uint32_t> MakeWaveletTestPicture(int nHeight, uint32_t nSeed) {
    const int W = WAVELET_FIELD_WIDTH;
    std::vector<uint32_t> px(static_cast<size_t>(W) * nHeight);
    const double H = nHeight;
    for (int yy = 0; yy < nHeight; ++yy) {
        for (int xx = 0; xx < W; ++xx) {
            const double x = xx, y = yy * (288.0 / H);  // scene laid out in PAL lines
            // Sky with clouds.
            Rgb c = Mix({70, 120, 200}, {190, 215, 240}, y / 150.0);
            const double cloud = Fractal(x / 90.0, y / 40.0, nSeed, 5);
            // Cloud starts to show above 0.55 and is full from about 0.88; 0.7 mixes in 45
            // percent.
            c = Mix(c, {245, 245, 250}, (cloud - 0.55) * 3.0);
            // Sun with a soft rim.
            const double ds = std::hypot(x - 600, y - 45);
            // Full colour up to 24 pixels from the centre, half at 27, none from 30 on.
            c = Mix(c, {255, 240, 190}, (30 - ds) / 6.0);
            // Far and near hills, textured.
            const double ridge1 = 150 + 25 * std::sin(x / 70.0) + 12 * std::sin(x / 23.0 + 1.3) +
                                  10 * Fractal(x / 40.0, 0.5, nSeed + 7, 3);
            if (y > ridge1) {
                const double t = Fractal(x / 12.0, y / 12.0, nSeed + 11, 4);
                c = Mix({60, 100, 70}, {95, 130, 85}, t);
            }
            const double ridge2 = 200 + 18 * std::sin(x / 110.0 + 2.0) + 6 * std::sin(x / 9.0);
            if (y > ridge2) {
                const double t = Fractal(x / 4.0, y / 4.0, nSeed + 13, 3);
                c = Mix({40, 120, 35}, {120, 170, 60}, t);
                c = Mix(c, {90, 80, 60}, (y - 270) / 20.0);
            }
            // A house with a roof, a door and windows: hard edges.
            if (x >= 180 && x < 330 && y >= 150 && y < 240) {
                c = Mix({200, 190, 170}, {170, 160, 140}, Fractal(x / 3.0, y / 3.0, nSeed + 17, 2));
                const bool window = ((static_cast<int>(x) - 195) % 40 < 22) && y >= 165 && y < 195 && x < 320;
                if (window) c = {40, 60, 90};
                if (x >= 240 && x < 268 && y >= 200) c = {110, 60, 30};
            }
            if (y >= 110 && y < 150 && std::fabs(x - 255) < (y - 110) * 2.1) c = {150, 40, 35};
            // Road with lane marks.
            if (y > 262 && std::fabs(x - 470 - (y - 262) * 3) < 40 + (y - 262) * 2) {
                c = {85, 85, 90};
                // The dashes count picture lines, not scene lines: six on, six off.
                if (std::fabs(x - 470 - (y - 262) * 3) < 3 && (yy / 6) % 2 == 0) c = {235, 235, 220};
            }
            // Sensor noise.
            const double n = (static_cast<int>(Hash(xx, yy, nSeed + 99) & 0xFF) - 127.5) / 127.5 * 2.5;
            auto ch = [&](double v) { return static_cast<uint32_t>(std::clamp(std::lround(v + n), 0L, 255L)); };
            px[static_cast<size_t>(yy) * W + xx] = (ch(c.r) << 16) | (ch(c.g) << 8) | ch(c.b);
        }
    }
    return px;
}
