#pragma once
// The HDD index: per analysed disk, per log, per channel the points at which
// the channel's recording status changed. The analysis thread appends; the
// user-interface thread reads, removes and frees. Every operation takes the
// index's lock, so a read never meets a half-made append.
#include <array>
#include <cstdint>
#include <list>
#include <mutex>
#include <vector>

struct HddSegmentNode {
    uint16_t wStatus = 0;  // 16: not recording (also: no longer found)
    uint64_t nSector = 0;  // first sector of the block where the change was seen
    uint32_t dwTime = 0;
    uint32_t dwSubSecond = 0;
    bool operator==(const HddSegmentNode&) const = default;
};

constexpr int HDD_INDEX_CHANNELS = 16;

struct HddLogNode {
    std::array<std::vector<HddSegmentNode>, HDD_INDEX_CHANNELS> channels;
};

struct HddDiskNode {
    uint64_t nDiskKey = 0;
    std::list<HddLogNode> logs;
};

class CHddIndex {
public:
    using DiskHandle = std::list<HddDiskNode>::iterator;
    using LogHandle = std::list<HddLogNode>::iterator;

    // Appends at the end; the handle stays valid until its node is removed.
    DiskHandle AppendDiskNode(uint64_t diskKey);
    LogHandle AppendLogNode(DiskHandle disk);
    void AppendSegmentNode(LogHandle log, const HddSegmentNode& seg, int channel);
    void RemoveDiskNode(DiskHandle disk);
    // The disk's first log node takes the whole disk node with it.
    void RemoveLogNode(LogHandle log, DiskHandle disk);
    // The first disk node with that key; false when there is none.
    bool RemoveDiskByKey(uint64_t diskKey);
    void FreeHddIndex();

    int DiskCount() const;
    bool HasDisk(uint64_t diskKey) const;
    // A copy, for the checks of the user-interface thread and for tests.
    std::vector<HddDiskNode> Snapshot() const;

private:
    mutable std::mutex m_csIndex;
    std::list<HddDiskNode> m_Disks;
};
