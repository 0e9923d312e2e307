#pragma once
// The remote download: the Connect, Backuptime and size requests, then one
// record a request on one kept-alive connection, packed into 128 KB blocks of
// a block file in the download folder. The worker owns the exchange and the
// file; the Remote Download dialog gives it its parameters, implements the
// sink and shows what the worker asks for on its own thread.
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include "platform/HttpClient.h"
#include "platform/WorkerThread.h"
#include "recorded/FilesInUse.h"
#include "recorded/RemoteDownloadRecord.h"

struct RemoteDownloadParams {
    std::string strBaseUrl;    // "http://" + the unit combo's "%s:%d"
    std::string strStartText;  // "%04d%02d%02d%02d%02d%02d:"
    std::string strEndText;
    bool bEventPartition = false;
    uint16_t wChannelMask = 0xFFFF;
    std::string strFolder;     // the download folder (GetFullPath)
};

// What the worker asks of the dialog. Called on the worker's thread: each call
// must hand its change to the dialog's thread and return without waiting.
class IRemoteDownloadSink {
public:
    virtual ~IRemoteDownloadSink() = default;
    // The status control: a string id (IDS_RD_EMPTY for an empty text) and the
    // text for its "%s".
    virtual void SetStatusText(int nStringId, const std::string& strArg) = 0;
    virtual void SetProgressRange(int nLower, int nUpper) = 0;
    virtual void SetProgress(int nPos) = 0;
    // After each block written; the bar shows ProgressForBlocks(nBlocks).
    virtual void StepProgress(uint32_t nBlocksWritten) = 0;
    // The worker has ended: inputs enabled, beep, animation stopped.
    virtual void DownloadEnded() = 0;
    // m_bWatermark, read before each block is written.
    virtual bool IsWatermarkOn() const = 0;
};

// Where the blocks go. The default writes beside the target and renames at the
// end, so a download never empties an older file before it has blocks of its own.
class IDownloadStorage {
public:
    virtual ~IDownloadStorage() = default;
    virtual bool Create(const std::string& strPath) = 0;
    // All bytes or false; after a failure the file holds what it held before the call.
    virtual bool Write(const uint8_t* data, size_t size) = 0;
    // Closes; bKeep publishes the file under its name, else it is removed.
    virtual bool Close(bool bKeep) = 0;
    // Free bytes on the file system of the folder; nothing when unknown.
    virtual std::optional<uint64_t> FreeBytes(const std::string& strFolder) = 0;
};
std::unique_ptr<IDownloadStorage> MakeFileDownloadStorage();

// How the download ended.
enum class DownloadEnd {
    Running,
    Done,          // "-1" came
    DiskLow,       // free space below 100 MB, or a block could not be written
    Stopped,       // Stop
    Refused,       // the backup range was refused or not answered
    NetworkFailed, // Connect, the size, the connection, or the stream kept failing
    NoData,        // a size of 0 or below
    FileError,     // the file could not be created
};

struct RemoteDownloadTimings {
    int nRetryPauseMs = 50;          // after "-4" in Connect, Backuptime and the size request
    int nStreamPauseMs = 100;        // before a stream request is asked again
    int nMaxAttempts = 20;           // in a row, for each of the retry loops
    int nConnectTimeoutMs = 5000;
    int nReceiveTimeoutMs = 10000;   // longest silence in a reply
};

constexpr uint64_t DOWNLOAD_MIN_FREE_MB = 100;

enum class BackupTimeResult { Ok, Refused, NoAnswer };
struct BackupTimeAnswer {
    BackupTimeResult result = BackupTimeResult::NoAnswer;
    int nStringId = 0;  // the message of a refusal
};

class CRemoteDownload {
public:
    explicit CRemoteDownload(IRemoteDownloadSink& sink, std::unique_ptr<IDownloadStorage> storage = nullptr,
                             RemoteDownloadTimings timings = {});
    ~CRemoteDownload();
    CRemoteDownload(const CRemoteDownload&) = delete;
    CRemoteDownload& operator=(const CRemoteDownload&) = delete;

    // Takes the parameters and sets the run flag (the dialog's Start does this
    // before the worker starts).
    void SetParams(const RemoteDownloadParams& params);
    // SetParams and the worker; false while one still runs.
    bool Start(const RemoteDownloadParams& params);
    // Clears the run flag, cuts a request short and joins the worker. Returns
    // the status id Stop shows: the disk-low or done text, or the worker's
    // own end message when it had already ended with one.
    int Stop();
    bool IsRunning() const { return m_Worker.IsRunning(); }
    bool ShouldRun() const { return m_bRun.load(); }

    DownloadEnd Result() const { return m_eEnd.load(); }
    int EndStatusId() const { return m_nEndStatus.load(); }
    bool IsNtsc() const { return m_bNtsc.load(); }
    bool IsDiskLow() const { return m_bDiskLow.load(); }
    uint32_t BlocksWritten() const { return m_nBlocks.load(); }
    uint64_t RecordsStored() const { return m_nRecords.load(); }
    uint64_t RecordsDropped() const { return m_nDropped.load(); }
    std::string OutputPath() const;

    // The steps, each usable on its own after SetParams.
    int SearchConnect();
    BackupTimeAnswer RequestBackupTime();
    // The text of the setup-cgi answer: for "D0" its 16 hex digits, for an
    // empty data text the two-character code; empty when there is none.
    std::string RequestSetupGet(std::string_view path, std::string_view data);

    friend void RemoteDownloadThreadProc(CRemoteDownload& dl);

private:
    HttpError OneShot(std::string_view target, HttpResponse& out);
    bool Pause(int ms);
    void Wake();
    void EndWith(DownloadEnd end, int nStatus, const std::string& arg = {});
    void Status(int id, const std::string& arg = {});
    bool OpenDownloadFile();
    int WriteDownloadBlock(uint32_t nLength);
    int CheckDownloadDiskSpace();
    void CloseDownloadFile();
    bool StoreRecord(const BackupRecord& rec);
    void FetchRecords(CHttpClient& stream);

    IRemoteDownloadSink& m_Sink;
    std::unique_ptr<IDownloadStorage> m_pStorage;
    RemoteDownloadTimings m_Timings;
    RemoteDownloadParams m_Params;
    std::string m_strHost;
    int m_nPort = 0;
    bool m_bAddressOk = false;

    std::atomic<bool> m_bRun{false};
    std::atomic<bool> m_bNtsc{true};
    std::atomic<bool> m_bDiskLow{false};
    std::atomic<DownloadEnd> m_eEnd{DownloadEnd::Running};
    std::atomic<int> m_nEndStatus{0};
    std::atomic<uint32_t> m_nBlocks{0};
    std::atomic<uint64_t> m_nRecords{0};
    std::atomic<uint64_t> m_nDropped{0};
    int m_nLastStatus = -1;

    bool m_bFileOpen = false;
    bool m_bWriteFailed = false;
    std::string m_strPath;
    mutable std::mutex m_csPath;
    // The file being written: File > Open and the exports leave it alone.
    CFileInUseLock m_InUse;
    CDownloadBlockPacker m_Packer;

    std::mutex m_csWake;
    std::condition_variable m_cvWake;
    CHttpClient* m_pActive = nullptr;  // the request that Stop cuts short
    CWorkerThread m_Worker;
};

void RemoteDownloadThreadProc(CRemoteDownload& dl);
