// The disk log analysis: per channel, where its recording status changes,
// over every block of every log of the chosen disks.
#include <algorithm>
#include <array>
#include <cstring>

#include "recorded/DiskLog.h"
#include "recorded/HddReader.h"
#include "recorded/MultiReader.h"
#include "recorded/PlaybackOwner.h"
#include "recorded/RecordFormat.h"

namespace {
// What the walk remembers of one channel within one log. Status 16 stands for not recording: it is
// the start value and also what is stored when a channel disappears. bSeen covers the current
// block only, while bActive lasts until the channel is given up.
struct ChannelWork {
    uint16_t wStatus = 16;
    bool bSeen = false;
    bool bActive = false;
    int nMissed = 0;
    uint32_t dwLastTime = 0;
    uint32_t dwLastSub = 0;
    uint64_t nLastSector = 0;
};
// Ten blocks in a row without the channel are tolerated, and the eleventh ends it.
constexpr int kMissedBlocksAllowed = 10;
}  // namespace

bool AnalyseDiskLogs(const std::vector<std::shared_ptr<HddReader>>& disks, uint16_t diskMask, CHddIndex& index,
                     const std::function<bool()>& cancelled, IDiskAnalysisHost* host) {
    // An empty function counts as not cancelled.
    auto stop = [&] { return cancelled && cancelled(); };
    // Clamped because it bounds the loop over the work array. Without a host all channels are
    // checked.
    const int capacity = host ? std::clamp(host->GetChannelCapacity(), 0, HDD_INDEX_CHANNELS) : HDD_INDEX_CHANNELS;
    std::vector<uint8_t> block(BLOCK_SIZE);
    bool madeLog = false;
    CHddIndex::DiskHandle lastDisk{};
    CHddIndex::LogHandle lastLog{};

    for (size_t i = 0; i < disks.size() && i < 16 && !stop(); ++i) {
        // Bit i of the mask selects disk i, so 0x0005 takes the first and third disk. The limit of
        // 16 in the loop matches the width of the mask.
        if (!(diskMask & (1u << i)) || !disks[i]) continue;
        HddReader& disk = *disks[i];
        // A disk that does not open is passed over before it gets a node in the index.
        if (!disk.Open()) continue;
        lastDisk = index.AppendDiskNode(disk.DiskKey());
        if (host) host->ShowAnalysisProgress(true);
        const std::string name = disk.DisplayName();
        for (int j = 0; j < disk.LogCount() && !stop(); ++j) {
            // Made new for each log, so no channel carries its status or its missed blocks over
            // from the log before.
            std::array<ChannelWork, HDD_INDEX_CHANNELS> work{};
            lastLog = index.AppendLogNode(lastDisk);
            madeLog = true;
            if (host) host->OnAnalysisLog(name, j + 1, disk.LogCount());
            const LogSpan span = disk.Span(j);
            auto seen = [&](int ch, const BlockRecord& r, uint64_t sector) {
                ChannelWork& w = work[static_cast<size_t>(ch)];
                w.bSeen = w.bActive = true;
                w.nMissed = 0;
                w.dwLastTime = r.hdr.dwSeconds;
                w.dwLastSub = r.hdr.dwMicroseconds;
                w.nLastSector = sector;
            };
            // Adds a node only where the status differs from the last one: 1, 1, 3 at the start of
            // a log gives two nodes, for the first 1 and for the 3.
            auto change = [&](int ch, uint16_t status, const BlockRecord& r, uint64_t sector) {
                ChannelWork& w = work[static_cast<size_t>(ch)];
                if (status == w.wStatus) return;
                index.AppendSegmentNode(lastLog, {status, sector, r.hdr.dwSeconds, r.hdr.dwMicroseconds}, ch);
                w.wStatus = status;
            };
            for (uint64_t sector = span.nFirst; span.HasBlock(sector) && !stop(); sector += SECTORS_PER_BLOCK) {
                const int64_t sectors = disk.ReadSectorsAt(sector, block.data(), BLOCK_SIZE);
                // Ends this log only; the disk's other logs are still tried.
                if (sectors <= 0) break;  // nothing lies beyond the disk's end
                // A short read is still used: the walk covers just the bytes that arrived, not
                // what an earlier block left in the buffer.
                const size_t len = static_cast<size_t>(sectors) * RAW_SECTOR_SIZE;
                uint64_t off = BLOCK_HEADER_SIZE;
                BlockRecord rec;
                // The walk keeps to the bytes read: a record that leaves them ends it.
                while (!stop() && off < len &&
                       ReadBlockRecord(block.data(), len, static_cast<uint32_t>(off), DVR_TYPE_1610, true, rec)) {
                    // Moves on before the test for empty video, or the walk would read the same
                    // record again and again.
                    off += rec.hdr.RecordLength(DVR_TYPE_1610);
                    // A record without video does not count as a sign of its channel.
                    if (rec.hdr.dwVideoSize == 0) continue;
                    const int c = rec.hdr.nChannel & 0x0F;
                    const int p = rec.hdr.Partner();
                    const uint16_t s = rec.ext.wStatus;
                    if (p == c) {
                        change(c, s, rec, sector);
                    } else {
                        // One status word serves both channels of a dual record: 0x31 gives 1 to
                        // the channel and 3 to its partner. Both are noted under the sector where
                        // the block starts, not the place of the record in it.
                        change(c, static_cast<uint16_t>(s & 0x0F), rec, sector);
                        change(p, static_cast<uint16_t>(s >> 4), rec, sector);
                        seen(p, rec, sector);
                    }
                    seen(c, rec, sector);
                }
                for (int k = 0; k < capacity; ++k) {
                    ChannelWork& w = work[static_cast<size_t>(k)];
                    // Channels with a record in this block had their count reset by seen(), and
                    // those not active have nothing to end.
                    if (w.bSeen || !w.bActive) continue;
                    if (w.nMissed < kMissedBlocksAllowed) {
                        ++w.nMissed;
                        continue;
                    }
                    // Gone for good: the channel stopped at its last record.
                    index.AppendSegmentNode(lastLog, {16, w.nLastSector, w.dwLastTime, w.dwLastSub}, k);
                    // Back to the start value, so that a channel which returns with another status
                    // gets a new node.
                    w.wStatus = 16;
                    w.nMissed = 0;
                    w.bActive = false;
                }
                for (auto& w : work) w.bSeen = false;
                if (!stop() && host)
                    host->OnAnalysisPercent(
                        static_cast<int>(MultiReader::ComputePercent(sector - span.nFirst, span.Sectors())));
            }
        }
        // A cancel inside the loops also passes here, so the disk is closed in that case too.
        disk.Close();
    }

    // Asked once more after the loops: a cancel that arrives after the last block still drops the
    // last log and returns false.
    if (stop()) {
        // The log in progress (or the last one made) is not trusted; nothing
        // goes when the cancel came before any log node.
        if (madeLog) index.RemoveLogNode(lastLog, lastDisk);
        return false;
    }
    if (host) host->ShowAnalysisProgress(false);
    return true;
}

