/*
 * Checks the parsing of language files, the lookup of texts with English as the fallback, and the
 * shipped Korean translation. CLanguageFile turns text into tables of strings, menus and dialogs;
 * CStringTable lays one such table over the built-in English. The first tests feed text from
 * memory, while the Korean ones load Korean.lng from the resource folder and compare it id by id
 * with CStringTable::BuiltInEnglish().
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "platform/CommandIds.h"
#include "platform/DataFiles.h"
#include "platform/LanguageFile.h"
#include "platform/StringIds.h"
#include "platform/StringTable.h"

TEST(LanguageFile, ParsesSectionsKeysAndEscapes) {
    CLanguageFile f;
    std::string err;
    // The sample mixes a byte order mark, a comment, CRLF and LF line ends and uneven blanks
    // around the equals sign. Blanks are trimmed before escapes are decoded, so the first value
    // ends in the backslash and not in the blank after it.
    ASSERT_TRUE(
        f.Parse("\xEF\xBB\xBF# comment\r\n[strings]\n41599 =  Moved\\n\\tgone \\\\ \n"
                "41600 = \\s\\sEnd\\s\\r\\n\\s \n"
                "[menu 359]\npopup 0 = &File\n57665=E&xit\n[dialog 425]\ncaption = 언어 설정\n1456 = x = y\n",
                &err))
        << err;
    std::string s;
    ASSERT_TRUE(f.FindString(41599, s));
    EXPECT_EQ(s, "Moved\n\tgone \\");
    // \s keeps the blanks at either end that the trimming would drop.
    ASSERT_TRUE(f.FindString(41600, s));
    EXPECT_EQ(s, "  End \r\n ");
    // Popups have no command id, so PopupKey() turns their number into a key that sits beside the
    // ids.
    ASSERT_TRUE(f.FindMenu(359, CLanguageFile::PopupKey(0), s));
    EXPECT_EQ(s, "&File");
    ASSERT_TRUE(f.FindMenu(359, ID_APP_EXIT, s));
    EXPECT_EQ(s, "E&xit");
    ASSERT_TRUE(f.FindDialog(425, CLanguageFile::CAPTION_KEY, s));
    EXPECT_EQ(s, "언어 설정");
    ASSERT_TRUE(f.FindDialog(425, 1456, s));
    // Only the first equals sign divides key from text.
    EXPECT_EQ(s, "x = y");
    EXPECT_FALSE(f.FindString(1, s));
}

TEST(LanguageFile, RejectsWhatIsNotPlainTextData) {
    // The UTF-8 cases are a lead byte 0xC3 without its continuation byte and 0xE0 0x80 0xAF, a
    // three-byte form of a character that fits in one byte.
    const char* bad[] = {
        "41599 = outside a section\n",
        "[strings]\n70000 = id too large\n",
        "[strings]\ncaption = only dialogs have captions\n",
        "[strings]\n-1 = negative\n",
        "[strings]\nno equals sign\n",
        "[strings]\n1 = bad escape \\x41\n",
        "[strings]\n1 = trailing backslash \\\n",
        "[bitmaps]\n1 = unknown section\n",
        "[menu]\n1 = menu without id\n",
        "[strings\n",
        "[strings]\n1 = \xC3\x28 broken UTF-8\n",
        "[strings]\n1 = \xE0\x80\xAF overlong\n",
        "[strings]\n1 = control \x01 char\n",
    };
    for (const char* text : bad) {
        CLanguageFile f;
        std::string err;
        EXPECT_FALSE(f.Parse(text, &err)) << text;
        EXPECT_FALSE(err.empty());
        // A failed parse must leave nothing half loaded, even when a valid section line came
        // first.
        EXPECT_TRUE(f.Empty()) << text;
    }
}

TEST(LanguageFile, NameIsAFileTitle) {
    for (const char* good : {"Korean", "English", "Русский", "Deutsch (Schweiz)"})
        EXPECT_TRUE(CLanguageFile::IsValidLanguageName(good)) << good;
    // Separators, a leading dot, a double dot, a colon and control characters are refused, since
    // the name serves as a file title.
    for (const char* bad : {"", "../Korean", "sub/Korean", "a\\b", "..", "x..y", ".hidden", "C:Korean", "tab\tname"})
        EXPECT_FALSE(CLanguageFile::IsValidLanguageName(bad)) << bad;
}

TEST(StringTable, LanguageOverlaysEnglishAndFallsBack) {
    CStringTable t;
    EXPECT_EQ(t.LoadString(41599), "The selected language file is moved or deleted!");
    EXPECT_EQ(t.DialogCaption(425), "Language Setting Dialog");
    CLanguageFile ko;
    ASSERT_TRUE(ko.Parse("[dialog 425]\ncaption = 언어 설정\n"));
    t.UseLanguage("Korean", ko);
    EXPECT_EQ(t.LanguageName(), "Korean");
    EXPECT_EQ(t.DialogCaption(425), "언어 설정");
    // Missing from the language: English.
    EXPECT_EQ(t.LoadString(41599), "The selected language file is moved or deleted!");
    // An id in neither table gives an empty text, not a failure.
    EXPECT_EQ(t.LoadString(9999), "");
    t.UseEnglish();
    EXPECT_EQ(t.DialogCaption(425), "Language Setting Dialog");
}

// The shipped translation must carry every built-in text.
TEST(StringTable, KoreanFileIsCompleteAndTranslated) {
    CLanguageFile ko;
    std::string err;
    ASSERT_TRUE(ko.Load(JoinPath(ResourceDirectory(), "Korean.lng"), &err)) << err;
    const CLanguageFile& en = CStringTable::BuiltInEnglish();
    ASSERT_FALSE(en.Empty());
    // More than three quarters of the texts must differ from the English; multiplying both sides
    // avoids a division. With 100 texts, 75 would fail and 76 pass.
    int translated = 0, total = 0;
    for (const auto& [id, text] : en.Strings()) {
        std::string k;
        EXPECT_TRUE(ko.FindString(id, k)) << "string " << id;
        ++total;
        translated += k != text;
    }
    for (const auto& [menu, items] : en.Menus())
        for (const auto& [key, text] : items) {
            std::string k;
            EXPECT_TRUE(ko.FindMenu(menu, key, k)) << "menu " << menu << " key " << key;
            ++total;
            translated += k != text;
        }
    for (const auto& [dlg, items] : en.Dialogs())
        for (const auto& [key, text] : items) {
            std::string k;
            EXPECT_TRUE(ko.FindDialog(dlg, key, k)) << "dialog " << dlg << " key " << key;
            ++total;
            translated += k != text;
        }
    // The program's name stays as it is; nearly all else is Korean.
    EXPECT_GT(translated * 4, total * 3);
}

namespace {
// The placeholders of a text in order ("%s", "%d"), which the code fills.
std::string Placeholders(const std::string& t) {
    std::string out;
    for (size_t i = 0; i + 1 < t.size(); ++i)
        if (t[i] == '%') {
            if (t[i + 1] == 's' || t[i + 1] == 'd') out += t[i + 1];
            // Skipping the second character keeps "%%d" from counting as a placeholder: "%s: %d%%"
            // gives "sd".
            ++i;
        }
    return out;
}
}  // namespace

// Every id the code names is in English and in the shipped translation, and a
// translation takes the same arguments in the same order as the English text.
TEST(StringTable, EveryIdOfTheCodeIsInEnglishAndKoreanWithTheSamePlaceholders) {
    CLanguageFile ko;
    std::string err;
    ASSERT_TRUE(ko.Load(JoinPath(ResourceDirectory(), "Korean.lng"), &err)) << err;
    const CLanguageFile& en = CStringTable::BuiltInEnglish();
    for (uint32_t id : kAllStringIds) {
        std::string e, k;
        EXPECT_TRUE(en.FindString(id, e)) << "English lacks string " << id;
        EXPECT_TRUE(ko.FindString(id, k)) << "Korean lacks string " << id;
    }
    for (const auto& [id, e] : en.Strings()) {
        std::string k;
        // A missing text is passed over here because KoreanFileIsCompleteAndTranslated reports it.
        if (ko.FindString(id, k)) {
            EXPECT_EQ(Placeholders(k), Placeholders(e)) << "string " << id << ": " << k;
        }
    }
    // Each table names its own language.
    std::string name;
    ASSERT_TRUE(en.FindString(IDS_LANGUAGE_NAME, name));
    EXPECT_EQ(name, "English");
    ASSERT_TRUE(ko.FindString(IDS_LANGUAGE_NAME, name));
    EXPECT_EQ(name, "한국어");
}
