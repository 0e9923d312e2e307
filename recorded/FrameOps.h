#pragma once
// Picture operations that prepare decoded fields for files: bilinear resize,
// the date-and-time stamp, rectangle copy and the 32- to 24-bit conversion.
// Pictures are rows of 32-bit pixels (bytes blue, green, red, fourth),
// bottom row first, with no padding.
#include <cstddef>
#include <cstdint>
#include <string>

// Fills dst (dw x dh) from src (sw x sh); neighbours outside the source count
// as black, so an enlarged picture's last row and column fade out. Returns 0.
int ResizeBilinear(int sw, int sh, const uint32_t* src, uint32_t* dst, int dw, int dh);

// One glyph pixel q (byte 3 its transparency, 255 fully transparent) over p.
uint32_t BlendPixel(uint32_t p, uint32_t q);

// The stamp's glyphs: digits, '/' and ':'. Rows top first. Null when there is
// no glyph for the character.
struct StampGlyph {
    int nWidth = 0;
    int nHeight = 0;
    const uint32_t* pPixels = nullptr;
};
const StampGlyph* GetStampGlyph(char c);

// Blends a glyph upright onto a bottom-up picture, its left column at x and its
// bottom row on picture row 0. Columns at or past the picture's width and rows
// at or past its height are left out.
void BlendGlyph(uint32_t* picture, int x, int width, int height, const StampGlyph& glyph);

// Draws text (digits, '/', ':' and blanks) at the bottom-left corner; penX is
// the pen position, moved by each glyph's width (12 for a blank). The stamp is
// clipped to the picture. False for a character that has no glyph.
bool DrawTimeStamp(uint32_t* picture, int width, int height, const std::string& text, int& penX);

// Copies rows rows of dw pixels from (sx, sy) of src (row length sw) to
// (dx, dy) of dst (row length dw).
void CopyPixelRect(uint32_t* dst, int dx, int dy, int dw, int rows, const uint32_t* src, int sx, int sy, int sw);

// Row length of a 24-bit picture of width w: 3w bytes, rounded up to a
// multiple of 4 with pad.
inline size_t Rgb24RowBytes(int w, bool pad) {
    size_t n = size_t(w) * 3;
    return pad ? (n + 3) & ~size_t(3) : n;
}
// Bytes 0, 1, 2 of each pixel; byte 3 dropped; padding bytes not written.
// With flip the rows are written from the buffer's last row backward.
void CopyRgb32ToRgb24(const uint32_t* src, int w, int h, uint8_t* dst, bool flip, bool pad);
