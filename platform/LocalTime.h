#pragma once
// DVR time stamps are wall-clock readings without a zone: the seconds count of
// such a reading is taken as if it were UTC (timegm/gmtime_r), so no
// conversion shifts it. Local wall-clock time comes from localtime_r with the
// zone the process was started with; the program never sets TZ.
#include <cstdint>
#include <ctime>

struct DvrTime {
    int nYear = 1970;
    int nMonth = 1;  // 1..12
    int nDay = 1;    // 1..31
    int nHour = 0;
    int nMinute = 0;
    int nSecond = 0;

    bool operator==(const DvrTime&) const = default;
};

// Field ranges, the day checked against its month (leap years included).
bool IsValidDvrTime(const DvrTime& t);

// Seconds of a wall-clock reading on the zone-free scale; -1 when invalid.
int64_t DvrTimeToSeconds(const DvrTime& t);
// Back again; false when the count is out of the calendar's range.
bool DvrTimeFromSeconds(int64_t seconds, DvrTime& out);

// The local wall-clock reading of a moment (a file time, now).
DvrTime LocalWallClock(time_t moment);
DvrTime LocalWallClockNow();
