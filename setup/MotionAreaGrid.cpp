/*
 * Maps the 14 x 14 motion cells to bits of the area rows and to pixels of the client area, in both
 * directions. CellSet and ToggleCell share one bounds check, so a cell outside the grid reads as
 * clear and is never written.
 */
#include "setup/MotionAreaGrid.h"

namespace MotionAreaGrid {
namespace {
constexpr int kBits[kGrid] = {6, 5, 4, 3, 2, 1, 0, 15, 14, 13, 12, 11, 10, 9};
int MulDiv(int a, int b, int c) { return c ? static_cast<int>((int64_t{a} * b) / c) : 0; }
bool Inside(int gridRow, int column) { return gridRow >= 0 && gridRow < kGrid && column >= 0 && column < kGrid; }
}  // namespace

int BitOfColumn(int column) { return column >= 0 && column < kGrid ? kBits[column] : -1; }

bool CellSet(const std::array<uint16_t, 16>& rows, int gridRow, int column) {
    if (!Inside(gridRow, column)) return false;
    return rows[static_cast<size_t>(AreaRowOf(gridRow))] >> BitOfColumn(column) & 1;
}

void ToggleCell(std::array<uint16_t, 16>& rows, int gridRow, int column) {
    if (!Inside(gridRow, column)) return;
    // Row 0, column 7 flips bit 15 of rows[1]; a second call puts it back.
    rows[static_cast<size_t>(AreaRowOf(gridRow))] ^= static_cast<uint16_t>(1u << BitOfColumn(column));
}

GridRect CellRect(int r, int c, int w, int h) {
    // With w = 704 column 0 spans 1 to 50 and column 1 starts at 51, so neighbours share no pixel.
    return {MulDiv(c, w, kGrid) + 1, MulDiv(r, h, kGrid) + 1, MulDiv(c + 1, w, kGrid), MulDiv(r + 1, h, kGrid)};
}

bool CellAt(int x, int y, int w, int h, int& gridRow, int& column) {
    if (w <= 0 || h <= 0 || x < 0 || y < 0) return false;
    column = static_cast<int>(x / (w / double(kGrid)));
    gridRow = static_cast<int>(y / (h / double(kGrid)));
    // The outputs are already written here, so callers must ignore them on false.
    return Inside(gridRow, column);
}

GridSource SourceRect(bool ntsc, int w, int h) {
    const int cw = w > 0 ? 17600 / w : 0;
    const int ch = h > 0 ? 4215 / h : 0;
    if (ntsc) return {cw - 10, 3 * ch, kPictureWidth - cw - cw / 2, kPictureHeight - 3 * ch - ch / 2};
    return {cw / 2, ch, kPictureWidth - cw - cw / 2 - 10, kPictureHeight - 2 * ch};
}
}  // namespace MotionAreaGrid
