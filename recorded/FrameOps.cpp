/*
 * Scales 32-bit pictures, stamps time text on them and converts them to 24-bit rows. For text,
 * DrawTimeStamp takes each character's glyph from GetStampGlyph, BlendGlyph clips and places it,
 * and BlendPixel mixes it in pixel by pixel. In that mixing the top byte of a pixel is its
 * transparency: 0 is opaque, 255 fully clear. The glyph set is built on first use and stays
 * unchanged afterwards; the picture buffers belong to the caller, who must size them to the
 * dimensions passed.
 */
#include "recorded/FrameOps.h"

#include <array>
#include <cmath>
#include <cstring>
#include <vector>

// Each target pixel is mapped back into the source and mixed from the four pixels around that
// point, byte by byte. Going from 2 to 4 columns, column 1 maps to 0.5, so bytes 100 and 200 give
// 150. A size of 0 or less leaves dst untouched; the result is 0 either way.
int ResizeBilinear(int sw, int sh, const uint32_t* src, uint32_t* dst, int dw, int dh) {
    if (sw <= 0 || sh <= 0 || dw <= 0 || dh <= 0) return 0;
    const double kx = double(dw) / double(sw);
    const double ky = double(dh) / double(sh);
    // A neighbour beyond the right or bottom edge counts as 0, which keeps the reads inside the
    // source.
    auto at = [&](int x, int y) -> uint32_t { return x < sw && y < sh ? src[size_t(y) * size_t(sw) + size_t(x)] : 0u; };
    for (int i = 0; i < dh; ++i) {
        const double sy = i / ky;
        const int y0 = int(sy);
        const double fy = sy - y0;
        for (int j = 0; j < dw; ++j) {
            const double sx = j / kx;
            const int x0 = int(sx);
            const double fx = sx - x0;
            uint32_t out = 0;
            if (x0 < sw && y0 < sh) {
                const uint32_t p00 = at(x0, y0), p10 = at(x0 + 1, y0), p01 = at(x0, y0 + 1), p11 = at(x0 + 1, y0 + 1);
                for (int b = 0; b < 32; b += 8) {
                    const double v = (1 - fy) * ((1 - fx) * ((p00 >> b) & 0xFF) + fx * ((p10 >> b) & 0xFF)) +
                                     fy * ((1 - fx) * ((p01 >> b) & 0xFF) + fx * ((p11 >> b) & 0xFF));
                    out |= (uint32_t(v) & 0xFFu) << b;
                }
            }
            dst[size_t(i) * size_t(dw) + size_t(j)] = out;
        }
    }
    return 0;
}

// Lays q over p, with q's top byte t as the share of p that shows through. An outline byte 0x18
// with t = 96 over an opaque 240 gives (240 * 96 + 24 * 159) / 255 = 105. A clear p or an opaque q
// yields q as it is, and a q with t = 255 leaves p unchanged.
uint32_t BlendPixel(uint32_t p, uint32_t q) {
    const uint32_t t = q >> 24;
    if ((p >> 24) == 255 || t == 0) return q;
    uint32_t out = 0;
    for (int b = 0; b < 24; b += 8) {
        const uint32_t pk = (p >> b) & 0xFF, qk = (q >> b) & 0xFF;
        out |= ((pk * t + qk * (255 - t)) / 255) << b;
    }
    return out | (((p >> 24) * t / 255) << 24);
}

namespace {
// Light-grey figures with a dark, partly transparent outline on a transparent
// ground, drawn from 4 x 5 patterns at twice the size (2-pixel strokes).
constexpr uint32_t FIGURE = 0x00D8D8D8u;         // opaque
constexpr uint32_t OUTLINE = 0x60000000u | 0x181818u;
constexpr uint32_t GROUND = 0xFF000000u;

struct GlyphStore {
    std::vector<uint32_t> pixels;
    StampGlyph glyph;
};

GlyphStore Outlined(int w, int h, const std::vector<uint8_t>& figure) {
    GlyphStore g;
    g.pixels.assign(size_t(w) * size_t(h), GROUND);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            if (figure[size_t(y * w + x)]) {
                g.pixels[size_t(y * w + x)] = FIGURE;
                continue;
            }
            // A ground pixel becomes outline when any of its eight neighbours, diagonals included,
            // belongs to the figure.
            bool near = false;
            for (int dy = -1; dy <= 1 && !near; ++dy)
                for (int dx = -1; dx <= 1 && !near; ++dx) {
                    int xx = x + dx, yy = y + dy;
                    near = xx >= 0 && yy >= 0 && xx < w && yy < h && figure[size_t(yy * w + xx)];
                }
            if (near) g.pixels[size_t(y * w + x)] = OUTLINE;
        }
    // The pixel pointer stays null until the GlyphSet constructor sets it, once the store has its
    // final place.
    g.glyph = {w, h, nullptr};
    return g;
}

// A pattern of pw columns and 5 rows placed doubled, 2 pixels in from the
// top-left corner.
GlyphStore FromPattern(int w, int h, int pw, const char* rows[5]) {
    // The 2-pixel margin on every side leaves room for the outline: 4 columns need 2 + 8 + 2 = 12
    // pixels, 5 rows need 2 + 10 + 2 = 14, and the two-column '1' needs 8.
    std::vector<uint8_t> fig(size_t(w) * size_t(h), 0);
    for (int r = 0; r < 5; ++r)
        for (int c = 0; c < pw; ++c)
            if (rows[r][c] == '#')
                for (int dy = 0; dy < 2; ++dy)
                    for (int dx = 0; dx < 2; ++dx) fig[size_t((2 + 2 * r + dy) * w + 2 + 2 * c + dx)] = 1;
    return Outlined(w, h, fig);
}

