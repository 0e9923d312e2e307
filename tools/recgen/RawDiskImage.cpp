/*
 * Builds a raw disk image for reader tests: blocks of records in the data area, a disk header and
 * a table of logs. WriteLog() writes its blocks at once but only remembers the log entry; Finish()
 * writes the header and table from the remembered entries, so it must come last. A failed write
 * sets m_bFailed, which makes Finish() return false. WriteDemoDiskImage() drives these steps for a
 * whole scene.
 */
#include "tools/recgen/RawDiskImage.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstring>

#include "platform/ByteIO.h"
#include "recorded/HddReader.h"

CRawDiskImageBuilder::CRawDiskImageBuilder(const std::string& path, uint64_t capacityBytes) {
    m_nFd = ::open(path.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    // Sets the full size up front; sectors that are not written later read as zeros.
    if (m_nFd >= 0 && ::ftruncate(m_nFd, static_cast<off_t>(capacityBytes)) != 0) m_bFailed = true;
}

CRawDiskImageBuilder::~CRawDiskImageBuilder() {
    if (m_nFd >= 0) ::close(m_nFd);
}

bool CRawDiskImageBuilder::WriteBytes(uint64_t sector, const std::vector<uint8_t>& bytes) {
    if (m_nFd < 0) return false;
    size_t done = 0;
    // pwrite may take only part of the data, so the loop carries on from what is done. A result of
    // 0 counts as failure, or the loop could spin forever.
    while (done < bytes.size()) {
        ssize_t w = ::pwrite(m_nFd, bytes.data() + done, bytes.size() - done,
                             static_cast<off_t>(sector * RAW_SECTOR_SIZE + done));
        if (w <= 0) {
            m_bFailed = true;
            return false;
        }
        done += static_cast<size_t>(w);
    }
    return true;
}

bool CRawDiskImageBuilder::WriteBlock(uint64_t sector, const std::vector<GenRecord>& records) {
    CBlockFileBuilder b(DVR_TYPE_1610);
    for (const GenRecord& r : records) {
        // All the records must fit one block. The first that does not marks the image as failed,
        // and nothing of this block is written.
        if (!b.Fits(r) || !b.Add(r)) {
            m_bFailed = true;
            return false;
        }
    }
    b.EndBlock();
    return WriteBytes(sector, b.Finish());
}

GenLogEntry CRawDiskImageBuilder::WriteLog(uint64_t startSector, const std::vector<std::vector<GenRecord>>& blocks,
                                           uint64_t endSector) {
    GenLogEntry e;
    e.nStartSector = startSector;
    // An endSector of 0 means the sector just past the last block; another value lets the entry
    // disagree with the data.
    e.nEndSector = endSector ? endSector : startSector + blocks.size() * SECTORS_PER_BLOCK;
    bool first = true;
    for (size_t i = 0; i < blocks.size(); ++i) {
        // The result is not needed here, since a failure stays in m_bFailed until Finish().
        WriteBlock(startSector + i * SECTORS_PER_BLOCK, blocks[i]);
        for (const GenRecord& r : blocks[i]) {
            // The first record sets both times, so the entry's default values never take part in
            // the comparison.
            if (first || r.dwSeconds < e.dwStartTime) e.dwStartTime = r.dwSeconds;
            if (first || r.dwSeconds > e.dwEndTime) e.dwEndTime = r.dwSeconds;
            first = false;
        }
    }
    m_Logs.push_back(e);
    return e;
}

bool CRawDiskImageBuilder::Finish() {
    if (m_nFd < 0) return false;
    ByteWriter h;
    h.Text(m_bSignature ? "KAVNDISK" : "KAVNDISX");
    h.Zeros(8);
    h.U32(m_dwDiskId);
    // DvrDiskInfo: format at 8, log count at 16.
    h.Zeros(8);
    h.U32(m_dwFormat);
    h.Zeros(4);
    // A count of 0 or more in m_nLogCount replaces the real one, so the header can claim more or
    // fewer logs than the table holds.
    h.U32(static_cast<uint32_t>(m_nLogCount >= 0 ? m_nLogCount : int64_t(m_Logs.size())));
    h.Zeros(8);
    WriteBytes(DISK_HEADER_OFFSET / RAW_SECTOR_SIZE, h.Data());
    ByteWriter t;
    for (const GenLogEntry& e : m_Logs) {
        // Each table entry takes 40 bytes: 16 zeros, two 4-byte times and two 8-byte sectors.
        t.Zeros(16);
        t.U32(e.dwStartTime);
        t.U32(e.dwEndTime);
        t.U64(e.nStartSector);
        t.U64(e.nEndSector);
    }
    if (t.Size()) WriteBytes(LOG_TABLE_SECTOR, t.Data());
    bool ok = !m_bFailed && ::close(m_nFd) == 0;
    m_nFd = -1;
    return ok;
}

uint32_t RawDiskFieldId(int log, int block, int record) {
    // Log 2, block 3, record 4 gives 300304. Ids stay distinct while a block has at most 100
    // records and a log at most 1000 blocks.
    return static_cast<uint32_t>((log + 1) * 100000 + block * 100 + record);
}

bool WriteDemoDiskImage(const std::string& path, const GenDiskScene& sc, std::vector<GenLogEntry>* logs) {
    const uint64_t logSectors = uint64_t(sc.nBlocksPerLog) * SECTORS_PER_BLOCK;
    const uint64_t gapSectors = uint64_t(sc.nGapBlocks) * SECTORS_PER_BLOCK;
    const uint64_t end = DATA_AREA_SECTOR + uint64_t(sc.nLogs) * (logSectors + gapSectors);
    // Without a given capacity the image ends right after the last log's gap.
    CRawDiskImageBuilder img(path, sc.nCapacityBytes ? sc.nCapacityBytes : end * RAW_SECTOR_SIZE);
    uint32_t t = sc.dwFirstTime;
    for (int l = 0; l < sc.nLogs; ++l) {
        std::vector<std::vector<GenRecord>> blocks(static_cast<size_t>(sc.nBlocksPerLog));
        for (int b = 0; b < sc.nBlocksPerLog; ++b) {
            for (int k = 0; k < sc.nRecordsPerBlock; ++k) {
                GenRecord r;
                r.nChannel = static_cast<uint8_t>(k % 4);
                // Channel 0's fields are dual with channel 1 every fourth record.
                if (k % 8 == 0) r.nPartner = 1;
                // Four records, one per channel, share each second, so a block of 32 covers 8
                // seconds and t moves on by 8 after it.
                r.dwSeconds = t + uint32_t(k / 4);
                r.wStatus = r.nPartner >= 0 ? 0x11 : 1;
                const uint32_t id = RawDiskFieldId(l, b, k);
                r.video = sc.bEmptyFields ? MakeEmptyBandField(id, uint8_t(0x40 + (k & 1)))
                                          : MakeEncodedField(id, sc.bPal, k & 1, 8192);
                blocks[static_cast<size_t>(b)].push_back(std::move(r));
            }
            t += uint32_t(sc.nRecordsPerBlock / 4);
        }
        const uint64_t start = DATA_AREA_SECTOR + uint64_t(l) * (logSectors + gapSectors);
        GenLogEntry e = img.WriteLog(start, blocks);
        if (logs) logs->push_back(e);
        t += 3600;  // the next log an hour later
    }
    // A corrupt entry: its start lies after its end.
    img.AddLogEntry({t, t + 10, end + 512, end});
    const bool ok = img.Ok();
    // Finish() stands on the left of && so that it runs whatever ok holds.
    return img.Finish() && ok;
}
