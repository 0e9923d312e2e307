#pragma once
// Saves one log of a raw DVR disk as a file: the log's 128 KB blocks as they
// are on the disk, then a 16-byte clip trailer of type 2 (a converted disk
// file, model 1610). The file plays as a block file. The blocks go into a
// hidden temporary file that takes its name only once complete, so a cancel
// or an error leaves no file behind.
#include <cstdint>
#include <functional>
#include <string>

#include "platform/StringIds.h"

class HddReader;

struct DiskConvertResult {
    enum Status { Done, Cancelled, NoLog, CreateFailed, OpenFailed, ReadFailed, WriteFailed, TrailerFailed };
    Status nStatus = NoLog;
    std::string strPath;   // the file made (Done)
    std::string strError;  // what failed, for the log
    // The failures the operator is told of with 41658; a file that cannot be
    // created, a cancel and a missing log show nothing.
    bool ShowsError() const {
        return nStatus == OpenFailed || nStatus == ReadFailed || nStatus == WriteFailed || nStatus == TrailerFailed;
    }
};

// Called after each stretch of blocks: sectors done and in all, and the whole
// percent. Returning false cancels. It runs on the converting thread; a
// progress window services its messages from here.
using ConvertProgressFn = std::function<bool(uint64_t doneSectors, uint64_t totalSectors, int percent)>;

// "HDD_%04d%02d%02d_%02d%02d%02d(%02d)" of the start time (DVR wall clock, no
// zone offset) and the counter, then ".603" (PAL) or ".602".
std::string ConvertedLogName(uint32_t startTime, int counter, bool pal);
// The first name in folder that no file has: the counter starts at disk + log
// and goes up, so two logs never share a file.
std::string FreeConvertedLogPath(const std::string& folder, uint32_t startTime, int firstCounter, bool pal);

// Whether the progress window shows a percent as its status text: below 28,
// and from 31 to 98 (the text stays on 27 % through 28-30 and stops at 98 %).
bool ShowsConversionPercent(int percent);

// Converts log logIndex of the disk into folder under the first free name, or
// into chosenPath when the operator picked one (an existing file there is
// replaced once the new one is complete).
DiskConvertResult ConvertHddToFile(HddReader& disk, int diskIndex, int logIndex, const std::string& folder,
                                   const ConvertProgressFn& progress, const std::string& chosenPath = std::string());
