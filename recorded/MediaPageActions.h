#pragma once
// What the Media page asks of the rest of the program: the opener of local
// recordings and disk logs, and the DVR disks it lists.
#include <functional>
#include <string>
#include <vector>

#include "platform/PlayState.h"
#include "recorded/HddReader.h"

class IMediaPageActions {
public:
    virtual ~IMediaPageActions() = default;
    // Opens a recording by its full path (a folder opened elsewhere, or an
    // item that is itself a full path); true when its playback started.
    virtual bool OpenRecordingFile(const std::string& strPath, PlayState nState) = 0;
    // Opens the main dialog's play folder and file (the download folder's
    // recording); true when its playback started.
    virtual bool OpenCurrentRecording(PlayState nState) = 0;
    // Stop before a dropped file is opened, and the Stop command itself.
    virtual void Stop() = 0;
    // Plays a log of a DVR disk (by disk index and log number).
    virtual void PlayDiskLog(int nDisk, int nLog, PlayState nState) = 0;
    // True when the engine plays that log of that disk now.
    virtual bool IsSameDiskLog(int nDisk, int nLog) const = 0;
    // Converts a disk log into a recording file of the download folder.
    virtual void ConvertDiskLog(const std::string& strLogText, int nDisk, int nLog) = 0;
    // The main dialog's current disk-log index and its setter.
    virtual int GetCurrentDiskLog() const = 0;
    virtual void SetCurrentDiskLog(int nLog) = 0;
};

// The actions as functions, for joining openers that are not classes of
// this interface; an action left empty does nothing (opens: false).
struct CMediaPageActionFns : IMediaPageActions {
    std::function<bool(const std::string&, PlayState)> openRecordingFile;
    std::function<bool(PlayState)> openCurrentRecording;
    std::function<void()> stop;
    std::function<void(int, int, PlayState)> playDiskLog;
    std::function<bool(int, int)> isSameDiskLog;
    std::function<void(const std::string&, int, int)> convertDiskLog;
    std::function<int()> getCurrentDiskLog;
    std::function<void(int)> setCurrentDiskLog;

    bool OpenRecordingFile(const std::string& strPath, PlayState nState) override {
        return openRecordingFile && openRecordingFile(strPath, nState);
    }
    bool OpenCurrentRecording(PlayState nState) override { return openCurrentRecording && openCurrentRecording(nState); }
    void Stop() override {
        if (stop) stop();
    }
    void PlayDiskLog(int nDisk, int nLog, PlayState nState) override {
        if (playDiskLog) playDiskLog(nDisk, nLog, nState);
    }
    bool IsSameDiskLog(int nDisk, int nLog) const override { return isSameDiskLog && isSameDiskLog(nDisk, nLog); }
    void ConvertDiskLog(const std::string& strLogText, int nDisk, int nLog) override {
        if (convertDiskLog) convertDiskLog(strLogText, nDisk, nLog);
    }
    int GetCurrentDiskLog() const override { return getCurrentDiskLog ? getCurrentDiskLog() : -1; }
    void SetCurrentDiskLog(int nLog) override {
        if (setCurrentDiskLog) setCurrentDiskLog(nLog);
    }
};

// The DVR disks the page lists.
class IMediaDiskSource {
public:
    virtual ~IMediaDiskSource() = default;
    // Looks for disks again before a listing; true when a disk is known.
    virtual bool RescanForListing() = 0;
    virtual int DiskCount() const = 0;
    // The disk's name as listed (its device path without the folder).
    virtual std::string DiskName(int nDisk) const = 0;
    virtual int LogCount(int nDisk) const = 0;
};

// The disk array behind the page. A listing rescans only while no job holds
// one of the readers: a rescan would put new readers in place of the one
// that a disk-log playback, analysis or conversion reads.
class CDvrDiskListing : public IMediaDiskSource {
public:
    // scan: the program's one disk scan into the same array.
    CDvrDiskListing(CDvrDiskSet& disks, std::function<bool()> scan) : m_Disks(disks), m_fnScan(std::move(scan)) {}

    bool RescanForListing() override;
    int DiskCount() const override { return m_Disks.Count(); }
    std::string DiskName(int nDisk) const override;
    int LogCount(int nDisk) const override;
    // True when a reader is held by someone beside the array.
    bool IsReaderHeld() const;

private:
    CDvrDiskSet& m_Disks;
    std::function<bool()> m_fnScan;
};
