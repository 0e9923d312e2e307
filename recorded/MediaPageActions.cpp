/*
 * Answers from the shared disk array, scanning again only when the array alone owns its readers;
 * an unknown disk gives an empty name and no logs.
 */
#include "recorded/MediaPageActions.h"

bool CDvrDiskListing::IsReaderHeld() const {
    // Taken by reference, since a copy would itself raise use_count and make each reader look
    // held.
    for (const std::shared_ptr<HddReader>& d : m_Disks.All())
        if (d.use_count() > 1) return true;
    return false;
}

bool CDvrDiskListing::RescanForListing() {
    if (IsReaderHeld() || !m_fnScan) return m_Disks.Count() > 0;
    return m_fnScan();
}

std::string CDvrDiskListing::DiskName(int nDisk) const {
    const std::shared_ptr<HddReader> d = m_Disks.Get(nDisk);
    return d ? d->DisplayName() : std::string();
}

int CDvrDiskListing::LogCount(int nDisk) const {
    const std::shared_ptr<HddReader> d = m_Disks.Get(nDisk);
    return d ? d->LogCount() : 0;
}
