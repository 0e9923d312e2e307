// The cell scaler against a plain nearest-neighbour reference, and the
// screen's cached texts against Qt's own blending of the same picture.
#include <gtest/gtest.h>

#include <QApplication>
#include <QFont>
#include <QImage>
#include <QPainter>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "video/PictureScaler.h"
#include "video/ui/ShadowTextCache.h"
#include "tests/common/TestApplication.h"

namespace {

// Column tx of w shows src.x + tx * src.width / w; row ty of h shows picture
// row src.y + ty * src.height / h from the top.
uint32_t Reference(const ScalePicture& pic, const SourceRect& src, int w, int h, int tx, int ty) {
    const int sx = src.x + static_cast<int>(static_cast<long long>(tx) * src.width / w);
    const int sy = src.y + static_cast<int>(static_cast<long long>(ty) * src.height / h);
    const int row = pic.bBottomUp ? pic.nHeight - 1 - sy : sy;
    return pic.pBits[static_cast<size_t>(row) * pic.nStride + sx] | 0xFF000000u;
}

struct Case {
    int nPicWidth, nPicHeight;
    bool bBottomUp;
    SourceRect src;
    int x, y, w, h;  // target rectangle, maybe partly outside the target
};

TEST(PictureScaler, EveryPixelIsTheNearestSourcePixel) {
    const Case cases[] = {
        {704, 281, true, {0, 0, 684, 281}, 1, 17, 238, 131},    // a 64-pane cell
        {704, 281, true, {352, 0, 332, 281}, 3, 5, 238, 131},   // right half of a dual field
        {704, 281, true, {0, 0, 332, 281}, 0, 0, 99, 77},       // left half, odd size
        {680, 281, true, {0, 0, 660, 281}, 7, 2, 959, 531},     // a 4-pane cell, larger than the picture
        {680, 236, true, {340, 0, 324, 236}, 2, 9, 265, 197},   // NTSC right half
        {704, 236, false, {0, 0, 688, 236}, 5, 3, 1, 1},        // one pixel
        {704, 281, false, {0, 0, 704, 281}, 0, 0, 301, 121},    // top-down picture (a logo)
        {704, 281, true, {0, 0, 684, 281}, -20, -7, 238, 131},  // clipped on the left and top
        {704, 281, true, {0, 0, 684, 281}, 900, 400, 238, 131}, // clipped on the right and bottom
    };
    std::vector<uint32_t> bits(704 * 281);
    for (size_t i = 0; i < bits.size(); ++i) bits[i] = static_cast<uint32_t>(i * 2654435761u) & 0xFFFFFFu;
    for (const Case& c : cases) {
        ScalePicture pic;
        pic.pBits = bits.data();
        pic.nWidth = c.nPicWidth;
        pic.nHeight = c.nPicHeight;
        pic.nStride = c.nPicWidth;
        pic.bBottomUp = c.bBottomUp;
        const int W = 1000, H = 560;
        const uint32_t kUntouched = 0x12345678u;
        std::vector<uint32_t> target(static_cast<size_t>(W) * H, kUntouched);
        ScaleTarget dst{target.data(), W, H, W};
        CPictureScaler scaler;
        // Twice: the second run uses the kept maps.
        for (int pass = 0; pass < 2; ++pass) {
            scaler.Scale(pic, c.src, dst, c.x, c.y, c.w, c.h);
            int nWrong = 0;
            for (int ty = 0; ty < H; ++ty)
                for (int tx = 0; tx < W; ++tx) {
                    const bool bInside = tx >= c.x && tx < c.x + c.w && ty >= c.y && ty < c.y + c.h;
                    const uint32_t want =
                        bInside ? Reference(pic, c.src, c.w, c.h, tx - c.x, ty - c.y) : kUntouched;
                    if (target[static_cast<size_t>(ty) * W + tx] != want) ++nWrong;
                }
            EXPECT_EQ(nWrong, 0) << c.w << " x " << c.h << " at (" << c.x << ", " << c.y << ") from "
                                 << c.src.x << "+" << c.src.width << ", pass " << pass;
        }
    }
}

TEST(PictureScaler, KeptMapsFollowTheSizeAndFormat) {
    // Alternating cell sizes and picture formats must not reuse a wrong map.
    std::vector<uint32_t> bits(704 * 281);
    for (size_t i = 0; i < bits.size(); ++i) bits[i] = static_cast<uint32_t>(i);
    std::vector<uint32_t> target(400 * 300, 0);
    ScaleTarget dst{target.data(), 400, 300, 400};
    CPictureScaler scaler;
    const int sizes[][2] = {{240, 133}, {239, 133}, {240, 132}, {100, 50}, {241, 134}, {240, 133}};
    for (int round = 0; round < 3; ++round)
        for (const auto& sz : sizes)
            for (int w : {704, 680}) {
                ScalePicture pic{bits.data(), w, round == 1 ? 236 : 281, w, true};
                const SourceRect src{0, 0, w - 20, pic.nHeight};
                scaler.Scale(pic, src, dst, 0, 0, sz[0], sz[1]);
                for (int ty : {0, sz[1] / 2, sz[1] - 1})
                    for (int tx : {0, sz[0] / 3, sz[0] - 1})
                        ASSERT_EQ(target[static_cast<size_t>(ty) * 400 + tx], Reference(pic, src, sz[0], sz[1], tx, ty))
                            << sz[0] << " x " << sz[1] << " width " << w;
            }
}

TEST(PictureScaler, EmptyRectanglesDrawNothing) {
    std::vector<uint32_t> bits(16, 0xFFFFFF);
    std::vector<uint32_t> target(100, 7);
    ScaleTarget dst{target.data(), 10, 10, 10};
    CPictureScaler scaler;
    ScalePicture pic{bits.data(), 4, 4, 4, true};
    scaler.Scale(pic, {0, 0, 0, 4}, dst, 0, 0, 5, 5);
    scaler.Scale(pic, {0, 0, 4, 4}, dst, 0, 0, 0, 5);
    scaler.Scale(pic, {0, 0, 4, 4}, dst, 10, 0, 5, 5);
    scaler.Scale(pic, {0, 0, 4, 4}, dst, -5, -5, 5, 5);
    ScalePicture none{nullptr, 4, 4, 4, true};
    scaler.Scale(none, {0, 0, 4, 4}, dst, 0, 0, 5, 5);
    for (uint32_t v : target) ASSERT_EQ(v, 7u);
}

TEST(ShadowTextCache, BlendsAsThePainterDraws) {
    App();
    QFont title(QStringLiteral("Tahoma"));
    title.setPixelSize(14);
    title.setWeight(static_cast<QFont::Weight>(600));
    title.setUnderline(true);
    QFont date(QStringLiteral("Arial"));
    date.setPixelSize(19);
    date.setWeight(QFont::Bold);
    // A busy background, so every blend weight meets many colours.
    QImage back(300, 60, QImage::Format_RGB32);
    for (int y = 0; y < back.height(); ++y)
        for (int x = 0; x < back.width(); ++x) back.setPixel(x, y, qRgb(x * 7 % 256, y * 11 % 256, (x * y) % 256));
    CShadowTextCache cache;
    struct Item {
        int nFont;
        const QFont* pFont;
        QRgb colour;
        std::string text;
        int x, y;
    } items[] = {{1, &title, qRgb(255, 255, 255), "Camera 12", 10, 4},
                 {2, &title, qRgb(0, 200, 0), "Alarm", 120, 20},
                 {3, &date, qRgb(255, 255, 255), "2024/03/05   07:08:09", 40, 30},
                 {1, &title, qRgb(255, 0, 0), "Rec", 280, 50}};  // clipped at the right and bottom
    QImage mine = back.copy();
    QImage painted = back.copy();
    QPainter p(&painted);
    for (const Item& it : items) {
        const CShadowTextCache::Text& t = cache.Get(it.nFont, *it.pFont, it.colour, it.text, true);
        const QRect box = CShadowTextCache::Blend(mine, it.x, it.y, t);
        EXPECT_EQ(box, QRect(QPoint(it.x, it.y), t.image.size()));
        p.drawImage(it.x, it.y, t.image);
    }
    p.end();
    int nOff = 0;
    for (int y = 0; y < back.height(); ++y)
        for (int x = 0; x < back.width(); ++x) {
            const QRgb a = mine.pixel(x, y), b = painted.pixel(x, y);
            // Rounding may differ by one step between painter back ends.
            if (std::abs(qRed(a) - qRed(b)) > 1 || std::abs(qGreen(a) - qGreen(b)) > 1 ||
                std::abs(qBlue(a) - qBlue(b)) > 1 || qAlpha(a) != 255)
                ++nOff;
        }
    EXPECT_EQ(nOff, 0);
    EXPECT_NE(mine, back) << "the texts were drawn";
    // The same key gives the same picture; another colour another one.
    EXPECT_EQ(&cache.Get(1, title, qRgb(255, 255, 255), "Camera 12", true), &cache.Get(1, title, qRgb(255, 255, 255), "Camera 12", true));
    EXPECT_NE(&cache.Get(1, title, qRgb(255, 255, 255), "Camera 12", true), &cache.Get(1, title, qRgb(255, 0, 0), "Camera 12", true));
}

TEST(ShadowTextCache, SkippedRectangleAndBound) {
    App();
    QFont f(QStringLiteral("Arial"));
    f.setPixelSize(19);
    CShadowTextCache cache;
    QImage img(200, 30, QImage::Format_RGB32);
    img.fill(qRgb(0, 160, 230));
    const QImage before = img.copy();
    const CShadowTextCache::Text& t = cache.Get(0, f, qRgb(255, 255, 255), "12:34:56", false);
    const QRect skip(0, 0, 200, 30);
    CShadowTextCache::Blend(img, 5, 0, t, &skip);
    EXPECT_EQ(img, before) << "nothing inside the skipped rectangle changes";
    // Many distinct texts: the cache stays bounded and still answers.
    for (int i = 0; i < 2000; ++i) cache.Get(0, f, qRgb(255, 255, 255), std::to_string(i), false);
    EXPECT_LE(cache.Size(), 512u);
    EXPECT_FALSE(cache.Get(0, f, qRgb(255, 255, 255), "x", false).runs.empty());
}

}  // namespace
