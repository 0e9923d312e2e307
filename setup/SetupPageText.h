#pragma once
// What the setup pages hand their windows to show: a string id, with a value
// that the window puts in place of the text's one "%s" (by hand, never as a
// format). Also the byte texts of the setup blocks.
#include <cstddef>
#include <string>
#include <string_view>

#include "platform/StringIds.h"

struct SetupText {
    int id = 0;
    std::string arg;
    bool operator==(const SetupText&) const = default;
};

// At most maxBytes of text, cut before a character that would not fit whole
// (a UTF-8 sequence is never split).
std::string CutTextBytes(std::string_view text, size_t maxBytes);

// Data bytes first .. first + maxBytes - 1 of a reply as text up to the
// first zero byte (missing digits end it too).
std::string ReplyZeroText(std::string_view reply, size_t first, size_t maxBytes);
