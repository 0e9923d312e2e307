/*
 * Looks up program texts in two layers: the loaded language file first, then the English table
 * compiled into the program, with an empty string when neither has the key. The Use methods swap
 * only the upper layer; the English one is parsed once and shared by every table.
 */
#include "platform/StringTable.h"

#include <cstdio>
#include <cstdlib>

// Generated at build time from res/English.txt.
extern const unsigned char g_BuiltInEnglishText[];
extern const size_t g_nBuiltInEnglishTextSize;

const CLanguageFile& CStringTable::BuiltInEnglish() {
    // Parsed on the first lookup that misses the language file, or on the first direct call; C++
    // runs this initialiser once even with several threads.
    static const CLanguageFile s_English = [] {
        CLanguageFile f;
        std::string error;
        // The length is passed, so the array needs no closing zero.
        std::string text(reinterpret_cast<const char*>(g_BuiltInEnglishText), g_nBuiltInEnglishTextSize);
        if (!f.Parse(text, &error)) {
            // The built-in table is checked by the tests; a broken one is a build fault.
            std::fprintf(stderr, "built-in English texts: %s\n", error.c_str());
            std::abort();
        }
        return f;
    }();
    return s_English;
}

CStringTable::CStringTable() = default;

CStringTable& CStringTable::Current() {
    static CStringTable s_Table;
    return s_Table;
}

void CStringTable::UseEnglish() {
    m_strLanguage = "English";
    m_Language = CLanguageFile();
}

void CStringTable::UseLanguage(const std::string& name, CLanguageFile texts) {
    m_strLanguage = name;
    m_Language = std::move(texts);
}

std::string CStringTable::LoadString(uint32_t id) const {
    std::string s;
    if (m_Language.FindString(id, s) || BuiltInEnglish().FindString(id, s)) return s;
    return "";
}

std::string CStringTable::MenuText(uint32_t menu, int64_t key) const {
    std::string s;
    if (m_Language.FindMenu(menu, key, s) || BuiltInEnglish().FindMenu(menu, key, s)) return s;
    return "";
}

std::string CStringTable::DialogText(uint32_t dialog, int64_t key) const {
    std::string s;
    if (m_Language.FindDialog(dialog, key, s) || BuiltInEnglish().FindDialog(dialog, key, s)) return s;
    return "";
}
