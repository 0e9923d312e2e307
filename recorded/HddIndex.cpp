/*
 * Keeps the analysis results as nested lists under one mutex. Appending returns list iterators as
 * handles, which later appends leave valid because list nodes do not move. Callers build from the
 * outside in: disk, log, then segments.
 */
#include "recorded/HddIndex.h"

CHddIndex::DiskHandle CHddIndex::AppendDiskNode(uint64_t diskKey) {
    std::lock_guard<std::mutex> lock(m_csIndex);
    HddDiskNode node;
    node.nDiskKey = diskKey;
    return m_Disks.insert(m_Disks.end(), std::move(node));
}

CHddIndex::LogHandle CHddIndex::AppendLogNode(DiskHandle disk) {
    std::lock_guard<std::mutex> lock(m_csIndex);
    return disk->logs.insert(disk->logs.end(), HddLogNode());
}

// A channel outside 0 to 15 is dropped silently, before it can index the array.
void CHddIndex::AppendSegmentNode(LogHandle log, const HddSegmentNode& seg, int channel) {
    if (channel < 0 || channel >= HDD_INDEX_CHANNELS) return;
    std::lock_guard<std::mutex> lock(m_csIndex);
    log->channels[static_cast<size_t>(channel)].push_back(seg);
}

void CHddIndex::RemoveDiskNode(DiskHandle disk) {
    std::lock_guard<std::mutex> lock(m_csIndex);
    m_Disks.erase(disk);
}

void CHddIndex::RemoveLogNode(LogHandle log, DiskHandle disk) {
    std::lock_guard<std::mutex> lock(m_csIndex);
    // Erasing the disk node destroys its log list too, so both handles are dead and the function
    // must return before the second erase.
    if (log == disk->logs.begin()) {
        m_Disks.erase(disk);
        return;
    }
    disk->logs.erase(log);
}

// Keys are not checked for duplicates on append, so HasDisk can still be true after one removal.
bool CHddIndex::RemoveDiskByKey(uint64_t diskKey) {
    std::lock_guard<std::mutex> lock(m_csIndex);
    for (auto it = m_Disks.begin(); it != m_Disks.end(); ++it) {
        if (it->nDiskKey == diskKey) {
            m_Disks.erase(it);
            return true;
        }
    }
    return false;
}

void CHddIndex::FreeHddIndex() {
    std::lock_guard<std::mutex> lock(m_csIndex);
    m_Disks.clear();
}

int CHddIndex::DiskCount() const {
    std::lock_guard<std::mutex> lock(m_csIndex);
    return static_cast<int>(m_Disks.size());
}

bool CHddIndex::HasDisk(uint64_t diskKey) const {
    std::lock_guard<std::mutex> lock(m_csIndex);
    for (const auto& d : m_Disks)
        if (d.nDiskKey == diskKey) return true;
    return false;
}

std::vector<HddDiskNode> CHddIndex::Snapshot() const {
    std::lock_guard<std::mutex> lock(m_csIndex);
    // The nodes are copied in full while the lock is held, so the result stays usable after later
    // removals.
    return {m_Disks.begin(), m_Disks.end()};
}
