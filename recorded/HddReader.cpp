/*
 * Recognises a DVR disk and gives locked access to its sectors. ScanDvrDisks passes each path to
 * ProbeDvrDisk, which checks the header, reads the log table and decodes a stored field to learn
 * the video standard. Only then is an HddReader built; it starts closed and needs its own Open
 * before it can read. A reader's open count and position are shared by its users and guarded by
 * its mutex, while the description and log list are set at construction.
 */
#include "recorded/HddReader.h"

#include <cerrno>
#include <cstring>

#include "platform/ByteIO.h"
#include "recorded/RecordFormat.h"
#include "video/WaveletCodec.h"

bool DvrDiskHeader::HasSignature() const { return std::memcmp(bytes, "KAVNDISK", 8) == 0; }
uint32_t DvrDiskHeader::DiskId() const { return LoadLE32(bytes + 16); }
// Offsets count from the info part, which follows the 20 header bytes: the format is at byte 28 of
// the parsed data and the log count at byte 36.
uint32_t DvrDiskInfo::Format() const { return LoadLE32(bytes + 8); }
uint32_t DvrDiskInfo::LogCount() const { return LoadLE32(bytes + 16); }

LogSpan LogBlockSpan(const HddLogEntry& e, uint64_t capacitySectors) {
    LogSpan s;
    s.nFirst = e.nStartSector;
    s.nEnd = e.nEndSector;
    // Nothing lies beyond the disk's end.
    if (capacitySectors && s.nEnd > capacitySectors) s.nEnd = capacitySectors;
    // Must follow the clamp of the end. With capacity 1000, a log from 1200 to 1500 becomes 1000
    // to 1000, which is empty, instead of an inverted span.
    if (s.nFirst > s.nEnd) s.nFirst = s.nEnd;
    return s;
}

DiskHeaderStatus ParseDiskHeader(const uint8_t* p, size_t n, DvrDiskHeader& header, DvrDiskInfo& info) {
    ByteReader r(p, n);
    header = DvrDiskHeader();
    info = DvrDiskInfo();
    if (!r.Bytes(header.bytes, DISK_HEADER_SIZE) || !r.Bytes(info.bytes, DISK_INFO_SIZE))
        return DiskHeaderStatus::TooShort;
    if (!header.HasSignature()) return DiskHeaderStatus::NoSignature;
    // The count is unsigned on disk; as the signed number the DVR means, 0 or less is no log.
    const int32_t m = static_cast<int32_t>(info.LogCount());
    // Tested before the format, so a disk with no logs reports NoLogs whatever its format. It also
    // makes the cast back to unsigned below exact.
    if (m <= 0) return DiskHeaderStatus::NoLogs;
    if (info.Format() != 2) return DiskHeaderStatus::BadFormat;
    if (static_cast<uint32_t>(m) > MaxLogCount()) return DiskHeaderStatus::TooManyLogs;
    return DiskHeaderStatus::Ok;
}

namespace {
// The highest sector whose byte offset still fits a signed 64-bit number.
constexpr uint64_t kMaxDiskSector = static_cast<uint64_t>(INT64_MAX) / RAW_SECTOR_SIZE;
}  // namespace

std::vector<HddLogEntry> ParseLogTable(const uint8_t* p, size_t n, uint32_t m, int* refused) {
    std::vector<HddLogEntry> logs;
    ByteReader r(p, n);
    int bad = 0;
    for (uint32_t i = 0; i < m; ++i) {
        HddLogEntry e;
        uint32_t s[4] = {};
        if (!r.Bytes(e.unused, sizeof(e.unused)) || !r.U32(e.dwStartTime) || !r.U32(e.dwEndTime) || !r.U32(s[0]) ||
            !r.U32(s[1]) || !r.U32(s[2]) || !r.U32(s[3])) {
            // The table ended early, so this entry and all after it count as refused: with m = 5
            // and a failure at i = 3, that is 2.
            bad += static_cast<int>(m - i);
            break;
        }
        // Sector numbers are stored as two 32-bit halves, low half first.
        e.nStartSector = (uint64_t(s[1]) << 32) | s[0];
        e.nEndSector = (uint64_t(s[3]) << 32) | s[2];
        // Set from the loop, not the list position: if entry 1 of 3 is refused, list positions 0
        // and 1 carry table indices 0 and 2.
        e.nTableIndex = static_cast<int>(i);
        // An empty or inverted log has no block, and its span would divide by
        // zero; an end past any byte offset a disk can have would wrap the walks.
        if (e.nStartSector >= e.nEndSector || e.nEndSector > kMaxDiskSector) {
            ++bad;
            continue;
        }
        logs.push_back(e);
    }
    if (refused) *refused = bad;
    return logs;
}

