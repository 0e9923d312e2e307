#include <gtest/gtest.h>

#include <vector>

#include "recorded/FrameOps.h"

namespace {
uint32_t Px(uint8_t b, uint8_t g, uint8_t r, uint8_t a = 0) {
    return uint32_t(b) | (uint32_t(g) << 8) | (uint32_t(r) << 16) | (uint32_t(a) << 24);
}
}  // namespace

TEST(FrameOps, SameSizeResizeIsTheIdentity) {
    std::vector<uint32_t> src(37 * 11), dst(src.size());
    for (size_t i = 0; i < src.size(); ++i) src[i] = uint32_t(i * 2654435761u);
    ResizeBilinear(37, 11, src.data(), dst.data(), 37, 11);
    EXPECT_EQ(src, dst);
}

TEST(FrameOps, EnlargedEdgeFadesTowardBlack) {
    // 2 x 1 to 4 x 1: positions 0, .5, 1, 1.5; the last blends with a black neighbour.
    std::vector<uint32_t> src = {Px(100, 100, 100), Px(200, 200, 200)}, dst(4);
    ResizeBilinear(2, 1, src.data(), dst.data(), 4, 1);
    EXPECT_EQ(dst, (std::vector<uint32_t>{Px(100, 100, 100), Px(150, 150, 150), Px(200, 200, 200), Px(100, 100, 100)}));
    // 352 x 281 to 640 x 480: the rightmost column is 0.55 of the last source column.
    std::vector<uint32_t> grey(352 * 281, Px(200, 200, 200)), big(640 * 480);
    ResizeBilinear(352, 281, grey.data(), big.data(), 640, 480);
    EXPECT_EQ(big[0], Px(200, 200, 200));
    const double fx = 639 / (640.0 / 352) - 351;
    const uint8_t edge = uint8_t(int((1 - fx) * 200));
    EXPECT_EQ(big[639] & 0xFF, edge);
    EXPECT_LT(int(edge), 200);
}

TEST(FrameOps, BlendAtTheTransparencyEnds) {
    const uint32_t p = Px(10, 20, 30, 40), q = Px(200, 150, 100, 0);
    EXPECT_EQ(BlendPixel(p, q), q);                                 // opaque glyph pixel replaces
    EXPECT_EQ(BlendPixel(p, Px(1, 2, 3, 255)), Px(10, 20, 30, 40));  // transparent leaves it
    EXPECT_EQ(BlendPixel(Px(1, 1, 1, 255), Px(9, 9, 9, 128)), Px(9, 9, 9, 128));  // picture byte 3 of 255
    // Half way: (p x t + q x (255 - t)) / 255, byte 3 p[3] x t / 255.
    EXPECT_EQ(BlendPixel(Px(0, 0, 0, 100), Px(255, 255, 255, 51)), Px(204, 204, 204, 20));
}

TEST(FrameOps, StampWidthsAndClipping) {
    std::vector<uint32_t> pic(400 * 20, 0);
    int pen = 0;
    ASSERT_TRUE(DrawTimeStamp(pic.data(), 400, 20, "1", pen));
    EXPECT_EQ(pen, 8);
    pen = 0;
    ASSERT_TRUE(DrawTimeStamp(pic.data(), 400, 20, "2006/03/04 05:06:07", pen));
    EXPECT_EQ(pen, 14 * 12 + 2 * 8 + 2 * 6 + 12);  // the widest stamp: 208 pixels
    pen = 0;
    EXPECT_FALSE(DrawTimeStamp(pic.data(), 400, 20, "12a", pen));
    // A stamp wider than the picture stops at its right edge and leaves the row above untouched.
    std::vector<uint32_t> narrow(60 * 15 + 60, 0x12345678u);
    pen = 0;
    ASSERT_TRUE(DrawTimeStamp(narrow.data(), 60, 15, "2006/03/04 05:06:07", pen));
    for (size_t i = 60 * 15; i < narrow.size(); ++i) ASSERT_EQ(narrow[i], 0x12345678u);
    // The glyph stands upright: its top row lands on picture row 13.
    const StampGlyph* g = GetStampGlyph('7');
    ASSERT_TRUE(g && g->nWidth == 12 && g->nHeight == 14);
    std::vector<uint32_t> one(12 * 14, Px(0, 0, 0));
    BlendGlyph(one.data(), 0, 12, 14, *g);
    for (int x = 0; x < 12; ++x) EXPECT_EQ(one[size_t(13 * 12 + x)], BlendPixel(Px(0, 0, 0), g->pPixels[x]));
}

TEST(FrameOps, TwentyFourBitRows) {
    struct Case {
        int width;
        bool pad;
        size_t row;
    } cases[] = {{320, true, 960}, {350, true, 1052}, {350, false, 1050}, {1, true, 4}};
    for (const Case& c : cases) EXPECT_EQ(Rgb24RowBytes(c.width, c.pad), c.row) << c.width;
    // Two rows of 2 pixels, flipped and padded: the second row comes first.
    std::vector<uint32_t> src = {Px(1, 2, 3, 9), Px(4, 5, 6, 9), Px(7, 8, 9, 9), Px(10, 11, 12, 9)};
    std::vector<uint8_t> dst(16, 0xEE);
    CopyRgb32ToRgb24(src.data(), 2, 2, dst.data(), true, true);
    EXPECT_EQ(dst, (std::vector<uint8_t>{7, 8, 9, 10, 11, 12, 0xEE, 0xEE, 1, 2, 3, 4, 5, 6, 0xEE, 0xEE}));
}

TEST(FrameOps, CopyPixelRectTakesTheRightHalf) {
    std::vector<uint32_t> src(8 * 3), dst(4 * 3, 0);
    for (size_t i = 0; i < src.size(); ++i) src[i] = uint32_t(i);
    CopyPixelRect(dst.data(), 0, 0, 4, 3, src.data(), 4, 0, 8);
    EXPECT_EQ(dst, (std::vector<uint32_t>{4, 5, 6, 7, 12, 13, 14, 15, 20, 21, 22, 23}));
}
