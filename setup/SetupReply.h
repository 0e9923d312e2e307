#pragma once
// Reading a setup CGI reply out of its raw header block.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

// The four requests of a setup session.
inline constexpr std::string_view kSetupConnectPath = "/cgi-bin/setup-cgi?Connect:000";
inline constexpr std::string_view kSetupGetPath = "/cgi-bin/setup-cgi?Get:";
inline constexpr std::string_view kSetupSetPath = "/cgi-bin/setup-cgi?Set:";
inline constexpr std::string_view kSetupClosePath = "/cgi-bin/setup-cgi?Close";

// Room for the raw headers of one reply. The longest block is the motion area
// of a 16-channel unit (16 x 33 data bytes, over 1000 digits), so a few KB
// hold every reply with its other headers; anything longer is refused.
constexpr size_t kSetupReplyHeaderCap = 8192;

// The result of a reply: for a Get the block frame (the text after "OK" and one
// separator), for every other path "OK". Empty optional when the reply fails:
// a refused log-in ("Unauthorized"), no "RetString:" header, or no "OK" in it.
// Only the value of the "RetString:" header line is looked at, so no other
// header can make a failure look like success. A CR or an LF ends that line
// wherever it stands (a folded continuation line still counts); a TAB may be
// the separator after "OK" and is dropped anywhere else in the frame.
std::optional<std::string> ParseSetupReply(std::string_view rawHeaders, bool isGet);
