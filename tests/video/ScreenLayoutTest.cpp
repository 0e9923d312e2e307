/*
 * Checks the screen's arithmetic and texts without a window: rounding, cell rectangles, the part
 * of a picture to show, the maps from channel to cell, and the date, title and status strings. The
 * map tests fill a FakeScreenOwner, let InitScreen or InitPlaybackScreen build a map, move
 * channels about and look their cells up again. The stored map and the visible division are
 * separate, so a lookup can answer -1 for a channel that still has a cell in the map.
 */
#include <gtest/gtest.h>

#include "tests/video/FakeScreenOwner.h"
#include "video/ScreenLayout.h"
#include "video/ScreenText.h"

namespace {

// Each mix of signs has a case because rounding by adding half the divisor is right only when the
// quotient is positive: 2.5 must become 3 and -2.5 must become -3. -1 is the answer for a zero
// divisor and for a result that does not fit an int.
TEST(ScreenLayout, MulDivRoundsHalfAwayFromZero) {
    struct Case {
        int a, b, c, want;
    };
    const Case cases[] = {
        {1, 803, 4, 201},  // 200.75
        {2, 803, 4, 402},  // 401.5 rounds up
        {3, 803, 4, 602},  // 602.25
        {1, 5, 2, 3},      // 2.5
        {-1, 5, 2, -3},    // -2.5 away from zero
        {1, -5, 2, -3},
        {-1, -5, 2, 3},
        {1, 5, -2, -3},
        {7, 3, 3, 7},
        {0, 100, 7, 0},
        {1, 1, 3, 0},                  // 0.33
        {2, 1, 3, 1},                  // 0.67
        {1, 5, 0, -1},                 // no divisor
        {65536, 65536, 1, -1},         // does not fit
        {65536, 65536, 65536, 65536},  // the product needs 64 bits
    };
    for (const Case& c : cases) EXPECT_EQ(MulDiv(c.a, c.b, c.c), c.want) << c.a << "*" << c.b << "/" << c.c;
}

// The valid counts are 1, 4, 9, 16, 36 and 64; 25 gives 0 although it is a square.
TEST(ScreenLayout, CellsPerRowAndDivision) {
    const int counts[][2] = {{1, 1}, {4, 2}, {9, 3}, {16, 4}, {36, 6}, {64, 8}, {5, 0}, {0, 0}, {25, 0}};
    for (const auto& c : counts) EXPECT_EQ(CScreenLayout::CellsPerRow(c[0]), c[1]) << c[0];
    CScreenLayout l;
    EXPECT_EQ(l.GetDivision(), 16);
    EXPECT_EQ(l.GetCellsPerRow(), 4);
    l.SetDivision(36);
    EXPECT_EQ(l.GetCellsPerRow(), 6);
    l.SetDivision(5);
    EXPECT_EQ(l.GetCellsPerRow(), 6) << "an unknown count keeps the old row count";
}

// The top 16 rows are the date strip, so the cells share 803 by 601. Each edge is rounded from the
// full size and not added up from a rounded cell width, so neighbours share an edge and the last
// one ends exactly at 803. Four columns of 201 would end at 804.
TEST(ScreenLayout, CellsTileUnevenSizesWithoutGapsOrOverlap) {
    CScreenLayout l;
    l.SetClientSize(803, 16 + 601);
    for (int n : {1, 2, 3, 4, 6, 8}) {
        int prevRight = 0;
        for (int c = 0; c < n; ++c) {
            CellRect r = l.GetCellRect(n, 0, c);
            EXPECT_EQ(r.left, prevRight);
            prevRight = r.right;
        }
        EXPECT_EQ(prevRight, 803);
        int prevBottom = 16;
        for (int row = 0; row < n; ++row) {
            CellRect r = l.GetCellRect(n, row, 0);
            EXPECT_EQ(r.top, prevBottom);
            prevBottom = r.bottom;
        }
        EXPECT_EQ(prevBottom, 16 + 601);
    }
    // 803 / 4 = 200.75: columns at 0, 201, 402 (401.5 rounds up), 602, 803.
    CellRect r = l.GetCellRectOfIndex(4, 6);  // row 1, column 2
    EXPECT_EQ(r.left, 402);
    EXPECT_EQ(r.right, 602);
    EXPECT_EQ(r.top, 16 + 150);     // 150.25
    EXPECT_EQ(r.bottom, 16 + 301);  // 300.5
    // Inner takes one pixel off at the edges, which moves left from 402 to 403 and bottom from 317
    // to 316.
    CellRect in = CScreenLayout::Inner(r);
    EXPECT_EQ(in.left, 403);
    EXPECT_EQ(in.bottom, 16 + 300);
    l.SetDivision(16);
    // The left edge belongs to a cell and the right edge to its neighbour: x 402 is in cell 6 and
    // x 401 in cell 5.
    EXPECT_EQ(l.CellAt(402, 16 + 150), 6);
    EXPECT_EQ(l.CellAt(401, 16 + 150), 5);
    EXPECT_EQ(l.CellAt(10, 5), -1) << "the date strip is no cell";
}

// The crop takes 20 columns off in PAL and 16 in NTSC, from a half picture as well as from a full
// one. Model 1610 has 704 columns, so its right half starts at 352 and keeps 332. Models 1600 and
// 900 work out from 680: 680 - 20 is 660, and 340 - 16 is 324. The height depends on the standard
// alone, 281 or 236.
TEST(ScreenLayout, SourceRectangleCropsByStandard) {
    CScreenLayout l;
    struct Case {
        int model, pal, dual, right;
        bool crop;
        int x, w, h;
    };
    const Case cases[] = {
        {1610, 1, 0, 0, true, 0, 684, 281},  // PAL 704 loses 20
        {1610, 0, 0, 0, true, 0, 688, 236},  // NTSC loses 16
        {1600, 1, 0, 0, true, 0, 660, 281},    {900, 0, 1, 0, true, 0, 324, 236},
        {1610, 1, 1, 1, true, 352, 332, 281},  // x 352 to 683
        {1610, 1, 1, 1, false, 352, 352, 281}, {1610, 0, 0, 0, false, 0, 704, 236},
    };
    for (const Case& c : cases) {
        l.SetImageFormat(c.model, c.pal);
        SourceRect s = l.GetSourceRect(c.dual, c.right, c.crop);
        EXPECT_EQ(s.x, c.x);
        EXPECT_EQ(s.width, c.w);
        EXPECT_EQ(s.height, c.h);
        EXPECT_EQ(s.y, 0);
    }
}

class CellMapTest : public ::testing::Test {
protected:
    FakeScreenOwner owner;
    CScreenLayout l;
};

// The start unit comes first, from channel 5 upwards and then round to the start: 5, 7, 2 take
// cells 0 to 2. Unit 0 follows with cells 3 to 5, unit 2 is skipped as not live, and the nine
// channels of unit 3 take cells 6 to 14. Channels whose mask bit is clear, such as channel 3 of
// unit 1, get no cell.
TEST_F(CellMapTest, InitScreenStartsAtTheChannelAndWrapsThenAddsOtherLiveUnits) {
    owner.m_Units = {
        {true, 0x0007, 1610},                          // unit 0: channels 0, 1, 2
        {true, (1 << 2) | (1 << 5) | (1 << 7), 1610},  // unit 1: 2, 5, 7
        {false, 0xFFFF, 1610},                         // not live
        {true, 0xFFFF, 910},                           // 9 channels
    };
    l.SetDivision(64);
    l.InitScreen(owner, 1, 5);
    EXPECT_EQ(owner.m_nFocusUnit, 1);
    EXPECT_EQ(owner.m_nFocusChannel, 5);
    EXPECT_EQ(l.GetUnitScreenPosition(1, 5), 0);
    EXPECT_EQ(l.GetUnitScreenPosition(1, 7), 1);
    EXPECT_EQ(l.GetUnitScreenPosition(1, 2), 2);
    EXPECT_EQ(l.GetUnitScreenPosition(0, 0), 3);
    EXPECT_EQ(l.GetUnitScreenPosition(0, 2), 5);
    EXPECT_EQ(l.GetUnitScreenPosition(2, 0), -1) << "a unit that is not live has no cells";
    EXPECT_EQ(l.GetUnitScreenPosition(3, 0), 6);
    EXPECT_EQ(l.GetUnitScreenPosition(3, 8), 14);
    EXPECT_EQ(l.GetUnitScreenPosition(3, 9), -1) << "a 9-channel unit maps 9 channels";
    EXPECT_EQ(l.GetUnitScreenPosition(1, 3), -1);
    // Cells beyond the division are not shown.
    l.SetDivision(9);
    EXPECT_EQ(l.GetUnitScreenPosition(3, 2), 8);
    EXPECT_EQ(l.GetUnitScreenPosition(3, 3), -1);
    EXPECT_EQ(l.GetUnitScreenPosition(8, 0), -1);
    EXPECT_EQ(l.GetUnitScreenPosition(0, -1), -1);
}

// Channels 7 and 8 take cells 0 and 1, then channel 0 follows in cell 2. The count of nine comes
// from the model, so channel 9 gets no cell even though its mask bit is set.
TEST_F(CellMapTest, InitScreenWrapsANineChannelStartUnit) {
    owner.m_Units = {{true, 0xFFFF, 900}};
    l.InitScreen(owner, 0, 7);
    EXPECT_EQ(l.GetUnitScreenPosition(0, 7), 0);
    EXPECT_EQ(l.GetUnitScreenPosition(0, 8), 1);
    EXPECT_EQ(l.GetUnitScreenPosition(0, 0), 2);
    EXPECT_EQ(l.GetUnitScreenPosition(0, 6), 8);
    EXPECT_EQ(l.GetUnitScreenPosition(0, 9), -1);
}

// The last argument must be 1 for a move to happen. Channel 1 of unit 1 goes from cell 5 to cell
// 2, and the channel found there goes to cell 5. Only a move to cell 0 also sets the selection and
// the focus.
TEST_F(CellMapTest, PlaceChannelSwapsWithTheOccupantAndSelectsOnCellZero) {
    owner.m_Units = {{true, 0x000F, 1610}, {true, 0x0003, 1610}};
    l.InitScreen(owner, 0, 0);  // (0,0..3) -> 0..3, (1,0..1) -> 4..5
    l.PlaceChannel(owner, 1, 1, 2, 0);
    EXPECT_EQ(l.GetUnitScreenPosition(1, 1), 5) << "apply 0 does nothing";
    l.PlaceChannel(owner, 1, 1, 2, 1);
    EXPECT_EQ(l.GetUnitScreenPosition(1, 1), 2);
    EXPECT_EQ(l.GetUnitScreenPosition(0, 2), 5);
    EXPECT_EQ(owner.m_nSelectedUnit, -1);
    l.PlaceChannel(owner, 1, 0, 0, 1);
    EXPECT_EQ(l.GetUnitScreenPosition(1, 0), 0);
    EXPECT_EQ(l.GetUnitScreenPosition(0, 0), 4);
    EXPECT_EQ(owner.m_nSelectedUnit, 1);
    EXPECT_EQ(owner.m_nSelectedChannel, 0);
    EXPECT_EQ(owner.m_nFocusUnit, 1);
    // A free cell is only taken.
    l.PlaceChannel(owner, 0, 3, 9, 1);
    EXPECT_EQ(l.GetUnitScreenPosition(0, 3), 9);
    // Channel 0 of unit 0 still has cell 4 from the earlier swap, so taking a free cell moved no
    // other channel.
    EXPECT_EQ(l.m_nLiveMap[0][0], 4);
}

// With a start of 3, a channel's cell is (channel - 3) modulo 16. Nine visible cells then hold
// channels 3 to 11, and these bits make the mask 0x0FF8.
TEST_F(CellMapTest, PlaybackMapVisibilityAndViewMask) {
    l.InitPlaybackScreen(3, 1610);  // 3 -> 0 ... 15 -> 12, 0 -> 13, 1 -> 14, 2 -> 15
    owner.m_nViewMode = 1;
    EXPECT_EQ(l.GetScreenPosition(owner, 3), 0);
    EXPECT_EQ(l.GetScreenPosition(owner, 2), 15);
    EXPECT_EQ(l.GetScreenPosition(owner, 16), -1);
    EXPECT_EQ(l.GetScreenPosition(owner, -1), -1);
    l.SetDivision(9);
    EXPECT_EQ(l.GetScreenPosition(owner, 11), 8);
    EXPECT_EQ(l.GetScreenPosition(owner, 12), -1);
    EXPECT_EQ(l.GetVisibleChannelMask(), 0x0FF8);
    // In remote playback a channel whose view-mask bit is clear has no cell;
    // the visible mask does not apply the view mask.
    owner.m_wViewMask = static_cast<uint16_t>(~(1u << 4));
    EXPECT_EQ(l.GetScreenPosition(owner, 4), -1);
    EXPECT_EQ(l.GetVisibleChannelMask(), 0x0FF8);
    // In view mode 3 the cleared bit no longer counts, so channel 4 is back in cell 1.
    owner.m_nViewMode = 3;
    EXPECT_EQ(l.GetScreenPosition(owner, 4), 1);
}

// The model sets the wrap: 7 and 8 take cells 0 and 1, and channels 0 to 6 take cells 2 to 8.
TEST_F(CellMapTest, NineChannelPlaybackMapWrapsAfterChannelEight) {
    l.InitPlaybackScreen(7, 910);
    EXPECT_EQ(l.m_nPlaybackMap[7], 0);
    EXPECT_EQ(l.m_nPlaybackMap[8], 1);
    EXPECT_EQ(l.m_nPlaybackMap[0], 2);
    EXPECT_EQ(l.m_nPlaybackMap[6], 8);
}

// Works like PlaceChannel but on the playback map: 0 as the last argument changes nothing, and a
// move to cell 0 selects the channel. A target cell of 16 is refused and the channel keeps its
// place.
TEST_F(CellMapTest, SwapScreenPositionGivesTheOccupantTheOldCell) {
    l.InitPlaybackScreen(0, 1610);
    l.SwapScreenPosition(owner, 5, 2, 0);
    EXPECT_EQ(l.m_nPlaybackMap[5], 5);
    l.SwapScreenPosition(owner, 5, 2, 1);
    EXPECT_EQ(l.m_nPlaybackMap[5], 2);
    EXPECT_EQ(l.m_nPlaybackMap[2], 5);
    EXPECT_EQ(owner.m_nSelectedChannel, -1);
    l.SwapScreenPosition(owner, 9, 0, 1);
    EXPECT_EQ(l.m_nPlaybackMap[9], 0);
    EXPECT_EQ(l.m_nPlaybackMap[0], 9);
    EXPECT_EQ(owner.m_nSelectedChannel, 9);
    l.SwapScreenPosition(owner, 1, 16, 1);  // cells stop at 15
    EXPECT_EQ(l.m_nPlaybackMap[1], 1);
}

// Order 0 is year, month, day; 1 is month, day, year; 2 is day, month, year. An unknown order such
// as 7 falls back to 0. ReorderTimeText cuts the parts out by position, so a part missing from a
// short text comes out empty while the separators stay.
TEST(ScreenText, DateStripInEachOrder) {
    RecordTime t;
    t.wYear = 2024;
    t.wMonth = 3;
    t.wDay = 5;
    t.wHour = 7;
    t.wMinute = 8;
    t.wSecond = 9;
    EXPECT_EQ(FormatRecordDate(t, 0), "2024/03/05   07:08:09");
    EXPECT_EQ(FormatRecordDate(t, 1), "03/05/2024   07:08:09");
    EXPECT_EQ(FormatRecordDate(t, 2), "05/03/2024   07:08:09");
    EXPECT_EQ(FormatRecordDate(t, 7), "2024/03/05   07:08:09");
    const std::string text = "2024/03/05   07:08:09";
    EXPECT_EQ(ReorderTimeText(text, 2), "05/03/2024   07:08:09");
    EXPECT_EQ(ReorderTimeText(text, 1), "03/05/2024   07:08:09");
    EXPECT_EQ(ReorderTimeText(text, 0), text);
    EXPECT_EQ(ReorderTimeText("2024/03", 2), "/03/2024   ::") << "a short text never reads past its end";
}

// The arguments are title, channel and status. A closing CR is cut off, an empty title gives way
// to "Ch" and the channel number counted from 1, and status 255 does so even when there is a
// title. A title of a lone CR is not empty, so it shows as blank and not as "Ch3".
TEST(ScreenText, TitleRule) {
    EXPECT_EQ(ChannelTitleText("Gate1\r", 3, 0), "Gate1") << "six characters show five";
    EXPECT_EQ(ChannelTitleText("", 0, 0), "Ch1");
    EXPECT_EQ(ChannelTitleText("Gate1\r", 15, 255), "Ch16");
    EXPECT_EQ(ChannelTitleText("\r", 2, 8), "");
    // A 16-character playback title with no CR shows all 16; so does a title
    // whose CR the stream client already cut.
    EXPECT_EQ(ChannelTitleText("ABCDEFGHIJKLMNOP", 0, 0), "ABCDEFGHIJKLMNOP");
    EXPECT_EQ(ChannelTitleText("Door", 0, 0), "Door");
}

// Several bits may be set, so the order of the tests decides. 0x18 holds 0x08 and 0x10 and gives
// VLoss; 0x03 and 0x05 both hold the recording bit 0x01, yet Alarm and Motion win. 255 has all
// bits set and must be caught before them to give its run of blanks.
TEST(ScreenText, StatusLabelFirstMatchWins) {
    struct Case {
        int s;
        const char* text;
        uint8_t r, g, b;
    };
    const Case cases[] = {
        {0, nullptr, 0, 0, 0},
        {255, "               ", 255, 255, 255},
        {0x18, "VLoss", 255, 255, 255},
        {0x03, "Alarm", 0, 200, 0},
        {0x05, "Motion", 0, 200, 0},
        {0x01, "Rec", 255, 0, 0},
        {0x10, "Not Recording", 255, 255, 255},
        {0x20, nullptr, 0, 0, 0},
    };
    for (const Case& c : cases) {
        StatusLabel l = GetStatusLabel(c.s);
        // A null text stands for no label, where the colour does not matter and is not compared.
        if (!c.text) {
            EXPECT_TRUE(l.strText.empty()) << c.s;
            continue;
        }
        EXPECT_EQ(l.strText, c.text) << c.s;
        EXPECT_EQ(l.r, c.r);
        EXPECT_EQ(l.g, c.g);
        EXPECT_EQ(l.b, c.b);
    }
}

}  // namespace
