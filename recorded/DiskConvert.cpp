/*
 * Copies the sectors of one disk log into a temporary file, adds a trailer and only then gives the
 * file its final name. The temporary file lies in the target's own directory, so the last step is
 * a rename or link within one directory. A path picked by the operator is replaced by that rename,
 * while a generated name is tried with rising counters until one is free. The file has to be
 * closed before it is named, so that a late write error can still discard it.
 */
#include "recorded/DiskConvert.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

#include "platform/ByteIO.h"
#include "platform/DataFiles.h"
#include "platform/LocalTime.h"
#include "recorded/ClipFile.h"
#include "recorded/HddReader.h"
#include "recorded/MultiReader.h"
#include "recorded/RecordFormat.h"

// With counter 5 and PAL, a start at 14:07:09 on 5 March 2024 gives HDD_20240305_140709(05).603.
std::string ConvertedLogName(uint32_t startTime, int counter, bool pal) {
    DvrTime t;
    DvrTimeFromSeconds(startTime, t);
    char name[64];
    std::snprintf(name, sizeof(name), "HDD_%04d%02d%02d_%02d%02d%02d(%02d)%s", t.nYear, t.nMonth, t.nDay, t.nHour,
                  t.nMinute, t.nSecond, counter, pal ? ".603" : ".602");
    return name;
}

std::string FreeConvertedLogPath(const std::string& folder, uint32_t startTime, int firstCounter, bool pal) {
    for (int n = firstCounter < 0 ? 0 : firstCounter; n < firstCounter + 10000; ++n) {
        std::string path = JoinPath(folder, ConvertedLogName(startTime, n, pal));
        struct stat st {};
        // lstat does not follow links, so a link whose target is gone still counts as a taken
        // name. Only ENOENT means free; with any other error the next counter is tried, and an
        // empty path comes back when all are used up.
        if (::lstat(path.c_str(), &st) != 0 && errno == ENOENT) return path;
    }
    return {};
}

bool ShowsConversionPercent(int percent) { return percent < 28 || (percent > 30 && percent < 99); }

namespace {
// write may take only part of the data or be interrupted by a signal, so it is repeated until all
// bytes are out.
bool WriteAll(int fd, const uint8_t* p, size_t n) {
    while (n) {
        ssize_t w = ::write(fd, p, n);
        if (w < 0 && errno == EINTR) continue;
        if (w <= 0) return false;
        p += w;
        n -= static_cast<size_t>(w);
    }
    return true;
}

// Gives the finished file its name without replacing a file made meanwhile.
bool LinkNoReplace(const std::string& from, const std::string& to) {
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return true;
    // errno stays EEXIST for the caller, which uses it to tell a taken name from a real failure.
    if (errno == EEXIST) return false;
    // Filesystems without the flag: a hard link fails on an existing name as well.
    if (::link(from.c_str(), to.c_str()) != 0) return false;
    ::unlink(from.c_str());
    return true;
}

// Compares the buffer with itself shifted by one byte: if the first byte is 0 and each byte equals
// the next, all are 0. The test for n == 0 comes first, since n - 1 would wrap around.
bool AllZero(const uint8_t* p, size_t n) { return n == 0 || (p[0] == 0 && std::memcmp(p, p + 1, n - 1) == 0); }

std::string Errno(const std::string& what) { return what + ": " + std::strerror(errno); }
}  // namespace

