#pragma once
// The recorded-video engine: one job at a time on one worker thread. This part
// holds local block-file and clip-file playback, the 5-slot frame ring paced by
// a 1 ms timer, the seek, and the clip writer.
#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/MultimediaTimer.h"
#include "platform/PlayState.h"
#include "platform/WorkerThread.h"
#include "recorded/AutoResetEvent.h"
#include "recorded/ClipWriter.h"
#include "recorded/RecordFormat.h"

class IPlaybackOwner;
class IPlaybackScreen;
class HddReader;
class CHddIndex;
class IDiskAnalysisHost;
class IMotionSearchOwner;
class IAviExportOwner;
struct CMotionJob;
struct CAviJob;
struct AviExportParams;
struct ClipRecordHeader;

// Speed table: entries 1..5 blocks skipped at speed +1..+5, entries 7..11
// milliseconds waited at speed -1..-5.
inline constexpr std::array<int, 12> g_SpeedTable = {0, 2, 4, 6, 10, 20, 0, 100, 200, 300, 500, 1000};

constexpr int FRAME_RING_SLOTS = 5;

struct FrameSlot {
    std::vector<uint32_t> picture;
    int nChannel = 0;
    int bDual = 0;
    int bSecondHalf = 0;
    std::string strTimeText;
    uint16_t wStatus = 0;
    std::atomic<int> nDelay{-1};
    uint32_t position[4] = {};
};

class MultiReader {
public:
    // Local file: block file of dvrType 1600 or 1610, or a clip file.
    MultiReader(std::string path, IPlaybackOwner* owner, bool pal, int dvrType, int64_t fileSize);
    // Raw-disk log: one log of a disk the reader shares with the disk array.
    MultiReader(std::shared_ptr<HddReader> disk, int diskIndex, int logIndex, IPlaybackOwner* owner, bool pal);
    // Disk analysis of the disks of diskMask (bit i = disks[i]); sets the job
    // flag and starts the job by the first disk's DVR type.
    MultiReader(IPlaybackOwner* owner, IDiskAnalysisHost* host, uint16_t diskMask,
                std::vector<std::shared_ptr<HddReader>> disks, CHddIndex* index);
    ~MultiReader();
    MultiReader(const MultiReader&) = delete;
    MultiReader& operator=(const MultiReader&) = delete;

    // Thread starters; hitIndex -1 starts at the beginning. False when no worker could be started.
    bool StartFile1600Playback(int hitIndex);
    bool StartFile1610Playback(int hitIndex);
    bool StartClipFilePlayback(int hitIndex);
    bool StartHDD1610Playback(int hitIndex);
    bool StartLogAnalysis1610();
    bool IsAnalysisRunning() const { return m_bAnalysisRunning.load(); }
    // part x 100 / whole from the full 64-bit values; 0 when whole is 0.
    static double ComputePercent(uint64_t part, uint64_t whole);

    void KillThread();
    void Resume();
    void SetPauseIdc(int slot) { m_PauseIdc.store(slot, std::memory_order_release); }
    void RequestCancel() { m_bCancel.store(true); }
    bool IsSameUnit(int diskIndex, int logIndex) const {
        return diskIndex == m_nDiskIndex && logIndex == m_nLogIndex;
    }
    void SetSeekPercent(int percent);
    void ComputeSeekPosition();
    int GetPageStart() const { return m_nPageStart; }
    void ClearThreadHandle() { m_bHasThread.store(false, std::memory_order_release); }

    // Frame ring.
    void ResetFrameRing();
    void ShowPausedFrame();
    void StartPacingTimer();
    void StopPacingTimer();
    bool IsRingFull() const;
    void ShowNextFrame();  // one tick

    static bool CheckWatermarkRecord(const FieldRecordHeader& hdr, const uint8_t* video, size_t size);

    // Clip writer. WriteClipRecord returns false when the record was not stored.
    int OpenClipFile(const std::string& timeText);
    bool WriteClipRecord(int channel, uint8_t partner, uint16_t status, const uint8_t* data, uint32_t size,
                         const FieldRecordHeader& blockHeader, const std::string& timeText);
    void CloseClipFile();
    const CClipWriter& ClipWriter() const { return m_Clip; }

