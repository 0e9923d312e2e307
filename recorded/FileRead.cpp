/*
 * Fills a buffer from a given file offset, looping over short reads.
 */
#include "recorded/FileRead.h"

#include <unistd.h>

#include <cstring>

#include "recorded/RecordFormat.h"

size_t ReadAtFd(int fd, uint64_t offset, void* buf, size_t n) {
    size_t got = 0;
    while (got < n) {
        // pread leaves the descriptor's own position alone, so users sharing one descriptor do not
        // disturb each other.
        ssize_t r = ::pread(fd, static_cast<uint8_t*>(buf) + got, n - got, static_cast<off_t>(offset + got));
        if (r <= 0) break;
        got += static_cast<size_t>(r);
    }
    return got;
}

void LoadBlockAt(int fd, int64_t offset, uint8_t* buf) {
    const size_t got = ReadAtFd(fd, static_cast<uint64_t>(offset), buf, BLOCK_SIZE);
    if (got < BLOCK_SIZE) std::memset(buf + got, 0, BLOCK_SIZE - got);
}
