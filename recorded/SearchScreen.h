#pragma once
// What the motion search needs of the video screen beyond playback drawing:
// its size, the result grid and the thumbnails. The screen window implements
// it; every call may come from the engine's worker.
#include <cstdint>

class ISearchScreen {
public:
    virtual ~ISearchScreen() = default;
    virtual bool HasWindow() const = 0;
    // Client area, the 16-pixel date strip included.
    virtual void GetClientSize(int& width, int& height) const = 0;
    // Cells of the result grid, and the division shown (with a redraw when asked).
    virtual void SetResultCells(int cells) = 0;
    virtual void SetDivision(int cells, bool redraw) = 0;
    virtual int GetDivision() const = 0;
    virtual void ClearScreen() = 0;
    virtual void RefreshScreen() = 0;
    virtual void ResetSelection() = 0;
    // The picture thumbnails are decoded into (704 x 281 values).
    virtual uint32_t* GetScratchPicture() = 0;
    // The scratch picture (or its left or right half) into result cell.
    virtual void DrawThumbnail(bool divided, bool right, int cell) = 0;
    // Frames in red each block marked 1 in map (blocksX to a row), in the
    // coordinates of the picture part that DrawThumbnail showed.
    virtual void DrawMotionBlocks(bool divided, bool right, int cell, int blockW, int blockH, const uint8_t* map,
                                  int blocksX, int blocksY) = 0;
};
