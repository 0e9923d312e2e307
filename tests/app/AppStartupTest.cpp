/*
 * Tests start-up: which language is chosen, when the user is asked, and whether the main window
 * runs at all. CFakeStartupUi stands in for the windows and shares its settings store with
 * CMyPellamApp, so a choice written by the fake dialog is what InitInstance reads next. Each test
 * writes the language files it needs into a fresh folder. The remaining tests cover the language
 * list, the shipped Korean file, the date type and the build number.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <vector>

#include "tests/app/TestFolders.h"
#include "app/BuildInfo.h"
#include "app/MyPellamApp.h"
#include "platform/DataFiles.h"

namespace {
// The Language dialog as start-up sees it: each run either confirms a
// choice (written like the dialog's OK) or is cancelled.
struct CFakeStartupUi : IStartupUi {
    CSettingsStore& settings;
    std::vector<std::string> choices;  // "" = Cancel
    int nDialogRuns = 0;
    int nMainRuns = 0;
    explicit CFakeStartupUi(CSettingsStore& s) : settings(s) {}
    bool RunLanguageDialog() override {
        // Running out of choices acts as Cancel without being counted. A start that asks once too
        // often therefore never reaches the main dialog, and the nMainRuns check fails.
        if (nDialogRuns >= static_cast<int>(choices.size())) return false;
        // The count moves on before the choice is examined, so a cancelled run counts as well.
        const std::string& c = choices[nDialogRuns++];
        if (c.empty()) return false;
        settings.WriteProfileString("User Set", "Language", c);
        return true;
    }
    void RunMainDialog() override { ++nMainRuns; }
};

void WriteText(const std::string& path, const std::string& text) {
    std::ofstream(path) << text;
}
}  // namespace

TEST(Startup, LanguageResolutionTable) {
    struct Case {
        const char* stored;
        std::vector<std::string> dialogChoices;
        int expectDialogRuns;
        bool expectStarted;
        const char* expectLanguage;
    } cases[] = {
        {"", {"Korean"}, 1, true, "Korean"},  // nothing stored: ask
        {"", {"English"}, 1, true, "English"},
        {"English", {}, 0, true, "English"},  // built in, no file needed
        {"Korean", {}, 0, true, "Korean"},
        {"Klingon", {"English"}, 1, true, "English"},         // file missing: ask again
        {"../secret/Korean", {"Korean"}, 1, true, "Korean"},  // a path is not a language
        {"Broken", {"Broken", "Korean"}, 2, true, "Korean"},  // unchanged broken choice: asked again
        {"", {""}, 1, false, "English"},                      // Cancel ends the program
        {"Klingon", {""}, 1, false, "English"},
    };
    for (const Case& c : cases) {
        std::string dir = FreshTestFolder("lang");
        std::string langDir = JoinPath(dir, "lang");
        MakeDirectories(langDir);
        WriteText(JoinPath(langDir, "Korean.lng"), "[dialog 425]\ncaption = 언어 설정\n");
        // This file exists but its line is not a key with a value, so loading fails on the
        // content. That differs from Klingon, which has no file.
        WriteText(JoinPath(langDir, "Broken.lng"), "[strings]\nnot a text line\n");
        // A well-formed file outside the language folder must not be reachable.
        MakeDirectories(JoinPath(dir, "secret"));
        WriteText(JoinPath(dir, "secret/Korean.lng"), "[dialog 425]\ncaption = wrong file\n");
        CSettingsStore settings(JoinPath(dir, "settings.ini"));
        // An empty entry in the table means that no value is stored, not that an empty one is.
        if (*c.stored) settings.WriteProfileString("User Set", "Language", c.stored);

        CMyPellamApp app(settings, langDir);
        CFakeStartupUi ui(settings);
        ui.choices = c.dialogChoices;
        CStringTable strings;
        // The table starts with another language in it, so the right name at the end shows that
        // InitInstance replaced it, even for built-in English.
        strings.UseLanguage("Stale", CLanguageFile());
        // The return value is 0 whether the program started or was cancelled. The two counters
        // tell the cases apart.
        EXPECT_EQ(app.InitInstance(ui, strings), 0);
        SCOPED_TRACE(std::string("stored \"") + c.stored + "\"");
        EXPECT_EQ(ui.nDialogRuns, c.expectDialogRuns);
        EXPECT_EQ(ui.nMainRuns, c.expectStarted ? 1 : 0);
        if (c.expectStarted) {
            EXPECT_EQ(strings.LanguageName(), c.expectLanguage);
            // The folder has no English file, so the English caption can come only from the
            // built-in texts. The Korean one differs from the caption in the secret folder, which
            // shows which file was read.
            std::string caption = std::string(c.expectLanguage) == "Korean" ? "언어 설정" : "Language Setting Dialog";
            EXPECT_EQ(strings.DialogCaption(425), caption);
        }
    }
}

TEST(Startup, DialogAlwaysOffersBuiltInEnglish) {
    std::string dir = FreshTestFolder("offer");
    CSettingsStore settings(JoinPath(dir, "s.ini"));
    // No language folder at all: English alone.
    EXPECT_EQ(CMyPellamApp(settings, JoinPath(dir, "none")).AvailableLanguages(), std::vector<std::string>{"English"});
    // The files are empty, so a language is offered by file name alone and its content is not
    // checked at this point.
    WriteText(JoinPath(dir, "Korean.lng"), "");
    // A file with this name must not make English appear twice.
    WriteText(JoinPath(dir, "English.lng"), "");
    WriteText(JoinPath(dir, "Deutsch.lng"), "");
    WriteText(JoinPath(dir, "notes.txt"), "");
    // A folder is not a language, even with the right ending.
    MakeDirectories(JoinPath(dir, "Folder.lng"));
    EXPECT_EQ(CMyPellamApp(settings, dir).AvailableLanguages(),
              (std::vector<std::string>{"Deutsch", "English", "Korean"}));
}

TEST(Startup, ShippedKoreanLoads) {
    CLanguageFile f;
    std::string err;
    EXPECT_EQ(CMyPellamApp::LoadLanguage("Korean", ResourceDirectory(), f, &err), CMyPellamApp::LanguageLoad::Loaded)
        << err;
    // Built-in English needs no folder, so a path that does not exist makes no difference.
    EXPECT_EQ(CMyPellamApp::LoadLanguage("English", "/nonexistent", f), CMyPellamApp::LanguageLoad::BuiltIn);
    // The slash makes the name itself invalid, which is reported differently from a missing file.
    EXPECT_EQ(CMyPellamApp::LoadLanguage("a/b", ResourceDirectory(), f), CMyPellamApp::LanguageLoad::BadName);
}

TEST(Startup, AppSettingsDefaults) {
    std::string dir = FreshTestFolder("app");
    CSettingsStore settings(JoinPath(dir, "s.ini"));
    CMyPellamApp app(settings, dir);
    EXPECT_EQ(app.GetDateType(), 0);
    app.SetDateType(2);
    EXPECT_EQ(app.GetDateType(), 2);
    // Setting the date type writes nothing.
    EXPECT_FALSE(settings.HasValue("User Set", "Date Type"));
}

TEST(Startup, BuildNumberDigits) {
    // Two digits each for year, month and day: 2004, 7 and 16 give "04", "07" and "16". The hour
    // of 10 leaves no trace in the result.
    EXPECT_EQ(BuildNumberDigits(DvrTime{2004, 7, 16, 10, 0, 0}), "040716");
    EXPECT_EQ(BuildNumberDigits(DvrTime{2026, 12, 1, 0, 0, 0}), "261201");
    DvrTime t;
    EXPECT_TRUE(ExecutableModifiedTime(t));
    EXPECT_TRUE(IsValidDvrTime(t));
}
