/*
 * Converts block and record headers between little-endian bytes and structs, walks the records of
 * a block, tells block files from clip files and stamps, checks and undoes record watermarks. Both
 * walks go through ReadBlockRecord, which does the bounds checks, and the records they hand out
 * point into the caller's buffer, so that buffer must outlive them. A watermark is a checksum over
 * one stretch of the video, kept in its first eight bytes; the header flag remembers the one
 * overwritten bit that RestoreWatermarkedField needs.
 */
#include "recorded/RecordFormat.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <vector>

#include "platform/ByteIO.h"
#include "recorded/WatermarkValue.h"

bool BlockHeader::Read(const uint8_t* p, size_t n, BlockHeader& out) {
    if (n < BLOCK_HEADER_SIZE) return false;
    out.dwMagic1 = LoadLE32(p);
    out.dwMagic2 = LoadLE32(p + 4);
    out.nRecordCount = p[12];
    out.dwLastRecordOffset = LoadLE32(p + 16);
    out.wChannelMask = LoadLE16(p + 22);
    return true;
}

void BlockHeader::Write(uint8_t* p) const {
    // Bytes 8..11, 13..15, 20..21 and 24..27 have no field in the struct, so a Read followed by a
    // Write drops whatever they held.
    std::memset(p, 0, BLOCK_HEADER_SIZE);
    StoreLE32(p, dwMagic1);
    StoreLE32(p + 4, dwMagic2);
    p[12] = nRecordCount;
    StoreLE32(p + 16, dwLastRecordOffset);
    StoreLE16(p + 22, wChannelMask);
}

bool FieldRecordHeader::Read(const uint8_t* p, size_t n, int dvrType, FieldRecordHeader& out) {
    if (n < RecordHeaderSize(dvrType)) return false;
    out.dwTag = LoadLE32(p);
    out.nChannel = p[4];
    out.nInterval = p[5];
    out.wReserved6 = LoadLE16(p + 6);
    out.dwVideoSize = LoadLE32(p + 8);
    out.dwAudioSize = LoadLE32(p + 12);
    out.dwSeconds = LoadLE32(p + 16);
    out.dwMicroseconds = LoadLE32(p + 20);
    if (dvrType == DVR_TYPE_1600) {
        out.wReserved24 = 0;
        // The 24-byte header has no partner byte; using the channel itself keeps Partner()
        // meaningful.
        out.nPartner = out.nChannel;
        out.nFlags = 0;
    } else {
        out.wReserved24 = LoadLE16(p + 24);
        out.nPartner = p[26];
        out.nFlags = p[27];
    }
    return true;
}

void FieldRecordHeader::Write(uint8_t* p, int dvrType) const {
    StoreLE32(p, dwTag);
    p[4] = nChannel;
    p[5] = nInterval;
    StoreLE16(p + 6, wReserved6);
    StoreLE32(p + 8, dwVideoSize);
    StoreLE32(p + 12, dwAudioSize);
    StoreLE32(p + 16, dwSeconds);
    StoreLE32(p + 20, dwMicroseconds);
    // In type 1600 the extension starts at byte 24, so writing these four bytes there would
    // overwrite its nPrevOffset.
    if (dvrType != DVR_TYPE_1600) {
        StoreLE16(p + 24, wReserved24);
        p[26] = nPartner;
        p[27] = nFlags;
    }
}

bool FieldRecordExt::Read(const uint8_t* p, size_t n, FieldRecordExt& out) {
    if (n < RECORD_EXT_SIZE) return false;
    out.nPrevOffset = static_cast<int32_t>(LoadLE32(p));
    out.wStatus = LoadLE16(p + 4);
    std::memcpy(out.rest, p + 6, sizeof(out.rest));
    return true;
}

void FieldRecordExt::Write(uint8_t* p) const {
    StoreLE32(p, static_cast<uint32_t>(nPrevOffset));
    StoreLE16(p + 4, wStatus);
    std::memcpy(p + 6, rest, sizeof(rest));
}

