#pragma once
// The video screen's geometry and cell maps, without any window: cells per
// row, cell rectangles below the 16-pixel date strip, the picture's source
// rectangle, and which (unit slot, channel) or channel shows in which cell.
// The screen window holds its lock around every call.
#include <cstdint>

#include "video/ScreenOwner.h"

constexpr int DATE_STRIP_HEIGHT = 16;
constexpr int LIVE_MAP_UNITS = 8;
constexpr int SCREEN_CHANNELS = 16;

struct CellRect {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
    int Width() const { return right - left; }
    int Height() const { return bottom - top; }
    bool Contains(int x, int y) const { return x >= left && x < right && y >= top && y < bottom; }
};

struct SourceRect {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
};

// a * b / c with a 64-bit product, rounded half away from zero; -1 when c is
// 0 or the result does not fit (the Windows rule).
int MulDiv(int a, int b, int c);

class CScreenLayout {
public:
    CScreenLayout();

    // 1 -> 1, 4 -> 2, 9 -> 3, 16 -> 4, 36 -> 6, 64 -> 8, anything else 0.
    static int CellsPerRow(int nCount);

    // The whole client area; cells share the height below the date strip.
    void SetClientSize(int nWidth, int nHeight);
    int ClientWidth() const { return m_nWidth; }
    int ClientHeight() const { return m_nHeight + DATE_STRIP_HEIGHT; }
    int CellAreaHeight() const { return m_nHeight; }

    // Stores the cell count; a count without a row count keeps the old one.
    void SetDivision(int nCount);
    int GetDivision() const { return m_nDivision; }
    int GetCellsPerRow() const { return m_nCellsPerRow; }

    CellRect GetCellRect(int nPerRow, int nRow, int nColumn) const;
    // Cell nIndex of a grid of nPerRow cells per row (row = index / n).
    CellRect GetCellRectOfIndex(int nPerRow, int nIndex) const;
    // Cell nIndex of the current grid.
    CellRect GetCellRectOfIndex(int nIndex) const { return GetCellRectOfIndex(m_nCellsPerRow, nIndex); }
    // The cell shrunk by one pixel on every side: where pictures go.
    static CellRect Inner(const CellRect& r) { return {r.left + 1, r.top + 1, r.right - 1, r.bottom - 1}; }
    // The cell of the current grid under a client point, or -1.
    int CellAt(int x, int y) const;

    // Width 680 for models 1600 and 900, else 704; height 281 with PAL, else 236.
    void SetImageFormat(int nModelCode, int bPal);
    int ImageWidth() const { return m_nImageWidth; }
    int ImageHeight() const { return m_nImageHeight; }
    // The part of the picture that is drawn: a field, or the left or right
    // half of a dual field, cut on the right by 20 columns (PAL) or 16
    // (NTSC) unless bCrop is false (thumbnails, motion blocks).
    SourceRect GetSourceRect(int bDual, int bRight, bool bCrop = true) const;

    // Live map. InitScreen sets the owner's focus to (slot, start channel),
    // then numbers the cells: the shown channels of that unit from the start
    // channel on, wrapping, then the shown channels of every other live unit
    // of the site in order.
    void InitScreen(CScreenOwner& owner, int nSlot, int nStartChannel);
    int GetUnitScreenPosition(int nSlot, int nChannel) const;
    // Moves (slot, channel) into the cell; the cell's former occupant gets the
    // moved channel's old cell.
    void PlaceChannel(CScreenOwner& owner, int nSlot, int nChannel, int nCell, int bApply);
    void ClearLiveMap();

    // Playback map (one unit): channel (start + i) mod N gets cell i.
    void InitPlaybackScreen(int nStartChannel, int nModelCode);
    int GetScreenPosition(const CScreenOwner& owner, int nChannel) const;
    uint16_t GetVisibleChannelMask() const;
    void SwapScreenPosition(CScreenOwner& owner, int nChannel, int nCell, int bApply);

    int m_nLiveMap[LIVE_MAP_UNITS][SCREEN_CHANNELS];
    int m_nPlaybackMap[SCREEN_CHANNELS];

private:
    int m_nWidth = 0;
    int m_nHeight = 0;
    int m_nDivision = 16;
    int m_nCellsPerRow = 4;
    int m_nImageWidth = 680;
    int m_nImageHeight = 281;
};
