#pragma once
// The main dialog's raw DVR disks: the disk array of the last scan, the HDD
// index of the analysed disks, the current disk and log, and the two engine
// jobs on them (log playback and the analysis). Jobs hold their disk by
// shared pointer, so a rescan or a release while one runs never frees the
// reader it reads from. Everything here runs on the user-interface thread.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "recorded/HddIndex.h"
#include "recorded/HddReader.h"

class CMainDialogState;
class CPlaybackHost;
class IDiskAnalysisHost;

class CDvrDisks {
public:
    // What the window does around a disk-log playback; unset steps are skipped.
    struct ScreenSteps {
        std::function<void()> closeLiveStreams;
        std::function<int()> division;
        std::function<void(int cells)> setDivision;
        std::function<void(int startChannel)> initPlaybackScreen;
        std::function<void(int modelCode, int pal)> setImageFormat;
        std::function<void()> refresh;
    };

    CDvrDisks(CMainDialogState& state, CPlaybackHost& host, FieldDecodeFn decode);
    CDvrDisks(const CDvrDisks&) = delete;
    CDvrDisks& operator=(const CDvrDisks&) = delete;

    void SetScreenSteps(ScreenSteps steps) { m_Steps = std::move(steps); }
    // The paths the scan tries. Unset: the readable disk devices, then the
    // image files given by SetImageFiles.
    void SetCandidates(std::function<std::vector<std::string>()> fn) { m_fnCandidates = std::move(fn); }
    // Image files the scan adds after the devices (the command line's and the setting's).
    void SetImageFiles(std::function<std::vector<std::string>()> fn) { m_fnImages = std::move(fn); }

    // Releases the known readers and scans again; true when a disk was accepted
    // (the channel capacity is then 16).
    bool ScanDvrDisks();
    // The disk commands' check: the disks known, else a scan; false when none.
    bool EnsureDisks();
    void ReleaseDvrDisks();
    void FreeHddIndex();

    int GetDiskCount() const { return m_Disks.Count(); }
    // The array itself, for listings that must see which readers a job holds.
    CDvrDiskSet& DiskSet() { return m_Disks; }
    std::shared_ptr<HddReader> GetDisk(int i) const { return m_Disks.Get(i); }
    std::vector<const HddReader*> DiskList() const;
    CHddIndex& Index() { return m_Index; }
    const CHddIndex& Index() const { return m_Index; }

    void SetCurrentDiskAndLog(int disk, int log);
    void SetCurrentDiskLog(int log) { m_nCurrentLog = log; }
    int GetCurrentDisk() const { return m_nCurrentDisk; }
    int GetCurrentDiskLog() const { return m_nCurrentLog; }

    // Plays a log in the main window (play state 1 means forward). False,
    // with nothing changed, when the disk or the log is not known.
    bool PlayDiskLog(int disk, int log, int playState);
    // The HDD Analysis dialog's Play: the screen at 16 cells from channel 0.
    bool ViewBackupHddLog(int disk, int log);
    // Whether the engine plays that log of that disk now.
    bool IsSameDiskLog(int disk, int log) const;
    // Whether a running engine job reads this disk (a conversion must wait).
    bool IsDiskBusy(int disk) const;
    // Analyses the disks of mask (bit i = disk i) into the index; the
    // progress goes to host. False when no job started.
    bool StartHddAnalysis(uint16_t mask, IDiskAnalysisHost* host);

private:
    CMainDialogState& m_State;
    CPlaybackHost& m_Host;
    FieldDecodeFn m_fnDecode;
    ScreenSteps m_Steps;
    std::function<std::vector<std::string>()> m_fnCandidates;
    std::function<std::vector<std::string>()> m_fnImages;
    CDvrDiskSet m_Disks;
    CHddIndex m_Index;
    int m_nCurrentDisk = 0;
    int m_nCurrentLog = 0;
};