struct GlyphSet {
    std::array<GlyphStore, 12> store;  // '0'..'9', '/', ':'
    GlyphSet() {
        static const char* digits[10][5] = {
            {"####", "#..#", "#..#", "#..#", "####"}, {".#", "##", ".#", ".#", ".#"},
            {"####", "...#", "####", "#...", "####"}, {"####", "...#", ".###", "...#", "####"},
            {"#..#", "#..#", "####", "...#", "...#"}, {"####", "#...", "####", "...#", "####"},
            {"####", "#...", "####", "#..#", "####"}, {"####", "...#", "..#.", ".#..", ".#.."},
            {"####", "#..#", "####", "#..#", "####"}, {"####", "#..#", "####", "...#", "####"},
        };
        for (int d = 0; d < 10; ++d) store[size_t(d)] = d == 1 ? FromPattern(8, 14, 2, digits[1]) : FromPattern(12, 14, 4, digits[d]);
        // '/': a 2-pixel line from the bottom left to the top right.
        std::vector<uint8_t> slash(8 * 14, 0);
        for (int y = 2; y < 12; ++y) {
            // Integer steps from x = 6 at row 2 down to x = 1 at row 11; with the second pixel at
            // x + 1 the line just fits the width of 8.
            int x = 1 + (11 - y) * 5 / 9;
            slash[size_t(y * 8 + x)] = slash[size_t(y * 8 + x + 1)] = 1;
        }
        store[10] = Outlined(8, 14, slash);
        // ':': two 2 x 2 dots.
        std::vector<uint8_t> colon(6 * 11, 0);
        for (int y : {2, 3, 7, 8})
            for (int x : {2, 3}) colon[size_t(y * 6 + x)] = 1;
        store[11] = Outlined(6, 11, colon);
        for (auto& g : store) g.glyph.pPixels = g.pixels.data();
    }
};

const GlyphSet& Glyphs() {
    static const GlyphSet s;
    return s;
}
}  // namespace

const StampGlyph* GetStampGlyph(char c) {
    if (c >= '0' && c <= '9') return &Glyphs().store[size_t(c - '0')].glyph;
    if (c == '/') return &Glyphs().store[10].glyph;
    if (c == ':') return &Glyphs().store[11].glyph;
    return nullptr;
}

void BlendGlyph(uint32_t* picture, int x, int width, int height, const StampGlyph& g) {
    // Rows are taken from the glyph's bottom up, so a picture lower than the glyph loses the top
    // of the figure.
    for (int r = 0; r < g.nHeight && r < height; ++r) {
        // The glyph's last row lands on picture row 0: upright in a bottom-up picture.
        const uint32_t* src = g.pPixels + size_t(g.nHeight - 1 - r) * size_t(g.nWidth);
        uint32_t* dst = picture + size_t(r) * size_t(width);
        for (int c = 0; c < g.nWidth; ++c) {
            const int px = x + c;
            if (px < 0 || px >= width) continue;
            dst[px] = BlendPixel(dst[px], src[c]);
        }
    }
}

// penX is both the start and the result, so a later call can go on where this one ended: "12:30"
// moves it by 8 + 12 + 6 + 12 + 12 = 50. Past the right edge nothing is drawn, but the pen still
// moves. A character without a glyph returns false, with the text before it already drawn.
bool DrawTimeStamp(uint32_t* picture, int width, int height, const std::string& text, int& penX) {
    for (char c : text) {
        if (c == ' ') {
            penX += 12;
            continue;
        }
        const StampGlyph* g = GetStampGlyph(c);
        if (!g) return false;
        if (penX < width) BlendGlyph(picture, penX, width, height, *g);
        penX += g->nWidth;
    }
    return true;
}

void CopyPixelRect(uint32_t* dst, int dx, int dy, int dw, int rows, const uint32_t* src, int sx, int sy, int sw) {
    for (int r = 0; r < rows; ++r)
        std::memcpy(dst + size_t(dy + r) * size_t(dw) + size_t(dx), src + size_t(sy + r) * size_t(sw) + size_t(sx),
                    size_t(dw) * 4);
}

void CopyRgb32ToRgb24(const uint32_t* src, int w, int h, uint8_t* dst, bool flip, bool pad) {
    const size_t row = Rgb24RowBytes(w, pad);
    for (int y = 0; y < h; ++y) {
        const uint32_t* s = src + size_t(y) * size_t(w);
        // With flip the rows are stored in reverse order: of 4 rows, source row 0 goes to row 3.
        // The step is the full row size, and padding bytes, if there are any, are not written.
        uint8_t* d = dst + size_t(flip ? h - 1 - y : y) * row;
        for (int x = 0; x < w; ++x) {
            // The lowest byte goes first and the top byte is dropped.
            d[3 * x] = uint8_t(s[x]);
            d[3 * x + 1] = uint8_t(s[x] >> 8);
            d[3 * x + 2] = uint8_t(s[x] >> 16);
        }
    }
}
