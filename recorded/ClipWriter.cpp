/*
 * Builds a clip file in one forward pass. Opening creates a file under a free name and resets the
 * tables, each record is then appended while its start offset is kept in memory, and Finish writes
 * those offsets out as the trailer. Write only builds a header from its arguments; WriteHeader
 * does the output for both ways in. m_nPos and the two tables must stay in step with what is in
 * the file. Closing without Finish, as the destructor or a new open does, leaves a file with no
 * trailer.
 */
#include "recorded/ClipWriter.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "platform/ByteIO.h"
#include "platform/DataFiles.h"
#include "recorded/ClipFile.h"
#include "recorded/RecordFormat.h"
#include "recorded/WatermarkValue.h"

CClipWriter::~CClipWriter() { CloseFile(); }

// Picks the digits by fixed offset, whatever the separators are, with three characters between day
// and hour: "2024-03-05 - 14:07:09" gives "20240305_140709". A shorter text gives an empty name,
// so the open methods parse the text first.
std::string CClipWriter::BaseName(const std::string& t) {
    if (t.size() < 21) return {};
    return t.substr(0, 4) + t.substr(5, 2) + t.substr(8, 2) + "_" + t.substr(13, 2) + t.substr(16, 2) + t.substr(19, 2);
}

void CClipWriter::StartFile(int fd, const std::string& path) {
    m_nFd = fd;
    m_strPath = path;
    m_nPos = 0;
    m_bHasRecords = false;
    m_Positions.clear();
    m_Integrity.clear();
    m_Positions.reserve(1024);
    m_InUse.Acquire(path);
}

bool CClipWriter::Open(const std::string& folder, const std::string& timeText, bool pal, std::string* error) {
    CloseFile();
    // The parsed header is thrown away; it serves only to check the time text before a file is
    // made.
    ClipRecordHeader probe;
    if (!ParseTimeText(timeText, probe)) {
        if (error) *error = "bad time text";
        return false;
    }
    const std::string base = JoinPath(folder, BaseName(timeText));
    const char* ext = pal ? ".603" : ".602";
    for (int n = 1; n < 1000; ++n) {
        std::string path = n == 1 ? base + ext : base + "_" + std::to_string(n) + ext;
        // O_EXCL makes the test for an existing name and the creation one step, so a file made by
        // another program in between is not overwritten. Only EEXIST moves on to the next number.
        int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
        if (fd < 0) {
            if (errno == EEXIST) continue;
            if (error) *error = path + ": " + std::strerror(errno);
            return false;
        }
        StartFile(fd, path);
        return true;
    }
    if (error) *error = base + ext + ": no free name";
    return false;
}

bool CClipWriter::OpenNamed(const std::string& folder, const std::string& name, const std::string& timeText,
                            int& nCounter, bool pal, std::string* error) {
    CloseFile();
    ClipRecordHeader probe;
    if (!ParseTimeText(timeText, probe)) {
        if (error) *error = "bad time text";
        return false;
    }
    const std::string base = JoinPath(folder, name + "_" + BaseName(timeText));
    const char* ext = pal ? ".603" : ".602";
    // A negative counter starts at 0. Numbers are padded to two digits, so 7 gives (07) and 120
    // gives (120). The caller's counter changes only on success.
    for (int n = std::max(nCounter, 0); n < 1000; ++n) {
        char num[8];
        std::snprintf(num, sizeof num, "(%02d)", n);
        const std::string path = base + num + ext;
        int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
        if (fd < 0) {
            if (errno == EEXIST) continue;
            if (error) *error = path + ": " + std::strerror(errno);
            return false;
        }
        StartFile(fd, path);
        nCounter = n;
        return true;
    }
    if (error) *error = base + ext + ": no free name";
    return false;
}

bool CClipWriter::WriteAll(const void* p, size_t n) {
    const uint8_t* b = static_cast<const uint8_t*>(p);
    while (n) {
        ssize_t w = ::write(m_nFd, b, n);
        if (w < 0 && errno == EINTR) continue;
        if (w <= 0) return false;
        b += w;
        n -= static_cast<size_t>(w);
        // Counts partial writes as well, so after a failure m_nPos may stand inside a record;
        // WriteHeader sets it back.
        m_nPos += static_cast<uint64_t>(w);
    }
    return true;
}

