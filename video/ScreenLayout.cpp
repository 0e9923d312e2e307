/*
 * Decides which screen cell shows which channel and where that cell lies. SetClientSize and
 * SetDivision fix the grid from which the cell rectangles are computed. Two maps hold cell
 * numbers: one per unit and channel for live view, one per channel for playback. The Init methods
 * fill them, PlaceChannel and SwapScreenPosition exchange cells, and the position getters report a
 * cell only while it is below the current division. Units, masks and the selection belong to the
 * owner passed in.
 */
#include "video/ScreenLayout.h"

#include <climits>
#include <cstdlib>

#include "platform/DvrModelState.h"

// Computes a * b / c in 64 bits, rounded to nearest: 100 / 3 gives 33, 200 / 3 gives 67. A zero
// divisor or a result beyond int gives -1, which a caller cannot tell from a true -1.
int MulDiv(int a, int b, int c) {
    if (c == 0) return -1;
    const long long product = static_cast<long long>(a) * b;
    long long q = product / c;
    const long long r = product % c;
    // Half away from zero: round up the magnitude when twice the remainder
    // reaches the divisor.
    if (2 * std::llabs(r) >= std::llabs(static_cast<long long>(c))) q += ((product < 0) != (c < 0)) ? -1 : 1;
    if (q > INT_MAX || q < INT_MIN) return -1;
    return static_cast<int>(q);
}

CScreenLayout::CScreenLayout() {
    ClearLiveMap();
    for (int ch = 0; ch < SCREEN_CHANNELS; ++ch) m_nPlaybackMap[ch] = ch;
}

int CScreenLayout::CellsPerRow(int nCount) {
    switch (nCount) {
        case 1:
            return 1;
        case 4:
            return 2;
        case 9:
            return 3;
        case 16:
            return 4;
        case 36:
            return 6;
        case 64:
            return 8;
        default:
            return 0;
    }
}

// The date strip comes off the height here, and GetCellRect adds it back to the top and bottom.
void CScreenLayout::SetClientSize(int nWidth, int nHeight) {
    m_nWidth = nWidth > 0 ? nWidth : 0;
    m_nHeight = nHeight > DATE_STRIP_HEIGHT ? nHeight - DATE_STRIP_HEIGHT : 0;
}

void CScreenLayout::SetDivision(int nCount) {
    m_nDivision = nCount;
    const int n = CellsPerRow(nCount);
    // A count without a square grid in CellsPerRow leaves the previous cells per row in place.
    if (n) m_nCellsPerRow = n;
}

// Neighbours compute their shared edge from the same numbers, so rounding leaves no gap or
// overlap: width 100 with 3 per row gives 0-33, 33-67 and 67-100.
CellRect CScreenLayout::GetCellRect(int nPerRow, int nRow, int nColumn) const {
    if (nPerRow <= 0) return {};
    CellRect r;
    r.left = MulDiv(nColumn, m_nWidth, nPerRow);
    r.right = MulDiv(nColumn + 1, m_nWidth, nPerRow);
    r.top = MulDiv(nRow, m_nHeight, nPerRow) + DATE_STRIP_HEIGHT;
    r.bottom = MulDiv(nRow + 1, m_nHeight, nPerRow) + DATE_STRIP_HEIGHT;
    return r;
}

CellRect CScreenLayout::GetCellRectOfIndex(int nPerRow, int nIndex) const {
    if (nPerRow <= 0 || nIndex < 0) return {};
    return GetCellRect(nPerRow, nIndex / nPerRow, nIndex % nPerRow);
}

int CScreenLayout::CellAt(int x, int y) const {
    const int n = m_nCellsPerRow;
    for (int i = 0; i < n * n; ++i) {
        if (GetCellRectOfIndex(n, i).Contains(x, y)) return i;
    }
    return -1;
}

void CScreenLayout::SetImageFormat(int nModelCode, int bPal) {
    m_nImageWidth = FrameWidthForModel(nModelCode);
    m_nImageHeight = FrameHeightForStandard(bPal ? 1 : 0);
}

// The crop comes off the right edge of the picture or of the half: width 720 with crop 16 gives
// the right half x 360 and width 344.
SourceRect CScreenLayout::GetSourceRect(int bDual, int bRight, bool bCrop) const {
    const int w = m_nImageWidth;
    const int crop = bCrop ? (m_nImageHeight == 281 ? 20 : 16) : 0;
    SourceRect s;
    s.y = 0;
    s.height = m_nImageHeight;
    if (!bDual) {
        s.x = 0;
        s.width = w - crop;
    } else {
        s.x = bRight ? w / 2 : 0;
        s.width = w / 2 - crop;
    }
    return s;
}

void CScreenLayout::ClearLiveMap() {
    for (auto& unit : m_nLiveMap)
        for (int& cell : unit) cell = -1;
}

