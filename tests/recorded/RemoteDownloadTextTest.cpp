// What the Remote Download dialog decides, without its window.
#include <gtest/gtest.h>

#include "recorded/RemoteDownloadText.h"

namespace {
// Checks the rules behind the dialog's dates, channel boxes and messages as plain function calls.
// Date and Time build the two halves that the dialog keeps apart, and the functions under test
// join them into one moment or one request text. No state is shared between the tests.
DvrTime Date(int y, int m, int d) { return DvrTime{y, m, d, 0, 0, 0}; }
// The date is a filler that must not appear in any result, since the functions take the day from
// their other argument.
DvrTime Time(int h, int mi, int s) { return DvrTime{2000, 1, 1, h, mi, s}; }
}  // namespace

TEST(RemoteDownloadText, StartAndEndTexts) {
    EXPECT_EQ(DownloadTimeText(Date(2005, 1, 1), Time(9, 30, 0)), "20050101093000:");
    EXPECT_EQ(DownloadTimeText(Date(2005, 12, 31), Time(23, 59, 59)), "20051231235959:");
    // Midnight is sent as one second past it, at either end.
    EXPECT_EQ(DownloadTimeText(Date(2005, 1, 2), Time(0, 0, 0)), "20050102000001:");
    EXPECT_EQ(DownloadTimeText(Date(2005, 1, 2), Time(0, 0, 1)), "20050102000001:");
    EXPECT_EQ(DownloadTimeText(Date(2005, 1, 2), Time(0, 1, 0)), "20050102000100:");
}

// The day decides before the time does. 23:00 to 01:00 of the next day is a valid span of 7,200
// seconds, although the end has the smaller time.
TEST(RemoteDownloadText, EndIsComparedWithStartAsOneDateTime) {
    struct Case {
        const char* name;
        DvrTime sd, st, ed, et;
        bool snapped;
    } cases[] = {
        {"23:00 to 01:00 of the next day stays", Date(2005, 1, 1), Time(23, 0, 0), Date(2005, 1, 2), Time(1, 0, 0), false},
        {"an earlier time on the same day snaps", Date(2005, 1, 1), Time(23, 0, 0), Date(2005, 1, 1), Time(1, 0, 0), true},
        {"an earlier day with a later time snaps", Date(2005, 1, 2), Time(1, 0, 0), Date(2005, 1, 1), Time(23, 0, 0), true},
        {"equal stays", Date(2005, 1, 1), Time(8, 0, 0), Date(2005, 1, 1), Time(8, 0, 0), false},
        {"across a year", Date(2005, 12, 31), Time(23, 59, 59), Date(2006, 1, 1), Time(0, 0, 0), false},
    };
    for (const auto& c : cases) {
        // SnapEndToStart changes the end in place, so it works on copies of the constant row.
        DvrTime ed = c.ed, et = c.et;
        EXPECT_EQ(SnapEndToStart(c.sd, c.st, ed, et), c.snapped) << c.name;
        if (c.snapped) {
            EXPECT_EQ(DownloadMoment(ed, et), DownloadMoment(c.sd, c.st)) << c.name;
            EXPECT_EQ(DownloadTimeText(ed, et), DownloadTimeText(c.sd, c.st)) << c.name;
        }
    }
    EXPECT_EQ(DownloadMoment(Date(2005, 1, 2), Time(1, 0, 0)) - DownloadMoment(Date(2005, 1, 1), Time(23, 0, 0)), 7200);
}

TEST(RemoteDownloadText, ChannelBoxesAndStartChecks) {
    uint16_t mask = 0xFFFF;
    bool all = true;
    EXPECT_EQ(ToggleAllChannels(all, mask), IDS_RD_ALL);  // None pressed: the button now offers All
    EXPECT_FALSE(all);
    EXPECT_EQ(mask, 0);
    EXPECT_EQ(CheckDownloadStart(true, mask), IDS_RD_SELECT_CHANNELS);
    EXPECT_EQ(ToggleAllChannels(all, mask), IDS_RD_NONE);
    EXPECT_EQ(mask, 0xFFFF);
    EXPECT_EQ(FlipChannelBit(0, 0), 0x0001);
    EXPECT_EQ(FlipChannelBit(0x8001, 15), 0x0001);
    // Bit 16 is outside the sixteen channels and leaves the mask as it is.
    EXPECT_EQ(FlipChannelBit(0x0001, 16), 0x0001);
    EXPECT_EQ(CheckDownloadStart(false, 0xFFFF), IDS_RD_SELECT_DESTINATION);
    EXPECT_EQ(CheckDownloadStart(true, 0x0004), 0);
    EXPECT_EQ(UnitComboText("10.0.0.7", 8080), "10.0.0.7:8080");
    EXPECT_EQ(ProgressForBlocks(0), 1);
    EXPECT_EQ(ProgressForBlocks(9), 1);
    EXPECT_EQ(ProgressForBlocks(17), 9);
    // The path contains "%d" on purpose: it must come out unchanged and not be taken for a
    // placeholder.
    EXPECT_EQ(RemoteDownloadStringWith(IDS_ERROR_WRITING_FILE, "/x/%d.602"), "Error writing to a file /x/%d.602.");
}
