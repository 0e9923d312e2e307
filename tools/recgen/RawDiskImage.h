#pragma once
// Raw DVR disk images for tests, benchmarks and manual checks: a sparse file
// with the disk header at byte 2048, the log table at sector 8 and the logs'
// blocks in the data area from sector 0x5000. What is not written stays a hole.
#include <cstdint>
#include <string>
#include <vector>

#include "tools/recgen/RecGen.h"

struct GenLogEntry {
    uint32_t dwStartTime = 0;
    uint32_t dwEndTime = 0;
    uint64_t nStartSector = 0;
    uint64_t nEndSector = 0;
};

class CRawDiskImageBuilder {
public:
    // Creates (or empties) the file and makes it capacityBytes long, as a hole.
    CRawDiskImageBuilder(const std::string& path, uint64_t capacityBytes);
    ~CRawDiskImageBuilder();
    CRawDiskImageBuilder(const CRawDiskImageBuilder&) = delete;
    CRawDiskImageBuilder& operator=(const CRawDiskImageBuilder&) = delete;

    bool Ok() const { return m_nFd >= 0 && !m_bFailed; }

    // Header fields; the defaults make a good disk.
    void SetDiskId(uint32_t id) { m_dwDiskId = id; }
    void SetFormat(uint32_t format) { m_dwFormat = format; }
    void SetSignature(bool good) { m_bSignature = good; }
    // The log count written into the header (default: the entries added).
    void SetLogCount(int64_t m) { m_nLogCount = m; }

    // One block of records (type 1610) at a sector.
    bool WriteBlock(uint64_t sector, const std::vector<GenRecord>& records);
    // Raw bytes at a sector (corrupt blocks).
    bool WriteBytes(uint64_t sector, const std::vector<uint8_t>& bytes);
    // A log of blocks from startSector on; its table entry ends at the sector
    // after its last block unless endSector is given. Returns the entry.
    GenLogEntry WriteLog(uint64_t startSector, const std::vector<std::vector<GenRecord>>& blocks,
                         uint64_t endSector = 0);
    void AddLogEntry(const GenLogEntry& e) { m_Logs.push_back(e); }

    // Writes the header and the log table and closes the file.
    bool Finish();

private:
    int m_nFd = -1;
    bool m_bFailed = false;
    uint32_t m_dwDiskId = 0x0D15C001;
    uint32_t m_dwFormat = 2;
    bool m_bSignature = true;
    int64_t m_nLogCount = -1;
    std::vector<GenLogEntry> m_Logs;
};

// The demo disk: logs of blocksPerLog blocks of four channels (channel 0 in
// dual fields with 1 every fourth record), a gap of unwritten blocks between
// the logs, and at the end of the table one corrupt entry (start after end).
// Fields come from the encoder (pictures of the record's seed at their time
// stamps), or with bEmptyFields from empty-band fields carrying RawDiskFieldId.
struct GenDiskScene {
    int nLogs = 3;
    int nBlocksPerLog = 8;
    int nGapBlocks = 16;
    int nRecordsPerBlock = 8;
    bool bPal = false;
    bool bEmptyFields = true;
    uint64_t nCapacityBytes = 0;  // 0: just past the last log
    uint32_t dwFirstTime = 1136350000;
};
// (log + 1) x 100,000 + block x 100 + record.
uint32_t RawDiskFieldId(int log, int block, int record);
// The table entries written for the good logs (the corrupt one not included).
bool WriteDemoDiskImage(const std::string& path, const GenDiskScene& scene, std::vector<GenLogEntry>* logs = nullptr);
