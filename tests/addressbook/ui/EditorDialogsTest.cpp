// The address-book and account editors driven as an administrator would:
// open, fill, confirm; what they saved reloads to the same records.
#include <gtest/gtest.h>

#include <algorithm>

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

#include "addressbook/AddressBook.h"
#include "addressbook/PasswordHash.h"
#include "addressbook/SitePermissions.h"
#include "addressbook/ui/AddUserDlg.h"
#include "addressbook/ui/AddressBookCommands.h"
#include "addressbook/ui/ChangePasswordDlg.h"
#include "addressbook/ui/SiteDlg.h"
#include "addressbook/ui/UnitDlg.h"
#include "addressbook/ui/UserManageDlg.h"
#include "addressbook/ui/UserPermissionDlg.h"
#include "platform/Settings.h"
#include "tests/addressbook/TestFolder.h"
#include "tests/common/TestApplication.h"
#include "uikit/MessageBox.h"

namespace {
// The commands work on m_pBook, and Reload builds a second book from the same folder to show what
// was saved. A test compares the two, or looks at the files directly.
class EditorDialogsTest : public ::testing::Test {
protected:
    void SetUp() override {
        App();
        SetMinimalPasswordHashCost();
        // Messages are collected instead of shown, so no box waits for a click and a test can
        // count them. The handler holds this, which is why TearDown has to remove it before the
        // fixture is destroyed.
        SetMessageBoxHandler([this](const QString& t, MessageIcon) { m_Boxes.push_back(t.toStdString()); });
        m_strDir = FreshTestFolder();
        m_pBook = Reload();
    }
    void TearDown() override { SetMessageBoxHandler({}); }

    // The files as the next start reads them, logged in as the administrator.
    std::unique_ptr<CAddressBook> Reload(const std::string& adminPw = "2580") {
        auto store = std::make_unique<CSettingsStore>(JoinPath(m_strDir, "settings.ini"));
        auto book = std::make_unique<CAddressBook>(m_strDir, *store);
        book->LoadUserFile();
        // EXPECT is used because the ASSERT macros return without a value and cannot stand in a
        // function that returns one. A failed login is reported and the book is still returned.
        EXPECT_EQ(book->Login("admin", adminPw), 1);
        // The caller receives just the book, so the fixture keeps the store it was built on until
        // the test ends.
        m_Stores.push_back(std::move(store));
        return book;
    }

    // Runs a command; act() works the modal dialog of type T once it shows.
    template <typename T>
    void Drive(const std::function<void(QWidget*, CAddressBook&)>& command, const std::function<void(T&)>& act) {
        // The command blocks while its dialog is open, so the test cannot go on after calling it.
        // The timer fires inside the dialog's own event loop and finds the dialog as the active
        // modal widget.
        bool acted = false;
        QTimer poll;
        QObject::connect(&poll, &QTimer::timeout, [&] {
            auto* dlg = qobject_cast<T*>(QApplication::activeModalWidget());
            // Until a visible dialog of type T is on top, the tick does nothing and the next one
            // tries again. The acted flag is set before act() runs, so a tick that arrives while
            // act() is processing events cannot start it twice.
            if (!dlg || !dlg->isVisible() || acted) return;
            acted = true;
            act(*dlg);
            // A failed ASSERT inside act() leaves only act(), with the dialog still open.
            // Rejecting it lets the command return instead of hanging the test.
            if (dlg->isVisible()) dlg->reject();
        });
        poll.start(10);
        command(nullptr, *m_pBook);
        // Catches a command that returned without showing the expected dialog, in which case none
        // of the checks in act() ran.
        EXPECT_TRUE(acted);
    }

    std::vector<std::string> m_Boxes;
    std::string m_strDir;
    // Declared before m_pBook because members are destroyed in reverse order, so the book goes
    // before the store it was built on.
    std::vector<std::unique_ptr<CSettingsStore>> m_Stores;
    std::unique_ptr<CAddressBook> m_pBook;
};

void Type(QLineEdit* e, const QString& text) {
    // With the old text selected, both ways of entering text below replace it rather than add to
    // it.
    e->selectAll();
    // Key clicks carry Latin letters only; other text is typed as an input method would.
    bool latin = std::all_of(text.begin(), text.end(), [](QChar c) { return c.unicode() < 0x80; });
    if (latin)
        QTest::keyClicks(e, text);
    else
        e->insert(text);
}
}  // namespace

