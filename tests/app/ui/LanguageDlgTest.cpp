/*
 * Drives the language dialog against a settings store and checks three things: the languages it
 * offers, what it writes on accept or reject, and which messages it raises. Each test builds its
 * own fixture with a separate ini file, so a stored choice in one test does not reach another.
 * Message boxes are diverted into a list, which lets a test count them. The dialog's first
 * argument selects the mode: 0 for the menu, 1 for start-up.
 */
#include <QComboBox>

#include "tests/app/ui/UiTestEnv.h"
#include "app/MyPellamApp.h"
#include "app/ui/LanguageDlg.h"
#include "uikit/MessageBox.h"
#include "platform/DataFiles.h"

namespace {
// The handler captures this object's address, so the destructor has to unhook it before the list
// goes away.
struct Boxes {
    std::vector<QString> texts;
    Boxes() {
        SetMessageBoxHandler([this](const QString& t, MessageIcon) { texts.push_back(t); });
    }
    ~Boxes() { SetMessageBoxHandler({}); }
};

// Members initialise in declaration order, so settings must stay above app, whose constructor
// takes it.
struct LangFixture {
    CSettingsStore settings;
    CMyPellamApp app;
    explicit LangFixture(const char* name)
        : settings(JoinPath(UiTestRoot(), std::string(name) + ".ini")), app(settings, ResourceDirectory()) {}
};
}  // namespace

TEST(LanguageDlg, OffersEnglishAndShippedLanguages) {
    UiApp();
    LangFixture f("offer");
    Boxes boxes;
    CLanguageDlg dlg(1, f.app);
    dlg.show();
    // Each language is listed under its own name; the file title is the entry's data.
    ASSERT_GE(dlg.FindLanguage("English"), 0);
    ASSERT_GE(dlg.FindLanguage("Korean"), 0);
    EXPECT_EQ(dlg.Combo()->itemText(dlg.FindLanguage("English")), "English");
    EXPECT_EQ(dlg.Combo()->itemText(dlg.FindLanguage("Korean")), QString::fromUtf8("한국어"));
    // Nothing stored: the first entry, no message.
    EXPECT_EQ(dlg.Combo()->currentIndex(), 0);
    EXPECT_TRUE(boxes.texts.empty());
}

// The blocks share one store and depend on their order: English is kept, becomes Korean, then
// English again, and the cancelled Korean leaves English.
TEST(LanguageDlg, OkWritesOnlyAChangeAndMenuModeTellsOfTheRestart) {
    UiApp();
    LangFixture f("ok");
    f.settings.WriteProfileString("User Set", "Language", "English");
    {
        Boxes boxes;
        CLanguageDlg same(0, f.app);
        same.show();
        EXPECT_EQ(same.Combo()->currentData().toString(), "English");
        same.accept();
        EXPECT_TRUE(boxes.texts.empty());
    }
    {
        Boxes boxes;
        CLanguageDlg change(0, f.app);
        change.show();
        change.Combo()->setCurrentIndex(change.FindLanguage("Korean"));
        change.accept();
        EXPECT_EQ(f.settings.GetProfileString("User Set", "Language"), "Korean");
        // Stops here on a wrong count, since the next line indexes the list.
        ASSERT_EQ(boxes.texts.size(), 1u);
        EXPECT_TRUE(boxes.texts[0].startsWith("Changes to the UI Language"));
    }
    {
        // Start-up mode: written, no restart notice.
        Boxes boxes;
        CLanguageDlg startup(1, f.app);
        startup.show();
        EXPECT_EQ(startup.Combo()->currentData().toString(), "Korean");
        startup.Combo()->setCurrentIndex(startup.FindLanguage("English"));
        startup.accept();
        EXPECT_EQ(f.settings.GetProfileString("User Set", "Language"), "English");
        EXPECT_TRUE(boxes.texts.empty());
    }
    {
        // Cancel writes nothing.
        CLanguageDlg cancel(0, f.app);
        cancel.show();
        cancel.Combo()->setCurrentIndex(cancel.FindLanguage("Korean"));
        cancel.reject();
        EXPECT_EQ(f.settings.GetProfileString("User Set", "Language"), "English");
    }
}

TEST(LanguageDlg, StoredLanguageWithoutFileIsReported) {
    UiApp();
    LangFixture f("moved");
    f.settings.WriteProfileString("User Set", "Language", "Klingon");
    // Hooked up before the dialog exists, so a message raised during construction or show is
    // caught.
    Boxes boxes;
    CLanguageDlg dlg(1, f.app);
    dlg.show();
    ASSERT_EQ(boxes.texts.size(), 1u);
    EXPECT_EQ(boxes.texts[0], "The selected language file is moved or deleted!");
    EXPECT_EQ(dlg.Combo()->currentIndex(), 0);
}
