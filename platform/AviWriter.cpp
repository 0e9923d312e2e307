/*
 * Streams an AVI file to a temporary name and patches its headers at the end. Open writes
 * placeholder headers built by Headers; each frame or audio block then goes through Chunk, which
 * appends it with Put and records an index entry. Finish appends the index, rebuilds the headers
 * with the final counts, writes them over the placeholders and renames the file. This works
 * because the header length depends only on whether there is audio. The descriptor doubles as the
 * state: while it is negative, nothing is open and Discard does nothing.
 */
#include "platform/AviWriter.h"

#include <fcntl.h>
#include <jpeglib.h>
#include <unistd.h>

#include <cerrno>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/ByteIO.h"

namespace {
// Packs the first character into the lowest byte, so a little-endian write puts the letters out in
// reading order: "00dc" becomes 0x63643030. The array type admits only four-character literals.
constexpr uint32_t Fcc(const char (&s)[5]) {
    return uint32_t(uint8_t(s[0])) | (uint32_t(uint8_t(s[1])) << 8) | (uint32_t(uint8_t(s[2])) << 16) |
           (uint32_t(uint8_t(s[3])) << 24);
}
constexpr uint32_t AVIF_HASINDEX = 0x10;
// Same value as AVIF_HASINDEX but another field: this one goes into each index entry, the other
// into the main header.
constexpr uint32_t AVIIF_KEYFRAME = 0x10;
// RIFF 'AVI ', LIST 'hdrl' with 'avih', one or two 'strl', then LIST 'movi'.
constexpr uint32_t AVIH_BYTES = 8 + 56;
// List header with its type, then 'strh' and 'strf' with their 8-byte chunk heads: 12 + 64 + 48 =
// 124. These sums must match what Headers writes, field for field.
constexpr uint32_t VIDEO_STRL_BYTES = 12 + (8 + 56) + (8 + 40);
constexpr uint32_t AUDIO_STRL_BYTES = 12 + (8 + 56) + (8 + 18);

// mgr must stay the first member, because JpegErrorExit casts the library's pointer to it back to
// the whole struct.
struct JpegError {
    jpeg_error_mgr mgr;
    std::jmp_buf jump;
};
// libjpeg requires that error_exit does not return, and its default ends the process; the jump
// goes back to the setjmp in EncodeJpeg instead.
void JpegErrorExit(j_common_ptr c) { std::longjmp(reinterpret_cast<JpegError*>(c->err)->jump, 1); }

// Bottom-up BGR rows to one baseline JPEG (rows top first).
bool EncodeJpeg(const uint8_t* bgr, int w, int h, size_t rowBytes, int quality, std::vector<uint8_t>& out) {
    jpeg_compress_struct c{};
    JpegError err{};
    c.err = jpeg_std_error(&err.mgr);
    err.mgr.error_exit = JpegErrorExit;
    unsigned char* buf = nullptr;
    unsigned long len = 0;
    // Reached a second time, with a nonzero value, when libjpeg reports a fatal error. Add no
    // locals with destructors below this point, since longjmp would skip them.
    if (setjmp(err.jump)) {
        jpeg_destroy_compress(&c);
        std::free(buf);
        return false;
    }
    jpeg_create_compress(&c);
    // With buf null the library allocates the output with malloc and grows it as needed, so it is
    // released with free and not delete.
    jpeg_mem_dest(&c, &buf, &len);
    c.image_width = JDIMENSION(w);
    c.image_height = JDIMENSION(h);
    c.input_components = 3;
    // The colour space has to be set before jpeg_set_defaults, which derives the JPEG's own colour
    // space from it.
    c.in_color_space = JCS_EXT_BGR;
    jpeg_set_defaults(&c);
    jpeg_set_quality(&c, quality, TRUE);
    jpeg_start_compress(&c, TRUE);
    while (c.next_scanline < c.image_height) {
        // Turns the picture over: with h = 240, scanline 0 comes from stored row 239, the last one
        // in memory.
        JSAMPROW row = const_cast<JSAMPROW>(bgr + size_t(h - 1 - int(c.next_scanline)) * rowBytes);
        jpeg_write_scanlines(&c, &row, 1);
    }
    jpeg_finish_compress(&c);
    out.assign(buf, buf + len);
    jpeg_destroy_compress(&c);
    std::free(buf);
    return true;
}
}  // namespace

