/*
 * Scales by table lookup: Scale checks and clips the rectangle, MapFor supplies the source column
 * and row offset of each target column and row, and the gather functions copy pixels through them.
 * Maps cover the whole unclipped rectangle, so clipping only shifts where reading starts. The map
 * cache changes without a lock, so one scaler must not be used by two threads at once.
 */
#include "video/PictureScaler.h"

#include <algorithm>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

// Stride and row direction belong to the key because the rows are stored as finished offsets. The
// returned reference holds only until its slot is rebuilt.
const CPictureScaler::Map& CPictureScaler::MapFor(const ScalePicture& pic, const SourceRect& src, int w, int h) {
    for (const Map& m : m_Maps) {
        if (m.w == w && m.h == h && m.nPicWidth == pic.nWidth && m.nPicHeight == pic.nHeight &&
            m.nPicStride == pic.nStride && m.bBottomUp == pic.bBottomUp && m.src.x == src.x && m.src.y == src.y &&
            m.src.width == src.width && m.src.height == src.height)
            return m;
    }
    // Slots are reused in turn, whether or not the map there was used lately.
    Map& m = m_Maps[m_nNextMap];
    m_nNextMap = (m_nNextMap + 1) % MAPS;
    m.nPicWidth = pic.nWidth;
    m.nPicHeight = pic.nHeight;
    m.nPicStride = pic.nStride;
    m.bBottomUp = pic.bBottomUp;
    m.src = src;
    m.w = w;
    m.h = h;
    m.columns.resize(static_cast<size_t>(w));
    for (int tx = 0; tx < w; ++tx) {
        // Multiplied in 64 bits before dividing, rounding down: src.x 360, src.width 360, w 240
        // and tx 100 give 360 + 150 = 510.
        const int sx = src.x + static_cast<int>(static_cast<long long>(tx) * src.width / w);
        m.columns[static_cast<size_t>(tx)] = std::clamp(sx, 0, pic.nWidth - 1);
    }
    m.rows.resize(static_cast<size_t>(h));
    for (int ty = 0; ty < h; ++ty) {
        const int sy = src.y + static_cast<int>(static_cast<long long>(ty) * src.height / h);
        // In a bottom-up picture of 240 rows, sy 0 becomes stored row 239. The clamp repeats the
        // edge row when src reaches outside the picture.
        const int row = std::clamp(pic.bBottomUp ? pic.nHeight - 1 - sy : sy, 0, pic.nHeight - 1);
        m.rows[static_cast<size_t>(ty)] = row * pic.nStride;
    }
    return m;
}

namespace {

constexpr uint32_t OPAQUE = 0xFF000000u;

// One target row: d[i] = s[col[i]], opaque.
inline void GatherRow(uint32_t* d, const uint32_t* s, const int* col, int n) {
    for (int i = 0; i < n; ++i) d[i] = s[col[i]] | OPAQUE;
}

// Two target rows at once: each column index is read once for both.
inline void GatherTwoRows(uint32_t* d0, uint32_t* d1, const uint32_t* s0, const uint32_t* s1, const int* col, int n) {
    int i = 0;
#if defined(__SSE2__)
    const __m128i opaque = _mm_set1_epi32(static_cast<int>(OPAQUE));
    for (; i + 4 <= n; i += 4) {
        const int c0 = col[i], c1 = col[i + 1], c2 = col[i + 2], c3 = col[i + 3];
        // _mm_set_epi32 takes the highest lane first, hence c3 before c0.
        const __m128i v0 = _mm_set_epi32(static_cast<int>(s0[c3]), static_cast<int>(s0[c2]),
                                         static_cast<int>(s0[c1]), static_cast<int>(s0[c0]));
        const __m128i v1 = _mm_set_epi32(static_cast<int>(s1[c3]), static_cast<int>(s1[c2]),
                                         static_cast<int>(s1[c1]), static_cast<int>(s1[c0]));
        // Unaligned stores, as a clipped row may start at any pixel.
        _mm_storeu_si128(reinterpret_cast<__m128i*>(d0 + i), _mm_or_si128(v0, opaque));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(d1 + i), _mm_or_si128(v1, opaque));
    }
#endif
    // The last 0 to 3 pixels, or the whole row without SSE2.
    for (; i < n; ++i) {
        const int c = col[i];
        d0[i] = s0[c] | OPAQUE;
        d1[i] = s1[c] | OPAQUE;
    }
}

}  // namespace

void CPictureScaler::Scale(const ScalePicture& pic, const SourceRect& src, const ScaleTarget& dst, int x, int y, int w,
                           int h) {
    if (!pic.pBits || !dst.pBits || pic.nWidth <= 0 || pic.nHeight <= 0) return;
    if (src.width <= 0 || src.height <= 0 || w <= 0 || h <= 0) return;
    // The part of the rectangle inside the target.
    const int x0 = std::max(x, 0), x1 = std::min(x + w, dst.nWidth);
    const int y0 = std::max(y, 0), y1 = std::min(y + h, dst.nHeight);
    if (x0 >= x1 || y0 >= y1) return;
    const Map& m = MapFor(pic, src, w, h);
    // With x = -10, x0 is 0 and reading starts at entry 10, so the visible part keeps its scale.
    const int* col = m.columns.data() + (x0 - x);
    const int n = x1 - x0;
    const int* rows = m.rows.data() + (y0 - y);  // source row offsets from target row y0 on
    const int nRows = y1 - y0;
    uint32_t* d = dst.pBits + static_cast<size_t>(y0) * dst.nStride + x0;
    int i = 0;
    for (; i + 2 <= nRows; i += 2, d += 2 * static_cast<size_t>(dst.nStride))
        GatherTwoRows(d, d + dst.nStride, pic.pBits + rows[i], pic.pBits + rows[i + 1], col, n);
    // An odd number of rows leaves one over.
    if (i < nRows) GatherRow(d, pic.pBits + rows[i], col, n);
}
