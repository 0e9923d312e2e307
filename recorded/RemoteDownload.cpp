/*
 * Fetches a time range of recordings from a unit over HTTP and stores it as a file of fixed-size
 * blocks. SetParams comes first; then the worker connects, asks for the range, checks its size,
 * opens the file and requests records until the unit reports the end, a stop arrives or the
 * attempts run out. Records collect in m_Packer, and a full block passes through the optional
 * watermark to the storage. Stop and the worker meet at m_csWake: it guards m_pActive, so a stop
 * either keeps a request from starting or aborts the one under way.
 */
#include "recorded/RemoteDownload.h"

#include <fcntl.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cerrno>

#include "dvr/ReplyHeaders.h"
#include "recorded/RemoteDownloadText.h"
#include "setup/SetupReply.h"

namespace {

constexpr std::string_view kSearchCgi = "/cgi-bin/nph-cgi-search?";
// The raw reply headers of a stream reply are read into 300 bytes.
constexpr size_t kStreamHeaderBytes = 300;

// Writes to the target path plus ".part"; only Close(true) gives the file its real name. m_nSize
// counts the bytes of completed Write calls and is the point a failed Write rolls back to.
class CFileDownloadStorage : public IDownloadStorage {
public:
    ~CFileDownloadStorage() override { Close(false); }

