#pragma once
// The watermark proof without its window: which layout a ".602"/".603" file
// has and whether it carries integrity values, then a worker that tests every
// record and reports each one that does not prove. The Watermark Proof dialog
// implements the sink and shows what the worker asks for on its own thread.
#include <atomic>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/StringIds.h"
#include "platform/WorkerThread.h"
#include "recorded/AutoResetEvent.h"

// Layout of a loaded file: 0, 1 and 2 from a clip trailer, 3 a downloaded block file.
enum WatermarkType : uint16_t {
    WATERMARK_NONE = 0,
    WATERMARK_CLIP = 1,
    WATERMARK_CONVERTED = 2,
    WATERMARK_BLOCK = 3,
};

std::string WatermarkProofString(int id);
// The text of id with its "%s" and "%d" filled from args in order (never used as a format).
std::string WatermarkProofText(int id, const std::vector<std::string>& args);

struct WatermarkProbe {
    bool bStartWorker = false;
    uint16_t wType = WATERMARK_NONE;
    uint16_t wModelCode = 1600;
    bool bPal = false;
    bool bOpened = false;        // false: nothing to show, not even an empty list
    std::vector<int> lines;      // result lines when no worker starts
};
// True when a worker is to start (type 1 or 3). A converted disk file (type 2)
// carries no values and is reported as not watermarked, never as proved.
bool ProbeWatermarkFile(const std::string& strPath, WatermarkProbe& out);

// One record that did not prove.
struct ProofFinding {
    std::string strTime;  // "%04d/%02d/%02d-%02d:%02d:%02d"
    int nChannel = 0;
    bool bDual = false;
    int nPartner = 0;
    const uint8_t* pField = nullptr;  // the field to show, delimiter and parity restored; null when unreadable
    size_t nField = 0;
};
struct ProofWalkHooks {
    std::function<bool()> keepGoing;
    std::function<void(int)> percent;
    std::function<void(const ProofFinding&, bool bLastRecord)> modified;
};
struct ProofWalkResult {
    int nModified = 0;
    bool bReachedEnd = false;
    bool bInvalid = false;  // the file's index or tables cannot be true
};
using ProofReadAt = std::function<size_t(uint64_t offset, void* buffer, size_t size)>;

// Type 1: each record's CRC over its header and data against its trailer value.
ProofWalkResult WalkClipProof(uint64_t nFileSize, const ProofReadAt& readAt, const ProofWalkHooks& hooks);
// Type 3: every record of every 128 KB block from offset 28 on. "WWFD" records
// are checked; "WLFD" records with video have no value and do not prove.
ProofWalkResult WalkBlockProof(uint64_t nFileSize, const ProofReadAt& readAt, const ProofWalkHooks& hooks);

// What the worker asks of the dialog. Called on the worker's thread: each call
// hands its change to the dialog's thread and returns without waiting (a
// picture is copied before DrawFrame returns).
class IWatermarkProofSink {
public:
    virtual ~IWatermarkProofSink() = default;
    virtual void ClearLines() = 0;
    virtual void AddLine(const std::string& strText) = 0;
    virtual void SetImageFormat(int nModelCode, bool bPal) = 0;
    virtual void ShowPercent(int nPercent) = 0;
    virtual void DrawFrame(bool bDual, int nHalf, const uint32_t* pPicture) = 0;
    virtual void ClearView() = 0;
    virtual void EnableContinue(bool bEnable) = 0;
    virtual void EnableLoad(bool bEnable) = 0;
};

class CWatermarkProof {
public:
    explicit CWatermarkProof(IWatermarkProofSink& sink);
    ~CWatermarkProof();  // Close
    CWatermarkProof(const CWatermarkProof&) = delete;
    CWatermarkProof& operator=(const CWatermarkProof&) = delete;

    // Load with a chosen path: the probe, its lines, and the worker of the
    // layout. True when a worker started.
    bool Load(const std::string& strPath);
    void Stop();      // ends the walk at the next record, or at once while waiting
    void Continue();  // after a modified record
    void Close();     // Stop, then the worker is joined
    bool IsRunning() const { return m_Worker.IsRunning(); }

    // Of the last walk, once the worker has ended.
    int Modified() const { return m_nModified.load(); }
    bool ReachedEnd() const { return m_bReachedEnd.load(); }

private:
    void Work(uint16_t wType);
    void Report(const ProofFinding& f, bool bLast, bool bWaitAfterLast, std::vector<uint32_t>& picture,
                std::vector<uint8_t>& field, class CWaveletCodec& codec);

    IWatermarkProofSink& m_Sink;
    std::string m_strPath;
    uint16_t m_wModelCode = 1600;
    bool m_bPal = false;
    std::atomic<bool> m_bRunning{false};
    std::atomic<int> m_nModified{0};
    std::atomic<bool> m_bReachedEnd{false};
    CAutoResetEvent m_Continue;
    CWorkerThread m_Worker;
};
