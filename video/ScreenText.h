#pragma once
// The texts the video screen draws: the date strip in the "Date Type" order,
// channel titles and status labels.
#include <cstdint>
#include <string>

#include "video/RecordTime.h"

// "Date Type": 1 month/day/year, 2 day/month/year, anything else year/month/day.
std::string FormatRecordDate(const RecordTime& time, int nDateType);
// A playback time text "%04d/%02d/%02d   %02d:%02d:%02d" (21 characters) in
// the "Date Type" order; a shorter text gives empty parts where it ends.
std::string ReorderTimeText(const std::string& strTime, int nDateType);
// "Ch%d" (channel + 1) for an empty title or flag 255; else the title without
// the CR the unit ends it with (a title without one is shown whole).
std::string ChannelTitleText(const std::string& strTitle, int nChannel, int nFlag);

struct StatusLabel {
    std::string strText;  // empty: no label (texts of the current language)
    uint8_t r = 0, g = 0, b = 0;
};
// The label of a ChannelStatus value; the first matching rule wins.
StatusLabel GetStatusLabel(int nStatus);
