#pragma once
// What the Remote Download dialog decides, without its window: the message
// and status texts by string id, the unit list, the channel boxes, the time
// texts sent to the unit and the start/end rule of the pickers.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/LocalTime.h"
#include "platform/StringIds.h"

constexpr int IDS_RD_EMPTY = 0;  // an empty status text

// The current language's text of a string id; empty for 0.
std::string RemoteDownloadString(int id);
// The text with its "%s" replaced by arg (never used as a format).
std::string RemoteDownloadStringWith(int id, const std::string& arg);

// One combo item per address-book unit: "%s:%d" of address and port.
std::string UnitComboText(const std::string& strAddress, int nPort);

// The channel boxes. Box i flips bit i; None/All flips the all-channels flag,
// sets every box to it and returns the button's new caption id.
uint16_t FlipChannelBit(uint16_t wMask, int nChannel);
int ToggleAllChannels(bool& bAllChannels, uint16_t& wMask);

// Start's checks: 0 when the download may start, else the message id.
int CheckDownloadStart(bool bUnitSelected, uint16_t wMask);

// "%04d%02d%02d%02d%02d%02d:" of a picker date and a picker time; a time of
// 00:00:00 is sent as 00:00:01.
std::string DownloadTimeText(const DvrTime& date, const DvrTime& time);

// The date part of one picker and the time part of the other as one moment.
int64_t DownloadMoment(const DvrTime& date, const DvrTime& time);

// After any picker change: an end earlier than the start, compared as whole
// date-times, becomes the start (date and time). True when it changed.
bool SnapEndToStart(const DvrTime& startDate, const DvrTime& startTime, DvrTime& endDate, DvrTime& endTime);

// The progress bar after n blocks: (n % 9) + 1.
inline int ProgressForBlocks(uint32_t nBlocks) { return static_cast<int>(nBlocks % 9) + 1; }
