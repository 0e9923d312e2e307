/*
 * Moves a date and time between setup block bytes and plain fields, and does calendar arithmetic
 * on it. ReadFrom and AppendTo use the same byte order, so they must change together; Plus works
 * on the fields alone and returns a new value.
 */
#include "setup/SetupDateTime.h"

#include <chrono>

#include "setup/SetupCommandFrame.h"

void SetupDateTime::ReadFrom(std::string_view reply, size_t firstData, bool withSecond) {
    // Nothing is range-checked here: a year byte of 124 gives 2024, and missing digits give 1900
    // with zeros elsewhere.
    year = SetupReplyData(reply, firstData) + 1900;
    month = SetupReplyData(reply, firstData + 1);
    day = SetupReplyData(reply, firstData + 2);
    hour = SetupReplyData(reply, firstData + 3);
    minute = SetupReplyData(reply, firstData + 4);
    second = withSecond ? SetupReplyData(reply, firstData + 5) : 0;
}

void SetupDateTime::AppendTo(std::vector<uint8_t>& out, bool withSecond) const {
    out.push_back(static_cast<uint8_t>(year - 1900));
    out.push_back(static_cast<uint8_t>(month));
    out.push_back(static_cast<uint8_t>(day));
    out.push_back(static_cast<uint8_t>(hour));
    out.push_back(static_cast<uint8_t>(minute));
    if (withSecond) out.push_back(static_cast<uint8_t>(second));
}

SetupDateTime SetupDateTime::Plus(int64_t seconds) const {
    using namespace std::chrono;
    const year_month_day ymd{std::chrono::year(year), std::chrono::month(static_cast<unsigned>(month)),
                             std::chrono::day(static_cast<unsigned>(day))};
    // An unset date (month 0) fails ok() and comes back unchanged.
    if (!ymd.ok() || hour > 23 || minute > 59 || second > 59) return *this;
    // The seconds may exceed a minute: 2024-02-28 23:59:30 plus 45 becomes 2024-02-29 00:00:15.
    const sys_seconds t = sys_days(ymd) + hours(hour) + minutes(minute) + std::chrono::seconds(second + seconds);
    // floor keeps the time of day non-negative for dates before 1970 too.
    const sys_days d = floor<days>(t);
    const year_month_day out{d};
    hh_mm_ss<std::chrono::seconds> tod{t - d};
    SetupDateTime r;
    r.year = static_cast<int>(out.year());
    r.month = static_cast<int>(static_cast<unsigned>(out.month()));
    r.day = static_cast<int>(static_cast<unsigned>(out.day()));
    r.hour = static_cast<int>(tod.hours().count());
    r.minute = static_cast<int>(tod.minutes().count());
    r.second = static_cast<int>(tod.seconds().count());
    return r;
}