    bool Create(const std::string& strPath) override {
        // Must run before m_strTemp changes, or a file still open from an earlier Create would
        // lose the name needed to remove it.
        Close(false);
        m_strPath = strPath;
        m_strTemp = strPath + ".part";
        // O_TRUNC empties a ".part" left by an interrupted run. The 0600 mode survives the rename,
        // so the finished file has it too.
        m_fd = ::open(m_strTemp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        m_nSize = 0;
        return m_fd >= 0;
    }

    bool Write(const uint8_t* data, size_t size) override {
        if (m_fd < 0) return false;
        size_t done = 0;
        // write() may take fewer bytes than asked, so each pass continues at data + done; an
        // interrupted call is simply repeated.
        while (done < size) {
            ssize_t n = ::write(m_fd, data + done, size - done);
            if (n < 0 && errno == EINTR) continue;
            // If the second block of 131,072 bytes fails after 4,096 of them, the file is cut from
            // 135,168 back to 131,072. The seek is needed because ftruncate leaves the file offset
            // where it was, and a later write would leave a hole.
            if (n <= 0) {
                // A full disk or a size limit: back to the last whole block.
                if (::ftruncate(m_fd, static_cast<off_t>(m_nSize)) == 0)
                    ::lseek(m_fd, static_cast<off_t>(m_nSize), SEEK_SET);
                return false;
            }
            done += static_cast<size_t>(n);
        }
        m_nSize += size;
        return true;
    }

    bool Close(bool bKeep) override {
        // With nothing open this is a no-op, which lets the destructor and Create call Close
        // unconditionally.
        if (m_fd < 0) return false;
        // Flushed before the rename, so the final name is not given to data still waiting in the
        // cache.
        bool ok = ::fsync(m_fd) == 0;
        ok = ::close(m_fd) == 0 && ok;
        m_fd = -1;
        // rename replaces an older file of that name in one step. If it fails, the temporary file
        // is removed below.
        if (bKeep && ::rename(m_strTemp.c_str(), m_strPath.c_str()) == 0) return ok;
        ::unlink(m_strTemp.c_str());
        return false;
    }

    std::optional<uint64_t> FreeBytes(const std::string& strFolder) override {
        struct statvfs st {};
        if (::statvfs(strFolder.c_str(), &st) != 0) return std::nullopt;
        // f_bavail leaves out the blocks reserved for root and is counted in units of f_frsize.
        // Both are widened first so the product is computed in 64 bits.
        return uint64_t(st.f_bavail) * uint64_t(st.f_frsize);
    }

private:
    int m_fd = -1;
    std::string m_strPath, m_strTemp;
    uint64_t m_nSize = 0;
};

}  // namespace

std::unique_ptr<IDownloadStorage> MakeFileDownloadStorage() { return std::make_unique<CFileDownloadStorage>(); }

CRemoteDownload::CRemoteDownload(IRemoteDownloadSink& sink, std::unique_ptr<IDownloadStorage> storage,
                                 RemoteDownloadTimings timings)
    : m_Sink(sink), m_pStorage(storage ? std::move(storage) : MakeFileDownloadStorage()), m_Timings(timings) {}

// The worker uses this object's members, so it has to be joined before they are destroyed.
CRemoteDownload::~CRemoteDownload() { Stop(); }

void CRemoteDownload::SetParams(const RemoteDownloadParams& params) {
    m_Params = params;
    m_bAddressOk = CHttpClient::ParseBaseAddress(params.strBaseUrl, m_strHost, m_nPort);
    // No status id counts as shown yet, so the first text of a new run goes out even if it equals
    // the last one of the run before.
    m_nLastStatus = -1;
    std::lock_guard<std::mutex> lock(m_csWake);
    m_bRun = true;
}

bool CRemoteDownload::Start(const RemoteDownloadParams& params) {
    // SetParams writes m_Params, host and port without a lock the worker would share, so it must
    // not run beside a live worker.
    if (m_Worker.IsRunning()) return false;
    SetParams(params);
    // Set before the thread exists, so Result() does not show the previous run's end in between.
    m_eEnd = DownloadEnd::Running;
    return m_Worker.Start([this] { RemoteDownloadThreadProc(*this); });
}

int CRemoteDownload::Stop() {
    {
        // The flag drops before Wake runs. A request not yet registered then sees it cleared, and
        // one already registered is found by Wake through m_pActive.
        std::lock_guard<std::mutex> lock(m_csWake);
        m_bRun = false;
    }
    m_Worker.Stop([this] { Wake(); });
    // These four ends carry their own message in m_nEndStatus; a done, stopped or disk-low run
    // gets one of the two general texts.
    switch (m_eEnd.load()) {
    case DownloadEnd::Refused:
    case DownloadEnd::NetworkFailed:
    case DownloadEnd::NoData:
    case DownloadEnd::FileError: return m_nEndStatus.load();
    default: return m_bDiskLow ? IDS_RD_DISK_LOW : IDS_RD_DONE;
    }
}

std::string CRemoteDownload::OutputPath() const {
    std::lock_guard<std::mutex> lock(m_csPath);
    return m_strPath;
}

// Holding m_csWake while aborting keeps the client alive: OneShot and FetchRecords clear m_pActive
// under the same mutex before their client can go away.
void CRemoteDownload::Wake() {
    std::lock_guard<std::mutex> lock(m_csWake);
    if (m_pActive) m_pActive->Abort();
    m_cvWake.notify_all();
}

// Returns false when the run flag is down, which callers take as the order to give up. The
// predicate also covers a flag cleared before the wait began, so that stop is not slept through.
bool CRemoteDownload::Pause(int ms) {
    std::unique_lock<std::mutex> lock(m_csWake);
    m_cvWake.wait_for(lock, std::chrono::milliseconds(ms), [this] { return !m_bRun.load(); });
    return m_bRun.load();
}

// Sends one request on a client of its own. The callers ignore the error code and look at
// bHeadersComplete, so a bad address, a stop and a dead connection all look to them like a missing
// answer.
HttpError CRemoteDownload::OneShot(std::string_view target, HttpResponse& out) {
    out.Clear();
    if (!m_bAddressOk) return HttpError::BadAddress;
    HttpOptions o;
    o.nConnectTimeoutMs = m_Timings.nConnectTimeoutMs;
    o.nReceiveTimeoutMs = m_Timings.nReceiveTimeoutMs;
    o.nMaxBodyBytes = 64 * 1024;
    CHttpClient client(o);
    {
        // Testing the flag and registering the client under one lock leaves no gap in which Stop
        // could miss this request.
        std::lock_guard<std::mutex> lock(m_csWake);
        if (!m_bRun) return HttpError::Aborted;
        m_pActive = &client;
    }
    HttpError e = client.Get(m_strHost, m_nPort, target, out);
    std::lock_guard<std::mutex> lock(m_csWake);
    m_pActive = nullptr;
    return e;
}

// Returns 1 for any code except "-4", which is retried after a pause. Incomplete headers or a
// missing code give 0 at once, without a retry.
int CRemoteDownload::SearchConnect() {
    const std::string target = std::string(kSearchCgi) + "Connect";
    for (int attempt = 0; attempt < m_Timings.nMaxAttempts; ++attempt) {
        if (attempt > 0 && !Pause(m_Timings.nRetryPauseMs)) return 0;
        HttpResponse r;
        OneShot(target, r);
        if (!r.bHeadersComplete) return 0;
        auto code = RetCode(r.strHeaders);
        if (!code) return 0;
        // A leading 0 means NTSC, which later selects the ".602" file name instead of ".603".
        // Without this header m_bNtsc keeps its earlier value, initially true.
        if (auto mode = HeaderWindow(r.strHeaders, "VideoMode:", 1)) m_bNtsc = LeadingNumber(*mode) == 0;
        if (*code != "-4") return 1;
    }
    return 0;
}

// An incomplete reply or a missing code returns the default NoAnswer, distinct from a refusal with
// its own message. On "-4" the connect request is sent before the range is asked again.
BackupTimeAnswer CRemoteDownload::RequestBackupTime() {
    const std::string target = std::string(kSearchCgi) + BackupTimeQuery(m_Params.strStartText, m_Params.strEndText,
                                                                         m_Params.bEventPartition, m_Params.wChannelMask);
    for (int attempt = 0; attempt < m_Timings.nMaxAttempts; ++attempt) {
        HttpResponse r;
        OneShot(target, r);
        if (!r.bHeadersComplete) return {};
        auto code = RetCode(r.strHeaders);
        if (!code) return {};
        if (*code == "ok") return {BackupTimeResult::Ok, 0};
        if (*code == "-6") return {BackupTimeResult::Refused, IDS_RD_CHECK_DVR};
        if (*code == "-7") return {BackupTimeResult::Refused, IDS_RD_NO_DATA};
        if (*code != "-4") return {BackupTimeResult::Refused, IDS_RD_CANNOT_CONNECT};
        // The result is not needed: the next pass asks for the range again, and that reply
        // decides.
        SearchConnect();
        if (!Pause(m_Timings.nRetryPauseMs)) return {};
    }
    // A unit that only ever asks to connect again.
    return {BackupTimeResult::Refused, IDS_RD_CANNOT_CONNECT};
}

std::string CRemoteDownload::RequestSetupGet(std::string_view path, std::string_view data) {
    const std::string target = std::string(path) + std::string(data);
    for (int attempt = 0; attempt < m_Timings.nMaxAttempts; ++attempt) {
        HttpResponse r;
        OneShot(target, r);
        if (!r.bHeadersComplete) return {};
        auto code = RetCode(r.strHeaders);
        if (!code) return {};
        // With data the caller gets the 16 size digits, or an empty text if they cannot be found;
        // without data, the bare code.
        if (*code != "-4") return data.empty() ? *code : BackupSizeAnswer(r.strHeaders);
        if (!Pause(m_Timings.nRetryPauseMs)) return {};
        SearchConnect();
    }
    return {};
}

void CRemoteDownload::Status(int id, const std::string& arg) {
    // FetchRecords reports IDS_RD_PROCESSING for each record reply; only a change of id, or a text
    // with an argument, reaches the sink.
    if (id == m_nLastStatus && arg.empty()) return;
    m_nLastStatus = id;
    m_Sink.SetStatusText(id, arg);
}

// Records the end and shows its message. If Stop cuts SearchConnect short, the caller passes
// NetworkFailed, but m_bRun is already false and the run ends as Stopped.
void CRemoteDownload::EndWith(DownloadEnd end, int nStatus, const std::string& arg) {
    // A failure seen only because Stop cut the request short is a stop.
    if (end != DownloadEnd::Done && end != DownloadEnd::DiskLow && !m_bRun && end != DownloadEnd::FileError) {
        end = DownloadEnd::Stopped;
        nStatus = m_bDiskLow ? IDS_RD_DISK_LOW : IDS_RD_DONE;
    }
    m_eEnd = end;
    m_nEndStatus = nStatus;
    // Forces the final text out even when the same id was already shown during the retries.
    m_nLastStatus = -1;
    Status(nStatus, arg);
}

bool CRemoteDownload::OpenDownloadFile() {
    m_bDiskLow = false;
    m_bWriteFailed = false;
    m_nBlocks = 0;
    m_bFileOpen = false;
    // Checked before the name is built: 14 digits and a colon cannot bring a path separator into
    // the file name.
    if (!IsDownloadTimeText(m_Params.strStartText) || !IsDownloadTimeText(m_Params.strEndText)) return false;
    std::string path = DownloadFileName(m_Params.strFolder, m_Params.strStartText, m_Params.strEndText, m_bNtsc);
    {
        // Set before the file is opened, so the error message for a failed open can name the path
        // through OutputPath.
        std::lock_guard<std::mutex> lock(m_csPath);
        m_strPath = path;
    }
    // A file someone plays or exports is not replaced under them.
    if (!m_InUse.Acquire(path)) return false;
    m_bFileOpen = m_pStorage->Create(path);
    if (!m_bFileOpen) m_InUse.Release();
    return m_bFileOpen;
}

// The flags, not the return value, end the run. Exactly 104,857,600 free bytes give 100 and pass;
// one byte less rounds down to 99 and stops it. An unknown amount lets the download go on.
int CRemoteDownload::CheckDownloadDiskSpace() {
    auto free = m_pStorage->FreeBytes(m_Params.strFolder);
    if (!free) return 0;
    if (*free / 1024 / 1024 >= DOWNLOAD_MIN_FREE_MB) return 1;
    m_bRun = false;
    m_bDiskLow = true;
    return 0;
}

// The whole BLOCK_SIZE is written whatever nLength says; the space behind the last record holds
// the zeros left by Clear.
int CRemoteDownload::WriteDownloadBlock(uint32_t nLength) {
    if (nLength == 0) return 0;
    uint8_t* block = m_Packer.FinishBlock();
    if (m_Sink.IsWatermarkOn()) WatermarkBlockRecords(block);
    if (m_bFileOpen && !m_bWriteFailed && m_pStorage->Write(block, BLOCK_SIZE)) {
        ++m_nBlocks;
        CheckDownloadDiskSpace();
    } else {
        // A block that cannot be written ends the download as a full disk
        // would; the file keeps the whole blocks before it, and nothing is
        // written behind the gap.
        m_bWriteFailed = true;
        m_bRun = false;
        m_bDiskLow = true;
    }
    // Cleared after a failed write as well, because StoreRecord adds its pending record right
    // after this returns.
    m_Packer.Clear();
    m_Sink.StepProgress(m_nBlocks);
    return 1;
}

// A file without a single written block is removed instead of published.
void CRemoteDownload::CloseDownloadFile() {
    if (!m_bFileOpen) return;
    m_pStorage->Close(m_nBlocks > 0);
    m_bFileOpen = false;
    // Held until the file is under its own name (or gone).
    m_InUse.Release();
}

bool CRemoteDownload::StoreRecord(const BackupRecord& rec) {
    // With the fill at 131,000, a record of 100 bytes would end at 131,100, past 131,072, so the
    // block goes out and the record starts the next one. ReadBackupRecord caps the size so that an
    // empty block can hold it.
    if (!m_Packer.Fits(rec.Size())) WriteDownloadBlock(m_Packer.FillPosition());
    m_Packer.Add(rec);
    ++m_nRecords;
    return true;
}

// Repeats one fixed request on a kept-alive connection, one record a reply. failures counts in a
// row: a stored record resets it, and nMaxAttempts of them end the run.
void CRemoteDownload::FetchRecords(CHttpClient& stream) {
    const std::string target = std::string(kSearchCgi) + BackupStreamQuery(m_Params.wChannelMask);
    HttpResponse resp;
    int failures = 0;
    while (m_bRun) {
        if (failures > 0) {
            if (failures >= m_Timings.nMaxAttempts) {
                EndWith(DownloadEnd::NetworkFailed, IDS_RD_NETWORK_FAILED);
                break;
            }
            if (!Pause(m_Timings.nStreamPauseMs)) break;
        }
        HttpError e;
        {
            std::lock_guard<std::mutex> lock(m_csWake);
            if (!m_bRun) break;
            m_pActive = &stream;
        }
        e = stream.Get(m_strHost, m_nPort, target, resp);
        {
            std::lock_guard<std::mutex> lock(m_csWake);
            m_pActive = nullptr;
        }
        // A reply that arrives after the stop is discarded, even a complete one.
        if (e == HttpError::Aborted || !m_bRun) break;
        if (!resp.bHeadersComplete) {
            Status(IDS_RD_NETWORK_FAILED);
            ++failures;
            continue;
        }
        BackupReply kind = ClassifyBackupReply(resp.strHeaders);
        if (kind == BackupReply::End) {
            // Written before the end is chosen, since this write can itself find the disk low and
            // set m_bDiskLow.
            WriteDownloadBlock(m_Packer.FillPosition());
            EndWith(m_bDiskLow ? DownloadEnd::DiskLow : DownloadEnd::Done, m_bDiskLow ? IDS_RD_DISK_LOW : IDS_RD_DONE);
            m_Sink.SetProgress(10);
            m_bRun = false;
            m_Packer.Clear();
            return;
        }
        if (kind == BackupReply::Reconnect) {
            // The same record is asked again.
            SearchConnect();
            ++failures;
            continue;
        }
        if (kind != BackupReply::Record) {
            ++failures;
            continue;
        }
        Status(IDS_RD_PROCESSING);
        BackupRecord rec;
        // rec only points into resp.body, so it has to be stored before the next Get reuses resp.
        if (e != HttpError::None || ReadBackupRecord(resp.body.data(), resp.body.size(), rec) != BackupRecordStatus::Ok) {
            ++m_nDropped;
            ++failures;
            continue;
        }
        failures = 0;
        StoreRecord(rec);
    }
    // Stop, a full disk or a unit that kept failing: what was received is kept.
    if (m_Packer.RecordCount() > 0) WriteDownloadBlock(m_Packer.FillPosition());
    // Still Running means the loop was left without a recorded reason, by a stop or a low disk; a
    // network failure set above is kept.
    if (m_eEnd == DownloadEnd::Running)
        EndWith(m_bDiskLow ? DownloadEnd::DiskLow : DownloadEnd::Stopped, m_bDiskLow ? IDS_RD_DISK_LOW : IDS_RD_DONE);
}

void RemoteDownloadThreadProc(CRemoteDownload& dl) {
    dl.m_eEnd = DownloadEnd::Running;
    dl.m_nRecords = 0;
    dl.m_nDropped = 0;
    dl.m_Packer.SetChannelMask(dl.m_Params.wChannelMask);
    dl.m_Packer.Clear();
    // The steps sit in a lambda so that each early return still reaches the code below that clears
    // the flag and tells the sink.
    [&] {
        if (!dl.SearchConnect()) return dl.EndWith(DownloadEnd::NetworkFailed, IDS_RD_NETWORK_FAILED);
        BackupTimeAnswer bt = dl.RequestBackupTime();
        // An unanswered request also ends as Refused, but with the empty status text.
        if (bt.result != BackupTimeResult::Ok)
            return dl.EndWith(DownloadEnd::Refused, bt.result == BackupTimeResult::Refused ? bt.nStringId : IDS_RD_EMPTY);
        std::string size = dl.RequestSetupGet(kSetupGetPath, "D0");
        if (size.size() != 16) return dl.EndWith(DownloadEnd::NetworkFailed, IDS_RD_NETWORK_FAILED);
        if (BackupSizeFromAnswer(size) <= 0) return dl.EndWith(DownloadEnd::NoData, IDS_RD_NO_DATA);
        dl.m_Sink.SetProgressRange(1, 10);

        HttpOptions o;
        o.bKeepAlive = true;
        o.nConnectTimeoutMs = dl.m_Timings.nConnectTimeoutMs;
        o.nReceiveTimeoutMs = dl.m_Timings.nReceiveTimeoutMs;
        o.nMaxHeaderBytes = kStreamHeaderBytes;
        // 72 + 2 * 65,536 + 4,096 = 135,240 bytes, above the largest accepted record of 131,044,
        // so some trailing bytes do not make the reply fail.
        o.nMaxBodyBytes = BACKUP_RECORD_FIXED_SIZE + 2 * BACKUP_MAX_PART + 4096;
        CHttpClient stream(o);
        if (!dl.m_bAddressOk || !stream.IsValid()) return dl.EndWith(DownloadEnd::NetworkFailed, IDS_RD_NETWORK_FAILED);
        // Opened only once the unit has confirmed data, so a refused or empty range creates no
        // file.
        if (!dl.OpenDownloadFile()) {
            // Never "Backup done" for a download that had nowhere to go.
            dl.m_eEnd = DownloadEnd::FileError;
            dl.m_nEndStatus = IDS_ERROR_WRITING_FILE;
            dl.m_Sink.SetStatusText(IDS_ERROR_WRITING_FILE, dl.OutputPath());
            return;
        }
        dl.FetchRecords(stream);
        // Comes before DownloadEnded, so the sink is told only after the file has been renamed or
        // removed.
        dl.CloseDownloadFile();
    }();
    {
        std::lock_guard<std::mutex> lock(dl.m_csWake);
        dl.m_bRun = false;
    }
    dl.m_Sink.DownloadEnded();
}