TEST_F(EditorDialogsTest, UnitsAndSitesBuiltInTheWindowReloadAsTheyWereSaved) {
    Drive<CUnitDlg>(RunUnitDialog, [](CUnitDlg& d) {
        Type(d.Edit(UnitField::Desc), "Lobby");
        Type(d.Edit(UnitField::Address), "127.0.0.1");
        d.PortSpin()->setValue(8080);
        Type(d.Edit(UnitField::UnitId), "admin");
        Type(d.Edit(UnitField::Password), "1234");
        Type(d.Edit(UnitField::Notes), QString::fromUtf8("정문"));
        // This click turns the option off, and alarmOption is expected to reload as 0.
        d.OptionBox(UnitOption::Alarm)->click();
        // Moving on keeps the first unit in the dialog, so the single Update click at the end
        // stores both units.
        d.Nav().pNext->click();
        EXPECT_EQ(d.Nav().pNumber->text(), "2");
        Type(d.Edit(UnitField::Desc), "Yard");
        // The port of this unit is left alone, and the site below shows it as 80.
        Type(d.Edit(UnitField::Address), "127.0.0.2");
        d.UpdateButton()->click();
    });
    EXPECT_TRUE(m_Boxes.empty());
    ASSERT_EQ(m_pBook->m_UnitRecArray.size(), 2u);
    // The site dialog lists users, so one has to exist before it opens. The user file is saved as
    // well, because the reloaded book needs the same user for the permission to belong to.
    m_pBook->m_UserRecArray.push_back({"grace", HashPassword("pass1234"), 0, 0});
    ASSERT_TRUE(m_pBook->SaveUserFile());

    Drive<CSiteDlg>(RunSiteDialog, [](CSiteDlg& d) {
        Type(d.NameEdit(), "Gate");
        Type(d.NotesEdit(), "north");
        // With both rows selected, one Add click moves two units.
        d.AvailableList()->topLevelItem(1)->setSelected(true);  // row 0 is selected already
        d.AddButton()->click();
        ASSERT_EQ(d.SelectedList()->topLevelItemCount(), 2);
        ASSERT_EQ(d.UserList()->topLevelItemCount(), 1);
        EXPECT_EQ(d.UserList()->topLevelItem(0)->checkState(0), Qt::Unchecked);
        // Ticking the user grants access to the new site, which GetSitePermission reports as 1
        // after the reload.
        d.UserList()->topLevelItem(0)->setCheckState(0, Qt::Checked);
        d.UpdateButton()->click();
    });
    EXPECT_TRUE(m_Boxes.empty());

    auto again = Reload();
    ASSERT_EQ(again->m_UnitRecArray.size(), 2u);
    // Indexes handed out in the dialog last until the book is loaded again.
    std::vector<UnitInfo> saved = m_pBook->m_UnitRecArray;
    // A reloaded book numbers its units by position, here 0 and 1. The copy gets the same numbers
    // so that whole records can be compared.
    for (size_t k = 0; k < saved.size(); ++k) saved[k].uniqueIden = static_cast<int32_t>(k);
    EXPECT_EQ(again->m_UnitRecArray, saved);
    const UnitInfo& u = again->m_UnitRecArray[0];
    EXPECT_EQ(u.unitDesc, "Lobby");
    EXPECT_EQ(u.port, 8080);
    EXPECT_EQ(u.unitPassword, "1234");
    EXPECT_EQ(u.notes, "정문");
    EXPECT_EQ(u.alarmOption, 0);
    ASSERT_EQ(again->m_SiteRecArray.size(), 1u);
    EXPECT_EQ(again->m_SiteRecArray[0].name, m_pBook->m_SiteRecArray[0].name);
    EXPECT_EQ(again->m_SiteRecArray[0].notes, "north");
    EXPECT_EQ(again->m_SiteRecArray[0].uniqueIden, (std::vector<int32_t>{0, 1}));
    EXPECT_EQ(again->m_SiteRecArray[0].unitAddresses, (std::vector<std::string>{"127.0.0.1", "127.0.0.2"}));
    EXPECT_EQ(again->m_SiteRecArray[0].unitPorts, (std::vector<int32_t>{8080, 80}));
    EXPECT_EQ(again->GetSitePermission(0, 0), 1);
    EXPECT_EQ(again->m_ConnSiteArray[0].units.size(), 2u);
}

