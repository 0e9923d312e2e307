#pragma once
// A language file (".lng"): UTF-8 text that carries the program's texts in one
// language, by the same ids as the built-in English ones. Data only: it holds
// texts and nothing is ever run from it.
//
//   # comment
//   [strings]
//   41599 = The selected language file is moved or deleted!
//   [menu 359]
//   popup 0 = &File
//   57665 = E&xit
//   [dialog 425]
//   caption = Language Setting Dialog
//   1 = OK
//
// Keys are decimal ids (0..65535), "caption" in a dialog, "popup N" in a menu.
// Values may use \n, \r, \t, \s (a blank) and \\ escapes. Surrounding blanks
// are dropped; \s keeps one at either end.
#include <cstdint>
#include <map>
#include <string>

class CLanguageFile {
public:
    // Dialog and menu entries: key 0..65535 for controls and commands; the
    // two special keys below for captions and popups.
    static constexpr int64_t CAPTION_KEY = -1;
    static int64_t PopupKey(int index) { return -2 - index; }

    bool Parse(const std::string& text, std::string* error = nullptr);
    bool Load(const std::string& path, std::string* error = nullptr);

    const std::map<uint32_t, std::string>& Strings() const { return m_Strings; }
    const std::map<uint32_t, std::map<int64_t, std::string>>& Menus() const { return m_Menus; }
    const std::map<uint32_t, std::map<int64_t, std::string>>& Dialogs() const { return m_Dialogs; }

    bool FindString(uint32_t id, std::string& out) const;
    bool FindMenu(uint32_t menu, int64_t key, std::string& out) const;
    bool FindDialog(uint32_t dialog, int64_t key, std::string& out) const;

    bool Empty() const { return m_Strings.empty() && m_Menus.empty() && m_Dialogs.empty(); }

    // A language name is the title of a file in the language folder: not
    // empty, no folder separators, no "..", no control characters.
    static bool IsValidLanguageName(const std::string& name);

private:
    std::map<uint32_t, std::string> m_Strings;
    std::map<uint32_t, std::map<int64_t, std::string>> m_Menus;
    std::map<uint32_t, std::map<int64_t, std::string>> m_Dialogs;
};
