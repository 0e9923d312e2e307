#pragma once
// One motion-search hit, as the main dialog keeps them in m_SearchHitArray.
#include <cstdint>
#include <string>

struct SearchHit {
    int bDivided = 0;          // the hit record holds two channels side by side
    int bRight = 0;            // the searched channel is the right half
    std::string strTimeText;   // "%04d/%02d/%02d   %02d:%02d:%02d"
    uint32_t nPositionA = 0;   // block file: block offset; clip file: record index
    uint32_t nPositionB = 0;   // block file: record header offset; clip file: record offset
};