TEST_F(EditorDialogsTest, AccountsMadeInTheWindowReloadAndNoTypedPasswordIsKept) {
    Drive<CAddUserDlg>(RunAddUserDialog, [](CAddUserDlg& d) {
        Type(d.AdminPasswordEdit(), "2580");
        Type(d.UserNameEdit(), QString::fromUtf8("김철수"));
        Type(d.PasswordEdit(), "secret12");
        Type(d.ConfirmEdit(), "secret12");
        // The name has three characters but nine bytes in UTF-8, so the length rule has to count
        // characters. Only the name is typed again afterwards, so the refusal must leave the
        // passwords in their fields.
        d.OkButton()->click();
        EXPECT_TRUE(d.isVisible());  // a 3-letter name is refused
        Type(d.UserNameEdit(), QString::fromUtf8("김철수님"));
        // Clicking 1184 leaves 1185 checked too, and the next click takes 1185 off again. Together
        // with 1191 this gives the permissions checked at the end: all client bits except
        // CLIENT_PERM_DOWNLOAD, and UNIT_PERM_LOGVIEW alone.
        d.Box(1184)->click();
        EXPECT_TRUE(d.Box(1185)->isChecked());
        d.Box(1185)->click();
        d.Box(1191)->click();
        d.OkButton()->click();
        EXPECT_FALSE(d.isVisible());
        // The dialog object still exists after closing, so its password fields must be emptied and
        // not merely hidden.
        EXPECT_TRUE(d.PasswordEdit()->text().isEmpty());
        EXPECT_TRUE(d.AdminPasswordEdit()->text().isEmpty());
    });
    // The one message is the refusal of the short name. The successful second try adds none.
    ASSERT_EQ(m_Boxes.size(), 1u);
    ASSERT_TRUE(m_pBook->AddUser({"grace", "pass1234", 0, 0}));
    ASSERT_TRUE(m_pBook->AddUser({"henry", "pass1234", 0, 0}));

    Drive<CUserManageDlg>(RunUserManageDialog, [](CUserManageDlg& d) {
        QTreeWidget* list = d.UserList();
        ASSERT_EQ(list->topLevelItemCount(), 3);
        EXPECT_EQ(list->topLevelItem(0)->checkState(4), Qt::Unchecked);  // Remote Download was unchecked
        EXPECT_EQ(list->topLevelItem(0)->checkState(6), Qt::Checked);
        // The tick is set on henry in row 2 before grace in row 1 is deleted. His row then moves
        // up to 1, and the permission has to move with him, as the reload confirms.
        list->topLevelItem(2)->setCheckState(7, Qt::Checked);  // the kit toggles the clicked cell
        list->setCurrentItem(list->topLevelItem(1));
        d.DeleteButton()->click();  // the question is answered Yes
        EXPECT_EQ(list->topLevelItemCount(), 2);
        d.CloseButton()->click();
    });

    m_pBook->m_strLoginName = "admin";
    Drive<CChangePasswordDlg>(RunChangePasswordDialog, [](CChangePasswordDlg& d) {
        EXPECT_EQ(d.UserNameLabel()->text(), "admin");
        Type(d.PasswordEdit(), "2580");
        Type(d.NewPasswordEdit(), "7777");
        Type(d.ConfirmEdit(), "7777");
        d.OkButton()->click();
    });

    // Reload logs in with the password it is given, so this call already proves that the new
    // administrator password was saved.
    auto again = Reload("7777");
    ASSERT_EQ(again->m_UserRecArray.size(), 2u);
    const UserRec& kim = again->m_UserRecArray[0];
    EXPECT_EQ(kim.name, "김철수님");
    EXPECT_EQ(kim.clientPermission, ~CLIENT_PERM_DOWNLOAD);
    EXPECT_EQ(kim.unitPermission, UNIT_PERM_LOGVIEW);
    EXPECT_TRUE(again->CheckCredentials("김철수님", "secret12"));
    EXPECT_EQ(again->m_UserRecArray[1].name, "henry");
    EXPECT_EQ(again->m_UserRecArray[1].unitPermission, UNIT_PERM_SETUP);
    // Compares whole records, stored passwords included, so the book in memory and the file must
    // agree after the add, the edit and the deletion.
    EXPECT_EQ(again->m_UserRecArray, m_pBook->m_UserRecArray);
    const std::vector<uint8_t> bytes = FileBytes(again->UserFilePath());
    const std::string file(bytes.begin(), bytes.end());
    EXPECT_EQ(file.find("secret12"), std::string::npos);
    EXPECT_EQ(file.find("7777"), std::string::npos);
}

