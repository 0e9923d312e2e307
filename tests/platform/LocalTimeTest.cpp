/*
 * Checks the conversion between wall-clock readings and seconds since 1970 in both directions, at
 * its edges and for impossible dates.
 */
#include <gtest/gtest.h>

#include "platform/LocalTime.h"

TEST(LocalTime, WallClockSecondsRoundTrip) {
    struct Case {
        DvrTime t;
        int64_t seconds;
    } cases[] = {
        {{1970, 1, 1, 0, 0, 0}, 0},
        {{2004, 7, 16, 0, 0, 0}, 1089936000},
        {{2000, 2, 29, 23, 59, 59}, 951868799},
        {{2038, 1, 19, 3, 14, 8}, 2147483648LL},
    };
    // The last case is one second past the largest signed 32-bit value, so it fails if a step
    // narrows the count.
    for (const Case& c : cases) {
        EXPECT_EQ(DvrTimeToSeconds(c.t), c.seconds);
        DvrTime back;
        ASSERT_TRUE(DvrTimeFromSeconds(c.seconds, back));
        EXPECT_EQ(back, c.t);
    }
}

TEST(LocalTime, InvalidReadingsAreRefused) {
    DvrTime bad[] = {
        {2001, 2, 29, 0, 0, 0}, {1900, 2, 29, 0, 0, 0}, {2004, 13, 1, 0, 0, 0}, {2004, 4, 31, 0, 0, 0},
        {2004, 1, 1, 24, 0, 0}, {2004, 1, 1, 0, 60, 0}, {2004, 1, 1, 0, 0, 60}, {2004, 0, 1, 0, 0, 0},
    };
    for (const DvrTime& t : bad) EXPECT_EQ(DvrTimeToSeconds(t), -1);
    DvrTime out;
    // This count is the first second of year 10000.
    EXPECT_FALSE(DvrTimeFromSeconds(253402300800LL, out));
    EXPECT_TRUE(IsValidDvrTime(LocalWallClockNow()));
}