DiskConvertResult ConvertHddToFile(HddReader& disk, int diskIndex, int logIndex, const std::string& folder,
                                   const ConvertProgressFn& progress, const std::string& chosenPath) {
    DiskConvertResult res;
    const HddLogEntry* entry = disk.Log(logIndex);
    // The log's own end, not cut at the disk's end: a disk that ends inside the
    // log gives a short read, and the conversion stops with an error.
    const LogSpan span = entry ? LogBlockSpan(*entry, 0) : LogSpan();
    if (!entry || span.Empty()) {
        // The status stays at its default, NoLog.
        res.strError = "no such log";
        return res;
    }
    const bool pal = disk.IsPal() != 0;
    const std::string base = ConvertedLogName(entry->dwStartTime, diskIndex + logIndex, pal);
    // Keeps the path up to and including its last slash. Without a slash, npos + 1 wraps to 0 and
    // the directory is empty, which becomes "." below.
    const std::string dir = chosenPath.empty() ? folder : chosenPath.substr(0, chosenPath.find_last_of('/') + 1);
    const std::string tmp = JoinPath(dir.empty() ? "." : dir, "." + base + ".part");

    int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd < 0) {
        res.nStatus = DiskConvertResult::CreateFailed;
        res.strError = Errno(tmp);
        return res;
    }
    // Used for failures while the descriptor is open. Callers build the error text as an argument,
    // so errno is read before close and unlink can change it.
    auto fail = [&](DiskConvertResult::Status st, const std::string& why) {
        ::close(fd);
        ::unlink(tmp.c_str());
        res.nStatus = st;
        res.strError = why;
        return res;
    };
    if (!disk.Open()) return fail(DiskConvertResult::OpenFailed, Errno(disk.Path()));
    // Closes the disk on every return from here on. It is declared after the successful Open, so a
    // disk that did not open is not closed.
    struct DiskCloser {
        HddReader& d;
        ~DiskCloser() { d.Close(); }
    } closer{disk};

    // One block a read: larger copies through the page cache were slower, not faster.
    constexpr uint64_t kBlocksPerRead = 1;
    std::vector<uint8_t> buf(kBlocksPerRead * BLOCK_SIZE);
    const uint64_t total = span.Sectors();
    uint64_t p = span.nFirst;
    while (p < span.nEnd) {
        // Rounds up, so a remainder of even one sector is still read as a whole block.
        const uint64_t blocks = std::min<uint64_t>(kBlocksPerRead, (span.nEnd - p + SECTORS_PER_BLOCK - 1) / SECTORS_PER_BLOCK);
        const size_t bytes = static_cast<size_t>(blocks * BLOCK_SIZE);
        const int64_t got = disk.ReadSectorsAt(p, buf.data(), bytes);
        // A short read would copy stale bytes: the conversion stops instead.
        if (got != static_cast<int64_t>(blocks * SECTORS_PER_BLOCK)) {
            char why[96];
            std::snprintf(why, sizeof(why), "short read at sector %llu", static_cast<unsigned long long>(p));
            return fail(DiskConvertResult::ReadFailed, disk.Path() + ": " + why);
        }
        // Unused stretches of a disk stay holes in the file: the same bytes when read.
        const bool ok = AllZero(buf.data(), bytes) ? ::lseek(fd, static_cast<off_t>(bytes), SEEK_CUR) >= 0
                                                   : WriteAll(fd, buf.data(), bytes);
        if (!ok) return fail(DiskConvertResult::WriteFailed, Errno(tmp));
        p += blocks * SECTORS_PER_BLOCK;
        // The last block may reach past the end of the span, so the count is cut there and does
        // not go above the total.
        const uint64_t done = std::min(p, span.nEnd) - span.nFirst;
        const int percent = static_cast<int>(MultiReader::ComputePercent(done, total));
        // Checked after each block, so a cancel takes effect within one block. Without a callback
        // the copy cannot be cancelled.
        if (progress && !progress(done, total, percent)) return fail(DiskConvertResult::Cancelled, "cancelled");
    }

    ByteWriter trailer;
    // The record count is 0 because no position table stands in front of this trailer. Writing it
    // also fixes the file's length: skipping zero blocks with lseek alone does not extend a file,
    // so a hole at the end would be lost.
    trailer.U32(0);
    trailer.U16(DVR_TYPE_1610);
    trailer.U16(CLIP_CONVERTED_DISK);
    trailer.U32(BLOCK_MAGIC_1);
    trailer.U32(BLOCK_MAGIC_2);
    if (!WriteAll(fd, trailer.Data().data(), trailer.Size()) || ::close(fd) != 0) {
        fd = -1;
        ::unlink(tmp.c_str());
        res.nStatus = DiskConvertResult::TrailerFailed;
        res.strError = Errno(tmp);
        return res;
    }

    if (!chosenPath.empty()) {
        // rename swaps the new file in as one step, so the old file at the chosen path stays whole
        // until then.
        if (::rename(tmp.c_str(), chosenPath.c_str()) != 0) {
            res.strError = Errno(chosenPath);
            ::unlink(tmp.c_str());
            res.nStatus = DiskConvertResult::WriteFailed;
            return res;
        }
        res.strPath = chosenPath;
    } else {
        // Disk 1 and log 4 start at (05). A name taken in the meantime only moves the counter on;
        // any other error ends the search and is reported.
        for (int n = diskIndex + logIndex; n < diskIndex + logIndex + 10000 && res.strPath.empty(); ++n) {
            std::string path = JoinPath(folder, ConvertedLogName(entry->dwStartTime, n, pal));
            if (LinkNoReplace(tmp, path)) {
                res.strPath = path;
            } else if (errno != EEXIST) {
                res.strError = Errno(path);
                break;
            }
        }
        if (res.strPath.empty()) {
            ::unlink(tmp.c_str());
            res.nStatus = DiskConvertResult::WriteFailed;
            if (res.strError.empty()) res.strError = "no free name";
            return res;
        }
    }
    res.nStatus = DiskConvertResult::Done;
    return res;
}
