// What a click on the screen hits: one hit-test by the grid's own cells,
// the live channel of a cell, the thumbnail grid and the search area.
#include <gtest/gtest.h>

#include "tests/video/FakeScreenOwner.h"
#include "video/ScreenMouse.h"

TEST(ScreenHitTest, PointsMapToTheirCellAndNeverBeyondTheGrid) {
    CScreenLayout l;
    l.SetClientSize(803, 16 + 601);
    l.SetDivision(16);
    struct Case {
        int x, y, cell;
    } cases[] = {
        {802, 616, 15},  // lower right of a 4 x 4 split
        {0, 16, 0},      {0, 15, -1},  // the strip is no cell
        {200, 16 + 150, 4},            // the first pixel row of the second row
        {200, 16 + 149, 0},  {803, 100, -1}, {-1, 100, -1}, {400, 617, -1},
    };
    for (const Case& c : cases) EXPECT_EQ(ScreenCellAt(l, c.x, c.y), c.cell) << c.x << "," << c.y;
    // A screen smaller than the split: no division by a width of 0, no column = split.
    l.SetClientSize(5, 16 + 5);
    l.SetDivision(64);
    for (int x = 0; x < 5; ++x)
        for (int y = 16; y < 21; ++y) {
            const int cell = ScreenCellAt(l, x, y);
            EXPECT_GE(cell, 0);
            EXPECT_LT(cell, 64);
        }
}

TEST(ScreenHitTest, LiveChannelOfACell) {
    FakeScreenOwner owner;
    owner.m_Units = {{true, 0xFFFB, 1610}, {false, 0xFFFF, 1610}};  // unit 0: channel 2 hidden
    CScreenLayout l;
    l.SetClientSize(800, 16 + 600);
    l.SetDivision(16);
    l.InitScreen(owner, 0, 0);
    const int cell3 = l.GetUnitScreenPosition(0, 3);
    ASSERT_GE(cell3, 0);
    // The search goes on past the hidden channel 2 to channel 3.
    LiveChannelHit hit = FindLiveChannel(owner, l, cell3, false);
    EXPECT_EQ(hit.nUnit, 0);
    EXPECT_EQ(hit.nChannel, 3);
    // A cell nobody shows, and a cell of a unit no longer live for the focus click.
    EXPECT_FALSE(FindLiveChannel(owner, l, 15, true).Found());
    owner.m_Units[0].bLive = false;
    EXPECT_FALSE(FindLiveChannel(owner, l, cell3, true).Found());
    EXPECT_TRUE(FindLiveChannel(owner, l, cell3, false).Found());
}

TEST(ScreenHitTest, ThumbnailsAndSearchAreas) {
    const std::pair<int, int> thumbs[] = {{64, 8}, {36, 6}, {16, 4}, {9, 3}, {4, 2}, {1, 2}};
    for (auto [d, m] : thumbs) EXPECT_EQ(ThumbnailsPerRow(d), m) << d;
    CellRect area;
    EXPECT_FALSE(MakeSearchArea({100, 100, 110, 150}, 800, 616, area)) << "10 pixels wide is too small";
    EXPECT_FALSE(MakeSearchArea({100, 100, 150, 110}, 800, 616, area));
    ASSERT_TRUE(MakeSearchArea({150, 150, 100, 2}, 800, 616, area));  // dragged up into the strip
    EXPECT_EQ(area.top, 16);
    EXPECT_EQ(area.left, 100);
    EXPECT_EQ(area.bottom, 150);
    ASSERT_TRUE(MakeSearchArea({700, 500, 900, 700}, 800, 616, area));
    EXPECT_EQ(area.right, 800);
    EXPECT_EQ(area.bottom, 616);
}