size_t CAviWriter::FrameBytes(const AviVideoFormat& v) {
    // Rows are padded to a multiple of 4 bytes: width 5 gives 15 bytes, padded to 16.
    return ((size_t(v.nWidth) * 3 + 3) & ~size_t(3)) * size_t(v.nHeight);
}

// After a successful Finish the descriptor is already -1, so the finished movie is left alone.
CAviWriter::~CAviWriter() { Discard(); }

void CAviWriter::Close() {
    if (m_nFd >= 0) ::close(m_nFd);
    m_nFd = -1;
}

void CAviWriter::Discard() {
    if (m_nFd < 0) return;
    Close();
    ::unlink(m_strTempPath.c_str());
}

// Appends at the file position and loops over short writes. A failure is sticky: later calls
// return false at once, and Finish then discards the part. m_nFileBytes moves only when the whole
// block is written.
bool CAviWriter::Put(const void* p, size_t n) {
    if (m_bFailed) return false;
    const uint8_t* b = static_cast<const uint8_t*>(p);
    size_t done = 0;
    while (done < n) {
        ssize_t w = ::write(m_nFd, b + done, n - done);
        if (w < 0 && errno == EINTR) continue;
        if (w <= 0) {
            m_bFailed = true;
            return false;
        }
        done += size_t(w);
    }
    m_nFileBytes += n;
    return true;
}

// Overwrites in place without moving the file position or m_nFileBytes, so only bytes already
// written may be patched with it.
bool CAviWriter::PutAt(uint64_t at, const void* p, size_t n) {
    const uint8_t* b = static_cast<const uint8_t*>(p);
    size_t done = 0;
    while (done < n) {
        ssize_t w = ::pwrite(m_nFd, b + done, n - done, off_t(at + done));
        if (w < 0 && errno == EINTR) continue;
        if (w <= 0) return false;
        done += size_t(w);
    }
    return true;
}

std::vector<uint8_t> CAviWriter::Headers() const {
    const size_t frameBytes = FrameBytes(m_Video);
    const uint32_t hdrlBytes = 4 + AVIH_BYTES + VIDEO_STRL_BYTES + (m_bAudio ? AUDIO_STRL_BYTES : 0);
    // Counted from the 'movi' fourcc. During Open nothing is written yet, so the size is 4, the
    // fourcc alone.
    const uint64_t moviBytes = m_nFileBytes > m_nMoviStart ? m_nFileBytes - m_nMoviStart : 4;
    // Takes off the 8-byte RIFF head and adds the index still to come: 8 bytes plus 16 per entry.
    // One 7-byte video chunk without audio ends at 224 + 8 + 7 + 1 = 240, giving 256 here and a
    // finished file of 264 bytes.
    const uint64_t riffBytes = m_nFileBytes - 8 + 8 + 16 * uint64_t(m_Index.size());
    const bool mjpeg = m_Video.codec == AviCodec::MotionJpeg;
    const uint32_t maxVideo = m_nMaxVideoChunk ? m_nMaxVideoChunk : uint32_t(frameBytes);
    ByteWriter w;
    w.U32(Fcc("RIFF"));
    w.U32(uint32_t(riffBytes));
    w.U32(Fcc("AVI "));
    w.U32(Fcc("LIST"));
    w.U32(hdrlBytes);
    w.U32(Fcc("hdrl"));
    w.U32(Fcc("avih"));
    w.U32(56);
    // Microseconds per frame, rounded down: 33333 at rate 30. Open refuses rates of zero or less,
    // which keeps this division valid.
    w.U32(uint32_t(1000000 / m_Video.nRate));
    w.U32(uint32_t(uint64_t(maxVideo) * uint32_t(m_Video.nRate) + (m_bAudio ? uint32_t(m_Audio.nSampleRate) : 0)));
    w.U32(0);
    w.U32(AVIF_HASINDEX);
    w.U32(m_nFrames);
    w.U32(0);
    w.U32(m_bAudio ? 2 : 1);
    w.U32(maxVideo);
    w.U32(uint32_t(m_Video.nWidth));
    w.U32(uint32_t(m_Video.nHeight));
    w.Zeros(16);
    // Video stream.
    w.U32(Fcc("LIST"));
    w.U32(VIDEO_STRL_BYTES - 8);
    w.U32(Fcc("strl"));
    w.U32(Fcc("strh"));
    w.U32(56);
    w.U32(Fcc("vids"));
    w.U32(mjpeg ? Fcc("MJPG") : Fcc("DIB "));
    w.U32(0);  // flags
    w.U16(0);  // priority
    w.U16(0);  // language
    w.U32(0);  // initial frames
    w.U32(1);  // scale
    w.U32(uint32_t(m_Video.nRate));
    w.U32(0);  // start
    w.U32(m_nFrames);
    w.U32(maxVideo);
    w.U32(0xFFFFFFFFu);  // quality: default
    // Fixed sample size for raw frames; 0 for JPEG, whose chunks vary in length.
    w.U32(mjpeg ? 0 : uint32_t(frameBytes));
    w.U16(0);
    w.U16(0);
    w.U16(uint16_t(m_Video.nWidth));
    w.U16(uint16_t(m_Video.nHeight));
    w.U32(Fcc("strf"));
    w.U32(40);
    w.U32(40);
    w.I32(m_Video.nWidth);
    w.I32(m_Video.nHeight);
    w.U16(1);
    w.U16(24);
    w.U32(mjpeg ? Fcc("MJPG") : 0);  // BI_RGB
    w.U32(uint32_t(frameBytes));
    w.Zeros(16);
    if (m_bAudio) {
        w.U32(Fcc("LIST"));
        w.U32(AUDIO_STRL_BYTES - 8);
        w.U32(Fcc("strl"));
        w.U32(Fcc("strh"));
        w.U32(56);
        w.U32(Fcc("auds"));
        w.U32(0);
        w.U32(0);
        w.U16(0);
        w.U16(0);
        w.U32(0);
        w.U32(1);
        w.U32(uint32_t(m_Audio.nSampleRate));
        w.U32(0);
        // Stream length in samples, which equals the byte count because a sample is one byte.
        w.U32(uint32_t(m_nAudioBytes));
        w.U32(m_nMaxAudioChunk ? m_nMaxAudioChunk : 4096);
        w.U32(0xFFFFFFFFu);
        w.U32(1);  // sample size
        w.Zeros(8);
        w.U32(Fcc("strf"));
        w.U32(18);
        w.U16(1);  // PCM
        w.U16(1);  // mono
        w.U32(uint32_t(m_Audio.nSampleRate));
        w.U32(uint32_t(m_Audio.nSampleRate));
        w.U16(1);   // block align
        w.U16(8);   // bits per sample
        w.U16(0);   // extra size
    }
    w.U32(Fcc("LIST"));
    w.U32(uint32_t(moviBytes));
    w.U32(Fcc("movi"));
    // Data() returns a reference, so without the move the buffer would be copied.
    return std::move(w.Data());
}

