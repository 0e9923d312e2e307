#pragma once
// Jobs over the logs of raw DVR disks: playback (on the engine), the analysis
// that fills the HDD index, and what the analysis needs of the main dialog.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/StringIds.h"
#include "recorded/HddIndex.h"

class HddReader;

// Play state a disk log is opened with: 1 (the play button's request) means forward.
inline int DiskLogPlayState(int requested) { return requested == 1 ? 0 : requested; }

// What the analysis job needs of the main dialog and its progress window. Called
// from the analysis thread; the window side posts to its own thread.
class IDiskAnalysisHost {
public:
    virtual ~IDiskAnalysisHost() = default;
    virtual void SetJobRunning(bool running) = 0;
    // Channels walked after each block (16 once a DVR disk was accepted).
    virtual int GetChannelCapacity() const = 0;
    virtual void ShowAnalysisProgress(bool visible) = 0;
    // A log starts: disk display name, log number from 1, the disk's log count.
    virtual void OnAnalysisLog(const std::string& diskName, int logNumber, int logCount) = 0;
    virtual void OnAnalysisPercent(int percent) = 0;
    // The Media page lists the disks again.
    virtual void ListBackupFolder() = 0;
};

// The analysis itself: every log of every disk of the mask into the index,
// until cancelled() says so. A cancel drops the log node made last (and with
// it the disk node, when that was the disk's first log). True when it ran to
// the end.
bool AnalyseDiskLogs(const std::vector<std::shared_ptr<HddReader>>& disks, uint16_t diskMask, CHddIndex& index,
                     const std::function<bool()>& cancelled, IDiskAnalysisHost* host);
