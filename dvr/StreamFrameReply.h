#pragma once
// One reply to a field request (live, playback, and the still fetch before the
// remote setup), read from its raw header text.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// Largest raw header text a stream client accepts: 300 bytes with the
// terminating zero. A longer block is a failed header read.
constexpr size_t kMaxStreamHeaderText = 299;
// Bodies the live stream uses: 1 to 65536 bytes (playback: up to 65535).
constexpr uint32_t kMaxLiveField = 65536;
constexpr uint32_t kMaxPlaybackField = 65535;

// Recording time as the unit sends it; day of week and milliseconds are 0.
struct DvrTime {
    int nYear = 0, nMonth = 0, nDay = 0, nHour = 0, nMinute = 0, nSecond = 0;
    bool operator==(const DvrTime&) const = default;
};

struct StreamFrameReply {
    bool bRefused = false;     // "RetString: 5"
    bool bRetOk = false;       // "RetString: ok" (playback tests it)
    bool bRetReconnect = false;  // "RetString: -4" (playback)
    std::optional<int> nSubInfo;
    std::optional<int> nVideoMode;   // live: the mode word; playback: the channel
    std::optional<int> nStatus;
    std::optional<std::string_view> title;  // the CameraTitle window, unprocessed
    std::optional<DvrTime> time;
    uint32_t nContentLength = 0;
};

// False when the text is longer than kMaxStreamHeaderText or Content-Length
// cannot be read: the request counts as failed ("Network failed").
// The reply's views point into text.
bool ParseStreamFrameReply(std::string_view text, bool bPlayback, StreamFrameReply& out);

// The title a live reply gives, from its 17-character window: empty when the
// window is empty, begins with LF or holds no CR; else the text before the
// first CR. (The CR itself is not kept: a title is what is shown.)
std::string LiveTitle(std::optional<std::string_view> window);
// The same for a playback reply's 16-character window, where a window with no
// CR is taken whole.
std::string PlaybackTitle(std::optional<std::string_view> window);

DvrTime ParseDvrTime(std::string_view window);
