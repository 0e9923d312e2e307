/*
 * Turns the remote download choices into message ids, status texts and the time text sent to the
 * unit. The functions keep no state: the caller passes its flag, mask and picker values, and those
 * that change them write back through references. A date and a time come from separate pickers, so
 * DownloadMoment joins them before SnapEndToStart compares.
 */
#include "recorded/RemoteDownloadText.h"

#include <cstdio>

#include "platform/StringTable.h"
#include "platform/TextFormat.h"

std::string RemoteDownloadString(int id) {
    return id > 0 ? CStringTable::Current().LoadString(static_cast<uint32_t>(id)) : std::string();
}

std::string RemoteDownloadStringWith(int id, const std::string& arg) {
    return id > 0 ? LoadFormatted(static_cast<uint32_t>(id), {arg}) : std::string();
}

std::string UnitComboText(const std::string& strAddress, int nPort) { return strAddress + ":" + std::to_string(nPort); }

uint16_t FlipChannelBit(uint16_t wMask, int nChannel) {
    if (nChannel < 0 || nChannel > 15) return wMask;
    // The range check keeps the shift within the 16 bits: channel 3 turns mask 0 into 0x0008, and
    // a second flip clears it.
    return static_cast<uint16_t>(wMask ^ (1u << nChannel));
}

int ToggleAllChannels(bool& bAllChannels, uint16_t& wMask) {
    bAllChannels = !bAllChannels;
    wMask = bAllChannels ? 0xFFFF : 0;
    return bAllChannels ? IDS_RD_NONE : IDS_RD_ALL;
}

int CheckDownloadStart(bool bUnitSelected, uint16_t wMask) {
    if (!bUnitSelected) return IDS_RD_SELECT_DESTINATION;
    if (wMask == 0) return IDS_RD_SELECT_CHANNELS;
    return 0;
}

std::string DownloadTimeText(const DvrTime& date, const DvrTime& time) {
    int second = time.nSecond;
    // Exact midnight alone is moved; 00:01:00 keeps its second 0.
    if (time.nHour == 0 && time.nMinute == 0 && second == 0) second = 1;
    char buf[64];
    std::snprintf(buf, sizeof buf, "%04d%02d%02d%02d%02d%02d:", date.nYear, date.nMonth, date.nDay, time.nHour,
                  time.nMinute, second);
    return buf;
}

int64_t DownloadMoment(const DvrTime& date, const DvrTime& time) {
    DvrTime t = date;
    t.nHour = time.nHour;
    t.nMinute = time.nMinute;
    t.nSecond = time.nSecond;
    return DvrTimeToSeconds(t);
}

bool SnapEndToStart(const DvrTime& startDate, const DvrTime& startTime, DvrTime& endDate, DvrTime& endTime) {
    // One date-time against the other: 23:00 to 01:00 of the next day is two
    // hours, not a day.
    if (DownloadMoment(endDate, endTime) >= DownloadMoment(startDate, startTime)) return false;
    // Reached for a strictly earlier end; equal moments have already returned false.
    endDate = startDate;
    endTime = startTime;
    return true;
}
