#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>

#include "platform/DataFiles.h"
#include "platform/LanguageFile.h"
#include "platform/StringTable.h"
#include "uikit/CommandTable.h"
#include "uikit/MessageBox.h"
#include "uikit/UiText.h"

namespace {
// Never destroyed: a QApplication torn down with the statics may crash at exit.
QApplication& App() {
    static QApplication* s_pApp = [] {
        static int argc = 1;
        static char name[] = "uikit_tests";
        static char* argv[] = {name, nullptr};
        return new QApplication(argc, argv);
    }();
    return *s_pApp;
}

// The current table for one test, English again afterwards.
struct CTableScope {
    explicit CTableScope(const std::string& text) {
        CLanguageFile f;
        EXPECT_TRUE(f.Parse(text));
        CStringTable::Current().UseLanguage("Test", f);
    }
    CTableScope() {
        CLanguageFile f;
        std::string err;
        EXPECT_TRUE(f.Load(JoinPath(ResourceDirectory(), "Korean.lng"), &err)) << err;
        CStringTable::Current().UseLanguage("Korean", f);
    }
    ~CTableScope() { CStringTable::Current().UseEnglish(); }
};
}  // namespace

TEST(FormatText, InsertsArgumentsAsPlainTextInOrder) {
    CTableScope table(
        "[strings]\n1 = Site[%s] Unit[%s] failed.\n2 = %d of %d: %s\n3 = 100%% of %s, %x stays\n4 = no places\n");
    struct Case {
        uint32_t id;
        std::vector<std::string> args;
        const char* expected;
    } cases[] = {
        {1, {"Lobby", "Door"}, "Site[Lobby] Unit[Door] failed."},
        // An argument that looks like a placeholder or a printf conversion stays text.
        {1, {"%s%n%d", "%n"}, "Site[%s%n%d] Unit[%n] failed."},
        {2, {"3", "16", "Cam"}, "3 of 16: Cam"},
        // Fewer arguments than places: the rest is empty, nothing is read past the end.
        {1, {"Lobby"}, "Site[Lobby] Unit[] failed."},
        {2, {}, " of : "},
        // More arguments than places: the extra ones are dropped.
        {4, {"x", "y"}, "no places"},
        {3, {"disk"}, "100% of disk, %x stays"},
    };
    for (const Case& c : cases) {
        QString shown;
        switch (c.args.size()) {
            case 0: shown = FormatText(c.id); break;
            case 1: shown = FormatText(c.id, c.args[0]); break;
            case 2: shown = FormatText(c.id, c.args[0], QString::fromStdString(c.args[1])); break;
            default: shown = FormatText(c.id, c.args[0], c.args[1], c.args[2].c_str()); break;
        }
        EXPECT_EQ(shown.toStdString(), c.expected) << "id " << c.id << " with " << c.args.size() << " args";
    }
    // Numbers go in as their decimal text.
    EXPECT_EQ(FormatText(2, 7, 9u, "x"), "7 of 9: x");
    // A text ending in a lone "%" keeps it.
    EXPECT_EQ(FormatPlainText("50%", {}), "50%");
}

TEST(FormatText, KoreanTextTakesTheArgumentWhereItsLanguagePutsIt) {
    CTableScope korean;
    EXPECT_EQ(FormatText(IDS_UNABLE_TO_CONNECT, "Lobby").toStdString(),
              "Lobby 에 연결할 수 없습니다. 1분 후에 다시 시도하십시오.");
}

