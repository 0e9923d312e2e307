/*
 * Nothing here keeps state: the layout and owner come in with each call. The index from
 * ScreenCellAt can go straight into FindLiveChannel, where the -1 of a miss gives an empty hit.
 */
#include "video/ScreenMouse.h"

#include <algorithm>
#include <utility>

int ScreenCellAt(const CScreenLayout& layout, int x, int y) {
    return layout.CellAt(x, y);
}

LiveChannelHit FindLiveChannel(const CScreenOwner& owner, const CScreenLayout& layout, int nCell, bool bLiveOnly) {
    LiveChannelHit hit;
    // A channel without a cell has position -1, so a search for -1 would find a hidden channel.
    if (nCell < 0) return hit;
    const int units = std::min(owner.GetLiveUnitCount(), static_cast<int>(LIVE_MAP_UNITS));
    for (int u = 0; u < units; ++u) {
        if (bLiveOnly && !owner.GetLiveUnit(u).bLive) continue;
        for (int ch = 0; ch < SCREEN_CHANNELS; ++ch) {
            if (layout.GetUnitScreenPosition(u, ch) == nCell) {
                hit.nUnit = u;
                hit.nChannel = ch;
                return hit;
            }
        }
    }
    return hit;
}

int ThumbnailsPerRow(int nDivision) {
    if (nDivision > 36) return 8;
    if (nDivision > 16) return 6;
    if (nDivision > 9) return 4;
    if (nDivision > 4) return 3;
    return 2;
}

bool MakeSearchArea(CellRect band, int nClientWidth, int nClientHeight, CellRect& area) {
    if (band.left > band.right) std::swap(band.left, band.right);
    if (band.top > band.bottom) std::swap(band.top, band.bottom);
    // The size is tested before clipping: x from -20 to 5 passes as 25 wide, then becomes 0 to 5.
    if (band.Width() <= 10 || band.Height() <= 10) return false;
    const int top = DATE_STRIP_HEIGHT;
    // std::clamp needs low <= high; a client area lower than the strip gives an empty area, hence
    // false.
    const int bottom = std::max(nClientHeight, top);
    area.left = std::clamp(band.left, 0, nClientWidth);
    area.right = std::clamp(band.right, 0, nClientWidth);
    area.top = std::clamp(band.top, top, bottom);
    area.bottom = std::clamp(band.bottom, top, bottom);
    return area.Width() > 0 && area.Height() > 0;
}
