#include <gtest/gtest.h>
#include <unistd.h>

#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <filesystem>

#include "addressbook/AddressBook.h"
#include "addressbook/PasswordHash.h"
#include "addressbook/ui/LoginDlg.h"
#include "app/MyPellamApp.h"
#include "app/ui/AddressBookLink.h"
#include "uikit/MessageBox.h"
#include "app/ui/MyPellamDlg.h"
#include "platform/DataFiles.h"
#include "platform/Settings.h"
#include "tests/app/ui/AccountWindowLinks.h"
#include "tests/app/ui/WindowTestGuard.h"
#include "tests/common/TestApplication.h"

namespace {
std::string StartupRoot() {
    return TestXdgRoot("qdvr-ab-startup-");
}

CLoginDlg* OpenLoginDialog() {
    return qobject_cast<CLoginDlg*>(QApplication::activeModalWidget());
}

// A modal dialog runs its own loop, so the steps that work in one run from a
// timer. Each step runs once, when a Login dialog is open; a dialog still open
// long after the last step is cancelled so that no test can hang.
class CLoginScript {
public:
    explicit CLoginScript(std::vector<std::function<void(CLoginDlg&)>> steps) : m_Steps(std::move(steps)) {
        m_Timer.setInterval(20);
        QObject::connect(&m_Timer, &QTimer::timeout, [this] { Tick(); });
        m_Elapsed.start();
        m_Timer.start();
    }
    bool Done() const { return m_nNext == m_Steps.size(); }

private:
    void Tick() {
        CLoginDlg* dlg = OpenLoginDialog();
        if (!dlg) return;
        if (m_nNext < m_Steps.size()) {
            m_Steps[m_nNext++](*dlg);
        } else if (m_Elapsed.elapsed() > 15000) {
            dlg->reject();
        }
    }
    std::vector<std::function<void(CLoginDlg&)>> m_Steps;
    size_t m_nNext = 0;
    QTimer m_Timer;
    QElapsedTimer m_Elapsed;
};

void TypeAndOk(CLoginDlg& dlg, const QString& name, const QString& password) {
    QTest::keyClicks(dlg.UserNameEdit(), name);
    QTest::keyClicks(dlg.PasswordEdit(), password);
    dlg.OkButton()->click();
}
}  // namespace

TEST(StartupLogin, LogsInThroughTheLoginDialogAndReachesTheMainWindowAsThatUser) {
    StartupRoot();
    App();
    SetMinimalPasswordHashCost();
    CWindowTestGuard guard;
    std::vector<QString> boxes;
    SetMessageBoxHandler([&](const QString& t, MessageIcon) { boxes.push_back(t); });
    CSettingsStore settings(JoinPath(StartupRoot(), "startup.ini"));
    const std::string data = DataDirectory();
    {
        // An operator account made in an earlier run.
        CAddressBook setup(data, settings);
        setup.LoadUserFile();
        ASSERT_TRUE(setup.AddUser({"henry", "pass5678", CLIENT_PERM_DOWNLOAD, UNIT_PERM_PTZ}));
        ASSERT_TRUE(setup.SaveUserFile());
    }
    CAccountWindowLinks links(data, settings);
    CAddressBook& book = links.book;
    CAddressBookLink& accounts = links.accounts;
    {
        CMyPellamDlg dlg(links.app, links.hooks);
        accounts.Attach(dlg);
        ASSERT_TRUE(dlg.OnInitDialog());
        ASSERT_EQ(book.m_UserRecArray.size(), 1u);
        dlg.show();

        // The posted start-up login opens the Login dialog once the loop runs.
        bool sawFailure = false;
        CLoginScript script({[&](CLoginDlg& login) {
            EXPECT_EQ(login.parentWidget(), &dlg);
            TypeAndOk(login, "henry", "wrong");
            EXPECT_EQ(boxes.size(), 1u);
            EXPECT_FALSE(book.IsLoggedIn());
            sawFailure = login.isVisible() && login.UserNameEdit()->text().isEmpty();
            TypeAndOk(login, "henry", "pass5678");
        }});
        ASSERT_TRUE(WaitUntil([&] { return script.Done() && dlg.StartupLoginCount() == 1 && !OpenLoginDialog(); }));
        EXPECT_TRUE(sawFailure);
        ASSERT_FALSE(boxes.empty());
        EXPECT_EQ(boxes[0], "Login failed. Please check user name and password.");
        EXPECT_TRUE(dlg.isVisible());
        EXPECT_TRUE(book.IsLoggedIn());
        EXPECT_FALSE(book.IsAdminLoggedIn());
        EXPECT_EQ(book.m_strUserName, "henry");
        EXPECT_EQ(book.m_nClientPermission, CLIENT_PERM_DOWNLOAD);
        EXPECT_EQ(book.m_nUserIndex, 0);
        EXPECT_EQ(dlg.TabSheet()->currentIndex(), 0);
        EXPECT_TRUE(book.m_bLoggedIn);
        // The administrator's (new, empty) book was loaded for him.
        EXPECT_TRUE(FileExists(book.AddressBookPath("admin")));
        dlg.close();
    }
    // Shut-down wrote only his session file: he is not the administrator.
    EXPECT_TRUE(FileExists(book.SiteStatePath("henry")));
    EXPECT_EQ(boxes.size(), 1u);
}