HddReader::HddReader(int dvrType, DiskVolumeRec rec, int pal, std::vector<HddLogEntry> logs)
    : m_nDvrType(dvrType), m_Rec(std::move(rec)), m_nPal(pal), m_Logs(std::move(logs)) {}

// Opens are counted, so each successful Open needs one Close, and only the first touches the disk.
// A nested Open leaves the current position where it was; a failed one leaves the count at 0.
int HddReader::Open() {
    std::lock_guard<std::mutex> lock(m_csDisk);
    if (m_nOpenCount > 0) {
        ++m_nOpenCount;
        return 1;
    }
    if (m_Rec.strPath.empty() || !m_Disk.Open(m_Rec.strPath)) return 0;
    m_nOpenCount = 1;
    m_nPos = 0;
    return 1;
}

void HddReader::Close() {
    std::lock_guard<std::mutex> lock(m_csDisk);
    if (m_nOpenCount == 0) return;
    if (--m_nOpenCount == 0) m_Disk.Close();
}

bool HddReader::IsOpen() const {
    std::lock_guard<std::mutex> lock(m_csDisk);
    return m_Disk.IsOpen();
}

int64_t HddReader::Read(void* buf, size_t bytes) {
    std::lock_guard<std::mutex> lock(m_csDisk);
    int64_t got = m_Disk.ReadAt(m_nPos, buf, bytes);
    if (got <= 0) return 0;
    // The position moves by the bytes actually read, while the result counts whole sectors only.
    m_nPos += static_cast<uint64_t>(got);
    return got / RAW_SECTOR_SIZE;
}

int64_t HddReader::moveSector(uint64_t sector) {
    std::lock_guard<std::mutex> lock(m_csDisk);
    // The limit keeps sector x 512 from overflowing. Capacity is not checked here; this only
    // stores the position and reads nothing.
    if (!m_Disk.IsOpen() || sector > static_cast<uint64_t>(INT64_MAX) / RAW_SECTOR_SIZE) return -1;
    m_nPos = sector * RAW_SECTOR_SIZE;
    return static_cast<int64_t>(sector);
}

// Takes its own offset and leaves m_nPos alone, so it can be mixed with a sequential Read on the
// same reader.
int64_t HddReader::ReadSectorsAt(uint64_t sector, void* buf, size_t bytes) {
    std::lock_guard<std::mutex> lock(m_csDisk);
    if (sector > static_cast<uint64_t>(INT64_MAX) / RAW_SECTOR_SIZE) return 0;
    int64_t got = m_Disk.ReadAt(sector * RAW_SECTOR_SIZE, buf, bytes);
    return got <= 0 ? 0 : got / RAW_SECTOR_SIZE;
}

const HddLogEntry* HddReader::Log(int i) const {
    if (i < 0 || i >= LogCount()) return nullptr;
    return &m_Logs[static_cast<size_t>(i)];
}

// The index is a place in the accepted list, not in the disk's table. An index out of range gives
// an empty span.
LogSpan HddReader::Span(int logIndex) const {
    const HddLogEntry* e = Log(logIndex);
    return e ? LogBlockSpan(*e, m_Rec.nCapacitySectors) : LogSpan();
}

std::string HddReader::DisplayName() const {
    size_t slash = m_Rec.strPath.find_last_of('/');
    return slash == std::string::npos ? m_Rec.strPath : m_Rec.strPath.substr(slash + 1);
}

// Walks the data area block by block. A block without a usable first record, or whose field does
// not decode, is skipped; a missing magic or a read shorter than one sector ends the search with
// 0. pal is written only on success.
int ProbeDiskVideoStandard(const CRawDisk& disk, const FieldDecodeFn& decode, int& pal) {
    std::vector<uint8_t> block(BLOCK_SIZE);
    std::vector<uint8_t> field(MAX_FIELD_SIZE);
    std::vector<uint32_t> picture(WAVELET_OUTPUT_VALUES);
    for (uint64_t sector = DATA_AREA_SECTOR;; sector += SECTORS_PER_BLOCK) {
        if (sector > static_cast<uint64_t>(INT64_MAX) / RAW_SECTOR_SIZE) return 0;
        int64_t got = disk.ReadAt(sector * RAW_SECTOR_SIZE, block.data(), BLOCK_SIZE);
        if (got < static_cast<int64_t>(RAW_SECTOR_SIZE)) return 0;
        const size_t len = static_cast<size_t>(got / RAW_SECTOR_SIZE * RAW_SECTOR_SIZE);
        BlockHeader bh;
        if (!BlockHeader::Read(block.data(), len, bh) || !bh.HasMagic()) return 0;  // the data area has ended
        BlockRecord rec;
        // The size limits must hold before the copy below, since field has room for MAX_FIELD_SIZE
        // bytes.
        if (bh.nRecordCount <= 1 ||
            !ReadBlockRecord(block.data(), len, BLOCK_HEADER_SIZE, DVR_TYPE_1610, true, rec) ||
            rec.hdr.dwVideoSize == 0 || rec.hdr.dwVideoSize > MAX_FIELD_SIZE)
            continue;
        // The first record's own field, restored when it carries an integrity value.
        std::memcpy(field.data(), rec.pVideo, rec.hdr.dwVideoSize);
        if (rec.hdr.dwTag == TAG_WWFD) RestoreWatermarkedField(rec.hdr, field.data(), rec.hdr.dwVideoSize);
        // Tries non-PAL first and takes the first setting that decodes, so PAL is tried only when
        // that fails. With an empty decode function no block succeeds and the walk runs to the end
        // of the area.
        for (int tryPal = 0; tryPal < 2; ++tryPal) {
            // The decoder may work in place, so each try gets a fresh copy.
            std::vector<uint8_t> trial(field.begin(), field.begin() + rec.hdr.dwVideoSize);
            if (decode && decode(trial.data(), static_cast<int>(trial.size()), picture.data(), tryPal != 0,
                                 DVR_TYPE_1610) == WAVELET_OK) {
                pal = tryPal;
                return 1;
            }
        }
    }
}

