#pragma once
// ".601" still files: a 4-byte flags word and one compressed video field.
#include <cstdint>
#include <string>
#include <vector>

struct StillImageHeader {
    static constexpr uint32_t PAL = 1u << 0;
    static constexpr uint32_t DIVIDED = 1u << 16;
    static constexpr uint32_t RIGHT_HALF = 1u << 17;
    static constexpr uint32_t TYPE_1610 = 10;  // top byte

    int nModelCode = 1600;
    bool bPal = false;
    bool bDivided = false;
    bool bRight = false;

    static StillImageHeader FromFlags(uint32_t flags);
    int Width() const { return nModelCode == 1610 ? 704 : 680; }
    int Height() const { return bPal ? 281 : 236; }
    // The buffer the field is read into: one decoded picture's bytes.
    size_t BufferBytes() const { return size_t(Width()) * size_t(Height()) * 4; }
};

enum class StillLoad {
    Ok,
    CannotOpen,  // nothing shown, no message
    Refused,     // truncated, empty or larger than the picture buffer: the decode message
};

struct StillImage {
    StillImageHeader header;
    std::vector<uint8_t> field;
};

// Reads the file whole; the field must begin with the field delimiter and a
// parity word and fit the picture buffer.
StillLoad LoadStillImage(const std::string& path, StillImage& out);
StillLoad ParseStillImage(const uint8_t* data, size_t size, StillImage& out);
