/*
 * Fills placeholders in one left-to-right pass, so a percent sign inside an argument is copied and
 * not expanded again.
 */
#include "platform/TextFormat.h"

#include "platform/StringTable.h"

std::string FormatPlainText(std::string_view text, const std::vector<std::string>& args) {
    std::string out;
    out.reserve(text.size());
    size_t next = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        // A percent sign at the very end is copied as it is.
        if (text[i] != '%' || i + 1 >= text.size()) {
            out += text[i];
            continue;
        }
        const char c = text[i + 1];
        if (c == 's' || c == 'd') {
            if (next < args.size()) out += args[next];
            ++next;
            ++i;
        } else if (c == '%') {
            out += '%';
            ++i;
        } else {
            // Only the sign is written; the next turn copies the character after it, so "5%x"
            // stays "5%x".
            out += '%';
        }
    }
    return out;
}

std::string LoadFormatted(uint32_t id, const std::vector<std::string>& args) {
    return FormatPlainText(CStringTable::Current().LoadString(id), args);
}