TEST(CommandTable, UpdateFunctionDecidesEnabledCheckedAndText) {
    App();
    CCommandTable table;
    bool loggedIn = false, repeat = true;
    int runs = 0;
    QAction* login = table.Add(32777, "&Log In", [&] { ++runs; },
                               [&](CCmdUI& ui) { ui.SetText(loggedIn ? "&Log Out" : "&Log In"); });
    QAction* print = table.Add(32773, "&Print Image...", [&] { ++runs; }, [&](CCmdUI& ui) { ui.Enable(loggedIn); });
    QAction* autoRepeat = table.Add(32787, "Auto &Repeat", [&] { repeat = !repeat; },
                                    [&](CCmdUI& ui) { ui.SetCheck(repeat); });
    QAction* exit = table.Add(57665, "E&xit", [&] { ++runs; });
    EXPECT_EQ(login->data().toInt(), 32777);
    EXPECT_EQ(table.Action(32773), print);
    EXPECT_EQ(table.Action(1), nullptr);

    // The state as added, before anything changed.
    EXPECT_FALSE(print->isEnabled());
    EXPECT_TRUE(exit->isEnabled());
    EXPECT_TRUE(autoRepeat->isCheckable());
    EXPECT_TRUE(autoRepeat->isChecked());

    // A disabled command does not run, whoever asks.
    EXPECT_FALSE(table.Execute(32773));
    EXPECT_EQ(runs, 0);

    // The state follows the rules only when a popup opens (or a toolbar pass runs).
    QMenu popup;
    popup.addAction(login);
    popup.addAction(print);
    table.WatchPopup(&popup);
    loggedIn = true;
    EXPECT_FALSE(print->isEnabled());
    QTimer::singleShot(0, &popup, [&] { popup.close(); });
    popup.exec();
    EXPECT_TRUE(print->isEnabled());
    EXPECT_EQ(login->text(), "&Log Out");
    // Commands outside the popup wait for the next pass.
    repeat = false;
    EXPECT_TRUE(autoRepeat->isChecked());
    table.UpdateAll();
    EXPECT_FALSE(autoRepeat->isChecked());

    // The menu item and a toolbar button are the same action.
    EXPECT_TRUE(table.Execute(32773));
    print->trigger();
    EXPECT_EQ(runs, 2);
    loggedIn = false;
    EXPECT_FALSE(table.Execute(32773));
    EXPECT_EQ(runs, 2);
}

TEST(MessageBox, ParentIsTheActiveModalWindowElseTheGivenElseTheMain) {
    App();
    QWidget main, given;
    SetMessageBoxMainWindow(&main);
    EXPECT_EQ(MessageBoxParent(&given), &given);
    EXPECT_EQ(MessageBoxParent(nullptr), &main);
    QDialog modal(&main);
    QWidget* seen = nullptr;
    QTimer::singleShot(0, &modal, [&] {
        seen = MessageBoxParent(&given);
        // The box itself is made over the modal window too.
        auto box = CreateMessageBox(&given, "text", MessageIcon::Exclamation);
        EXPECT_EQ(box->parentWidget(), &modal);
        modal.reject();
    });
    modal.exec();
    EXPECT_EQ(seen, &modal);
    SetMessageBoxMainWindow(nullptr);
    EXPECT_EQ(MessageBoxParent(nullptr), nullptr);
}

TEST(MessageBox, CaptionAndButtonsComeFromTheTableInKorean) {
    App();
    CTableScope korean;
    struct Case {
        MessageButtons buttons;
        std::vector<std::pair<QMessageBox::StandardButton, const char*>> expected;
    } cases[] = {
        {MessageButtons::Ok, {{QMessageBox::Ok, "확인"}}},
        {MessageButtons::OkCancel, {{QMessageBox::Ok, "확인"}, {QMessageBox::Cancel, "취소"}}},
        {MessageButtons::YesNoCancel, {{QMessageBox::Yes, "예"}, {QMessageBox::No, "아니요"}, {QMessageBox::Cancel, "취소"}}},
    };
    for (const Case& c : cases) {
        auto box = CreateMessageBox(nullptr, "a\r\nb", MessageIcon::Information, c.buttons);
        EXPECT_EQ(box->windowTitle(), "Quelt DVR Client");
        EXPECT_EQ(box->text(), "a\nb");
        EXPECT_EQ(box->icon(), QMessageBox::Information);
        EXPECT_EQ(box->buttons().size(), static_cast<qsizetype>(c.expected.size()));
        for (auto [which, text] : c.expected) {
            ASSERT_NE(box->button(which), nullptr) << text;
            EXPECT_EQ(box->button(which)->text(), QString::fromUtf8(text));
        }
    }
    // The shown box returns the button pressed.
    int result = 0;
    QTimer::singleShot(0, [] {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget()))
            box->button(QMessageBox::No)->click();
    });
    result = ShowMessageBox(nullptr, "?", MessageIcon::Question, MessageButtons::YesNo);
    EXPECT_EQ(result, IDNO);
}
