#pragma once
// The theme's pictures, drawn by us at the device pixel ratio they are shown
// at (sharp at 1x and 2x). Pictures are known by their bitmap number; the
// size is the one the layout gives each control. tools/skingen writes them
// to PNG for a look at the whole set.
#include <QCursor>
#include <QPixmap>
#include <QPoint>
#include <QSize>
#include <vector>

// Cursor pictures: a tree drag that will drop, one that will not, and the
// screen while something plays.
constexpr int IDC_DROP_CURSOR = 14368;
constexpr int IDC_NO_DROP_CURSOR = 14366;
constexpr int IDC_PLAY_CURSOR = 316;

namespace SkinArt {
// Size in device-independent pixels; empty for an unknown number.
QSize PictureSize(int id);
// The picture at the given device pixel ratio (cached).
QPixmap Picture(int id, qreal dpr = 1.0);
// A cursor picture's hot spot (device-independent pixels) and the cursor
// itself; the drag cursors keep theirs in the middle.
QPoint CursorHotSpot(int id);
QCursor Cursor(int id, qreal dpr = 1.0);
// Every number that has a picture.
std::vector<int> PictureIds();
}  // namespace SkinArt