TEST(StartupLogin, CancelLeavesTheProgramRunningWithNobodyLoggedIn) {
    StartupRoot();
    App();
    SetMinimalPasswordHashCost();
    CWindowTestGuard guard;
    SetMessageBoxHandler([](const QString&, MessageIcon) {});
    CSettingsStore settings(JoinPath(StartupRoot(), "cancel.ini"));
    CMyPellamApp app(settings, ResourceDirectory());
    CAddressBook book(JoinPath(StartupRoot(), "cancel-data"), settings);
    MakeDirectories(book.DataDir());
    CAddressBookLink accounts(book);
    CMainDialogHooks hooks;
    hooks.pAccounts = &accounts;
    {
        CMyPellamDlg dlg(app, hooks);
        accounts.Attach(dlg);
        ASSERT_TRUE(dlg.OnInitDialog());
        dlg.show();
        const QString adminPw = QString::fromStdString(book.DefaultAdminPassword());
        CLoginScript script({
            [](CLoginDlg& login) { login.CancelButton()->click(); },        // the start-up login
            [&](CLoginDlg& login) { TypeAndOk(login, "admin", adminPw); },  // the Log In command
            [](CLoginDlg& login) { login.CancelButton()->click(); },        // after the log-out
        });
        ASSERT_TRUE(WaitUntil([&] { return dlg.StartupLoginCount() == 1 && !OpenLoginDialog(); }));
        EXPECT_TRUE(dlg.isVisible());
        EXPECT_FALSE(book.IsLoggedIn());
        EXPECT_FALSE(book.m_bLoggedIn);
        // The File menu's Log In command asks again.
        QAction* logIn = dlg.FindMenuCommand(ID_LOG_IN);
        ASSERT_NE(logIn, nullptr);
        EXPECT_EQ(logIn->text(), "&Log In");
        logIn->trigger();
        EXPECT_TRUE(book.IsLoggedIn());
        EXPECT_TRUE(book.IsAdminLoggedIn());
        EXPECT_EQ(book.m_strUserName, "admin");
        EXPECT_EQ(logIn->text(), "&Log Out");
        // Log Out: nobody is logged in and the Login dialog is asked for again.
        logIn->trigger();
        EXPECT_FALSE(book.IsLoggedIn());
        EXPECT_TRUE(book.m_strUserName.empty());
        ASSERT_TRUE(WaitUntil([&] { return script.Done() && dlg.StartupLoginCount() == 2 && !OpenLoginDialog(); }));
        EXPECT_FALSE(book.IsLoggedIn());
        dlg.close();
    }
}
