/*
 * Converts between calendar fields and a count of seconds. DvrTimeToSeconds and DvrTimeFromSeconds
 * undo each other on the zone-free scale, while the local zone comes in only through
 * LocalWallClock.
 */
#include "platform/LocalTime.h"

namespace {
bool IsLeap(int y) {
    return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
}

// The month indexes the table, so it must be 1..12; IsValidDvrTime tests it before calling.
int DaysInMonth(int y, int m) {
    static const int kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return m == 2 && IsLeap(y) ? 29 : kDays[m - 1];
}

DvrTime FromTm(const struct tm& tm) {
    DvrTime t;
    t.nYear = tm.tm_year + 1900;
    t.nMonth = tm.tm_mon + 1;
    t.nDay = tm.tm_mday;
    t.nHour = tm.tm_hour;
    t.nMinute = tm.tm_min;
    t.nSecond = tm.tm_sec > 59 ? 59 : tm.tm_sec;  // a leap second reads as :59
    return t;
}
}  // namespace

bool IsValidDvrTime(const DvrTime& t) {
    return t.nYear >= 1900 && t.nYear <= 9999 && t.nMonth >= 1 && t.nMonth <= 12 && t.nDay >= 1 &&
           t.nDay <= DaysInMonth(t.nYear, t.nMonth) && t.nHour >= 0 && t.nHour <= 23 && t.nMinute >= 0 &&
           t.nMinute <= 59 && t.nSecond >= 0 && t.nSecond <= 59;
}

int64_t DvrTimeToSeconds(const DvrTime& t) {
    // Needed first, because timegm does not refuse bad fields but carries them over: February 30
    // would become a day in March.
    if (!IsValidDvrTime(t)) return -1;
    struct tm tm = {};
    tm.tm_year = t.nYear - 1900;
    tm.tm_mon = t.nMonth - 1;
    tm.tm_mday = t.nDay;
    tm.tm_hour = t.nHour;
    tm.tm_min = t.nMinute;
    tm.tm_sec = t.nSecond;
    return static_cast<int64_t>(::timegm(&tm));
}

bool DvrTimeFromSeconds(int64_t seconds, DvrTime& out) {
    // Years 1900..9999 only, the range the validity check accepts.
    if (seconds < -2208988800LL || seconds > 253402300799LL) return false;
    time_t t = static_cast<time_t>(seconds);
    struct tm tm;
    if (!::gmtime_r(&t, &tm)) return false;
    out = FromTm(tm);
    return true;
}

DvrTime LocalWallClock(time_t moment) {
    struct tm tm;
    // A failed conversion gives the default reading, 1970-01-01 00:00:00, which passes as valid.
    if (!::localtime_r(&moment, &tm)) return DvrTime();
    return FromTm(tm);
}

DvrTime LocalWallClockNow() {
    return LocalWallClock(::time(nullptr));
}