// Returns a shared pointer, so the caller's reader outlives a Release of the set.
std::shared_ptr<HddReader> CDvrDiskSet::Get(int i) const {
    if (i < 0 || i >= Count()) return nullptr;
    return m_Disks[static_cast<size_t>(i)];
}

bool CDvrDiskSet::Add(std::shared_ptr<HddReader> disk) {
    if (!disk || Count() >= MAX_DVR_DISKS) return false;
    m_Disks.push_back(std::move(disk));
    return true;
}

std::shared_ptr<HddReader> ProbeDvrDisk(const std::string& path, const FieldDecodeFn& decode, std::string* why) {
    auto fail = [&](const char* text) {
        if (why) *why = text;
        return nullptr;
    };
    CRawDisk disk;
    std::string error;
    if (!disk.Open(path, &error)) {
        if (why) *why = error;
        return nullptr;
    }
    uint8_t head[RAW_SECTOR_SIZE];
    // A full sector is read although only its first 48 bytes are parsed.
    if (disk.ReadAt(DISK_HEADER_OFFSET, head, sizeof(head)) != static_cast<int64_t>(sizeof(head)))
        return fail("no disk header");
    DiskVolumeRec rec;
    rec.strPath = path;
    rec.nCapacitySectors = disk.SectorCount();
    switch (ParseDiskHeader(head, sizeof(head), rec.header, rec.info)) {
    case DiskHeaderStatus::Ok: break;
    case DiskHeaderStatus::TooShort:
    case DiskHeaderStatus::NoSignature: return fail("no DVR disk signature");
    case DiskHeaderStatus::BadFormat: return fail("disk format is not 2");
    case DiskHeaderStatus::NoLogs: return fail("no logs");
    case DiskHeaderStatus::TooManyLogs: return fail("log count beyond the log table area");
    }
    const uint32_t m = rec.info.LogCount();
    // The header check has bounded m, so this allocation cannot exceed the area before the data
    // blocks. For 100 logs, 4000 bytes give 7 + 1 = 8 sectors.
    std::vector<uint8_t> table(static_cast<size_t>(LogTableSectors(m) * RAW_SECTOR_SIZE));
    int64_t got = disk.ReadAt(LOG_TABLE_SECTOR * RAW_SECTOR_SIZE, table.data(), table.size());
    if (got < 0) return fail("log table unreadable");
    // A short read is not an error here: entries beyond the bytes received are left out of the
    // list.
    std::vector<HddLogEntry> logs = ParseLogTable(table.data(), static_cast<size_t>(got), m);
    int pal = 0;
    if (!ProbeDiskVideoStandard(disk, decode, pal)) return fail("no decodable data");
    return std::make_shared<HddReader>(DVR_TYPE_1610, std::move(rec), pal, std::move(logs));
}

bool ScanDvrDisks(const std::vector<std::string>& candidates, const FieldDecodeFn& decode, CDvrDiskSet& disks,
                  std::vector<DiskScanNote>* notes) {
    disks.Release();
    for (const std::string& path : candidates) {
        if (disks.Count() >= MAX_DVR_DISKS) {
            // Checked before probing, so no further disk is opened once the set is full. The loop
            // goes on so that every remaining path gets its note.
            if (notes) notes->push_back({path, "16 disks known already"});
            continue;
        }
        std::string why;
        std::shared_ptr<HddReader> reader = ProbeDvrDisk(path, decode, &why);
        if (reader) {
            disks.Add(std::move(reader));
        } else if (notes) {
            notes->push_back({path, why});
        }
    }
    return disks.Count() > 0;
}
