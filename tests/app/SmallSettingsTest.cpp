// The wheel's speed steps, the watch-port edit filter and the date-display mapping.
#include <gtest/gtest.h>

#include "app/DateDisplayType.h"
#include "app/WatchPortFilter.h"
#include "app/WheelSpeed.h"

TEST(WheelSpeed, PartNotchesAddUpAndTheSpeedStaysInRange) {
    struct Step {
        int delta;
        int speed;  // after it
    };
    const Step steps[] = {
        {120, 1}, {-120, 0}, {60, 0}, {60, 1},     // two halves make a notch
        {-30, 1}, {-30, 1}, {-30, 1}, {-30, 0},    // four quarters back
        {480, 4}, {240, 5}, {120, 5},              // stops at +5
        {-1200, -5}, {-120, -5}, {120, -4},        // and at -5; no debt is kept past the clamp
        {100, -4}, {-100, -4},                     // a part that went back is gone
    };
    CWheelSpeed wheel;
    int speed = 0;
    for (const Step& s : steps) {
        speed = wheel.Apply(s.delta, speed);
        EXPECT_EQ(speed, s.speed) << "after delta " << s.delta;
    }
    // A flood of events keeps the sum bounded.
    for (int i = 0; i < 100000; ++i) speed = wheel.Apply(1 << 30, speed);
    EXPECT_EQ(speed, 5);
}

TEST(WatchPortFilter, CorrectsOutOfRangeTextsInPlace) {
    CWatchPortFilter filter;
    struct Case {
        const char* text;
        unsigned value;
        bool replaced;
    };
    const Case cases[] = {
        {"70000", 1, true},  // nothing taken yet: the last value starts at 1
        {"5151", 5151, false}, {"70000", 5151, true}, {"65536", 5151, true},
        {"99999999999999999999", 5151, true},
        {"", 1, true}, {"0", 1, true}, {"abc", 1, true}, {"12a", 1, true}, {"-5", 1, true},
        {"65535", 65535, false}, {" 80 ", 80, false}, {"70000", 80, true},
    };
    for (const Case& c : cases) {
        const auto r = filter.Filter(c.text);
        EXPECT_EQ(r.nValue, c.value) << '"' << c.text << '"';
        EXPECT_EQ(r.bReplaced, c.replaced) << '"' << c.text << '"';
    }
}

TEST(DateDisplayType, RadioButtonsAndTypesMapBothWays) {
    for (int type : {0, 1, 2}) EXPECT_EQ(DateTypeForRadio(DateRadioForType(type)), type);
    EXPECT_EQ(DateRadioForType(0), 1040);
    EXPECT_EQ(DateRadioForType(1), 1041);
    EXPECT_EQ(DateRadioForType(2), 1042);
    EXPECT_EQ(DateRadioForType(3), 0);
    EXPECT_EQ(DateRadioForType(-1), 0);
    EXPECT_EQ(DateTypeForRadio(1), -1);
}