bool ReadBlockRecord(const uint8_t* block, size_t blockLen, uint32_t offset, int dvrType, bool bWhole,
                     BlockRecord& out) {
    if (blockLen > BLOCK_SIZE) blockLen = BLOCK_SIZE;
    const uint32_t hs = RecordHeaderSize(dvrType);
    // Added in 64 bits: an offset near 0xFFFFFFFF would wrap in 32 bits and pass the test.
    if (offset < BLOCK_HEADER_SIZE || uint64_t(offset) + hs + RECORD_EXT_SIZE > blockLen) return false;
    if (!FieldRecordHeader::Read(block + offset, blockLen - offset, dvrType, out.hdr)) return false;
    if (!out.hdr.IsRecordTag(dvrType)) return false;
    FieldRecordExt::Read(block + offset + hs, blockLen - offset - hs, out.ext);
    out.nOffset = offset;
    // Audio lies ahead of video. A type-1610 record at offset 28 with 100 audio bytes has its
    // audio at 28 + 28 + 44 = 100 and its video at 200. A record cut off by the buffer's end is
    // accepted without bWhole, but both pointers are then null and the caller must test them.
    if (uint64_t(offset) + out.hdr.RecordLength(dvrType) <= blockLen) {
        out.pAudio = block + offset + hs + RECORD_EXT_SIZE;
        out.pVideo = out.pAudio + out.hdr.dwAudioSize;
    } else {
        if (bWhole) return false;
        out.pAudio = out.pVideo = nullptr;
    }
    return true;
}

int WalkBlockForward(const uint8_t* block, size_t blockLen, int dvrType,
                     const std::function<bool(const BlockRecord&)>& visit) {
    int count = 0;
    uint64_t off = BLOCK_HEADER_SIZE;
    BlockRecord rec;
    while (off < BLOCK_SIZE && ReadBlockRecord(block, blockLen, static_cast<uint32_t>(off), dvrType, true, rec)) {
        ++count;
        // The record that makes visit stop is still counted. rec is reused for the next step, so a
        // visitor that wants to keep it must copy it.
        if (visit && !visit(rec)) break;
        off += rec.hdr.RecordLength(dvrType);
    }
    return count;
}

int WalkBlockBackward(const uint8_t* block, size_t blockLen, int dvrType,
                      const std::function<bool(const BlockRecord&)>& visit) {
    BlockHeader bh;
    if (!BlockHeader::Read(block, blockLen, bh)) return 0;
    int count = 0;
    // A zero-filled header gives offset 0, which ReadBlockRecord refuses as lying below 28, so the
    // walk returns 0.
    uint64_t off = bh.dwLastRecordOffset;
    BlockRecord rec;
    while (off < BLOCK_SIZE && ReadBlockRecord(block, blockLen, static_cast<uint32_t>(off), dvrType, true, rec)) {
        ++count;
        if (visit && !visit(rec)) break;
        // The default of -1, or 0, marks the start of the chain.
        if (rec.ext.nPrevOffset < 1) break;
        // Only strictly backward steps: a forward or equal offset would loop.
        if (static_cast<uint32_t>(rec.ext.nPrevOffset) >= off) break;
        off = static_cast<uint32_t>(rec.ext.nPrevOffset);
    }
    return count;
}

bool IsPalPath(const std::string& path) { return path.size() >= 3 && path.compare(path.size() - 3, 3, "603") == 0; }

RecordingFileInfo RecogniseRecording(const uint8_t* head, size_t headLen, int64_t fileSize, const uint8_t* tail12,
                                     size_t tailLen) {
    RecordingFileInfo info;
    info.nFileSize = fileSize;
    if (fileSize <= 0) return info;
    BlockHeader bh;
    if (BlockHeader::Read(head, headLen, bh) && bh.HasMagic()) {
        info.kind = RecordingKind::BlockFile;
        // After a 24-byte header the second record of a type-1600 block starts
        // right behind the first; in type 1610 these bytes are the first
        // record's last four. A second read outside the data is no tag.
        info.nDvrType = DVR_TYPE_1610;
        FieldRecordHeader first;
        // The block header was read, so headLen is at least 28 and the subtraction cannot wrap.
        if (FieldRecordHeader::Read(head + BLOCK_HEADER_SIZE, headLen - BLOCK_HEADER_SIZE, DVR_TYPE_1600, first)) {
            // With 4000 video bytes and no audio the probe lands at 28 + 24 + 44 + 4000 = 4096. A
            // type-1610 record of the same sizes would run to 4100, so the probe would see its
            // last four bytes.
            uint64_t second = uint64_t(BLOCK_HEADER_SIZE) + 24 + RECORD_EXT_SIZE + first.dwVideoSize + first.dwAudioSize;
            if (second + 4 <= headLen && second + 24 <= BLOCK_SIZE && LoadLE32(head + second) == TAG_WLFD)
                info.nDvrType = DVR_TYPE_1600;
        }
        return info;
    }
    // Non-empty data without both block magics counts as a clip. When the 12 tail bytes were not
    // read, the model code stays 0.
    info.kind = RecordingKind::ClipFile;
    if (tailLen >= 12) info.nModelCode = LoadLE16(tail12);
    return info;
}

