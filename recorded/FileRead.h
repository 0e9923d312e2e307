#pragma once
// Positioned reads of a recording the jobs and the playback share: short reads
// are retried until the file ends.
#include <cstddef>
#include <cstdint>

// Reads up to n bytes at offset; returns how many the file really held.
size_t ReadAtFd(int fd, uint64_t offset, void* buf, size_t n);

// Reads the BLOCK_SIZE bytes of the block at offset into buf; what the file
// does not hold reads as zero, so a short read ends the walk at the missing bytes.
void LoadBlockAt(int fd, int64_t offset, uint8_t* buf);
