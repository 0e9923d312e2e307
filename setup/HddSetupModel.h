#pragma once
// The HDD management page without its window: block 0x6C with the unit's
// disks, the event partition of the first disk, the overwrite option and the
// two warning thresholds. Update writes the option and the thresholds back.
#include <cstdint>
#include <string>
#include <vector>

#include "setup/SetupPageModel.h"
#include "setup/SetupPageText.h"

struct HddDisk {
    uint8_t role = 0;      // 0 no disk, 1 main, 2 backup, 3 new
    uint8_t attach = 0;    // 0 IDE, 1 IEEE 1394, 2 USB, 3 error
    uint8_t position = 0;  // IDE position 0 PM, 1 PS, 2 SM, 3 SS
    uint64_t total = 0;    // 128 KB units (32 bits on the wire, 64 here so the byte count cannot overflow)
    uint64_t used = 0;
};

// One row of the disk list: a number text, string ids, and the two sizes as
// SetupText of IDS_HDD_GIGABYTES with the number in it ("1.00").
struct HddRow {
    std::string number;  // "1", "2", .. ; empty on the event-partition row
    int useId = 0;
    int typeId = 0;      // 0 on the event-partition row
    int positionId = 0;  // the IDE position suffix, 0 when there is none
    SetupText capacity;
    SetupText free;
    bool operator==(const HddRow&) const = default;
};

class CHddSetupModel : public CSetupPageModel {
public:
    static constexpr int kSheetIndex = 4;
    // The unit can announce up to 255 disks; the page shows at most this many.
    static constexpr size_t kMaxDisks = 30;
    int SheetIndex() const override { return kSheetIndex; }

    int GetCameraInfoFromDVR() override;
    // Disks beyond the table or beyond what the reply really holds are left out.
    int ParsePropertyBlock(int expectedCode, std::string_view reply) override;
    // Sends the frame; on "OK" waits 2000 ms and returns 1.
    int OnUpdate() override;

    std::vector<HddRow> Rows() const;
    // Size in GB (2^30 bytes, 8192 units) with two decimals: "1.00".
    static std::string Gigabytes(double gb);

    // 6C 03 overwrite(0/1) disk-full event-full checksum.
    std::string UpdateFrame() const;
    std::vector<std::string> UpdateFrames() const { return {UpdateFrame()}; }

    int m_nOverwrite = 0;
    uint8_t m_byDiskFullPercent = 0;
    uint8_t m_byEventFullPercent = 0;
    uint8_t m_byDiskCount = 0;  // as the unit announced it
    std::vector<HddDisk> m_Disks;
    int m_nEventPartition = 0;
    uint64_t m_qwEventTotal = 0;
    uint64_t m_qwEventUsed = 0;
};
