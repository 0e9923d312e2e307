#pragma once
// Switches the string table to a language of res/ ("English" is built in).
#include <gtest/gtest.h>

#include <string>

#include "platform/DataFiles.h"
#include "platform/LanguageFile.h"
#include "platform/StringTable.h"

inline void UseLanguage(const std::string& lang) {
    if (lang == "English") {
        CStringTable::Current().UseEnglish();
        return;
    }
    CLanguageFile f;
    std::string err;
    ASSERT_TRUE(f.Load(JoinPath(ResourceDirectory(), lang + ".lng"), &err)) << err;
    CStringTable::Current().UseLanguage(lang, f);
}
