/*
 * Reads the recording settings and the disk table from one block, turns the table into rows of
 * text ids and sizes, and sends back only the settings. The first disk's entry is longer than the
 * others because the event partition's sizes follow it, so offsets and entry counts treat it
 * apart. The number of disks kept is the smallest of what the unit states, what the table allows
 * and what the reply holds.
 */
#include "setup/HddSetupModel.h"

#include <algorithm>
#include <cstdio>

#include "setup/SetupCommandCode.h"
#include "setup/SetupCommandFrame.h"

namespace {
// Four setting bytes, nine for the first disk, then four each for the event partition's total and
// used space: 4 + 9 + 4 + 4 = 21.
constexpr size_t kFirstDiskEnd = 21;  // data bytes up to the event partition's used space
constexpr size_t kDiskBytes = 9;      // descriptor, capacity, used space

// Low byte first. The casts come before the shifts because a byte of 0x80 or more moved up by 24
// would not fit a signed int.
uint32_t Le32(std::string_view reply, size_t k) {
    return static_cast<uint32_t>(SetupReplyData(reply, k)) | static_cast<uint32_t>(SetupReplyData(reply, k + 1)) << 8 |
           static_cast<uint32_t>(SetupReplyData(reply, k + 2)) << 16 |
           static_cast<uint32_t>(SetupReplyData(reply, k + 3)) << 24;
}

// The descriptor holds three two-bit codes: 0x31 gives 1, 0 and 3. Bit 7 is not kept here; the
// parser reads it for the first disk.
HddDisk Disk(std::string_view reply, size_t k) {
    const uint8_t d = SetupReplyData(reply, k);
    return {static_cast<uint8_t>(d & 3), static_cast<uint8_t>(d >> 2 & 3), static_cast<uint8_t>(d >> 4 & 3),
            Le32(reply, k + 1), Le32(reply, k + 5)};
}

// 8192 units make 1.0. The parameter is 64 bits wide so that a full 32-bit count times 128 does
// not wrap.
double Gb(uint64_t units) {
    return static_cast<double>(units * 128) / 1048576.0;
}

HddRow SizeRow(HddRow row, uint64_t total, uint64_t used) {
    row.capacity = {IDS_HDD_GIGABYTES, CHddSetupModel::Gigabytes(Gb(total))};
    row.free = {IDS_HDD_GIGABYTES, CHddSetupModel::Gigabytes(Gb(total) - Gb(used))};
    return row;
}
}  // namespace

int CHddSetupModel::GetCameraInfoFromDVR() {
    std::string reply = SendGet(SetupGetData(SETUP_HDD));
    return !reply.empty() && ParsePropertyBlock(SETUP_HDD, reply) == 1 ? 1 : 0;
}

int CHddSetupModel::ParsePropertyBlock(int expectedCode, std::string_view reply) {
    if (reply.empty()) return 0;
    if (expectedCode != SETUP_HDD) return 1;
    m_nOverwrite = SetupReplyData(reply, 0) & 1;
    m_byDiskFullPercent = SetupReplyData(reply, 1);
    m_byEventFullPercent = SetupReplyData(reply, 2);
    m_byDiskCount = SetupReplyData(reply, 3);
    // Emptied before the count is known, so a reply without disks leaves no old rows.
    m_Disks.clear();
    m_nEventPartition = 0;
    m_qwEventTotal = m_qwEventUsed = 0;

    // Only whole disk entries that the reply carries count, at most the table
    // (the checksum byte is not required for the last entry to count).
    const size_t dataBytes = reply.size() / 2 >= 2 ? reply.size() / 2 - 2 : 0;
    size_t present = 0;
    // Division drops a partial entry: 35 bytes give 1 + 14 / 9 = 2 disks.
    if (dataBytes >= kFirstDiskEnd) present = 1 + (dataBytes - kFirstDiskEnd) / kDiskBytes;
    const size_t count = std::min<size_t>({m_byDiskCount, kMaxDisks, present});
    if (count == 0) return 1;
    m_Disks.push_back(Disk(reply, 4));
    m_nEventPartition = SetupReplyData(reply, 4) >> 7 & 1;
    m_qwEventTotal = Le32(reply, 13);
    m_qwEventUsed = Le32(reply, 17);
    // The second disk starts at byte 21, the third at 30.
    for (size_t i = 1; i < count; ++i) m_Disks.push_back(Disk(reply, kFirstDiskEnd + (i - 1) * kDiskBytes));
    return 1;
}

std::string CHddSetupModel::Gigabytes(double gb) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.2f", gb);
    return buf;
}

std::vector<HddRow> CHddSetupModel::Rows() const {
    static constexpr int kRole[] = {IDS_HDD_NO_DISK, IDS_HDD_MAIN_DISK, IDS_HDD_BACKUP_DISK, IDS_HDD_NEW_DISK};
    static constexpr int kAttach[] = {IDS_HDD_IDE, IDS_HDD_IEEE1394, IDS_HDD_USB, IDS_HDD_ERROR};
    static constexpr int kPosition[] = {IDS_HDD_PM, IDS_HDD_PS, IDS_HDD_SM, IDS_HDD_SS};
    std::vector<HddRow> rows;
    for (size_t i = 0; i < m_Disks.size(); ++i) {
        const HddDisk& d = m_Disks[i];
        HddRow row;
        row.number = std::to_string(i + 1);
        row.useId = kRole[d.role & 3];
        row.typeId = kAttach[d.attach & 3];
        // Only attachment code 0 has a position; the others get id 0.
        row.positionId = (d.attach & 3) == 0 ? kPosition[d.position & 3] : 0;
        rows.push_back(SizeRow(row, d.total, d.used));
        // The event partition lives on the first disk; one row, right after it.
        if (i == 0 && m_nEventPartition == 1) {
            // This row is given no number, so the second disk is still number 2.
            HddRow ev;
            ev.useId = IDS_HDD_EVENT_PART;
            rows.push_back(SizeRow(ev, m_qwEventTotal, m_qwEventUsed));
        }
    }
    return rows;
}

std::string CHddSetupModel::UpdateFrame() const {
    return SetupCommandFrame::Make(
               SETUP_HDD, {static_cast<uint8_t>(m_nOverwrite ? 1 : 0), m_byDiskFullPercent, m_byEventFullPercent})
        .ToText();
}

int CHddSetupModel::OnUpdate() {
    if (SendSetsInOrder(UpdateFrames()) != 1) return 0;
    Wait(2000);
    return 1;
}
