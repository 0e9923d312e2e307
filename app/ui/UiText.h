#pragma once
// Texts of the current language for the windows.
#include <QString>
#include <cstdint>

#include "platform/StringTable.h"

inline QString FromUtf8(const std::string& s) {
    return QString::fromUtf8(s.data(), static_cast<int>(s.size()));
}
inline QString LoadText(uint32_t id) {
    return FromUtf8(CStringTable::Current().LoadString(id));
}
inline QString DialogText(uint32_t dialog, int64_t control) {
    return FromUtf8(CStringTable::Current().DialogText(dialog, control));
}
inline QString DialogCaption(uint32_t dialog) {
    return FromUtf8(CStringTable::Current().DialogCaption(dialog));
}
inline QString MenuText(uint32_t menu, int64_t key) {
    return FromUtf8(CStringTable::Current().MenuText(menu, key));
}

// Ids of texts that have no number of their own in the program's tables.
constexpr uint32_t IDS_NO_ADAPTER_INFO = 61000;
constexpr uint32_t IDS_ADAPTER_QUERY_UNSUPPORTED = 61001;
