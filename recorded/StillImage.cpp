/*
 * Loads a still file into its decoded header and its compressed field. LoadStillImage reads a
 * bounded number of bytes and hands them to ParseStillImage, which takes the flags word first
 * because the field's size limit depends on it. A refusal can leave the header in out already
 * replaced.
 */
#include "recorded/StillImage.h"

#include <fcntl.h>
#include <algorithm>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/ByteIO.h"

StillImageHeader StillImageHeader::FromFlags(uint32_t flags) {
    StillImageHeader h;
    h.bPal = (flags & PAL) != 0;
    // Other types ignore the half flags and keep model 1600.
    if ((flags >> 24) == TYPE_1610) {
        h.nModelCode = 1610;
        h.bDivided = (flags & DIVIDED) != 0;
        h.bRight = (flags & RIGHT_HALF) != 0;
    }
    return h;
}

StillLoad ParseStillImage(const uint8_t* data, size_t size, StillImage& out) {
    ByteReader r(data, size);
    uint32_t flags = 0;
    if (!r.U32(flags)) return StillLoad::Refused;
    out.header = StillImageHeader::FromFlags(flags);
    // Delimiter FF FF FF FF and the parity word 00 00 00 40/41, then the bands.
    const size_t n = r.Remaining();
    const uint8_t* f = r.Current();
    // A default header allows 680 * 236 * 4 = 641920 bytes.
    if (n < 16 || n > out.header.BufferBytes()) return StillLoad::Refused;
    if (f[0] != 0xFF || f[1] != 0xFF || f[2] != 0xFF || f[3] != 0xFF || f[4] != 0 || f[5] != 0 || f[6] != 0 ||
        (f[7] != 0x40 && f[7] != 0x41))
        return StillLoad::Refused;
    out.field.assign(f, f + n);
    return StillLoad::Ok;
}

StillLoad LoadStillImage(const std::string& path, StillImage& out) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return StillLoad::CannotOpen;
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return StillLoad::CannotOpen;
    }
    // No more than the header and one picture buffer is ever read.
    const size_t limit = 4 + StillImageHeader::FromFlags(StillImageHeader::TYPE_1610 << 24 | 1).BufferBytes() + 1;
    std::vector<uint8_t> bytes(static_cast<size_t>(std::min<int64_t>(st.st_size, int64_t(limit))));
    size_t got = 0;
    while (got < bytes.size()) {
        const ssize_t k = ::pread(fd, bytes.data() + got, bytes.size() - got, off_t(got));
        if (k < 0) {
            ::close(fd);
            return StillLoad::CannotOpen;
        }
        // The file ended before the size fstat gave; the bytes got are still parsed.
        if (k == 0) break;
        got += size_t(k);
    }
    ::close(fd);
    return ParseStillImage(bytes.data(), got, out);
}
