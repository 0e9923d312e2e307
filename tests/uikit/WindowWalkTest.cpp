// Every window of the program as a person meets it, in English and in Korean:
// each is walked through the accessibility interface (no unnamed button,
// slider or edit field), grabbed to build/grabs/, and in Korean checked for
// English text left over. The texts the windows looked up must be in both
// tables.
#include <QAbstractButton>
#include <QAccessible>
#include <QComboBox>
#include <QDir>
#include <QGroupBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QRegularExpression>
#include <QTabBar>
#include <QTabWidget>
#include <QTimer>
#include <functional>
#include <set>

#include "addressbook/AddressBook.h"
#include "addressbook/PasswordHash.h"
#include "addressbook/ui/AddUserDlg.h"
#include "addressbook/ui/ChangePasswordDlg.h"
#include "addressbook/ui/LoginDlg.h"
#include "addressbook/ui/SiteDlg.h"
#include "addressbook/ui/UnitDlg.h"
#include "addressbook/ui/UserManageDlg.h"
#include "addressbook/ui/UserPermissionDlg.h"
#include "app/MyPellamApp.h"
#include "app/ui/AboutDlg.h"
#include "app/ui/AddressBookLink.h"
#include "app/ui/LanguageDlg.h"
#include "app/ui/MyPellamDlg.h"
#include "app/ui/WatermarkDlg.h"
#include "dvr/ui/AlertPopupWnd.h"
#include "platform/DataFiles.h"
#include "recorded/ui/RemoteDownloadDlg.h"
#include "platform/StringIds.h"
#include "setup/ChannelImageFetch.h"
#include "setup/RemoteSetupSession.h"
#include "setup/SetupHttpTransport.h"
#include "setup/SetupTransaction.h"
#include "setup/ui/DVRMenu1.h"
#include "setup/ui/LogViewDlg.h"
#include "tests/app/ui/AccountWindowLinks.h"
#include "tests/app/ui/UiTestEnv.h"
#include "tests/common/UseLanguage.h"
#include "tests/setup/SetupFakes.h"
#include "tests/setup/SimLobby.h"
#include "tools/dvrsim/SimServer.h"
#include "uikit/MessageBox.h"
#include "uikit/UiText.h"

