#pragma once
// Texts of the account dialogs: from the current language, English when the
// language has none.
#include <QString>
#include <cstdint>

#include "platform/StringTable.h"

inline QString AccountDialogText(uint32_t dialog, int64_t key, const char* english) {
    std::string s = CStringTable::Current().DialogText(dialog, key);
    return s.empty() ? QString::fromUtf8(english) : QString::fromStdString(s);
}

inline QString AccountString(uint32_t id, const std::string& english) {
    std::string s = CStringTable::Current().LoadString(id);
    return QString::fromStdString(s.empty() ? english : s);
}
