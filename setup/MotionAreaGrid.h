#pragma once
// The 14 x 14 cells the motion area editor lays over a channel's still: the
// bit of an area row each cell stands for, the cell rectangles, the cell
// under a click and the part of the 704 x 281 picture that is shown.
#include <array>
#include <cstddef>
#include <cstdint>

struct GridRect {
    int left = 0, top = 0, right = 0, bottom = 0;
    bool operator==(const GridRect&) const = default;
};
struct GridSource {
    int left = 0, top = 0, width = 0, height = 0;
    bool operator==(const GridSource&) const = default;
};

namespace MotionAreaGrid {
constexpr int kGrid = 14;
constexpr int kPictureWidth = 704;
constexpr int kPictureHeight = 281;
constexpr size_t kPictureBytes = size_t{kPictureWidth} * kPictureHeight * 4;

// Bit of the 16-bit area row for grid column c (bits 7 and 8 are never used).
int BitOfColumn(int column);
// Grid row r is area row r + 1.
inline int AreaRowOf(int gridRow) { return gridRow + 1; }
bool CellSet(const std::array<uint16_t, 16>& rows, int gridRow, int column);
void ToggleCell(std::array<uint16_t, 16>& rows, int gridRow, int column);

// Cell (r, c) in a client area of w x h pixels.
GridRect CellRect(int gridRow, int column, int w, int h);
// The cell under a click; false outside the grid.
bool CellAt(int x, int y, int w, int h, int& gridRow, int& column);
// The picture part stretched over the client area.
GridSource SourceRect(bool ntsc, int w, int h);
}  // namespace MotionAreaGrid
