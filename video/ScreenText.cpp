/*
 * Builds the strings and label colours for the screen. A date comes either from RecordTime fields
 * or from a finished text, which is cut at fixed positions and joined again; both ways end in the
 * same layout. Titles and labels take their standard wording from LoadFormatted.
 */
#include "video/ScreenText.h"

#include <cstdio>

#include "platform/StringIds.h"
#include "platform/TextFormat.h"
#include "video/ChannelStatus.h"

std::string FormatRecordDate(const RecordTime& t, int nDateType) {
    char buf[64];
    if (nDateType == 1)
        std::snprintf(buf, sizeof buf, "%02d/%02d/%04d   %02d:%02d:%02d", t.wMonth, t.wDay, t.wYear, t.wHour, t.wMinute,
                      t.wSecond);
    else if (nDateType == 2)
        std::snprintf(buf, sizeof buf, "%02d/%02d/%04d   %02d:%02d:%02d", t.wDay, t.wMonth, t.wYear, t.wHour, t.wMinute,
                      t.wSecond);
    else
        std::snprintf(buf, sizeof buf, "%04d/%02d/%02d   %02d:%02d:%02d", t.wYear, t.wMonth, t.wDay, t.wHour, t.wMinute,
                      t.wSecond);
    return buf;
}

namespace {
// substr throws when pos is past the end, so a text that stops early must be caught here.
std::string Part(const std::string& s, size_t pos, size_t len) {
    return pos < s.size() ? s.substr(pos, len) : "";
}
}  // namespace

std::string ReorderTimeText(const std::string& s, int nDateType) {
    // The offsets step over the separators without checking them: slashes at 4 and 7, spaces at 10
    // to 12, colons at 15 and 18. An empty text still returns the separators.
    const std::string year = Part(s, 0, 4), month = Part(s, 5, 2), day = Part(s, 8, 2);
    const std::string time = Part(s, 13, 2) + ":" + Part(s, 16, 2) + ":" + Part(s, 19, 2);
    std::string date;
    if (nDateType == 1)
        date = month + "/" + day + "/" + year;
    else if (nDateType == 2)
        date = day + "/" + month + "/" + year;
    else
        date = year + "/" + month + "/" + day;
    return date + "   " + time;
}

std::string ChannelTitleText(const std::string& strTitle, int nChannel, int nFlag) {
    // The empty test also protects back() below, which is undefined on an empty string.
    if (strTitle.empty() || nFlag == 255) return LoadFormatted(IDS_SCREEN_CHANNEL, {std::to_string(nChannel + 1)});
    // Units end a title with CR; that is what the last character is dropped
    // for. A title without it (a playback window full to its 16 characters,
    // or a client that already cut the CR) is shown whole.
    if (strTitle.back() == '\r') return strTitle.substr(0, strTitle.size() - 1);
    return strTitle;
}

StatusLabel GetStatusLabel(int s) {
    if (s == 0) return {};
    // Compared as a whole value before the bit tests. Its spaces make a non-empty text, unlike the
    // empty one that means no label.
    if (s == CHANNEL_BLANK) return {"               ", 255, 255, 255};
    // Several bits may be set at once, so the order is the priority: motion with recording gives
    // the motion label in green.
    if (s & CHANNEL_VIDEO_LOSS) return {LoadFormatted(IDS_SCREEN_VIDEO_LOSS), 255, 255, 255};
    if (s & CHANNEL_ALARM) return {LoadFormatted(IDS_SCREEN_ALARM), 0, 200, 0};
    if (s & CHANNEL_MOTION) return {LoadFormatted(IDS_SCREEN_MOTION), 0, 200, 0};
    if (s & CHANNEL_RECORDING) return {LoadFormatted(IDS_SCREEN_RECORDING), 255, 0, 0};
    if (s & CHANNEL_NOT_RECORDING) return {LoadFormatted(IDS_SCREEN_NOT_RECORDING), 255, 255, 255};
    return {};
}
