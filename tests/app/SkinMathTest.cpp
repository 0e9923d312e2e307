/*
 * Checks the arithmetic behind the custom-drawn controls: colour scaling, tab colours, slider and
 * scroll bar positions, and the lookup of tooltips by cell. Most expectations pin how a value is
 * rounded or clamped, because an error there shows up as a shade or a pixel that is slightly off.
 * Degenerate sizes and ranges are included, as these would otherwise lead to a division by zero.
 */
#include <gtest/gtest.h>

#include "app/SkinMath.h"

TEST(SkinMath, DarkenAndLightenTruncateTheSinglePrecisionFactor) {
    struct Case {
        SkinColor in;
        // Being a float matters: 0.9f lies just below 0.9, so 240 x 0.9f is about 215.999994 and
        // is cut to 215. A product rounded to single precision would become 216, so the
        // multiplication needs more precision than the factor has.
        float factor;
        bool lighten;
        SkinColor want;
    };
    const Case cases[] = {
        {SkinRgb(240, 240, 240), 0.9f, false, SkinRgb(215, 215, 215)},
        {SkinRgb(240, 240, 240), 0.7f, false, SkinRgb(167, 167, 167)},
        {SkinRgb(200, 250, 100), 1.4f, true, SkinRgb(255, 255, 139)},
        {SkinRgb(240, 240, 240), 0.5f, false, SkinRgb(120, 120, 120)},
        {SkinRgb(215, 215, 215), 0.75f, false, SkinRgb(161, 161, 161)},
        {SkinRgb(10, 20, 30), 1.7f, false, SkinRgb(10, 20, 30)},  // clamped to 1
        {SkinRgb(10, 20, 30), -2.0f, false, SkinRgb(0, 0, 0)},    // clamped to 0
        {SkinRgb(10, 20, 30), 0.3f, true, SkinRgb(10, 20, 30)},   // below 1 is 1
        {SkinRgb(240, 240, 240), 1.5f, true, SkinRgb(255, 255, 255)},
        {0xFF000000u | SkinRgb(100, 100, 100), 1.0f, false, SkinRgb(100, 100, 100)},  // top byte dropped
    };
    for (const Case& c : cases) {
        SkinColor got = c.lighten ? LightenColor(c.in, c.factor) : DarkenColor(c.in, c.factor);
        EXPECT_EQ(got, c.want) << std::hex << c.in << " x " << c.factor;
    }
}

TEST(SkinMath, MainWindowTabColours) {
    TabColors t{SkinRgb(240, 240, 240), 31};
    // The gray values match the factors tested above: from 240, 215 is 0.9, 167 is 0.7 and 120 is
    // 0.5, while 161 is 0.75 of 215.
    EXPECT_EQ(t.Fill(true), SkinRgb(255, 255, 255));
    EXPECT_EQ(t.GradientEnd(true), kButtonFace);
    EXPECT_EQ(t.Dark(true), SkinRgb(191, 191, 191));
    EXPECT_EQ(t.Text(true), kWindowText);
    EXPECT_EQ(t.Fill(false), SkinRgb(215, 215, 215));
    EXPECT_EQ(t.GradientEnd(false), SkinRgb(167, 167, 167));
    EXPECT_EQ(t.Light(false), SkinRgb(255, 255, 255));
    EXPECT_EQ(t.Dark(false), SkinRgb(161, 161, 161));
    EXPECT_EQ(t.Text(false), SkinRgb(120, 120, 120));
    // Look flags off: derived from the button face.
    TabColors off{SkinRgb(200, 0, 0), 0};
    // The base colour is red here, so gray results show that it was not used.
    EXPECT_EQ(off.Fill(true), kButtonFace);
    EXPECT_EQ(off.Fill(false), SkinRgb(215, 215, 215));
    EXPECT_EQ(off.Text(false), SkinRgb(120, 120, 120));
    // Flat without framed back tabs: the plain back colour.
    TabColors flat{SkinRgb(200, 0, 0), LOOK_FLAT};
    EXPECT_EQ(flat.Fill(false), SkinRgb(200, 0, 0));
    EXPECT_EQ(flat.Text(false), SkinRgb(100, 0, 0));
    // Halfway between 255 and 240 is 247.5. The expected 248 results from cutting the change, -150
    // / 20, to -7; cutting the sum would give 247.
    EXPECT_EQ(GradientColor(SkinRgb(255, 255, 255), SkinRgb(240, 240, 240), 10, 20), SkinRgb(248, 248, 248));
    // With zero steps the first colour comes back and nothing is divided.
    EXPECT_EQ(GradientColor(SkinRgb(1, 2, 3), SkinRgb(9, 9, 9), 5, 0), SkinRgb(1, 2, 3));
}

