/*
 * Samples one word per block and compares it with a stored reference, counting the selected blocks
 * that differ. Init comes first because it fixes the grid that the other calls size their copies
 * by, and it clears the mask, so SetAreaMask must follow before Test can report motion. The
 * reference is replaced only when it is asked for or when motion is found, so a slow change adds
 * up until it passes a threshold.
 */
#include "recorded/MotionDetector.h"

#include <cstdlib>
#include <cstring>

void CMotionDetector::Init(int width, int height, int blockW, int blockH, int rowStride, int xOrigin) {
    m_nWidth = width > 0 ? width : 0;
    m_nHeight = height > 0 ? height : 0;
    m_nBlockW = int16_t(blockW > 0 ? blockW : 1);
    m_nBlockH = int16_t(blockH > 0 ? blockH : 1);
    m_nStride = rowStride > 0 ? rowStride : m_nWidth;
    m_nOrigin = xOrigin > 0 ? xOrigin : 0;
    m_nBlocksX = m_nWidth / m_nBlockW;
    m_nBlocksY = m_nHeight / m_nBlockH;
    m_nBlocks = m_nBlocksX * m_nBlocksY;
    // The sample arrays hold 4800 blocks: a larger grid is cut to whole rows.
    if (m_nBlocks > MAX_BLOCKS) {
        // A grid of 100 x 60 blocks is 6000, so 4800 / 100 leaves 48 rows. The next line handles a
        // single row that is already too long.
        m_nBlocksY = m_nBlocksX ? MAX_BLOCKS / m_nBlocksX : 0;
        if (m_nBlocksX > MAX_BLOCKS) m_nBlocksX = MAX_BLOCKS, m_nBlocksY = 1;
        m_nBlocks = m_nBlocksX * m_nBlocksY;
    }
    std::memset(m_AreaMask, 0, size_t(m_nBlocks));
}

void CMotionDetector::Reset() {
    std::memset(m_RefSamples, 0, size_t(m_nBlocks) * 3);
    std::memset(m_CurSamples, 0, size_t(m_nBlocks) * 3);
    // With the mask cleared, Test finds no selected block and returns false until SetAreaMask is
    // called again.
    std::memset(m_AreaMask, 0, size_t(m_nBlocks));
    m_bTakeReference = true;
}

void CMotionDetector::SetSensitivity(double s) {
    if (s < 0.0) s = 0.0;
    if (s > 1.0) s = 1.0;
    m_dSensitivity = s;
    // Higher sensitivity means smaller steps: 0 gives 60 and 30, 1 gives 10 and 5, and 0.5 gives
    // 35 and 17, the fraction being cut off.
    m_cStepY = uint8_t((1 - s) * 50 + 10);
    m_cStepU = m_cStepV = uint8_t((1 - s) * 25 + 5);
}

void CMotionDetector::SetAreaMask(const uint8_t* mask) {
    std::memcpy(m_AreaMask, mask, size_t(m_nBlocks));
    m_nSelected = 0;
    for (int k = 0; k < m_nBlocks; ++k) m_nSelected += m_AreaMask[k] != 0;
    m_bTakeReference = true;
}

bool CMotionDetector::Test(const uint32_t* picture, const uint8_t** changeMap) {
    // The pointer leads into the detector's own array, which the next Test overwrites.
    if (changeMap) *changeMap = m_ChangeMap;
    std::memset(m_ChangeMap, 0, size_t(m_nBlocks));
    for (int i = 0; i < m_nBlocksY; ++i)
        for (int j = 0; j < m_nBlocksX; ++j) {
            const uint32_t w = picture[size_t(i) * size_t(m_nBlockH) * size_t(m_nStride) + size_t(m_nOrigin) +
                                       size_t(j) * size_t(m_nBlockW)];
            uint8_t* s = m_CurSamples + 3 * (i * m_nBlocksX + j);
            s[0] = uint8_t(w >> 24);
            s[1] = uint8_t(w);
            s[2] = uint8_t(w >> 16);
        }
    // The first picture after a request only becomes the reference, so it returns false with an
    // empty map.
    if (m_bTakeReference) {
        std::memcpy(m_RefSamples, m_CurSamples, size_t(m_nBlocks) * 3);
        m_bTakeReference = false;
        return false;
    }
    int selected = 0, changed = 0;
    for (int k = 0; k < m_nBlocks; ++k) {
        if (!m_AreaMask[k]) continue;
        ++selected;
        const uint8_t* c = m_CurSamples + 3 * k;
        const uint8_t* r = m_RefSamples + 3 * k;
        // A difference must exceed the step: at a luminance step of 35, 35 is no change and 36 is.
        // One component is enough.
        if (std::abs(c[0] - r[0]) > m_cStepY || std::abs(c[1] - r[1]) > m_cStepU || std::abs(c[2] - r[2]) > m_cStepV) {
            m_ChangeMap[k] = 1;
            ++changed;
        }
    }
    // With 40 blocks selected 6 must change. With 5 the result is false, but their marks stay in
    // the map.
    if (selected == 0 || changed < ChangesNeeded(selected)) return false;
    std::memcpy(m_RefSamples, m_CurSamples, size_t(m_nBlocks) * 3);
    return true;
}
