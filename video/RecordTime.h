#pragma once
// The recording time of a field: the Windows SYSTEMTIME layout (eight 16-bit
// words, 16 bytes), so clip records can carry it unchanged.
#include <cstdint>

struct RecordTime {
    uint16_t wYear = 0;
    uint16_t wMonth = 0;
    uint16_t wDayOfWeek = 0;
    uint16_t wDay = 0;
    uint16_t wHour = 0;
    uint16_t wMinute = 0;
    uint16_t wSecond = 0;
    uint16_t wMilliseconds = 0;
};
static_assert(sizeof(RecordTime) == 16);
