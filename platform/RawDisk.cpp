/*
 * Opens disks and image files for reading, and gathers the paths that may hold one. Open checks a
 * descriptor before storing it, so ReadAt works on a checked disk or reports EBADF. The listing
 * probes its candidates with a temporary CRawDisk and keeps the paths that open. The helpers at
 * the end produce lists of image paths from a settings value or from the command line.
 */
#include "platform/RawDisk.h"

#include <dirent.h>
#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <set>

#include "platform/Settings.h"

// The members are set only after the checks have passed, so a failed call leaves the object closed
// even if it held a disk before.
bool CRawDisk::Open(const std::string& path, std::string* error) {
    Close();
    // O_NONBLOCK so that a fifo given as an image cannot hang the caller; it
    // is cleared again once the file is known to be a disk or an image.
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd < 0) {
        if (error) *error = path + ": " + std::strerror(errno);
        return false;
    }
    struct stat st {};
    // Testing the open descriptor, not the path, examines the very file that will be read, even if
    // the path is replaced meanwhile.
    if (::fstat(fd, &st) != 0 || !(S_ISBLK(st.st_mode) || S_ISREG(st.st_mode))) {
        if (error) *error = path + ": not a disk or an image file";
        ::close(fd);
        return false;
    }
    int fl = ::fcntl(fd, F_GETFL);
    if (fl >= 0) ::fcntl(fd, F_SETFL, fl & ~O_NONBLOCK);
    uint64_t size = 0;
    // st_size does not give the capacity of a block device, so the kernel is asked for it.
    if (S_ISBLK(st.st_mode)) {
        if (::ioctl(fd, BLKGETSIZE64, &size) != 0) {
            if (error) *error = path + ": size unknown: " + std::strerror(errno);
            ::close(fd);
            return false;
        }
    } else {
        size = static_cast<uint64_t>(st.st_size);
    }
    m_nFd = fd;
    m_nSize = size;
    m_bBlockDevice = S_ISBLK(st.st_mode);
    return true;
}

void CRawDisk::Close() {
    if (m_nFd >= 0) ::close(m_nFd);
    m_nFd = -1;
    m_nSize = 0;
    m_bBlockDevice = false;
}

int64_t CRawDisk::ReadAt(uint64_t offset, void* buf, size_t n) const {
    if (m_nFd < 0) {
        errno = EBADF;
        return -1;
    }
    size_t got = 0;
    // pread may return fewer bytes than asked, so the loop goes on from offset + got until n bytes
    // are there, the end is reached or a read fails.
    while (got < n) {
        // pread takes a signed offset; stop before the sum no longer fits.
        if (offset + got > static_cast<uint64_t>(INT64_MAX)) break;
        ssize_t r = ::pread(m_nFd, static_cast<uint8_t*>(buf) + got, n - got, static_cast<off_t>(offset + got));
        if (r < 0 && errno == EINTR) continue;
        if (r < 0) return got ? static_cast<int64_t>(got) : -1;
        if (r == 0) break;
        got += static_cast<size_t>(r);
    }
    return static_cast<int64_t>(got);
}

namespace {
bool Readable(const std::string& path) {
    CRawDisk d;
    return d.Open(path);
}

std::vector<std::string> DirNames(const std::string& dir) {
    std::vector<std::string> names;
    DIR* d = ::opendir(dir.c_str());
    if (!d) return names;
    while (dirent* e = ::readdir(d)) {
        if (e->d_name[0] == '.') continue;
        names.emplace_back(e->d_name);
    }
    ::closedir(d);
    // readdir promises no order; sorting makes the result repeatable.
    std::sort(names.begin(), names.end());
    return names;
}
}  // namespace

std::vector<std::string> ListRawDiskCandidates(const std::vector<std::string>& imageFiles, const std::string& sysRoot,
                                               const std::string& devRoot) {
    std::vector<std::string> out;
    std::set<std::string> seen;
    auto add = [&](const std::string& path) {
        if (seen.count(path) || !Readable(path)) return;
        seen.insert(path);
        out.push_back(path);
    };
    // sysRoot supplies only names: with the default roots, an entry sda is tried as /dev/sda.
    for (const std::string& name : DirNames(sysRoot)) add(devRoot + "/" + name);
    for (const std::string& name : DirNames(devRoot)) {
        // The prefix match also takes partitions such as sda1; the character device nvme0 matches
        // too, but Open refuses it.
        if (name.rfind("sd", 0) == 0 || name.rfind("nvme", 0) == 0) add(devRoot + "/" + name);
    }
    for (const std::string& image : imageFiles) {
        if (!image.empty()) add(image);
    }
    return out;
}

std::vector<std::string> SplitDiskImageSetting(const std::string& value) {
    std::vector<std::string> out;
    size_t start = 0;
    while (start <= value.size()) {
        size_t end = value.find(';', start);
        if (end == std::string::npos) end = value.size();
        std::string part = value.substr(start, end - start);
        size_t a = part.find_first_not_of(" \t"), b = part.find_last_not_of(" \t");
        // "a; b ;" gives the parts "a", " b " and ""; the first two are stored as "a" and "b", the
        // blank one is dropped.
        if (a != std::string::npos) out.push_back(part.substr(a, b - a + 1));
        start = end + 1;
    }
    return out;
}

std::vector<std::string> DiskImagesFromSettings(const CSettingsStore& settings) {
    return SplitDiskImageSetting(settings.GetProfileString("User Set", "Disk Images"));
}

std::vector<std::string> DiskImagesFromArgs(int argc, const char* const* argv) {
    std::vector<std::string> out;
    const std::string opt = "--disk-image";
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i] ? argv[i] : "";
        if (a == opt && i + 1 < argc && argv[i + 1]) {
            // Taking the path with ++i keeps it from being examined as an option itself.
            out.emplace_back(argv[++i]);
        } else if (a.rfind(opt + "=", 0) == 0 && a.size() > opt.size() + 1) {
            out.push_back(a.substr(opt.size() + 1));
        }
    }
    return out;
}
