#pragma once
// Raw DVR disks: the disk header and log table, the scan that finds the disks,
// the probe that fixes a disk's video standard, and the per-disk reader.
//
// Which blocks belong to a log: the 256-sector blocks at start, start + 256,
// ... whose first sector lies below the end sector. The block that starts at
// the end sector is not part of the log. Playback, analysis, the seek and the
// conversion all take the log's blocks from LogBlockSpan; playback and the
// analysis also stop at the disk's end, the conversion reports it as an error.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/RawDisk.h"

constexpr uint64_t DISK_HEADER_OFFSET = 2048;   // byte of the DvrDiskHeader (sector 4)
constexpr uint32_t DISK_HEADER_SIZE = 20;
constexpr uint32_t DISK_INFO_SIZE = 28;         // follows the header
constexpr uint64_t LOG_TABLE_SECTOR = 8;
constexpr uint32_t HDD_LOG_ENTRY_SIZE = 40;
constexpr uint64_t DATA_AREA_SECTOR = 0x5000;
constexpr uint32_t SECTORS_PER_BLOCK = 256;
constexpr int MAX_DVR_DISKS = 16;

// Sectors the scan reads for a log table of m entries: (m x 40 / 512) + 1.
constexpr uint64_t LogTableSectors(uint64_t m) { return m * HDD_LOG_ENTRY_SIZE / RAW_SECTOR_SIZE + 1; }
// The largest log count whose table read ends before the data area.
constexpr uint32_t MaxLogCount() {
    uint64_t m = (DATA_AREA_SECTOR - LOG_TABLE_SECTOR) * RAW_SECTOR_SIZE / HDD_LOG_ENTRY_SIZE;
    while (LOG_TABLE_SECTOR + LogTableSectors(m) > DATA_AREA_SECTOR) --m;
    return static_cast<uint32_t>(m);
}

struct DvrDiskHeader {
    uint8_t bytes[DISK_HEADER_SIZE + 4] = {};  // the 20 header bytes and 4 zero bytes
    bool HasSignature() const;                  // "KAVN" "DISK"
    uint32_t DiskId() const;
};

struct DvrDiskInfo {
    uint8_t bytes[DISK_INFO_SIZE] = {};
    uint32_t Format() const;    // must be 2
    uint32_t LogCount() const;  // m
};

struct HddLogEntry {
    uint8_t unused[16] = {};
    uint32_t dwStartTime = 0;  // DVR wall-clock seconds
    uint32_t dwEndTime = 0;
    uint64_t nStartSector = 0;
    uint64_t nEndSector = 0;
    int nTableIndex = 0;  // place in the disk's table
};

// First and end sector (exclusive) of a log's data on a disk of capacity
// sectors (0: unknown). first >= end means no block.
struct LogSpan {
    uint64_t nFirst = 0;
    uint64_t nEnd = 0;
    bool Empty() const { return nFirst >= nEnd; }
    uint64_t Sectors() const { return Empty() ? 0 : nEnd - nFirst; }
    uint64_t BlockCount() const { return Empty() ? 0 : (nEnd - nFirst + SECTORS_PER_BLOCK - 1) / SECTORS_PER_BLOCK; }
    bool HasBlock(uint64_t sector) const { return sector >= nFirst && sector < nEnd; }
    // First sector of the log's last block.
    uint64_t LastBlock() const { return Empty() ? nFirst : nFirst + (nEnd - nFirst - 1) / SECTORS_PER_BLOCK * SECTORS_PER_BLOCK; }
};
LogSpan LogBlockSpan(const HddLogEntry& e, uint64_t capacitySectors);

enum class DiskHeaderStatus { Ok, TooShort, NoSignature, BadFormat, NoLogs, TooManyLogs };

// Parses the 48 bytes at byte 2048 (header and info). The log count must fit
// the area between the table's sector and the data area.
DiskHeaderStatus ParseDiskHeader(const uint8_t* p, size_t n, DvrDiskHeader& header, DvrDiskInfo& info);

