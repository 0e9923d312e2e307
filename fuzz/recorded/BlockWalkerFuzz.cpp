// One block (or less) of arbitrary bytes through both walks, both record
// layouts, the type test and the watermark check of every record reached.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "recorded/RecordFormat.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > BLOCK_SIZE) size = BLOCK_SIZE;
    // An exact-size copy so any read past the given bytes is caught.
    std::vector<uint8_t> block(data, data + size);
    for (int type : {DVR_TYPE_1600, DVR_TYPE_1610}) {
        auto visit = [&](const BlockRecord& r) {
            if (uint64_t(r.nOffset) + r.hdr.RecordLength(type) > size) __builtin_trap();
            if (r.hdr.dwTag == TAG_WWFD) CheckBlockRecordWatermark(r.hdr, r.pVideo, r.hdr.dwVideoSize);
            return true;
        };
        WalkBlockForward(block.data(), block.size(), type, visit);
        WalkBlockBackward(block.data(), block.size(), type, visit);
    }
    const uint8_t* tail = size >= 12 ? block.data() + size - 12 : nullptr;
    RecogniseRecording(block.data(), block.size(), int64_t(size), tail, tail ? 12 : 0);
    return 0;
}
