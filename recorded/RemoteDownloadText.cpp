#include "recorded/RemoteDownloadText.h"

#include <cstdio>

std::string RemoteDownloadString(int id) {
    switch (id) {
    case IDS_RD_ALL: return "All";
    case IDS_RD_CANNOT_PROCESS: return "Could not proccess remote backup.";
    case IDS_RD_SELECT_DESTINATION: return "Please select destination.";
    case IDS_RD_SELECT_CHANNELS: return "Please select channels.";
    case IDS_RD_CANNOT_CONNECT: return "Can not connect to server.";
    case IDS_RD_NONE: return "None";
    case IDS_RD_READY: return "Ready ...";
    case IDS_RD_PROCESSING: return "Proccessing ...";
    case IDS_RD_DISK_LOW: return "Insufficient disk ...";
    case IDS_RD_DONE: return "Backup done ...";
    case IDS_RD_NETWORK_FAILED: return "Network failed ...";
    case IDS_RD_NO_DATA: return "Can not find data ...";
    case IDS_RD_CHECK_DVR: return "Can not proccess remote backup. Please check dvr status.";
    case IDS_RD_ERROR_WRITING_FILE: return "Error writing to a file %s.";
    default: return {};
    }
}

std::string RemoteDownloadStringWith(int id, const std::string& arg) {
    std::string text = RemoteDownloadString(id);
    if (size_t p = text.find("%s"); p != std::string::npos) text.replace(p, 2, arg);
    return text;
}

std::string UnitComboText(const std::string& strAddress, int nPort) { return strAddress + ":" + std::to_string(nPort); }

uint16_t FlipChannelBit(uint16_t wMask, int nChannel) {
    if (nChannel < 0 || nChannel > 15) return wMask;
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
    endDate = startDate;
    endTime = startTime;
    return true;
}