// Parses m entries from the table bytes. Entries with start >= end, or an end
// beyond 2^63 bytes, are refused (counted in refused, when given); the others
// keep their table index.
std::vector<HddLogEntry> ParseLogTable(const uint8_t* p, size_t n, uint32_t m, int* refused = nullptr);

struct DiskVolumeRec {
    std::string strPath;
    uint64_t nCapacitySectors = 0;
    DvrDiskInfo info;
    DvrDiskHeader header;
};

class HddReader {
public:
    HddReader() = default;
    HddReader(int dvrType, DiskVolumeRec rec, int pal, std::vector<HddLogEntry> logs);
    HddReader(const HddReader&) = delete;
    HddReader& operator=(const HddReader&) = delete;

    // Opens the disk for reading; 1, or 0 when it cannot be opened.
    int Open();
    void Close();
    bool IsOpen() const;
    // Reads from the current position; returns the whole sectors read.
    int64_t Read(void* buf, size_t bytes);
    // Positions at sector x 512; the new position in sectors, -1 when it fails.
    int64_t moveSector(uint64_t sector);
    // Whole sectors read at a sector, without moving the position.
    int64_t ReadSectorsAt(uint64_t sector, void* buf, size_t bytes);

    int GetDvrType() const { return m_nDvrType; }
    int IsPal() const { return m_nPal; }
    const DiskVolumeRec& Volume() const { return m_Rec; }
    const std::string& Path() const { return m_Rec.strPath; }
    uint64_t CapacitySectors() const { return m_Rec.nCapacitySectors; }
    // The log count as the disk gives it, and the logs that were accepted.
    uint32_t DiskLogCount() const { return m_Rec.info.LogCount(); }
    int LogCount() const { return static_cast<int>(m_Logs.size()); }
    const HddLogEntry* Log(int i) const;
    const std::vector<HddLogEntry>& Logs() const { return m_Logs; }
    LogSpan Span(int logIndex) const;

    // Low half the disk identifier, high half 0.
    uint64_t DiskKey() const { return m_Rec.header.DiskId(); }
    // The device or image file's name without its folder.
    std::string DisplayName() const;

private:
    int m_nDvrType = 0;
    DiskVolumeRec m_Rec;
    int m_nPal = 0;
    std::vector<HddLogEntry> m_Logs;
    mutable std::mutex m_csDisk;
    CRawDisk m_Disk;
    int m_nOpenCount = 0;
    uint64_t m_nPos = 0;  // bytes
};

// One field decode under the codec lock (the probe decodes with model 1610).
using FieldDecodeFn = std::function<int(uint8_t* field, int bytes, uint32_t* out, bool pal, int modelCode)>;

// Reads blocks from sector 0x5000 until one decodes: 1 and the PAL flag set,
// 0 when the data area ends (no magic, nothing read) before that.
int ProbeDiskVideoStandard(const CRawDisk& disk, const FieldDecodeFn& decode, int& pal);

// The disk array. Jobs hold their disk by shared pointer, so a rescan or a
// release never frees a reader that a running job still reads from.
class CDvrDiskSet {
public:
    int Count() const { return static_cast<int>(m_Disks.size()); }
    std::shared_ptr<HddReader> Get(int i) const;
    const std::vector<std::shared_ptr<HddReader>>& All() const { return m_Disks; }
    bool Add(std::shared_ptr<HddReader> disk);  // false once 16 are known
    void Release() { m_Disks.clear(); }

private:
    std::vector<std::shared_ptr<HddReader>> m_Disks;
};

// Why a candidate was not taken.
struct DiskScanNote {
    std::string strPath;
    std::string strWhy;
};

// Releases the known readers, then tries each candidate in order and keeps
// the accepted disks (at most 16). True when at least one disk was accepted.
bool ScanDvrDisks(const std::vector<std::string>& candidates, const FieldDecodeFn& decode, CDvrDiskSet& disks,
                  std::vector<DiskScanNote>* notes = nullptr);
// One candidate: the reader, or nullptr with why.
std::shared_ptr<HddReader> ProbeDvrDisk(const std::string& path, const FieldDecodeFn& decode, std::string* why);