// Numbers the cells in one run: first the unit in nSlot from its start channel, wrapping round,
// then the other live units in slot order. Channels outside a view mask use up no cell. Numbers
// may pass the division; GetUnitScreenPosition then reports -1 for them.
void CScreenLayout::InitScreen(CScreenOwner& owner, int nSlot, int nStartChannel) {
    owner.SetFocus(nSlot, nStartChannel);
    ClearLiveMap();
    int nCell = 0;
    const int nUnits = owner.GetLiveUnitCount();
    if (nSlot >= 0 && nSlot < LIVE_MAP_UNITS && nSlot < nUnits) {
        const LiveUnitView unit = owner.GetLiveUnit(nSlot);
        const int n = ChannelsForModel(unit.nModelCode);
        int start = nStartChannel % n;
        // The remainder keeps the sign of a negative start: with 16 channels, -1 becomes 15.
        if (start < 0) start += n;
        for (int i = 0; i < n; ++i) {
            const int ch = (start + i) % n;
            if ((unit.wViewMask >> ch) & 1u) m_nLiveMap[nSlot][ch] = nCell++;
        }
    }
    for (int u = 0; u < nUnits && u < LIVE_MAP_UNITS; ++u) {
        if (u == nSlot) continue;
        const LiveUnitView unit = owner.GetLiveUnit(u);
        if (!unit.bLive) continue;
        const int n = ChannelsForModel(unit.nModelCode);
        for (int ch = 0; ch < n; ++ch) {
            if ((unit.wViewMask >> ch) & 1u) m_nLiveMap[u][ch] = nCell++;
        }
    }
}

int CScreenLayout::GetUnitScreenPosition(int nSlot, int nChannel) const {
    if (nSlot < 0 || nSlot >= LIVE_MAP_UNITS || nChannel < 0 || nChannel >= SCREEN_CHANNELS) return -1;
    const int cell = m_nLiveMap[nSlot][nChannel];
    return (cell >= 0 && cell < m_nDivision) ? cell : -1;
}

// Exchanges cells: the channel found in nCell gets the moved channel's old cell, or -1 and so no
// cell if that one had none.
void CScreenLayout::PlaceChannel(CScreenOwner& owner, int nSlot, int nChannel, int nCell, int bApply) {
    if (!bApply) return;
    if (nSlot < 0 || nSlot >= LIVE_MAP_UNITS || nChannel < 0 || nChannel >= SCREEN_CHANNELS || nCell < 0) return;
    int nCapacity = owner.GetChannelCapacity();
    // Keeps the search below inside the map's second dimension, whatever capacity the owner
    // reports.
    if (nCapacity < 0 || nCapacity > SCREEN_CHANNELS) nCapacity = SCREEN_CHANNELS;
    const int nOld = m_nLiveMap[nSlot][nChannel];
    for (int u = 0; u < LIVE_MAP_UNITS; ++u) {
        for (int ch = 0; ch < nCapacity; ++ch) {
            if (m_nLiveMap[u][ch] == nCell && !(u == nSlot && ch == nChannel)) {
                m_nLiveMap[u][ch] = nOld;
                // Ends the outer loop as well; break alone leaves only the inner one.
                u = LIVE_MAP_UNITS;
                break;
            }
        }
    }
    m_nLiveMap[nSlot][nChannel] = nCell;
    // The channel put in the first cell, or in the only one, becomes the owner's selection.
    if (m_nDivision == 1 || nCell == 0) {
        owner.SetSelectedUnit(nSlot);
        owner.SetSelectedChannel(nChannel);
        owner.SetFocus(nSlot, nChannel);
    }
}

void CScreenLayout::InitPlaybackScreen(int nStartChannel, int nModelCode) {
    const int n = ChannelsForModel(nModelCode);
    int start = nStartChannel % n;
    if (start < 0) start += n;
    // With 4 channels and start 2, channels 2, 3, 0, 1 get cells 0 to 3.
    for (int i = 0; i < n; ++i) m_nPlaybackMap[(start + i) % n] = i;
}

int CScreenLayout::GetScreenPosition(const CScreenOwner& owner, int nChannel) const {
    if (nChannel < 0 || nChannel >= SCREEN_CHANNELS) return -1;
    const int cell = m_nPlaybackMap[nChannel];
    if (cell < 0 || cell >= m_nDivision) return -1;
    // The view mask hides channels in remote playback only; in other modes the map alone decides.
    if (owner.GetViewMode() == VIEW_REMOTE_PLAYBACK && !((owner.GetViewMask() >> nChannel) & 1u)) return -1;
    return cell;
}

// Tests the playback map against the division only, so a channel that the owner's view mask hides
// still has its bit here.
uint16_t CScreenLayout::GetVisibleChannelMask() const {
    uint16_t mask = 0;
    for (int ch = 0; ch < SCREEN_CHANNELS; ++ch) {
        if (m_nPlaybackMap[ch] >= 0 && m_nPlaybackMap[ch] < m_nDivision) mask |= static_cast<uint16_t>(1u << ch);
    }
    return mask;
}

// The playback counterpart of PlaceChannel: the old cell is saved first because the channel that
// held nCell receives it. Only the selected channel is passed on, not the focus.
void CScreenLayout::SwapScreenPosition(CScreenOwner& owner, int nChannel, int nCell, int bApply) {
    if (!bApply) return;
    if (nChannel < 0 || nChannel >= SCREEN_CHANNELS || nCell < 0 || nCell >= SCREEN_CHANNELS) return;
    const int nOld = m_nPlaybackMap[nChannel];
    for (int ch = 0; ch < SCREEN_CHANNELS; ++ch) {
        if (ch != nChannel && m_nPlaybackMap[ch] == nCell) {
            m_nPlaybackMap[ch] = nOld;
            break;
        }
    }
    m_nPlaybackMap[nChannel] = nCell;
    if (m_nDivision == 1 || nCell == 0) owner.SetSelectedChannel(nChannel);
}
