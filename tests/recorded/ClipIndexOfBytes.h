#pragma once
// A clip's index read from its bytes in memory, for tests that hold the file.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

#include "recorded/ClipFile.h"

inline bool ReadClipIndexOfBytes(const std::vector<uint8_t>& bytes, ClipIndex& idx) {
    return ReadClipIndex(
        bytes.size(),
        [&](uint64_t off, void* buf, size_t n) {
            if (off >= bytes.size()) return size_t(0);
            n = std::min<size_t>(n, bytes.size() - off);
            std::memcpy(buf, bytes.data() + off, n);
            return n;
        },
        idx);
}
