#pragma once
// Texts of the current language for the windows, by string id or by dialog
// template and control id. Language texts are data: FormatText inserts its
// arguments as plain text and never uses a text as a format.
#include <QString>
#include <concepts>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/StringIds.h"
#include "platform/StringTable.h"
#include "platform/TextFormat.h"

inline QString FromUtf8(const std::string& s) {
    return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size()));
}

QString LoadText(uint32_t id);
QString DialogText(uint32_t dialog, int64_t control);
QString DialogCaption(uint32_t dialog);
QString MenuText(uint32_t menu, int64_t key);

// Every text key looked up through the functions above since the last call
// of StartRecordingTextKeys; for the completeness test of the tables.
struct UiTextKey {
    enum Kind { String, Menu, Dialog } kind;
    uint32_t id;
    int64_t key;
    bool operator<(const UiTextKey& o) const {
        return kind != o.kind ? kind < o.kind : id != o.id ? id < o.id : key < o.key;
    }
};
void StartRecordingTextKeys();
std::vector<UiTextKey> RecordedTextKeys();

namespace uikit_detail {
inline std::string ArgText(const QString& s) { return s.toStdString(); }
inline std::string ArgText(const std::string& s) { return s; }
inline std::string ArgText(const char* s) { return s ? std::string(s) : std::string(); }
template <std::integral T>
std::string ArgText(T v) {
    return std::to_string(v);
}
}  // namespace uikit_detail

// The text of id with each "%s" / "%d" replaced, in order, by the next argument.
template <typename... Args>
QString FormatText(uint32_t id, const Args&... args) {
    LoadText(id);  // recorded like every other lookup
    return FromUtf8(
        FormatPlainText(CStringTable::Current().LoadString(id), std::vector<std::string>{uikit_detail::ArgText(args)...}));
}