RecordingFileInfo RecogniseRecordingFile(const std::string& path) {
    RecordingFileInfo info;
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return info;
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_size <= 0) {
        ::close(fd);
        return info;
    }
    std::vector<uint8_t> head(static_cast<size_t>(std::min<int64_t>(st.st_size, BLOCK_SIZE)));
    ssize_t got = ::pread(fd, head.data(), head.size(), 0);
    uint8_t tail[12] = {};
    ssize_t tgot = st.st_size >= 12 ? ::pread(fd, tail, 12, st.st_size - 12) : 0;
    ::close(fd);
    if (got < 0) return info;
    info = RecogniseRecording(head.data(), static_cast<size_t>(got), st.st_size, tail, tgot == 12 ? 12 : 0);
    // Set after the call, because the result of RecogniseRecording replaces the whole struct.
    info.bPal = IsPalPath(path);
    return info;
}

// The scan starts at 24, so the eight bytes that stamping replaces are never part of it and the
// span is the same before and after. If the words from 24 on were all delimiters, the 30th would
// be at 24 + 29 * 4 = 140 and the 31st at 144. begin may already be changed when the result is
// false.
bool FindWatermarkSpan(const uint8_t* video, size_t size, size_t& begin, size_t& end) {
    int found = 0;
    for (size_t off = 24; off + 4 <= size; off += 4) {
        if (LoadLE32(video + off) != 0xFFFFFFFFu) continue;
        ++found;
        if (found == 30) begin = off;
        if (found == 31) {
            end = off;
            return true;
        }
    }
    return false;
}

bool CheckBlockRecordWatermark(const FieldRecordHeader& hdr, const uint8_t* video, size_t size) {
    if (size == 0 || hdr.dwVideoSize == 0 || hdr.dwTag != TAG_WWFD || size < 8) return false;
    size_t begin = 0, end = 0;
    if (!FindWatermarkSpan(video, size, begin, end)) return false;
    WatermarkValue v = ExpandNibbles(Crc32Update(video + begin, end - begin, true));
    return v == LoadWatermarkValue(video);
}

bool WatermarkBlockRecord(FieldRecordHeader& hdr, uint8_t* video, size_t size) {
    if (hdr.dwVideoSize == 0 || size == 0) return true;
    if (size < 8) return false;
    // Read before the value is stored, since byte 7 is among the bytes it overwrites.
    bool parity41 = video[7] == 0x41;
    size_t begin = 0, end = 0;
    if (!FindWatermarkSpan(video, size, begin, end)) return false;
    StoreWatermarkValue(video, ExpandNibbles(Crc32Update(video + begin, end - begin, true)));
    // Tag and flag only work for type 1610: IsRecordTag refuses this tag for type 1600, and Write
    // leaves nFlags out there.
    hdr.dwTag = TAG_WWFD;
    if (parity41)
        hdr.nFlags |= FieldRecordHeader::FLAG_PARITY_41;
    else
        hdr.nFlags &= static_cast<uint8_t>(~FieldRecordHeader::FLAG_PARITY_41);
    return true;
}

// The tag is not tested, so only watermarked records may be passed; another field would lose its
// first eight bytes. The result equals the original only if that began with the seven lead bytes
// followed by 0x40 or 0x41.
void RestoreWatermarkedField(const FieldRecordHeader& hdr, uint8_t* video, size_t size) {
    if (size < 8) return;
    static const uint8_t lead[7] = {0xFF, 0xFF, 0xFF, 0xFF, 0x00, 0x00, 0x00};
    std::memcpy(video, lead, 7);
    video[7] = (hdr.nFlags & FieldRecordHeader::FLAG_PARITY_41) ? 0x41 : 0x40;
}