bool CAviWriter::Open(const std::string& path, const AviVideoFormat& video, const AviAudioFormat* audio,
                      std::string* error) {
    Discard();
    // The 4096 cap keeps a raw frame at 50,331,648 bytes or less, well inside 32 bits, and lets
    // both sides fit the 16-bit frame rectangle.
    if (video.nWidth <= 0 || video.nHeight <= 0 || video.nWidth > 4096 || video.nHeight > 4096 || video.nRate <= 0) {
        if (error) *error = "bad video format";
        return false;
    }
    m_strPath = path;
    m_Video = video;
    m_bAudio = audio != nullptr;
    if (audio) m_Audio = *audio;
    m_nFileBytes = 0;
    m_nFrames = 0;
    m_nAudioBytes = 0;
    m_nMaxVideoChunk = m_nMaxAudioChunk = 0;
    m_bFailed = false;
    m_Index.clear();
    m_LastFrame.clear();
    std::vector<char> tmpl(path.begin(), path.end());
    const char suffix[] = ".part-XXXXXX";
    // sizeof counts the terminating null too, which mkostemp needs; it replaces the X characters
    // in place.
    tmpl.insert(tmpl.end(), suffix, suffix + sizeof(suffix));
    m_nFd = ::mkostemp(tmpl.data(), O_CLOEXEC);
    if (m_nFd < 0) {
        if (error) *error = std::strerror(errno);
        return false;
    }
    m_strTempPath = tmpl.data();
    std::vector<uint8_t> h = Headers();
    // The headers end with the 'movi' fourcc, so its offset is 4 less than their length: 220
    // without audio, 322 with it.
    m_nMoviStart = h.size() - 4;
    if (!Put(h.data(), h.size())) {
        if (error) *error = "write failed";
        Discard();
        return false;
    }
    return true;
}

