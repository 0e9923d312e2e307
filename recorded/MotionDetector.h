#pragma once
// The motion detector: one sample per block of the tested picture (the
// top-left word of each block: luminance in bits 24..31, chrominance in bits
// 0..7 and 16..23), compared with a reference against three thresholds set by
// the sensitivity; a fixed table says how many selected blocks must change.
#include <cstdint>

class CMotionDetector {
public:
    static constexpr int MAX_BLOCKS = 4800;

    // Sizes in picture words and rows. rowStride is the length of the tested
    // picture's rows in words (0: the width) and xOrigin the word the tested
    // area begins at in each row, so a half or a window of a wider decoded
    // picture is sampled without shearing.
    void Init(int width, int height, int blockW, int blockH, int rowStride = 0, int xOrigin = 0);
    void Reset();
    // Moves the sampled area within the rows (the half of a two-channel field).
    void SetOrigin(int xOrigin) { m_nOrigin = xOrigin > 0 ? xOrigin : 0; }
    void SetSensitivity(double s);
    // Copies BlocksTotal() bytes (row-major, BlocksX() to a row).
    void SetAreaMask(const uint8_t* mask);
    // True for motion; changeMap is set to the map of changed blocks in every case.
    bool Test(const uint32_t* picture, const uint8_t** changeMap);

    int BlocksX() const { return m_nBlocksX; }
    int BlocksY() const { return m_nBlocksY; }
    int BlocksTotal() const { return m_nBlocks; }
    int Selected() const { return m_nSelected; }
    uint8_t StepY() const { return m_cStepY; }
    uint8_t StepU() const { return m_cStepU; }
    uint8_t StepV() const { return m_cStepV; }
    double Sensitivity() const { return m_dSensitivity; }
    bool TakesReference() const { return m_bTakeReference; }
    const uint8_t* Reference() const { return m_RefSamples; }

    // Changed blocks needed for motion with this many selected blocks.
    static int ChangesNeeded(int selected) { return selected < 10 ? 2 : (selected < 50 ? 6 : 10); }

private:
    uint8_t m_RefSamples[MAX_BLOCKS * 3] = {};
    uint8_t m_CurSamples[MAX_BLOCKS * 3] = {};
    uint8_t m_AreaMask[MAX_BLOCKS] = {};
    uint8_t m_ChangeMap[MAX_BLOCKS] = {};
    int32_t m_nWidth = 0, m_nHeight = 0;
    int32_t m_nStride = 0, m_nOrigin = 0;
    int32_t m_nBlocksX = 0, m_nBlocksY = 0;
    int32_t m_nBlocks = 0;
    int32_t m_nSelected = 0;
    int16_t m_nBlockW = 8, m_nBlockH = 8;
    uint8_t m_cStepY = 35, m_cStepU = 17, m_cStepV = 17;
    double m_dSensitivity = 0.5;
    bool m_bTakeReference = true;
};
