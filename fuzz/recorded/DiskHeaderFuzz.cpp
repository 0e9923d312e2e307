// Arbitrary bytes as the disk header (the 48 bytes at byte 2048) followed by
// the log table: the header checks, then the table parser with the header's
// count and with a count of the input's choosing.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "recorded/HddReader.h"

namespace {
void CheckTable(const std::vector<uint8_t>& bytes, uint32_t m) {
    int refused = 0;
    std::vector<HddLogEntry> logs = ParseLogTable(bytes.data(), bytes.size(), m, &refused);
    if (logs.size() > m || logs.size() > bytes.size() / HDD_LOG_ENTRY_SIZE) __builtin_trap();
    if (logs.size() + size_t(refused) != m) __builtin_trap();
    for (const HddLogEntry& e : logs) {
        if (e.nStartSector >= e.nEndSector) __builtin_trap();
        LogSpan s = LogBlockSpan(e, 0);
        if (s.Empty() || !s.HasBlock(s.LastBlock()) || s.HasBlock(s.LastBlock() + SECTORS_PER_BLOCK)) __builtin_trap();
    }
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    DvrDiskHeader header;
    DvrDiskInfo info;
    if (ParseDiskHeader(data, size, header, info) == DiskHeaderStatus::Ok) {
        const uint32_t m = info.LogCount();
        if (m == 0 || m > MaxLogCount() || info.Format() != 2 || !header.HasSignature()) __builtin_trap();
        const size_t head = DISK_HEADER_SIZE + DISK_INFO_SIZE;
        // An exact-size copy so any read past the given bytes is caught.
        CheckTable(std::vector<uint8_t>(data + head, data + size), m);
    }
    if (size >= 2) {
        std::vector<uint8_t> table(data + 2, data + size);
        CheckTable(table, uint32_t(data[0]) | (uint32_t(data[1]) << 8));
    }
    return 0;
}
