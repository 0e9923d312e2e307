// A random disk image: input byte 0 picks the log count, the next 40 bytes
// per log make the table (sectors folded into the image), the rest is the
// data area. Probes the image and walks every log as the analysis does.
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <vector>

#include "platform/ByteIO.h"
#include "recorded/DiskLog.h"
#include "recorded/HddIndex.h"
#include "recorded/HddReader.h"

namespace {
constexpr size_t kMaxData = 1u << 20;

int ImageFd() {
    static int fd = ::memfd_create("disk-walk", MFD_CLOEXEC);
    return fd;
}

int FakeDecode(uint8_t* field, int bytes, uint32_t*, bool, int) {
    return bytes >= 8 && LoadLE32(field) == 0xFFFFFFFFu ? 1 : 6;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const int fd = ImageFd();
    if (fd < 0 || size < 1) return 0;
    const uint32_t m = 1 + data[0] % 16;
    ByteReader in(data + 1, size - 1);
    const size_t dataBytes = std::min(kMaxData, in.Remaining() > m * 40 ? in.Remaining() - m * 40 : 0);
    const uint64_t dataSectors = (dataBytes + 511) / 512;

    std::vector<uint8_t> head(48, 0);
    std::memcpy(head.data(), "KAVNDISK", 8);
    StoreLE32(head.data() + 16, 0xD15C);
    StoreLE32(head.data() + 20 + 8, 2);
    StoreLE32(head.data() + 20 + 16, m);
    std::vector<uint8_t> table(m * 40, 0);
    for (uint32_t i = 0; i < m; ++i) {
        uint8_t* e = table.data() + i * 40;
        in.Bytes(e, 24);
        uint64_t s = 0, t = 0;
        in.U64(s);
        in.U64(t);
        // Folded near the data area so that walks meet data, gaps and the disk's end.
        s = DATA_AREA_SECTOR + s % (dataSectors + 1024);
        t = DATA_AREA_SECTOR + t % (dataSectors + 2048);
        StoreLE32(e + 24, uint32_t(s));
        StoreLE32(e + 28, uint32_t(s >> 32));
        StoreLE32(e + 32, uint32_t(t));
        StoreLE32(e + 36, uint32_t(t >> 32));
    }
    if (::ftruncate(fd, 0) != 0 || ::ftruncate(fd, off_t(DATA_AREA_SECTOR * 512 + dataBytes)) != 0) return 0;
    if (::pwrite(fd, head.data(), head.size(), off_t(DISK_HEADER_OFFSET)) != ssize_t(head.size())) return 0;
    if (::pwrite(fd, table.data(), table.size(), off_t(LOG_TABLE_SECTOR * 512)) != ssize_t(table.size())) return 0;
    if (dataBytes && ::pwrite(fd, in.Current(), dataBytes, off_t(DATA_AREA_SECTOR * 512)) != ssize_t(dataBytes)) return 0;

    char path[64];
    std::snprintf(path, sizeof(path), "/proc/self/fd/%d", fd);
    std::shared_ptr<HddReader> disk = ProbeDvrDisk(path, FakeDecode, nullptr);
    if (!disk) {
        // Walk the logs all the same, as if the probe had taken the disk.
        DiskVolumeRec rec;
        rec.strPath = path;
        rec.nCapacitySectors = DATA_AREA_SECTOR + dataSectors;
        disk = std::make_shared<HddReader>(1610, rec, 0, ParseLogTable(table.data(), table.size(), m));
    }
    CHddIndex index;
    AnalyseDiskLogs({disk}, 1, index, {}, nullptr);
    std::vector<HddDiskNode> nodes = index.Snapshot();
    if (nodes.size() != 1 || nodes[0].logs.size() != size_t(disk->LogCount())) __builtin_trap();
    int j = 0;
    for (const HddLogNode& log : nodes[0].logs) {
        const LogSpan span = disk->Span(j++);
        for (const auto& ch : log.channels)
            for (const HddSegmentNode& seg : ch)
                if (!span.HasBlock(seg.nSector)) __builtin_trap();
    }
    return 0;
}