TEST(SkinMath, SliderMapsAndClamps) {
    SliderGeometry speed{160, 0, 0, 17, -5, 5};
    // The track is the width less the thumb, 160 - 17. Thumb centres start at 8, half a thumb, and
    // reach 8 + 143 = 151.
    EXPECT_EQ(speed.Track(), 143);
    struct {
        int x, pos;
    } pixels[] = {{79, 0}, {66, 0}, {8, -5}, {9, -4}, {150, 4}, {151, 5}, {-40, -5}, {400, 5}};
    // Positions are cut towards zero, not rounded. Pixel 9 is -5 + 10 / 143 = -4.93 and gives -4;
    // pixel 150 is 4.93 and gives 4. Position 0 therefore covers a wider band, which includes
    // pixel 66 at -0.94. Pixels off the track give the nearest end.
    for (auto c : pixels) EXPECT_EQ(speed.PixelToPos(c.x), c.pos) << c.x;
    EXPECT_EQ(speed.PosToPixel(-5), 8);
    EXPECT_EQ(speed.PosToPixel(5), 151);
    EXPECT_EQ(speed.ClampCentre(0), 8);
    // The centre may go to 160 - 8 = 152, one pixel past the place of the highest position.
    EXPECT_EQ(speed.ClampCentre(500), 152);
    EXPECT_EQ(speed.ClampPos(-7), -5);
    SliderGeometry position{537, 0, 0, 17, 0, 100};
    EXPECT_EQ(position.ClampPos(150), 100);
    // The track is 520 pixels here, so position 40 falls exactly on 208 and survives the way there
    // and back.
    EXPECT_EQ(position.PixelToPos(position.PosToPixel(40)), 40);
    // A minimised window: width below the thumb, and an empty range.
    SliderGeometry narrow{-30, 0, 0, 17, 0, 100};
    // The track stops at 0 and does not go negative; each position then maps to pixel 8 and each
    // pixel to the lowest position.
    EXPECT_EQ(narrow.Track(), 0);
    EXPECT_EQ(narrow.PosToPixel(50), 8);
    EXPECT_EQ(narrow.PixelToPos(100), 0);
    SliderGeometry empty{160, 0, 0, 17, 3, 3};
    EXPECT_EQ(empty.PosToPixel(3), 8);
    EXPECT_EQ(empty.PixelToPos(100), 3);
}

TEST(SkinMath, ScrollThumbsWithAndWithoutRange) {
    // Limit 0: lowest place, no division.
    EXPECT_EQ(HScrollThumbX(400, 0, 0), 25);
    EXPECT_EQ(VScrollThumbY(110, 7, 0), 26);
    EXPECT_EQ(HScrollDragUnits(400, 200, 0, 0), 0);
    EXPECT_EQ(VScrollDragRows(110, 60, 0, 0), 0);
    EXPECT_EQ(HScrollThumbX(400, 0, 325), 25);
    EXPECT_EQ(HScrollThumbX(400, 325, 325), 349);
    EXPECT_EQ(HScrollThumbX(400, 100, 325), 125);
    // A limit above 0 scales the offset: row 10 of 21 lands 20 pixels below the top at 26, giving
    // 46.
    EXPECT_EQ(VScrollThumbY(110, 21, 21), 68);  // clamped to H - 42
    EXPECT_EQ(VScrollThumbY(110, 10, 21), 46);
    // Dragging returns the distance from the current position, not the new position: pixel 125
    // stands for 100 units, less the current 40 makes 60.
    EXPECT_EQ(HScrollDragUnits(400, 125, 40, 325), 60);
    EXPECT_EQ(VScrollDragRows(110, 46, 0, 21), 10);
    // Dragged above the top: negative scroll back to the first row.
    EXPECT_EQ(VScrollDragRows(110, 26, 5, 21), -5);
    // A bar too small to have a track.
    EXPECT_EQ(VScrollDragRows(40, 30, 0, 21), 0);
    EXPECT_EQ(HScrollThumbX(40, 3, 10), 25);
}

TEST(SkinMath, TooltipKeysAfterRemovals) {
    CTooltipMap map;
    for (int row = 0; row < 5; ++row)
        for (int col = 0; col < 4; ++col) map.Set(row, col, "r" + std::to_string(row) + "c" + std::to_string(col));
    // Setting a key again replaces its text and adds no entry, so the map still holds 20 cells.
    map.Set(4, 2, "top");
    // Item 0 of 5 is row 4 from the bottom.
    EXPECT_EQ(map.FindFromTop(5, 0, 2), "top");
    EXPECT_EQ(map.FindFromTop(5, 4, 1), "r0c1");
    // Item 5 of 5 would be row -1, which finds nothing.
    EXPECT_EQ(map.FindFromTop(5, 5, 1), std::nullopt);
    // Only the four cells of this row go, leaving 16. The other rows keep their numbers and do not
    // move down to close the gap, so row 3 is still found as 3.
    map.RemoveRow(2);
    for (int col = 0; col < 4; ++col) EXPECT_EQ(map.Find(2, col), std::nullopt) << col;
    EXPECT_EQ(map.Find(1, 3), "r1c3");
    EXPECT_EQ(map.Find(3, 0), "r3c0");
    EXPECT_EQ(map.Size(), 16u);
    map.RemoveRow(0);
    EXPECT_EQ(map.Find(1, 0), "r1c0");
    map.Clear();
    EXPECT_EQ(map.Size(), 0u);
}
