#pragma once
// How every answer of a unit is read: from the raw header text of the reply
// (status line and header lines joined by CR LF). A field is found by its
// name with the colon, case-sensitive, first occurrence anywhere in the text;
// its value is a fixed-width window one blank after the colon, cut where the
// text ends.
#include <cstdint>
#include <optional>
#include <string_view>

// The window of length n after "name" (name includes its colon), or nothing
// when the name is not in the text.
std::optional<std::string_view> HeaderWindow(std::string_view text, std::string_view name, size_t n);

// Plain substring test ("RetString: -4" also matches "-45").
inline bool HasPhrase(std::string_view text, std::string_view phrase) {
    return text.find(phrase) != std::string_view::npos;
}

// The signed decimal number at the start of a window: an optional sign, then
// digits up to the first non-digit; no digits gives 0.
int32_t LeadingNumber(std::string_view window);

// The standard Content-Length header (name matched without regard to case),
// read as text of at most 29 characters. Nothing when it is missing, too long
// or holds no digits; values beyond 32 bits read as UINT32_MAX.
std::optional<uint32_t> ContentLengthOf(std::string_view text);
