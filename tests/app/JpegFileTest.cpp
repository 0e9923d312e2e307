// The JPEG still writer: what it writes reads back as the picture given, and
// a failed write returns, leaving no partial file.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <vector>
#include <unistd.h>

extern "C" {
#include <jpeglib.h>
}

#include "app/JpegFile.h"

namespace {
// The starting values are ones the test would reject: progressive is true and the colour space
// unknown. A field that Decode failed to fill cannot pass by accident.
struct Decoded {
    int width = 0, height = 0, components = 0;
    bool bProgressive = true;
    J_COLOR_SPACE space = JCS_UNKNOWN;
    std::vector<uint8_t> rgb;
};

bool Decode(const std::string& path, Decoded& out) {
    FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return false;
    jpeg_decompress_struct d;
    jpeg_error_mgr err;
    // libjpeg reports problems through d.err even while the decompressor is being created, so it
    // has to be set first.
    d.err = jpeg_std_error(&err);
    jpeg_create_decompress(&d);
    jpeg_stdio_src(&d, f);
    jpeg_read_header(&d, TRUE);
    out.components = d.num_components;
    out.space = d.jpeg_color_space;
    out.bProgressive = d.progressive_mode;
    // Reading the header sets a default output format, so RGB must be requested after that and
    // before decompression starts.
    d.out_color_space = JCS_RGB;
    jpeg_start_decompress(&d);
    out.width = static_cast<int>(d.output_width);
    out.height = static_cast<int>(d.output_height);
    // The output size is final only once decompression has started, so the buffer is sized here.
    out.rgb.resize(static_cast<size_t>(out.width) * out.height * 3);
    while (d.output_scanline < d.output_height) {
        // output_scanline goes up as rows are read, so it gives the place of the next row. Row 0
        // is the top of the picture.
        JSAMPROW row = out.rgb.data() + static_cast<size_t>(d.output_scanline) * out.width * 3;
        jpeg_read_scanlines(&d, &row, 1);
    }
    // libjpeg accepts this call only after the last row has been read. The file is closed last
    // because the decompressor reads from it.
    jpeg_finish_decompress(&d);
    jpeg_destroy_decompress(&d);
    std::fclose(f);
    return true;
}

// Red top half, blue bottom half.
std::vector<uint8_t> RedOverBlue(int w, int h) {
    std::vector<uint8_t> px(static_cast<size_t>(w) * h * 3);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            // Three bytes per pixel, row after row. Green is never set and keeps the zero the
            // vector starts with. At 320 by 240, rows 0 to 119 are red and the rest blue.
            uint8_t* p = &px[(static_cast<size_t>(y) * w + x) * 3];
            p[0] = y < h / 2 ? 255 : 0;
            p[2] = y < h / 2 ? 0 : 255;
        }
    return px;
}

// The process id keeps test runs at the same time apart. Each call gives the same path and creates
// the folder again if it was removed.
std::filesystem::path TempDir() {
    auto dir = std::filesystem::temp_directory_path() / ("jpegtest-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    return dir;
}
}  // namespace

TEST(JpegFile, WritesBaselineRgbTopRowFirst) {
    const auto path = (TempDir() / "still.jpeg").string();
    const auto px = RedOverBlue(320, 240);
    ASSERT_TRUE(CJpegFile().WriteJpegFile(path, px.data(), px.size(), 100, 320, 240));
    Decoded d;
    ASSERT_TRUE(Decode(path, d));
    EXPECT_EQ(d.width, 320);
    EXPECT_EQ(d.height, 240);
    EXPECT_EQ(d.components, 3);
    // The input is RGB, but the file must hold the usual JPEG colour space, which ordinary viewers
    // expect.
    EXPECT_EQ(d.space, JCS_YCbCr);
    EXPECT_FALSE(d.bProgressive);
    // Samples row 10 and row 230 in the middle column, far from the colour edge at row 120. JPEG
    // is lossy, so the checks allow a margin instead of asking for exactly 255 and 0.
    const uint8_t* top = &d.rgb[(10 * 320 + 160) * 3];
    const uint8_t* bottom = &d.rgb[(230 * 320 + 160) * 3];
    EXPECT_GT(top[0], 200);
    EXPECT_LT(top[2], 60);
    EXPECT_GT(bottom[2], 200);
    EXPECT_LT(bottom[0], 60);
    std::filesystem::remove_all(TempDir());
}

TEST(JpegFile, FailedWritesReturnAndLeaveNoFile) {
    const auto px = RedOverBlue(320, 240);
    CJpegFile jpeg;
    const auto missing = TempDir() / "no-such-folder" / "still.jpeg";
    EXPECT_FALSE(jpeg.WriteJpegFile(missing.string(), px.data(), px.size(), 100, 320, 240));
    EXPECT_FALSE(std::filesystem::exists(missing));
    // A full disk: the error comes from libjpeg's own writes or from the flush.
    if (std::filesystem::exists("/dev/full")) {
        // This Linux device can be opened, but writing to it fails as on a full disk.
        EXPECT_FALSE(jpeg.WriteJpegFile("/dev/full", px.data(), px.size(), 100, 320, 240));
        // Clearing up after a failed write must not delete a path that is a device.
        EXPECT_TRUE(std::filesystem::exists("/dev/full"));
    }
    // Fewer bytes than the size says: refused before anything is opened.
    const auto shortPath = TempDir() / "short.jpeg";
    // The picture needs 320 * 240 * 3 = 230400 bytes, and one byte less is already too few.
    EXPECT_FALSE(jpeg.WriteJpegFile(shortPath.string(), px.data(), px.size() - 1, 100, 320, 240));
    EXPECT_FALSE(std::filesystem::exists(shortPath));
    std::filesystem::remove_all(TempDir());
}
