#include "setup/SetupPageText.h"

#include "setup/SetupCommandFrame.h"

std::string CutTextBytes(std::string_view text, size_t maxBytes) {
    if (text.size() <= maxBytes) return std::string(text);
    size_t end = maxBytes;
    // Back off continuation bytes to the start of the character that is cut.
    while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) --end;
    return std::string(text.substr(0, end));
}

std::string ReplyZeroText(std::string_view reply, size_t first, size_t maxBytes) {
    std::string out;
    for (size_t k = first; k < first + maxBytes; ++k) {
        uint8_t c = SetupReplyData(reply, k);
        if (c == 0) break;
        out.push_back(static_cast<char>(c));
    }
    return out;
}
