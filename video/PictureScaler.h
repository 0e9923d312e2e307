#pragma once
// Nearest-neighbour scaling of a decoded picture (or any 32-bit picture) into
// a rectangle of a 32-bit target, the way the screen draws every field into
// its cell. Target column tx of a w-wide rectangle shows source column
// src.x + tx * src.width / w, target row ty shows picture row
// src.y + ty * src.height / h counted from the top of the picture; a
// bottom-up picture (the decoder's) is read from its last stored row upward.
// The column and row maps are kept for the last rectangle sizes, so
// fields of the same size into cells of the same size only gather pixels.
#include <cstdint>
#include <vector>

#include "video/ScreenLayout.h"

struct ScalePicture {
    const uint32_t* pBits = nullptr;
    int nWidth = 0;
    int nHeight = 0;
    int nStride = 0;          // values from one stored row to the next
    bool bBottomUp = false;   // the first stored row is the lowest picture row
};

struct ScaleTarget {
    uint32_t* pBits = nullptr;
    int nWidth = 0;
    int nHeight = 0;
    int nStride = 0;  // values from one row to the next
};

class CPictureScaler {
public:
    // Draws src of the picture into (x, y, w, h) of the target, clipped to the
    // target; every value written has its top byte set (opaque). Nothing is
    // drawn for an empty source or target rectangle.
    void Scale(const ScalePicture& pic, const SourceRect& src, const ScaleTarget& dst, int x, int y, int w, int h);

private:
    struct Map {
        // What the map was built for.
        int nPicWidth = -1, nPicHeight = -1, nPicStride = 0;
        bool bBottomUp = false;
        SourceRect src;
        int w = 0, h = 0;
        std::vector<int> columns;  // source column of every target column
        std::vector<int> rows;     // offset of the stored source row of every target row
    };
    const Map& MapFor(const ScalePicture& pic, const SourceRect& src, int w, int h);

    // Enough for both picture widths, a field and both halves, and the two
    // cell sizes of a grid that does not divide evenly.
    static constexpr int MAPS = 16;
    Map m_Maps[MAPS];
    int m_nNextMap = 0;
};