TEST_F(EditorDialogsTest, UserPermissionOkStoresAndCancelDoesNot) {
    for (int k = 0; k < 3; ++k) {
        UnitInfo u;
        u.unitDesc = "U" + std::to_string(k);
        u.address = "10.0.0." + std::to_string(k);
        u.uniqueIden = k;
        m_pBook->m_UnitRecArray.push_back(u);
    }
    for (const char* name : {"A", "B"}) {
        SiteInfo s;
        s.name = name;
        m_pBook->m_SiteRecArray.push_back(s);
    }
    for (int k = 0; k < 3; ++k) {
        // Unit 0 goes to site A, units 1 and 2 go to site B. The three lists of a site must grow
        // together, since one position describes one unit.
        SiteInfo& s = m_pBook->m_SiteRecArray[k == 0 ? 0 : 1];
        s.unitAddresses.push_back(m_pBook->m_UnitRecArray[k].address);
        s.unitPorts.push_back(80);
        s.uniqueIden.push_back(k);
    }
    // The sites were put straight into the array, so the connection tree has to be brought in line
    // before a dialog shows it.
    m_pBook->SyncConnectionTree();
    m_pBook->m_UserRecArray = {{"grace", "x", 0, 0}, {"henry", "x", 0, 0}};

    // Builds the same script with two endings, so that OK or Cancel is the sole difference between
    // the two runs.
    auto work = [](bool bOk) {
        return [bOk](CUserPermissionDlg& d) {
            QTreeWidget* tree = d.SiteTree();
            QTreeWidgetItem* root = tree->topLevelItem(0);
            ASSERT_EQ(root->childCount(), 2);
            EXPECT_EQ(tree->currentItem(), root->child(0));
            QTreeWidgetItem* b = root->child(1);
            ASSERT_EQ(b->childCount(), 2);
            tree->setCurrentItem(b->child(0));  // a unit: its site, read-only
            EXPECT_FALSE(d.UserList()->topLevelItem(0)->flags() & Qt::ItemIsEnabled);
            // Selecting the site itself makes the user rows editable again, and only then can
            // henry be ticked.
            tree->setCurrentItem(b);
            ASSERT_TRUE(d.UserList()->topLevelItem(1)->flags() & Qt::ItemIsEnabled);
            d.UserList()->topLevelItem(1)->setCheckState(0, Qt::Checked);
            if (bOk)
                d.OkButton()->click();
            else
                d.reject();
        };
    };
    // The cancelled run comes first. After an OK the value would already be in the settings, and
    // its absence could no longer prove anything.
    Drive<CUserPermissionDlg>(RunUserPermissionDialog, std::function<void(CUserPermissionDlg&)>(work(false)));
    EXPECT_FALSE(
        CSettingsStore(JoinPath(m_strDir, "settings.ini")).HasValue(PERMISSION_SECTION, SitePermissionValueName(1, 1)));
    Drive<CUserPermissionDlg>(RunUserPermissionDialog, std::function<void(CUserPermissionDlg&)>(work(true)));
    // A new store reads the file from disk, so the check does not depend on what the book's own
    // store holds in memory.
    CSettingsStore reread(JoinPath(m_strDir, "settings.ini"));
    EXPECT_EQ(reread.GetProfileInt(PERMISSION_SECTION, SitePermissionValueName(1, 1), 0), 1);
    // A pair that was left unticked gets no entry at all, not even a zero.
    EXPECT_FALSE(reread.HasValue(PERMISSION_SECTION, SitePermissionValueName(0, 1)));
    EXPECT_EQ(m_pBook->GetSitePermission(1, 1), 1);
}

TEST_F(EditorDialogsTest, TheCommandsDoNothingForAnOperator) {
    m_pBook->m_bAdminLoggedIn = false;
    int shown = 0;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        // Any modal window counts here, whatever its type. It is closed at once, so a command that
        // wrongly opens one fails the count below instead of blocking the test.
        if (QWidget* w = QApplication::activeModalWidget()) {
            ++shown;
            static_cast<QDialog*>(w)->reject();
        }
    });
    poll.start(10);
    for (auto run : {RunUnitDialog, RunSiteDialog, RunAddUserDialog, RunUserManageDialog, RunUserPermissionDialog})
        run(nullptr, *m_pBook);
    EXPECT_EQ(shown, 0);
}
