/*
 * Drives the two login dialogs through their real event loops and checks the answers they leave
 * behind. Since exec() blocks, each test queues its key strokes and clicks with a zero-delay timer
 * before opening the dialog, and checks the result once it has closed. For the account login, the
 * book reports through CMessageHooks, which records messages and start-up connections so that they
 * can be counted.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include "platform/TextFormat.h"
#include "addressbook/AddressBook.h"
#include "addressbook/PasswordHash.h"
#include "addressbook/ui/LoginDlg.h"
#include "addressbook/ui/UnitLoginDlg.h"
#include "platform/Settings.h"
#include "tests/addressbook/TestFolder.h"
#include "tests/common/TestApplication.h"

namespace {

// Overrides just the two hooks these tests count and leaves the others to CNoAccountHooks.
class CMessageHooks : public CNoAccountHooks {
public:
    void ShowMessage(int id, const std::vector<std::string>& args) override {
        // The text is formatted on arrival, so the list holds finished messages rather than ids.
        m_Messages.push_back(LoadFormatted(static_cast<uint32_t>(id), args));
    }
    void StartupAutoConnect() override { ++m_nConnects; }
    std::vector<std::string> m_Messages;
    int m_nConnects = 0;
};

class LoginDlgTest : public ::testing::Test {
protected:
    void SetUp() override {
        App();
        SetMinimalPasswordHashCost();
        m_strDir = FreshTestFolder();
        m_pStore = std::make_unique<CSettingsStore>(JoinPath(m_strDir, "settings.ini"));
        m_pBook = std::make_unique<CAddressBook>(m_strDir, *m_pStore);
        // The hooks are set before anything is loaded. m_Hooks is declared ahead of the book and
        // so is destroyed after it, which keeps the pointer valid for the book's whole life.
        m_pBook->SetHooks(&m_Hooks);
        m_pBook->LoadUserFile();
        ASSERT_TRUE(m_pBook->AddUser({"grace", "pass1234", 0, 0}));
    }
    CMessageHooks m_Hooks;
    std::string m_strDir;
    std::unique_ptr<CSettingsStore> m_pStore;
    std::unique_ptr<CAddressBook> m_pBook;
};
}  // namespace

TEST_F(LoginDlgTest, FailedTryClearsTheFieldsAndALaterRightOneCloses) {
    CLoginDlg dlg(*m_pBook);
    bool checkedFailure = false;
    QTimer::singleShot(0, &dlg, [&] {
        QTest::keyClicks(dlg.UserNameEdit(), "grace");
        QTest::keyClicks(dlg.PasswordEdit(), "wrong");
        // The member follows the field while typing, before OK is clicked.
        EXPECT_EQ(dlg.m_strPassword, "wrong");
        dlg.OkButton()->click();
        EXPECT_TRUE(dlg.isVisible());
        EXPECT_TRUE(dlg.UserNameEdit()->text().isEmpty());
        EXPECT_TRUE(dlg.PasswordEdit()->text().isEmpty());
        // The copies in the members must be cleared along with the fields, or the wrong password
        // would stay in the dialog.
        EXPECT_TRUE(dlg.m_strUserName.isEmpty() && dlg.m_strPassword.isEmpty());
        EXPECT_EQ(dlg.focusWidget(), dlg.UserNameEdit());
        EXPECT_EQ(m_Hooks.m_Messages.size(), 1u);
        checkedFailure = true;
        QTest::keyClicks(dlg.UserNameEdit(), "grace");
        QTest::keyClicks(dlg.PasswordEdit(), "pass1234");
        QTest::keyClick(dlg.PasswordEdit(), Qt::Key_Return);  // OK is the default button
    });
    // Ends a dialog that got stuck after ten seconds. The result -1 is neither Accepted nor
    // Rejected, so the check on exec() fails instead of the test hanging. With dlg as context, the
    // timer cannot fire once the dialog is gone.
    QTimer::singleShot(10000, &dlg, [&] { dlg.done(-1); });
    EXPECT_EQ(dlg.exec(), QDialog::Accepted);
    EXPECT_TRUE(checkedFailure);
    EXPECT_TRUE(m_pBook->m_bLoggedIn);
    EXPECT_EQ(m_pBook->m_strUserName, "grace");
    // One connection in total: the failed try started none and the successful one did not start
    // two.
    EXPECT_EQ(m_Hooks.m_nConnects, 1);
}

TEST_F(LoginDlgTest, CancelNeverLogsIn) {
    CLoginDlg dlg(*m_pBook);
    QTimer::singleShot(0, &dlg, [&] {
        QTest::keyClicks(dlg.UserNameEdit(), "grace");
        // The name and password are right, so Cancel is the only thing that keeps the user out.
        QTest::keyClicks(dlg.PasswordEdit(), "pass1234");
        dlg.CancelButton()->click();
    });
    QTimer::singleShot(10000, &dlg, [&] { dlg.done(-1); });
    EXPECT_EQ(dlg.exec(), QDialog::Rejected);
    EXPECT_FALSE(m_pBook->m_bLoggedIn);
    EXPECT_TRUE(m_Hooks.m_Messages.empty());
    EXPECT_EQ(m_Hooks.m_nConnects, 0);
}

TEST(UnitLoginDlg, ShowsTheAddressAndTakesEightCharactersEach) {
    App();
    // The second round types nothing, because empty fields must be accepted here as well.
    for (bool typeSomething : {true, false}) {
        CUnitLoginDlg dlg;
        EXPECT_EQ(dlg.parentWidget(), nullptr);
        QTimer::singleShot(0, &dlg, [&] {
            EXPECT_EQ(dlg.AddressLabel()->text(), "dvr-7.example.net");
            if (typeSomething) {
                QTest::keyClicks(dlg.UserIdEdit(), "operator9");
                // Both entries are nine characters long and lose the last one: "operator9" becomes
                // "operator" and "123456789" becomes "12345678".
                QTest::keyClicks(dlg.PasswordEdit(), "123456789");
            }
            dlg.OkButton()->click();
        });
        QTimer::singleShot(10000, &dlg, [&] { dlg.done(-1); });
        EXPECT_EQ(dlg.ShowForAddress("dvr-7.example.net"), QDialog::Accepted);
        EXPECT_EQ(dlg.m_strAddress, "dvr-7.example.net");
        EXPECT_EQ(dlg.UserId(), typeSomething ? "operator" : "");
        EXPECT_EQ(dlg.Password(), typeSomething ? "12345678" : "");
    }
}
