/*
 * Reads single fields out of a reply's raw header text without copying it. HeaderWindow cuts a
 * fixed-width piece after a field name and LeadingNumber turns such a piece into a number, while
 * ContentLengthOf walks the text line by line by itself. The windows are views, so the text has to
 * outlive them.
 */
#include "dvr/ReplyHeaders.h"

#include <cctype>
#include <limits>

std::optional<std::string_view> HeaderWindow(std::string_view text, std::string_view name, size_t n) {
    size_t p = text.find(name);
    if (p == std::string_view::npos) return std::nullopt;
    // The extra 1 steps over the blank without checking it: for "VideoMode: 3" at position 0 the
    // name takes 10 characters and the window starts at 11.
    size_t start = p + name.size() + 1;
    // substr throws when the start lies beyond the end, so a name that closes the text gives an
    // empty window, which callers can tell from a missing name.
    if (start > text.size()) return std::string_view{};
    return text.substr(start, n);
}

int32_t LeadingNumber(std::string_view window) {
    size_t i = 0;
    bool negative = false;
    if (i < window.size() && (window[i] == '-' || window[i] == '+')) negative = window[i++] == '-';
    int64_t v = 0;
    for (; i < window.size() && window[i] >= '0' && window[i] <= '9'; ++i) {
        v = v * 10 + (window[i] - '0');
        // Clamping after each digit keeps v * 10 within 64 bits however long the number is. The
        // clamp comes before the sign, so the lowest result is -2147483647.
        if (v > std::numeric_limits<int32_t>::max()) v = std::numeric_limits<int32_t>::max();
    }
    return static_cast<int32_t>(negative ? -v : v);
}

std::optional<uint32_t> ContentLengthOf(std::string_view text) {
    constexpr std::string_view kName = "content-length:";
    size_t pos = 0;
    while (pos < text.size()) {
        size_t e = text.find("\r\n", pos);
        if (e == std::string_view::npos) e = text.size();
        std::string_view line = text.substr(pos, e - pos);
        // After the last line this passes text.size(), which ends the loop.
        pos = e + 2;
        if (line.size() < kName.size()) continue;
        bool match = true;
        for (size_t i = 0; i < kName.size() && match; ++i)
            match = std::tolower(static_cast<unsigned char>(line[i])) == kName[i];
        if (!match) continue;
        std::string_view v = line.substr(kName.size());
        while (!v.empty() && (v.front() == ' ' || v.front() == '\t')) v.remove_prefix(1);
        while (!v.empty() && (v.back() == ' ' || v.back() == '\t')) v.remove_suffix(1);
        // The first line with this name decides: a bad value ends the search instead of trying a
        // later line.
        if (v.empty() || v.size() > 29) return std::nullopt;
        uint64_t n = 0;
        size_t i = 0;
        for (; i < v.size() && v[i] >= '0' && v[i] <= '9'; ++i) {
            n = n * 10 + static_cast<uint64_t>(v[i] - '0');
            if (n > std::numeric_limits<uint32_t>::max()) n = std::numeric_limits<uint32_t>::max();
        }
        if (i == 0) return std::nullopt;
        return static_cast<uint32_t>(n);
    }
    return std::nullopt;
}