CClipWriter::WriteResult CClipWriter::Write(int channel, uint8_t partner, uint16_t status, const uint8_t* data,
                                            uint32_t size, const std::string& timeText, uint16_t saveMask,
                                            bool watermark) {
    if (!IsOpen()) return FAILED;
    if (!data || size == 0 || size > CLIP_MAX_DATA_SIZE) return REFUSED;
    if (m_Positions.size() >= CLIP_MAX_RECORDS) return FULL;
    // The offsets are 32-bit in the trailer.
    if (m_nPos + CLIP_RECORD_HEADER_SIZE + size > 0xFFFFFFFFull) return FULL;
    ClipRecordHeader h;
    if (!ParseTimeText(timeText, h)) return REFUSED;
    h.wDayOfWeek = 0;
    h.wMilliseconds = 0;
    h.nChannel = static_cast<uint8_t>(channel);
    h.wStatus = status;
    h.wDualInfo = partner;
    // Only the low four bits are compared. A partner equal to the channel means a record of one
    // channel.
    if ((partner & 0x0F) == (channel & 0x0F)) {
        h.nWhich = 1;
    } else {
        h.wDualInfo |= 0x80;
        // Channel 3 with partner 7 stores 0x87 as dual info. A save mask of 0x0088 has bit 3 set
        // and gives 1, while 0x0080 has it clear and gives 2, the partner's half.
        h.nWhich = (saveMask >> (channel & 0x0F)) & 1 ? 1 : 2;
    }
    return WriteHeader(h, data, size, watermark);
}

CClipWriter::WriteResult CClipWriter::WriteHeader(ClipRecordHeader h, const uint8_t* data, uint32_t size,
                                                  bool watermark) {
    // Repeats the checks of Write because callers can also come here directly with their own
    // header.
    if (!IsOpen()) return FAILED;
    if (!data || size == 0 || size > CLIP_MAX_DATA_SIZE) return REFUSED;
    if (m_Positions.size() >= CLIP_MAX_RECORDS) return FULL;
    if (m_nPos + CLIP_RECORD_HEADER_SIZE + size > 0xFFFFFFFFull) return FULL;
    h.dwDataSize = size;
    uint8_t raw[CLIP_RECORD_HEADER_SIZE];
    h.Write(raw);
    m_bHasRecords = true;
    uint64_t value = 0;
    if (watermark) {
        // The checksum runs on from the header into the data through state kept between the two
        // calls, so their order matters and nothing else may use it in between.
        Crc32Update(raw, sizeof(raw), true);
        value = ExpandNibbles(Crc32Update(data, size, false));
    }
    const uint64_t start = m_nPos;
    if (!WriteAll(raw, sizeof(raw)) || !WriteAll(data, size)) {
        // Leave no half record in front of the next one.
        if (::ftruncate(m_nFd, static_cast<off_t>(start)) == 0 && ::lseek(m_nFd, static_cast<off_t>(start), SEEK_SET) >= 0)
            m_nPos = start;
        return FAILED;
    }
    // Reached only when header and data are both written, so the table lists whole records only.
    m_Positions.push_back(static_cast<uint32_t>(start));
    if (watermark || !m_Integrity.empty()) {
        // Keeps one value per record once any record has a watermark. If only the third is marked,
        // the table becomes 0, 0, value; later unmarked records get 0.
        m_Integrity.resize(m_Positions.size(), 0);
        m_Integrity.back() = value;
    }
    return WRITTEN;
}

// The tables come first and the fixed 16 bytes last, so a reader can start from the end of the
// file. Three records with watermark take 24 + 12 + 16 = 52 bytes. With no file open it returns
// true, and the file is closed even when the trailer fails.
bool CClipWriter::Finish(uint16_t modelCode, bool watermark) {
    bool ok = true;
    if (IsOpen()) {
        const uint32_t n = Count();
        ByteWriter w;
        if (watermark) {
            m_Integrity.resize(n, 0);
            for (uint64_t v : m_Integrity) w.U64(v);
        }
        for (uint32_t p : m_Positions) w.U32(p);
        w.U32(n);
        w.U16(modelCode);
        w.U16(watermark ? CLIP_INTEGRITY_TABLE : CLIP_NO_INTEGRITY);
        w.U32(BLOCK_MAGIC_1);
        w.U32(BLOCK_MAGIC_2);
        ok = WriteAll(w.Data().data(), w.Size());
    }
    CloseFile();
    return ok;
}

void CClipWriter::CloseFile() {
    if (m_nFd >= 0) ::close(m_nFd);
    // Marks the writer as closed, so a repeated call does not close the descriptor twice.
    // m_strPath is kept, and Path() still names the last file.
    m_nFd = -1;
    m_bHasRecords = false;
    m_Positions.clear();
    m_Positions.shrink_to_fit();
    m_Integrity.clear();
    m_Integrity.shrink_to_fit();
    m_InUse.Release();
}
