#pragma once
// Our own AVI (RIFF) writer: one 'hdrl' with a video stream of 24-bit frames
// and an optional 8-bit mono PCM stream, the chunks in 'movi', and an 'idx1'
// that covers every chunk. The file is written beside its target under a
// temporary name and renamed over it only when it is complete, so a failed or
// cancelled part never leaves a half-written movie; every size is 32 bits, so
// callers keep a part well below 2 GB (the exports split at 600,000,000 bytes).
#include <cstdint>
#include <string>
#include <vector>

// The two entries of the codec chooser.
enum class AviCodec { Uncompressed, MotionJpeg };

struct AviVideoFormat {
    int nWidth = 320;
    int nHeight = 240;           // rows bottom-up, as in a BITMAPINFOHEADER with positive height
    int nRate = 30;              // frames per second (scale 1)
    AviCodec codec = AviCodec::Uncompressed;
    int nJpegQuality = 90;
};

struct AviAudioFormat {
    int nSampleRate = 8000;      // 8-bit mono PCM, one byte a sample
};

class CAviWriter {
public:
    CAviWriter() = default;
    ~CAviWriter();  // an unfinished part is discarded
    CAviWriter(const CAviWriter&) = delete;
    CAviWriter& operator=(const CAviWriter&) = delete;

    // Creates the part's temporary file in the target's folder. audio null: no audio stream.
    bool Open(const std::string& path, const AviVideoFormat& video, const AviAudioFormat* audio,
              std::string* error = nullptr);
    bool IsOpen() const { return m_nFd >= 0; }

    // One frame: nHeight rows of Rgb24RowBytes(nWidth, true) bytes, bottom row
    // first, bytes blue, green, red. Every frame is a key frame.
    bool WriteFrame(const uint8_t* bgr24);
    // The frame written last once more (the same chunk bytes); false when none.
    bool RepeatFrame();
    // One audio chunk of 8-bit samples; false without an audio stream.
    bool WriteAudio(const uint8_t* samples, size_t n);

    // Bytes the file holds so far (headers, chunks; the index comes on top).
    uint64_t FileBytes() const { return m_nFileBytes; }
    uint32_t FrameCount() const { return m_nFrames; }
    uint64_t AudioBytes() const { return m_nAudioBytes; }
    bool HasAudio() const { return m_bAudio; }
    bool HasFailed() const { return m_bFailed; }
    const std::string& Path() const { return m_strPath; }

    // Writes the index and the final headers and renames the file over its
    // target. False (and nothing left behind) on any write failure.
    bool Finish(std::string* error = nullptr);
    // Removes the unfinished part.
    void Discard();

    // Raw frame bytes for a format (row padding included).
    static size_t FrameBytes(const AviVideoFormat& v);

private:
    struct IndexEntry {
        uint32_t fcc;
        uint32_t flags;
        uint32_t offset;  // from the 'movi' fourcc
        uint32_t size;
    };
    bool Put(const void* p, size_t n);
    bool PutAt(uint64_t at, const void* p, size_t n);
    bool Chunk(uint32_t fcc, const uint8_t* p, size_t n, uint32_t flags);
    std::vector<uint8_t> Headers() const;
    void Close();

    int m_nFd = -1;
    std::string m_strPath, m_strTempPath;
    AviVideoFormat m_Video;
    bool m_bAudio = false;
    AviAudioFormat m_Audio;
    uint64_t m_nFileBytes = 0;
    uint64_t m_nMoviStart = 0;  // offset of the 'movi' fourcc
    uint32_t m_nFrames = 0;
    uint64_t m_nAudioBytes = 0;
    uint32_t m_nMaxVideoChunk = 0, m_nMaxAudioChunk = 0;
    bool m_bFailed = false;
    std::vector<IndexEntry> m_Index;
    std::vector<uint8_t> m_LastFrame;  // chunk bytes of the last frame
    std::vector<uint8_t> m_Jpeg;
};