namespace {

// A name that tells the control apart: not empty, and not merely what Qt falls
// back to for a control nobody named (its group box's title, a combo box's
// current entry).
bool HasOwnName(QAccessibleInterface* iface) {
    // A name of nothing but spaces counts as empty.
    const QString name = iface->text(QAccessible::Name).trimmed();
    if (name.isEmpty()) return false;
    auto* w = qobject_cast<QWidget*>(iface->object());
    // An object that is no widget has no parent chain to compare with, so a non-empty name is
    // enough. A name set explicitly on the widget is accepted even when it equals the group title.
    if (!w || !w->accessibleName().isEmpty()) return true;
    if (auto* combo = qobject_cast<QComboBox*>(w); combo && name == combo->currentText()) return false;
    // Only the nearest group box decides, because the loop returns at the first one it meets. A
    // slider inside a group titled "Picture" fails if its name is "Picture" too, and passes if it
    // is "Brightness".
    for (QWidget* p = w->parentWidget(); p; p = p->parentWidget())
        if (auto* group = qobject_cast<QGroupBox*>(p)) return name != group->title().trimmed();
    return true;
}

// "role 'class' objectName "name"" of every control below iface without a name of its own.
void Walk(QAccessibleInterface* iface, std::vector<std::string>& unnamed, int& controls, int depth = 0) {
    // Stops at a missing child and bounds the recursion at 40 levels below the window.
    if (!iface || depth > 40) return;
    switch (iface->role()) {
        case QAccessible::PushButton:
        case QAccessible::CheckBox:
        case QAccessible::RadioButton:
        case QAccessible::Slider:
        case QAccessible::SpinBox:
        case QAccessible::EditableText:
        case QAccessible::ComboBox:
        case QAccessible::PageTab:
            // Counted before the name is judged, so the caller can tell a window with nothing
            // wrong from a walk that reached no controls.
            ++controls;
            if (!HasOwnName(iface)) {
                QObject* o = iface->object();
                unnamed.push_back(std::to_string(iface->role()) + " '" + (o ? o->metaObject()->className() : "?") +
                                  "' " + (o ? o->objectName().toStdString() : std::string()) + " \"" +
                                  iface->text(QAccessible::Name).toStdString() + "\"");
            }
            break;
        default: break;
    }
    // Children of a counted control are visited as well, since the switch only reports and never
    // ends the descent.
    for (int i = 0; i < iface->childCount(); ++i) Walk(iface->child(i), unnamed, controls, depth + 1);
}

// The visible texts of a window that its language should have given.
std::vector<QString> ShownTexts(QWidget* w) {
    std::vector<QString> out{w->windowTitle()};
    // What the unit reports is shown as it comes.
    static const std::set<QString> kUnitData{"static1315", "static1317", "static1318", "static1407", "static1408"};
    // Labels are filtered by object name, so a label that shows unit data must be listed in
    // kUnitData or the Korean check reads its text as the program's own.
    for (QLabel* l : w->findChildren<QLabel*>())
        if (!kUnitData.count(l->objectName())) out.push_back(l->text());
    for (QAbstractButton* b : w->findChildren<QAbstractButton*>()) out.push_back(b->text());
    for (QGroupBox* g : w->findChildren<QGroupBox*>()) out.push_back(g->title());
    for (QTabBar* t : w->findChildren<QTabBar*>())
        for (int i = 0; i < t->count(); ++i) out.push_back(t->tabText(i));
    for (QMenuBar* m : w->findChildren<QMenuBar*>())
        for (QAction* a : m->actions()) {
            out.push_back(a->text());
            // Goes one level down: the items of a menu bar popup are added, but an item that opens
            // a submenu gives only its own title.
            if (a->menu())
                for (QAction* item : a->menu()->actions()) out.push_back(item->text());
        }
    return out;
}

// Words of the Latin alphabet that stay in a Korean window: names, units,
// abbreviations and the unit's name.
QString WithoutKeptWords(QString t) {
    // Alternatives are tried from left to right, so a longer phrase must stand before its own
    // beginning. With "Quelt DVR" first, "Quelt DVR Client" would leave " Client" behind and fail
    // the check; with "CD" before "CD-RW", "-RW" would be left.
    static const QRegularExpression kKept(QStringLiteral(
        "Quelt DVR Client v1\\.0|Quelt DVR Client|Quelt DVR|English|DVR|HDD|BIOS|IP|ID|USB|CD-RW|CD|GB|"
        "Lobby|\\(&[A-Z]\\)|\\b[A-B]\\b|\\b\\d+(\\.\\d+)*\\b|127\\.0\\.0\\.1:\\d+"));
    return t.remove(kKept);
}

// The window is borrowed: it belongs to the code that opened it and may be gone once see()
// returns, so a callback should keep the name only.
struct Seen {
    std::string name;
    QWidget* pWindow;
};

// The address-book and account editors over a small book.
void SeeEditors(CAddressBook& book, QWidget* parent, const std::function<void(const Seen&)>& see) {
    SiteInfo site;
    site.name = "A";
    for (int k = 0; k < 2; ++k) {
        UnitInfo u;
        u.unitDesc = k ? "B" : "Lobby";
        u.address = "127.0.0." + std::to_string(k + 1);
        u.uniqueIden = k;
        book.m_UnitRecArray.push_back(u);
        site.unitAddresses.push_back(u.address);
        site.unitPorts.push_back(u.port);
        site.uniqueIden.push_back(k);
    }
    book.m_SiteRecArray.push_back(site);
    book.m_UserRecArray = {{"김철수", "x", CLIENT_PERM_PRINT, UNIT_PERM_PTZ}, {"이영희", "x", -1, 0}};
    // Comes after the units, sites and users are in place and before the first editor opens on the
    // book.
    book.SyncConnectionTree();
    // The dialog is shown without a modal loop, so show() returns at once and see() runs while the
    // dialog is up. It is rejected before the next editor is built on the same book.
    auto show = [&](const std::string& name, QDialog& dlg) {
        dlg.show();
        see({name, &dlg});
        dlg.reject();
    };
    {
        CUnitDlg d(book, parent);
        show("unit", d);
    }
    {
        CSiteDlg d(book, parent);
        show("site", d);
    }
    {
        CAddUserDlg d(book, parent);
        show("adduser", d);
    }
    {
        // The user name must be one of those put into m_UserRecArray above.
        CChangePasswordDlg d(book, "김철수", parent);
        show("changepassword", d);
    }
    {
        CUserManageDlg d(book, parent);
        show("usermanage", d);
    }
    {
        CUserPermissionDlg d(book, parent);
        show("userpermission", d);
    }
}

// Opens each window in turn as the program does and hands it to see().
void OpenEveryWindow(const std::string& lang, const std::function<void(const Seen&)>& see) {
    SetMinimalPasswordHashCost();
    std::vector<QString> boxes;
    // Message texts are collected here; one raised during the main window's part of the walk fails
    // the check after that block.
    SetMessageBoxHandler([&](const QString& t, MessageIcon) { boxes.push_back(t); });
    CMyPellamDlg::SetStartupWaitMs(0);
    // A folder for each language keeps the settings of the two runs apart.
    const std::string dir = JoinPath(UiTestRoot(), "walk-" + lang);
    std::filesystem::create_directories(dir);
    CSettingsStore settings(JoinPath(dir, "settings.ini"));
    // Written before the application object is built on these settings.
    settings.WriteProfileString("User Set", "Language", lang);
    CAccountWindowLinks links(dir, settings);
    CMyPellamApp& app = links.app;
    CAddressBook& book = links.book;
    CAddressBookLink& accounts = links.accounts;
    {
        CMyPellamDlg dlg(app, links.hooks);
        accounts.Attach(dlg);
        // A failed ASSERT leaves only this function. WalkEveryWindow carries on, and its
        // comparison of window names then fails as well.
        ASSERT_TRUE(dlg.OnInitDialog());
        dlg.resize(1000, 720);
        dlg.show();
        // The posted start-up login opens the Login dialog over the main window.
        // It runs its own modal loop: looked at from a timer inside that loop.
        bool sawLogin = false;
        QTimer poll;
        // Fires in whichever event loop is running, the login dialog's own included. Until that
        // dialog is the active modal widget and visible, the tick does nothing and the next one
        // tries again.
        QObject::connect(&poll, &QTimer::timeout, [&] {
            auto* login = qobject_cast<CLoginDlg*>(QApplication::activeModalWidget());
            if (!login || !login->isVisible()) return;
            // Must stop before see(), which processes events: a running timer could fire again in
            // there and visit the same dialog a second time.
            poll.stop();
            see({"login", login});
            sawLogin = true;
            login->reject();
        });
        poll.start(10);
        // Both conditions are needed: the dialog was looked at, and the main window counts exactly
        // one start-up login.
        ASSERT_TRUE(WaitUntil([&] { return sawLogin && dlg.StartupLoginCount() == 1; }));
        see({"main", &dlg});
        // The File popup opens as it would under the mouse: its commands are updated then.
        QMenu* file = dlg.MenuPopup(0);
        // Queued before exec(), which blocks until the popup closes; queued after it, the timer
        // would never be set.
        QTimer::singleShot(0, file, [file] { file->close(); });
        file->exec();

        {
            CLanguageDlg language(0, app, &dlg);
            language.show();
            see({"language", &language});
        }
        {
            CAboutDlg about(&dlg);
            about.show();
            see({"about", &about});
        }
        {
            auto box = CreateMessageBox(&dlg, LoadText(IDS_LANGUAGE_RESTART), MessageIcon::Information);
            box->show();
            see({"messagebox", box.get()});
        }
        // Filled in by ShowEventPopup. Declared after dlg, it is destroyed before the main window.
        std::unique_ptr<CAlertPopupWnd> popup;
        CAlertPopupWnd::ShowEventPopup(popup, FromUtf8(LoadFormatted(41610)) + " 3", CAlertPopupWnd::kMotion);
        see({"alert", popup.get()});
        SeeEditors(book, &dlg, see);
        {
            CRemoteDownloadDlg::Owner owner;
            // Takes the units that SeeEditors put into the book, so this block has to follow that
            // call.
            for (const UnitInfo& u : book.m_UnitRecArray) owner.units.emplace_back(u.address, u.port);
            CRemoteDownloadDlg download(owner, &dlg);
            download.show();
            see({"remotedownload", &download});
        }
        {
            CWatermarkDlg proof(&dlg);
            proof.show();
            see({"watermark", &proof});
        }
        dlg.close();
    }
    // The streamed text is evaluated only when the check fails, so front() is not called on an
    // empty list.
    EXPECT_TRUE(boxes.empty()) << boxes.front().toStdString();

    // The remote setup dialog against a simulated unit, with both of its pages.
    CSimLobby lobby(1610);
    std::string err;
    ASSERT_TRUE(lobby.Start(err)) << err;
    CChannelStills pictures;
    CChannelImageFetch stills(lobby.tree, pictures, {});
    bool shown = false;
    // The session calls this factory for its dialog and takes ownership through the returned
    // pointer. No event loop runs inside the factory, so the timer set here fires later, once
    // events are processed. It copies setup because that local is gone by then; what it takes by
    // reference lives in OpenEveryWindow, which is still waiting in Run().
    CRemoteSetupSession session(lobby.host, lobby.tree, lobby.tx, stills,
                                [&](ISetupOwner& owner, int site, int u, int perm, const SetupUnitView& view) {
                                    auto* setup = new CDVRMenu1(owner, site, u, perm, view, nullptr, &lobby.waits);
                                    setup->SetLanguageId(lang == "Korean" ? 0x0412 : 0x0409);
                                    setup->SetStills(&pictures);
                                    QTimer::singleShot(0, setup, [&, setup] {
                                        // Every page in turn, as the operator goes through the tabs.
                                        for (int page = 0; page < setup->Sheet().count(); ++page) {
                                            // The same dialog is seen once for each page, and the
                                            // index in the name tells the visits apart.
                                            setup->Sheet().SetActivePage(page);
                                            QApplication::processEvents();
                                            see({"setup-" + std::to_string(page), setup});
                                        }
                                        shown = true;
                                        // Ends the dialog so that Run() can return.
                                        setup->reject();
                                    });
                                    return std::unique_ptr<IRemoteSetupDialog>(setup);
                                });
    EXPECT_EQ(session.Run(0, 0), CRemoteSetupSession::Outcome::Shown);
    // Proves that the timer ran through the pages, which the outcome alone would not show.
    EXPECT_TRUE(shown);
    {
        // The Log View of the same unit, with a page of its log.
        CLogViewDlg log(lobby.tx, 0, 0, "Lobby", 0);
        log.show();
        // The date has to be set before the search that uses it.
        log.StartDate()->setDate(QDate(2024, 3, 1));
        log.OnLogSearch();
        see({"logview", &log});
    }
    // The handler refers to the local list of texts, so it is taken out before that list goes
    // away.
    SetMessageBoxHandler({});
}

// Grabs into build/grabs/<name>-<lang>.png for a person to look at.
void Grab(const Seen& s, const std::string& lang) {
    QDir dir(QStringLiteral(QDVR_GRAB_DIR));
    dir.mkpath(".");
    // Lets pending layout and paint events finish, so the picture shows the window in its settled
    // state.
    QApplication::processEvents();
    QImage shot = s.pWindow->grab().toImage();
    EXPECT_FALSE(shot.isNull()) << s.name;
    // The page index is part of the window name, giving for example setup-3-Korean.png.
    EXPECT_TRUE(shot.save(dir.filePath(QString::fromStdString(s.name + "-" + lang + ".png")))) << s.name;
}

// The order matters: the application must exist before any widget, the language must be current
// before windows look up their texts, and recording must start before the first window opens. The
// callback checks windows while they are open; the set of names and the recorded keys are judged
// afterwards.
void WalkEveryWindow(const std::string& lang) {
    UiApp();
    UseLanguage(lang);
    StartRecordingTextKeys();
    std::set<std::string> seen;
    OpenEveryWindow(lang, [&](const Seen& s) {
        seen.insert(s.name);
        QApplication::processEvents();
        std::vector<std::string> unnamed;
        int controls = 0;
        Walk(QAccessible::queryAccessibleInterface(s.pWindow), unnamed, controls);
        EXPECT_TRUE(unnamed.empty()) << s.name << ": " << unnamed.size() << " unnamed, first " << unnamed.front();
        // The alert popup may have no counted controls; for the other windows a count of zero
        // means the walk found nothing to check.
        if (s.name != "alert") {
            EXPECT_GT(controls, 0) << s.name;
        }
        if (lang != "English") {
            for (const QString& t : ShownTexts(s.pWindow)) {
                QString rest = WithoutKeptWords(t);
                // Two Latin letters in a row count as leftover English. "IP 주소" passes because
                // "IP" is removed first, "Port 번호" fails, and a single letter is let through.
                EXPECT_FALSE(rest.contains(QRegularExpression(QStringLiteral("[A-Za-z]{2,}"))))
                    << s.name << ": \"" << t.toStdString() << "\"";
            }
        }
        Grab(s, lang);
    });
    std::set<std::string> expected{"login", "main", "language", "about", "messagebox", "alert", "unit", "site",
                                   "adduser", "changepassword", "usermanage", "userpermission",
                                   "remotedownload", "watermark"};
    // The setup sheet must have exactly ten pages, 0 to 9; a page added or dropped there needs a
    // change here.
    for (int page = 0; page < 10; ++page) expected.insert("setup-" + std::to_string(page));
    expected.insert("logview");
    // Comparing whole sets catches a window that did not open as well as a new one not listed
    // above.
    EXPECT_EQ(seen, expected);

    // What the windows looked up is in English and in the shipped translation.
    CLanguageFile ko;
    std::string err;
    ASSERT_TRUE(ko.Load(JoinPath(ResourceDirectory(), "Korean.lng"), &err)) << err;
    const CLanguageFile& en = CStringTable::BuiltInEnglish();
    const std::vector<UiTextKey> keys = RecordedTextKeys();
    // Guards the loop below, which would pass without checking anything if no keys had been
    // recorded.
    EXPECT_GT(keys.size(), 30u);
    for (const UiTextKey& k : keys) {
        // The cast gives both pointers the same const type, which the braced list needs to be
        // deduced.
        for (const CLanguageFile* table : {&en, static_cast<const CLanguageFile*>(&ko)}) {
            std::string s;
            // A string is found by its id alone, while menu and dialog texts need the id and a key
            // within it.
            const bool found = k.kind == UiTextKey::String ? table->FindString(k.id, s)
                               : k.kind == UiTextKey::Menu ? table->FindMenu(k.id, k.key, s)
                                                           : table->FindDialog(k.id, k.key, s);
            EXPECT_TRUE(found) << (table == &en ? "English" : "Korean") << " lacks "
                               << (k.kind == UiTextKey::String ? "string " : k.kind == UiTextKey::Menu ? "menu " : "dialog ")
                               << k.id << " key " << k.key;
        }
    }
    // The current table is shared by the whole process, so English is put back for the tests that
    // follow.
    CStringTable::Current().UseEnglish();
}

}  // namespace

