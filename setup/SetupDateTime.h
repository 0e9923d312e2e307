#pragma once
// A date and time as the setup blocks carry it: year - 1900, month, day,
// hour, minute (and second for the unit's clock), one byte each.
#include <cstdint>
#include <string_view>
#include <vector>

struct SetupDateTime {
    int year = 1900;
    int month = 0;
    int day = 0;
    int hour = 0;
    int minute = 0;
    int second = 0;
    bool operator==(const SetupDateTime&) const = default;

    // The five (or six) wire bytes.
    void ReadFrom(std::string_view reply, size_t firstData, bool withSecond);
    void AppendTo(std::vector<uint8_t>& out, bool withSecond) const;

    // Moved on by a number of seconds; a date that is not a real one stays
    // as it is.
    SetupDateTime Plus(int64_t seconds) const;
};
