#pragma once
// The theme's pictures, drawn by us at the device pixel ratio they are shown
// at (sharp at 1x and 2x). Pictures are known by their bitmap number; the
// size is the one the layout gives each control. tools/skingen writes them
// to PNG for a look at the whole set.
#include <QPixmap>
#include <QSize>
#include <vector>

namespace SkinArt {
// Size in device-independent pixels; empty for an unknown number.
QSize PictureSize(int id);
// The picture at the given device pixel ratio (cached).
QPixmap Picture(int id, qreal dpr = 1.0);
// Every number that has a picture.
std::vector<int> PictureIds();
}  // namespace SkinArt
