#include "setup/SetupReply.h"

namespace {
constexpr std::string_view kRetString = "RetString:";

bool IsLineEnd(char c) { return c == '\r' || c == '\n'; }

// Start of the first header line that begins with "RetString:", or npos.
size_t FindRetStringLine(std::string_view text) {
    size_t pos = 0;
    while (pos < text.size()) {
        if (text.substr(pos, kRetString.size()) == kRetString) return pos;
        size_t end = pos;
        while (end < text.size() && !IsLineEnd(text[end])) ++end;
        while (end < text.size() && IsLineEnd(text[end])) ++end;
        if (end == pos) break;
        pos = end;
    }
    return std::string_view::npos;
}
}  // namespace

std::optional<std::string> ParseSetupReply(std::string_view rawHeaders, bool isGet) {
    if (rawHeaders.find("Unauthorized") != std::string_view::npos) return std::nullopt;
    size_t line = FindRetStringLine(rawHeaders);
    if (line == std::string_view::npos) return std::nullopt;

    // The value runs to the line end; a folded continuation (a next line
    // that starts with a blank or a TAB) still belongs to it.
    std::string value;
    size_t i = line + kRetString.size();
    while (true) {
        while (i < rawHeaders.size() && !IsLineEnd(rawHeaders[i])) value.push_back(rawHeaders[i++]);
        size_t next = i;
        if (next < rawHeaders.size() && rawHeaders[next] == '\r') ++next;
        if (next < rawHeaders.size() && rawHeaders[next] == '\n') ++next;
        if (next == i || next >= rawHeaders.size() || (rawHeaders[next] != ' ' && rawHeaders[next] != '\t')) break;
        i = next;
    }
    size_t ok = value.find("OK");
    if (ok == std::string::npos) return std::nullopt;
    if (!isGet) return std::string("OK");
    // "OK" and one separator (a blank or a TAB) come before the frame; the
    // offset is taken before any TAB is dropped so no digit is lost.
    std::string frame;
    for (size_t k = ok + 3; k < value.size(); ++k)
        if (value[k] != '\t') frame.push_back(value[k]);
    return frame;
}
