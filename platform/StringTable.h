#pragma once
// The program's texts: English built in, overlaid by the chosen language file.
// A text the language file lacks falls back to English, so a partial
// translation still shows every text.
//
// The current table is chosen during start-up, before any other thread runs,
// and is only read afterwards.
#include <cstdint>
#include <string>

#include "platform/LanguageFile.h"

class CStringTable {
public:
    CStringTable();

    // The table the program's windows take their texts from.
    static CStringTable& Current();
    // The English texts compiled into the program.
    static const CLanguageFile& BuiltInEnglish();

    void UseEnglish();
    void UseLanguage(const std::string& name, CLanguageFile texts);
    const std::string& LanguageName() const { return m_strLanguage; }

    // "" when the id is unknown in both.
    std::string LoadString(uint32_t id) const;
    std::string MenuText(uint32_t menu, int64_t key) const;
    std::string DialogText(uint32_t dialog, int64_t key) const;
    std::string DialogCaption(uint32_t dialog) const { return DialogText(dialog, CLanguageFile::CAPTION_KEY); }

private:
    std::string m_strLanguage = "English";
    CLanguageFile m_Language;
};
