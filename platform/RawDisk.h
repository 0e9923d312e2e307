#pragma once
// Read-only access to whole disks: block devices and disk image files alike.
// A device is only ever opened O_RDONLY; nothing here can write to a disk.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

constexpr uint32_t RAW_SECTOR_SIZE = 512;

class CRawDisk {
public:
    CRawDisk() = default;
    ~CRawDisk() { Close(); }
    CRawDisk(const CRawDisk&) = delete;
    CRawDisk& operator=(const CRawDisk&) = delete;

    // Opens a block device or a regular file for reading. Anything else (a
    // fifo, a character device, a folder) is refused without blocking.
    bool Open(const std::string& path, std::string* error = nullptr);
    void Close();
    bool IsOpen() const { return m_nFd >= 0; }

    // Length in bytes: BLKGETSIZE64 for a device, the file size for an image.
    uint64_t SizeBytes() const { return m_nSize; }
    uint64_t SectorCount() const { return m_nSize / RAW_SECTOR_SIZE; }
    bool IsBlockDevice() const { return m_bBlockDevice; }

    // Reads up to n bytes at offset; short only at the end of the disk or on
    // an error (then errno is kept). Returns the bytes read, -1 on an error
    // before anything was read.
    int64_t ReadAt(uint64_t offset, void* buf, size_t n) const;

private:
    int m_nFd = -1;
    uint64_t m_nSize = 0;
    bool m_bBlockDevice = false;
};

// Paths worth trying as DVR disks: the whole-disk devices under /sys/block,
// /dev/sd* and /dev/nvme* that this user can open for reading, then the image
// files named by the user (kept in the order given, missing ones dropped).
// Duplicates are listed once. sysRoot/devRoot are for tests.
std::vector<std::string> ListRawDiskCandidates(const std::vector<std::string>& imageFiles,
                                               const std::string& sysRoot = "/sys/block",
                                               const std::string& devRoot = "/dev");

// The image files of the "Disk Images" value of "User Set": paths separated by ';'.
std::vector<std::string> SplitDiskImageSetting(const std::string& value);
class CSettingsStore;
std::vector<std::string> DiskImagesFromSettings(const CSettingsStore& settings);
// The image files named on the command line: each "--disk-image PATH" or "--disk-image=PATH".
std::vector<std::string> DiskImagesFromArgs(int argc, const char* const* argv);