    // ---- motion search (MotionSearch.cpp) ----
    bool InitMotionDetector(int blockW, int blockH, double sensitivity);
    // Decodes one field for the detector; on motion draws it as thumbnail hitNumber.
    bool TestMotion(uint8_t* data, int length, bool divided, bool right, int hitNumber);
    void SaveSearchStart();
    void SetSearchPage(uint32_t value);
    void SavePageEnd(uint32_t blockOffset, uint32_t resumeOffset);
    void LoadPageEnd(uint32_t& blockOffset, uint32_t& resumeOffset) const;
    // Job starters; false when no worker could be started.
    bool StartMotionSearch1600(int page);
    bool StartMotionSearch1610(int page);
    bool StartClipMotionSearch(int page);
    // The job bodies the starters run on the worker (fuzz targets call them directly).
    void RunMotionSearchBlock(bool b1610);
    void RunClipMotionSearch();
    // Draws every hit as a thumbnail, then restores the division.
    void ShowSearchResults(int division);
    bool IsClipSource() const { return m_bClipSource; }
    // The window's search side; without it the jobs look for it on the owner.
    void SetSearchOwner(IMotionSearchOwner* owner) { m_pSearchOwner = owner; }
    const CMotionJob& MotionJob() const { return *m_pMotion; }

    // ---- AVI export (AviExport.cpp) ----
    MultiReader(const AviExportParams& params, IPlaybackOwner* owner);
    bool StartAviExport();        // type-1610 block files
    bool StartAviClipExport();    // clip files
    bool StartAviSimpleExport();  // type-1600 block files
    bool OpenAviFile(bool firstPart);
    void CloseAviFile();
    void RunAviExport1610();
    void RunAviClipExport();
    void RunAviSimpleExport();
    static void RecordTimeToSeconds(const ClipRecordHeader& time, uint32_t& seconds, uint32_t& microseconds);
    const std::string& AviPath() const;
    // Tests shrink the part size limit (599,999,999 bytes).
    void SetAviPartLimit(uint64_t bytes);

    // Seek targets, exact in 64 bits: nearest whole block (ties round down).
    static int64_t ComputeSeekOffset(int64_t sourceSize, int percent);
    static int64_t ComputeSeekSector(int64_t startSector, int64_t endSector, int percent);

    // State seen by the owner and tests.
    bool IsWorkerRunning() const { return m_Worker.IsRunning(); }
    bool HasThread() const { return m_bHasThread.load(std::memory_order_acquire); }
    bool IsSeekPending() const { return m_bSeekPending.load(std::memory_order_acquire); }
    int64_t GetSeekOffset() const { return m_nSeekOffset.load(); }
    int GetSeekPercent() const { return m_nSeekPercent.load(); }
    int GetDvrType() const { return m_nDvrType; }
    uint32_t GetCurBlockOffset() const { return m_nCurBlockOffset.load(); }
    int GetWriteIdx() const { return m_nWriteIdx.load(); }
    int GetReadIdx() const { return m_nReadIdx.load(); }
    int GetPauseIdc() const { return m_PauseIdc.load(); }
    const FrameSlot& Slot(int i) const { return m_Slots[static_cast<size_t>(i)]; }
    void SetLogSectors(int64_t start, int64_t end) {
        m_nLogStartSector = start;
        m_nLogEndSector = end;
    }
    int64_t GetSeekSector() const { return m_nSeekSector.load(); }
    // Tests drive the ticks by hand when the timer is off.
    void SetPacingTimerEnabled(bool on) { m_bTimerEnabled = on; }

private:
    bool StartWorker(void (*proc)(MultiReader*), bool clipSource, int hitIndex);
    friend void File1600ThreadProc(MultiReader* reader);
    friend void File1610ThreadProc(MultiReader* reader);
    friend void ClipFileThreadProc(MultiReader* reader);
    friend void HDD1610FThreadProc(MultiReader* reader);
    friend void LogAnalysis1610ThreadProc(MultiReader* reader);
    void PlayBlockFile(bool b1610);
    void PlayDiskLog();
    void RunLogAnalysis();
    void PlayClipFile();
    void EndPlayback(bool resetViewMode);