// The leftover-text check is skipped for English, but the recorded keys are still looked up in the
// Korean table, so a missing translation can fail this run too.
TEST(WindowWalk, EveryWindowInEnglishIsNamedForAccessibilityAndItsTextsAreInBothTables) {
    WalkEveryWindow("English");
}

// Repeats the walk with Korean current, which adds the search for leftover English to the checks
// of the English run.
TEST(WindowWalk, EveryWindowInKoreanShowsNoEnglishAndIsNamedForAccessibility) {
    WalkEveryWindow("Korean");
}

// The walk only asks that a control has a name of its own; this test pins the exact Korean text
// for two edit fields and a button, the colon of the field names included.
TEST(WindowWalk, ControlsAreNamedAfterTheirLabelsInTheCurrentLanguage) {
    UiApp();
    UseLanguage("Korean");
    SetMinimalPasswordHashCost();
    const std::string dir = JoinPath(UiTestRoot(), "names");
    std::filesystem::create_directories(dir);
    CSettingsStore settings(JoinPath(dir, "settings.ini"));
    CAddressBook book(dir, settings);
    CLoginDlg login(book);
    login.show();
    QApplication::processEvents();
    auto name = [](QWidget* w) { return QAccessible::queryAccessibleInterface(w)->text(QAccessible::Name); };
    EXPECT_EQ(name(login.UserNameEdit()), QString::fromUtf8("사용자 이름:"));
    EXPECT_EQ(name(login.PasswordEdit()), QString::fromUtf8("암호:"));
    EXPECT_EQ(name(login.OkButton()), QString::fromUtf8("확인"));
    CStringTable::Current().UseEnglish();
}
