#include <gtest/gtest.h>

#include <vector>

#include "recorded/MotionDetector.h"

namespace {
// A 64 x 32 picture of 4 x 2 blocks of 16 x 16; each block's top-left word.
struct Picture {
    std::vector<uint32_t> words = std::vector<uint32_t>(64 * 32, 0);
    void Set(int block, uint8_t y, uint8_t u = 0, uint8_t v = 0) {
        const int bx = block % 4, by = block / 4;
        words[size_t(by * 16 * 64 + bx * 16)] = (uint32_t(y) << 24) | (uint32_t(v) << 16) | u;
    }
};

CMotionDetector Detector(const std::vector<uint8_t>& mask, double s = 3 * 0.2) {
    CMotionDetector d;
    d.Init(64, 32, 16, 16);
    d.Reset();
    d.SetSensitivity(s);
    d.SetAreaMask(mask.data());
    return d;
}
}  // namespace

TEST(MotionDetector, ThresholdsOfTheLevels) {
    struct Case {
        double s;
        int y, uv;
    } cases[] = {{1 * 0.2, 50, 25}, {2 * 0.2, 40, 20}, {3 * 0.2, 29, 14}, {4 * 0.2, 20, 10},
                 {5 * 0.2, 10, 5},  {-0.5, 60, 30},    {1.7, 10, 5}};
    for (const Case& c : cases) {
        CMotionDetector d;
        d.Init(64, 32, 16, 16);
        d.SetSensitivity(c.s);
        EXPECT_EQ(d.StepY(), c.y) << c.s;
        EXPECT_EQ(d.StepU(), c.uv) << c.s;
        EXPECT_EQ(d.StepV(), c.uv) << c.s;
    }
}

TEST(MotionDetector, DecisionTableAndEqualThreshold) {
    struct Case {
        int selected, changed;
        bool motion;
    } cases[] = {{1, 1, false}, {9, 1, false}, {9, 2, true},   {10, 5, false},
                 {10, 6, true}, {49, 6, true}, {50, 9, false}, {50, 10, true}};
    for (const Case& c : cases) {
        // Selected blocks in a grid of 100 x 1 blocks (1600 x 16 words).
        CMotionDetector d;
        d.Init(1600, 16, 16, 16);
        d.Reset();
        d.SetSensitivity(3 * 0.2);
        std::vector<uint8_t> mask(100, 0);
        for (int k = 0; k < c.selected; ++k) mask[size_t(k)] = 1;
        d.SetAreaMask(mask.data());
        std::vector<uint32_t> pic(1600 * 16, 0);
        const uint8_t* map = nullptr;
        EXPECT_FALSE(d.Test(pic.data(), &map));  // the reference
        for (int k = 0; k < c.changed; ++k) pic[size_t(k * 16)] = uint32_t(30) << 24;  // 30 > 29
        EXPECT_EQ(d.Test(pic.data(), &map), c.motion) << c.selected << " " << c.changed;
        EXPECT_EQ(map[0], 1);
    }
    // A difference equal to the threshold is no change; one more is.
    auto d = Detector({1, 1, 1, 0, 0, 0, 0, 0});
    Picture p;
    const uint8_t* map = nullptr;
    EXPECT_FALSE(d.Test(p.words.data(), &map));
    p.Set(0, 29, 14, 0);
    p.Set(1, 0, 0, 14);
    EXPECT_FALSE(d.Test(p.words.data(), &map));
    EXPECT_EQ(map[0] + map[1], 0);
    p.Set(0, 0, 15, 0);
    p.Set(1, 0, 0, 15);
    EXPECT_TRUE(d.Test(p.words.data(), &map));
}

TEST(MotionDetector, ReferenceMovesOnlyOnAHit) {
    auto d = Detector({1, 1, 1, 1, 0, 0, 0, 0});
    Picture p;
    const uint8_t* map = nullptr;
    p.Set(0, 200);
    EXPECT_FALSE(d.Test(p.words.data(), &map));  // the first picture is the reference, whatever it shows
    EXPECT_EQ(d.Reference()[0], 200);
    p.Set(0, 180);  // a small change: no hit, the reference stays
    EXPECT_FALSE(d.Test(p.words.data(), &map));
    EXPECT_EQ(d.Reference()[0], 200);
    p.Set(0, 100);
    p.Set(1, 100);
    EXPECT_TRUE(d.Test(p.words.data(), &map));
    EXPECT_EQ(d.Reference()[0], 100);
    EXPECT_FALSE(d.Test(p.words.data(), &map));  // the hit picture is the new reference
    // Unselected blocks never count; no selected block never fires.
    auto none = Detector(std::vector<uint8_t>(8, 0));
    Picture a, b;
    for (int k = 0; k < 8; ++k) b.Set(k, 255, 255, 255);
    EXPECT_FALSE(none.Test(a.words.data(), &map));
    EXPECT_FALSE(none.Test(b.words.data(), &map));
}

TEST(MotionDetector, RowStrideAndOriginSampleAWindow) {
    // The right half of 128-word rows, tested 64 words wide.
    CMotionDetector d;
    d.Init(64, 32, 16, 16, 128, 64);
    d.Reset();
    d.SetSensitivity(1.0);
    std::vector<uint8_t> mask(8, 1);
    d.SetAreaMask(mask.data());
    std::vector<uint32_t> pic(128 * 32, 0);
    const uint8_t* map = nullptr;
    EXPECT_FALSE(d.Test(pic.data(), &map));
    pic[16 * 128 + 64 + 16] = 0xFF000000u;  // block row 1, column 1 of the window
    pic[0] = 0xFF000000u;                    // the left half: not sampled
    pic[64] = 0xFF000000u;                   // block 0 of the window
    EXPECT_TRUE(d.Test(pic.data(), &map));
    EXPECT_EQ(std::vector<uint8_t>(map, map + 8), (std::vector<uint8_t>{1, 0, 0, 0, 0, 1, 0, 0}));
}
