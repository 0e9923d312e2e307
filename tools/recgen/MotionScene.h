#pragma once
// Recordings with known motion: a still scene in which a bright square jumps
// between three places inside one area, once a second, during a chosen range
// of seconds, and stands still before and after it. A second channel moves all
// the time, so a search of the first channel must ignore it.
#include <cstdint>
#include <string>
#include <vector>

#include "tools/recgen/RecGen.h"

struct MotionSceneSpec {
    int nType = 1610;            // block files: 1600 or 1610
    bool bPal = false;
    int nSeconds = 12;           // seconds of recording
    int nRecordsPerSecond = 2;   // records of the searched channel each second
    int nFirstMoving = 4;        // the square moves at the start of seconds [first, last)
    int nLastMoving = 8;
    int nChannel = 0;
    int nOtherChannel = 1;       // -1: none
    int nPartner = -1;           // type 1610: the searched channel's records are dual with this partner
    // The square's first place, in decoded-picture pixels (top row first);
    // the other two are 64 and 128 pixels to the right. 64 x 64 pixels.
    int nSquareX = 96, nSquareY = 64;
    uint32_t dwStartSeconds = 1136350000;  // 2006-01-04 04:46:40
    size_t nAudioBytes = 0;      // audio of each record of the searched channel (type 1610)
    bool bAudio12k = true;
    int nQuantiser = 2048;
    // Inside the range the square jumps at every record, not only once a second.
    bool bEveryRecord = false;
};

// The place index of the square in second s: 0 before the range, 1, 2, 0, ...
// inside it, and the last one after it.
int MotionScenePlace(const MotionSceneSpec& spec, int second);

// A block file of the scene. placements (when given) gets one entry per record
// of the searched channel, in order, with its seconds in seconds.
std::vector<uint8_t> MakeMotionSceneBlockFile(const MotionSceneSpec& spec, std::vector<GenPlacement>* placements = nullptr,
                                              std::vector<uint32_t>* seconds = nullptr);
// The clip records of the scene (searched channel only, one record per place).
std::vector<GenClipRecord> MakeMotionSceneClip(const MotionSceneSpec& spec);