void LogAnalysis1610ThreadProc(MultiReader* reader) { reader->RunLogAnalysis(); }

// Sets all members the job reads before starting the thread. The readers are kept alive by their
// shared pointers, but owner, host and index are plain pointers and must outlive the job.
MultiReader::MultiReader(IPlaybackOwner* owner, IDiskAnalysisHost* host, uint16_t diskMask,
                         std::vector<std::shared_ptr<HddReader>> disks, CHddIndex* index)
    : MultiReader(std::string(), owner, false, DVR_TYPE_1610, 0) {
    m_pAnalysisHost = host;
    m_wDiskMask = diskMask;
    m_AnalysisDisks = std::move(disks);
    m_pHddIndex = index;
    // Announced before the start because the thread reports false when it ends; done afterwards,
    // it could overwrite that report.
    if (m_pAnalysisHost) m_pAnalysisHost->SetJobRunning(true);
    // An empty list or a null first disk gives type 0, which starts nothing, and the running state
    // is taken back below.
    const int type = !m_AnalysisDisks.empty() && m_AnalysisDisks[0] ? m_AnalysisDisks[0]->GetDvrType() : 0;
    // Every accepted disk is of type 1610; other types start nothing.
    if (!(type == DVR_TYPE_1610 && StartLogAnalysis1610()) && m_pAnalysisHost) m_pAnalysisHost->SetJobRunning(false);
}

bool MultiReader::StartLogAnalysis1610() {
    // The index is checked here because RunLogAnalysis dereferences it without a test.
    if (m_Worker.IsRunning() || !m_pHddIndex) return false;
    // Both flags are set before the thread exists, since a short job may clear them before Start
    // returns. A failed start takes them back.
    m_bAnalysisRunning = true;
    m_bHasThread = true;
    if (!m_Worker.Start([this] { LogAnalysis1610ThreadProc(this); })) {
        m_bAnalysisRunning = false;
        m_bHasThread = false;
        return false;
    }
    return true;
}

// Body of the worker thread. A cancel can come from m_bCancel or from the worker being told to
// stop. The result is not used: the closing steps are the same after a cancel, and the job is
// marked as ended before the host lists the disks again.
void MultiReader::RunLogAnalysis() {
    AnalyseDiskLogs(m_AnalysisDisks, m_wDiskMask, *m_pHddIndex,
                    [this] { return m_bCancel.load() || !m_Worker.ShouldRun(); }, m_pAnalysisHost);
    if (m_pAnalysisHost) m_pAnalysisHost->SetJobRunning(false);
    m_bAnalysisRunning = false;
    ClearThreadHandle();
    if (m_pAnalysisHost) m_pAnalysisHost->ListBackupFolder();
    if (m_pOwner) m_pOwner->SetViewMode(VIEW_NONE);
}
