#pragma once
// Writes one still picture as a baseline JPEG file through libjpeg. Every
// library error comes back as a failed write: the program never ends on one,
// and a file that was not written completely is removed.
#include <cstdint>
#include <string>

class CJpegFile {
public:
    CJpegFile() = default;
    virtual ~CJpegFile() = default;

    // pixels: height rows, top row first, width x 3 bytes each (red, green,
    // blue), no padding; bytes must hold at least that. Quality 0..100.
    bool WriteJpegFile(const std::string& path, const uint8_t* pixels, size_t bytes, int quality, int width,
                       int height);
};