    // Worker helpers.
    PlayState WorkerState() const;  // the play state, or stopped once a stop was asked
    bool WorkerStopped() const {
        const PlayState s = WorkerState();
        return s == PLAY_STOPPED || s == PLAY_SMART_SEARCH;
    }
    int Speed() const;
    bool WaitWhilePaused();  // false when the worker must end
    // Forward or reverse sets the walk's direction, a pause waits; false when the walk must end.
    bool FollowPlayState(bool& forward);
    void SlowSpeedWait(int speed, bool multiCell);
    bool PublishBlockPicture(const FieldRecordHeader& hdr, uint16_t status, uint8_t* field, uint32_t size,
                             bool forward, uint32_t posBlock, uint32_t posRecord, uint32_t posWord2 = 0);
    void DrawSlot(int i);

    IPlaybackOwner* m_pOwner;
    IPlaybackScreen* m_pScreen;

    CWorkerThread m_Worker;
    std::atomic<bool> m_bHasThread{false};
    CAutoResetEvent m_hResumeEvent, m_hSpeedEvent, m_hSlotFreeEvent;

    std::mutex m_csTimer;
    CMultimediaTimer m_Timer;
    int m_nTimerId = 0;
    bool m_bTimerEnabled = true;

    std::string m_strSourcePath;
    bool m_bPal;
    std::atomic<int> m_nDvrType;
    int64_t m_nSourceSize;
    int m_nDiskIndex = -1;
    int m_nLogIndex = -1;
    int64_t m_nLogStartSector = 0;
    int64_t m_nLogEndSector = 0;
    bool m_bClipSource = false;

    std::vector<uint8_t> m_pReadBuf;

    std::atomic<int> m_nSeekPercent{0};
    std::atomic<int64_t> m_nSeekOffset{0};
    std::atomic<int64_t> m_nSeekSector{0};
    std::atomic<bool> m_bSeekPending{false};

    std::atomic<bool> m_bCancel{false};
    std::atomic<int> m_nStartHit{-1};
    std::atomic<uint32_t> m_nCurBlockOffset{0};
    int m_nPageStart = 0;

    // Frame ring. m_csRing keeps a tick, a reset and a paused redraw apart, so
    // no slot is drawn while a reset hands it back to the producer.
    std::mutex m_csRing;
    std::atomic<int> m_nWriteIdx{-1};
    std::atomic<int> m_nReadIdx{-1};
    std::atomic<int> m_nBaseInterval{-1};
    std::atomic<int> m_nCountdown{-1};
    std::atomic<int> m_PauseIdc{-1};
    std::array<FrameSlot, FRAME_RING_SLOTS> m_Slots;

    CClipWriter m_Clip;

    // Raw disks: the disk played, or those analysed with their index.
    std::shared_ptr<HddReader> m_pDisk;
    IDiskAnalysisHost* m_pAnalysisHost = nullptr;
    uint16_t m_wDiskMask = 0;
    std::vector<std::shared_ptr<HddReader>> m_AnalysisDisks;
    CHddIndex* m_pHddIndex = nullptr;
    std::atomic<bool> m_bAnalysisRunning{false};
    // Motion search and AVI export state, made by the jobs that use them.
    bool StartJob(void (MultiReader::*body)());
    void BeginSearch();
    void SetUpSearch(int modelCode);
    void EndSearch(int fd, bool posted);
    void RunMotionSearch1600Body();
    void RunMotionSearch1610Body();
    IMotionSearchOwner* m_pSearchOwner = nullptr;
    IAviExportOwner* m_pExportOwner = nullptr;
    std::unique_ptr<CMotionJob> m_pMotion;
    std::unique_ptr<CAviJob> m_pAvi;
    bool AviSplitIfFull();
    bool AviWriteFrame(const uint32_t* picture, int width, int height, const std::string& stampText, int repeats);
    void AviEndJob(int fd);
    bool StartAviJob(void (MultiReader::*body)());
    void RunAviBlockExport(bool b1610);
};

void File1600ThreadProc(MultiReader* reader);
void File1610ThreadProc(MultiReader* reader);
void ClipFileThreadProc(MultiReader* reader);
void HDD1610FThreadProc(MultiReader* reader);
void LogAnalysis1610ThreadProc(MultiReader* reader);