bool CAviWriter::Chunk(uint32_t fcc, const uint8_t* p, size_t n, uint32_t flags) {
    if (m_nFd < 0 || m_bFailed || n > 0x7FFFFFFF) return false;
    const uint64_t at = m_nFileBytes;
    uint8_t head[8];
    StoreLE32(head, fcc);
    StoreLE32(head + 4, uint32_t(n));
    static const uint8_t pad = 0;
    // Chunks start on even offsets: 5 data bytes take 8 + 5 + 1 = 14, while the stored size stays
    // 5.
    if (!Put(head, 8) || (n && !Put(p, n)) || ((n & 1) && !Put(&pad, 1))) return false;
    // Entered only after all writes succeed. The first chunk's offset is 4, just behind the
    // fourcc.
    m_Index.push_back({fcc, flags, uint32_t(at - m_nMoviStart), uint32_t(n)});
    return true;
}

bool CAviWriter::WriteFrame(const uint8_t* bgr24) {
    const size_t raw = FrameBytes(m_Video);
    if (m_Video.codec == AviCodec::MotionJpeg) {
        if (!EncodeJpeg(bgr24, m_Video.nWidth, m_Video.nHeight, raw / size_t(m_Video.nHeight), m_Video.nJpegQuality,
                        m_Jpeg)) {
            m_bFailed = true;
            return false;
        }
        // The swap keeps the new bytes for RepeatFrame and hands the old buffer to the next
        // encode.
        m_LastFrame.swap(m_Jpeg);
    } else {
        m_LastFrame.assign(bgr24, bgr24 + raw);
    }
    return RepeatFrame();
}

bool CAviWriter::RepeatFrame() {
    // Empty until the first WriteFrame after Open, so a repeat cannot come first.
    if (m_LastFrame.empty()) return false;
    const uint32_t fcc = m_Video.codec == AviCodec::MotionJpeg ? Fcc("00dc") : Fcc("00db");
    if (!Chunk(fcc, m_LastFrame.data(), m_LastFrame.size(), AVIIF_KEYFRAME)) return false;
    ++m_nFrames;
    if (m_LastFrame.size() > m_nMaxVideoChunk) m_nMaxVideoChunk = uint32_t(m_LastFrame.size());
    return true;
}

bool CAviWriter::WriteAudio(const uint8_t* samples, size_t n) {
    // An empty block writes no chunk and counts as success if the stream exists.
    if (!m_bAudio || n == 0) return m_bAudio;
    if (!Chunk(Fcc("01wb"), samples, n, AVIIF_KEYFRAME)) return false;
    m_nAudioBytes += n;
    if (n > m_nMaxAudioChunk) m_nMaxAudioChunk = uint32_t(n);
    return true;
}

bool CAviWriter::Finish(std::string* error) {
    if (m_nFd < 0) return false;
    auto fail = [&](const char* why) {
        if (error) *error = why;
        Discard();
        return false;
    };
    if (m_bFailed) return fail("write failed");
    ByteWriter idx;
    idx.U32(Fcc("idx1"));
    idx.U32(uint32_t(16 * m_Index.size()));
    for (const IndexEntry& e : m_Index) {
        idx.U32(e.fcc);
        idx.U32(e.flags);
        idx.U32(e.offset);
        idx.U32(e.size);
    }
    const uint64_t moviEnd = m_nFileBytes;
    if (!Put(idx.Data().data(), idx.Size())) return fail("write failed");
    // The header sizes are those of everything before the index.
    const uint64_t total = m_nFileBytes;
    // Headers adds the index size itself, so it must see the length before the index; with the
    // total, RIFF would count it twice and 'movi' would take it in.
    m_nFileBytes = moviEnd;
    std::vector<uint8_t> h = Headers();
    m_nFileBytes = total;
    if (!PutAt(0, h.data(), h.size())) return fail("write failed");
    // EINVAL means the file does not support syncing, which is tolerated.
    if (::fdatasync(m_nFd) != 0 && errno != EINVAL) return fail("flush failed");
    if (::close(m_nFd) != 0) {
        // The descriptor must not be closed again after a failed close. With it at -1 Discard
        // would do nothing, so the temporary file is removed here.
        m_nFd = -1;
        ::unlink(m_strTempPath.c_str());
        if (error) *error = "close failed";
        return false;
    }
    m_nFd = -1;
    if (::rename(m_strTempPath.c_str(), m_strPath.c_str()) != 0) {
        ::unlink(m_strTempPath.c_str());
        if (error) *error = std::strerror(errno);
        return false;
    }
    return true;
}
