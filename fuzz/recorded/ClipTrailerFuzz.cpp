// Arbitrary bytes as a clip file: the trailer reader and then every record
// header the index points at.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "recorded/ClipFile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::vector<uint8_t> file(data, data + size);
    ClipIndex idx;
    // Returns the number of bytes copied, short at the end of the file: with 10 bytes, asking for
    // 4 at offset 8 gives 2.
    auto readAt = [&](uint64_t off, void* buf, size_t n) -> size_t {
        if (off >= file.size()) return 0;
        size_t k = n < file.size() - off ? n : size_t(file.size() - off);
        std::memcpy(buf, file.data() + off, k);
        return k;
    };
    if (!ReadClipIndex(file.size(), readAt, idx)) return 0;
    // These two bounds keep the loop's indexing of positions and its header reads inside the file.
    if (idx.positions.size() != idx.nCount || idx.nRecordsEnd > file.size()) __builtin_trap();
    for (uint32_t i = 0; i < idx.nCount; ++i) {
        ClipRecordHeader h;
        uint64_t at = idx.positions[i];
        if (at + CLIP_RECORD_HEADER_SIZE > idx.nRecordsEnd) __builtin_trap();
        ClipRecordHeader::Read(file.data() + at, CLIP_RECORD_HEADER_SIZE, h);
        // A record accepted as fitting must have its header and data end by nRecordsEnd; one that
        // is refused may claim any size.
        if (ClipRecordFits(idx, i, h) && at + CLIP_RECORD_HEADER_SIZE + h.dwDataSize > idx.nRecordsEnd)
            __builtin_trap();
    }
    return 0;
}
