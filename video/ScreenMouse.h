#pragma once
// What a click on the video screen means, without the window: the one
// hit-test (the grid's own cell rectangles, so no cell width of 0 and no
// cell of the next row near an edge), the live channel of a cell, the
// thumbnail grid of search results and the search area of a rubber band.
#include "video/ScreenLayout.h"
#include "video/ScreenOwner.h"

struct LiveChannelHit {
    int nUnit = -1;
    int nChannel = -1;
    bool Found() const { return nUnit >= 0; }
};

// The cell of the current grid under a client point; -1 on the strip or outside.
int ScreenCellAt(const CScreenLayout& layout, int x, int y);
// The first (unit, channel) whose live-map cell is nCell: units in order,
// channels 0 to 15; a hidden channel (no cell) is passed over, not an end.
// bLiveOnly: only units whose live flag is set (the focus click).
LiveChannelHit FindLiveChannel(const CScreenOwner& owner, const CScreenLayout& layout, int nCell, bool bLiveOnly);
// Thumbnails per row for a result division: 8 above 36, 6 above 16, 4 above 9, 3 above 4, else 2.
int ThumbnailsPerRow(int nDivision);
// The rubber band as a search area: normalised, more than 10 x 10 pixels,
// then clipped to the client area below the strip. False when too small.
bool MakeSearchArea(CellRect band, int nClientWidth, int nClientHeight, CellRect& area);
