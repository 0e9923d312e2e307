#include "tools/scenegen/SceneGen.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

namespace {

uint32_t Hash(int x, int y, uint32_t seed) {
    uint32_t h = static_cast<uint32_t>(x) * 374761393u + static_cast<uint32_t>(y) * 668265263u + seed * 2246822519u;
    h = (h ^ (h >> 13)) * 1274126177u;
    return h ^ (h >> 16);
}

double Lattice(int x, int y, uint32_t seed) {
    return (Hash(x, y, seed) & 0xFFFF) / 65535.0;
}

double Noise(double x, double y, uint32_t seed) {
    const int xi = static_cast<int>(std::floor(x)), yi = static_cast<int>(std::floor(y));
    const double fx = x - xi, fy = y - yi;
    const double sx = fx * fx * (3 - 2 * fx), sy = fy * fy * (3 - 2 * fy);
    const double a = Lattice(xi, yi, seed), b = Lattice(xi + 1, yi, seed);
    const double c = Lattice(xi, yi + 1, seed), d = Lattice(xi + 1, yi + 1, seed);
    const double top = a + (b - a) * sx, bottom = c + (d - c) * sx;
    return top + (bottom - top) * sy;
}

// Octaves down to the pixel: detail a camera resolves in leaves and gravel.
double Fractal(double x, double y, uint32_t seed, int octaves) {
    double v = 0, amp = 0.5, sum = 0;
    for (int o = 0; o < octaves; ++o) {
        v += amp * Noise(x, y, seed + static_cast<uint32_t>(o) * 101u);
        sum += amp;
        x *= 2.1;
        y *= 2.1;
        amp *= 0.6;
    }
    return v / sum;
}

struct Rgb {
    double r, g, b;
};

Rgb Mix(Rgb a, Rgb b, double t) {
    t = std::clamp(t, 0.0, 1.0);
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t};
}

// Roughly normal noise of unit spread from four uniform draws.
double Gauss(int x, int y, uint32_t seed) {
    double s = 0;
    for (uint32_t k = 0; k < 4; ++k) s += (Hash(x, y, seed + 31 * k) & 0xFFFF) / 65535.0;
    return (s - 2.0) * 1.732;
}

// A 5 x 7 block glyph pattern: lettering-like strokes of one or two pixels.
bool Glyph(int gx, int gy, uint32_t seed) {
    if (gx < 0 || gx >= 5 || gy < 0 || gy >= 7) return false;
    const uint32_t h = Hash(gx / 2, gy / 2, seed);
    return (gx == 0 || gy == 0 || gy == 6 || gy == 3 || gx == 4) && (h & 3) != 0;
}

Rgb Scene(double x, double y, uint32_t seed, int xx, int yy) {
    // Sky band at the top, with a cable across it.
    Rgb c = Mix({120, 160, 215}, {200, 215, 230}, y / 60.0);
    if (std::fabs(y - (20 + 0.00004 * (x - 360) * (x - 360) * 4)) < 0.7) c = {30, 30, 35};
    // Tree crown: leaves down to single pixels against the sky.
    const double crown = std::hypot((x - 560) / 1.3, y - 70);
    const double leaf = Fractal(x / 3.5, y / 3.5, seed + 3, 5);
    if (crown < 95 + 25 * Fractal(x / 20.0, y / 20.0, seed + 5, 3) && leaf > 0.42) {
        c = Mix({25, 60, 20}, {120, 170, 60}, (leaf - 0.42) * 2.2);
    }
    // Brick wall with mortar lines.
    if (x < 430 && y >= 40 && y < 230) {
        const int row = static_cast<int>((y - 40) / 9.0);
        const double bx = x + (row % 2) * 11.0;
        const bool mortar = std::fmod(y - 40, 9.0) < 1.2 || std::fmod(bx, 22.0) < 1.5;
        const double tone = Lattice(static_cast<int>(bx / 22.0), row, seed + 7);
        c = mortar ? Rgb{185, 180, 170} : Mix({140, 60, 40}, {190, 95, 60}, tone);
        c = Mix(c, {90, 85, 80}, Fractal(x / 3.0, y / 3.0, seed + 9, 3) * 0.3);
        // A shop sign with lettering.
        if (x >= 60 && x < 330 && y >= 60 && y < 90) {
            c = {230, 225, 200};
            const int gx = (static_cast<int>(x) - 68) % 9, gy = static_cast<int>(y) - 68;
            const int letter = (static_cast<int>(x) - 68) / 9;
            if (x >= 68 && x < 320 && Glyph(gx, gy / 2, seed + static_cast<uint32_t>(letter))) c = {20, 30, 90};
        }
        // Windows with bars.
        for (int wx : {40, 170, 300}) {
            if (x >= wx && x < wx + 80 && y >= 120 && y < 200) {
                c = Mix({30, 40, 55}, {80, 100, 120}, (y - 120) / 80.0);
                if (static_cast<int>(x - wx) % 8 < 2) c = {60, 60, 60};
            }
        }
    }
    // Railing in front of the wall: thin bars, fine periodic detail.
    if (y >= 200 && y < 250) {
        if (static_cast<int>(x) % 6 < 2 || std::fabs(y - 203) < 1.5) c = {45, 50, 45};
    }
    // Pavement and gravel.
    if (y >= 250) {
        const double g = Fractal(x / 2.0, y / 2.0, seed + 11, 4);
        c = Mix({95, 90, 85}, {175, 170, 160}, g);
        // A parked car: smooth paint, a hard highlight.
        const double dx = (x - 560) / 120.0, dy = (y - 262) / 26.0;
        if (dx * dx + dy * dy < 1) {
            c = Mix({150, 20, 25}, {220, 60, 60}, 0.5 - dy);
            if (std::fabs(dy + 0.5) < 0.08 && std::fabs(dx) < 0.6) c = {250, 250, 250};
        }
    }
    // Camera noise, a little stronger in blue as in a real sensor.
    const double n = Gauss(xx, yy, seed + 99) * 1.5;
    c.r += n + 0.5 * Gauss(xx, yy, seed + 201);
    c.g += n;
    c.b += n + Gauss(xx, yy, seed + 301);
    return c;
}

}  // namespace

std::vector<uint32_t> MakeNaturalScene(int nWidth, int nHeight, uint32_t nSeed) {
    std::vector<uint32_t> px(static_cast<size_t>(std::max(nWidth, 0)) * std::max(nHeight, 0));
    for (int yy = 0; yy < nHeight; ++yy) {
        for (int xx = 0; xx < nWidth; ++xx) {
            const Rgb c = Scene(xx * 720.0 / nWidth, yy * 288.0 / nHeight, nSeed, xx, yy);
            auto ch = [](double v) { return static_cast<uint32_t>(std::clamp(std::lround(v), 0L, 255L)); };
            px[static_cast<size_t>(yy) * nWidth + xx] = (ch(c.r) << 16) | (ch(c.g) << 8) | ch(c.b);
        }
    }
    return px;
}
