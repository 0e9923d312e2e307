/*
 * Drives the models behind the account dialogs against the fixture's address book and its
 * recording prompts. A test fills the book, calls the model as the dialog would, then compares the
 * returned flag, the prompts shown and what the book or the settings hold afterwards. Book and
 * prompts belong to the fixture and outlive a single model, so prompts pile up over several
 * attempts unless a test clears them. Refused input has to leave the book as it was, which is why
 * most checks come in pairs: the refusal itself, then the unchanged state.
 */
#include "addressbook/AddUserModel.h"
#include "addressbook/ChangePasswordModel.h"
#include "addressbook/UserManageModel.h"
#include "addressbook/UserPermissionModel.h"
#include "addressbook/UserFile.h"
#include "platform/StringIds.h"
#include "tests/addressbook/EditorFixture.h"

namespace {
class AccountDlgModelsTest : public EditorFixture {};

// Repeats the whole string, not a byte: 31 copies of one Korean letter are 31 letters but 93 bytes
// in UTF-8. The table below needs this to tell a limit on letters from a limit on bytes.
std::string Repeat(const std::string& s, int n) {
    std::string r;
    for (int i = 0; i < n; ++i) r += s;
    return r;
}
}  // namespace

TEST_F(AccountDlgModelsTest, AddUserChecksInOrder) {
    // Both grace rows depend on this user: the same spelling is taken, while "Grace" counts as a
    // different name.
    ASSERT_TRUE(Book().AddUser({"grace", "pass1234", 0, 0}));
    struct Case {
        const char* what;
        std::string admin, name, pw, confirm;
        uint32_t id;  // 0: added
    };
    const std::string ok4 = "abcd", ok30 = Repeat("a", 30);
    // The rows share one book and run in order, so an accepted user stays for the later rows. That
    // is why "bob1" appears in refused rows first and is added only afterwards. Each refused row
    // breaks a single rule, so just one message can be right. Three Korean letters take 9 bytes
    // and thirty take 90, so counting bytes would turn both results around.
    const Case cases[] = {
        {"3-letter name", "2580", "abc", ok4, ok4, IDS_USER_NAME_TOO_SHORT},
        {"31-letter name", "2580", Repeat("b", 31), ok4, ok4, IDS_USER_NAME_TOO_LONG},
        {"3-letter password", "2580", "bob1", "abc", "abc", IDS_PASSWORD_TOO_SHORT},
        {"31-letter password", "2580", "bob1", Repeat("p", 31), Repeat("p", 31), IDS_PASSWORD_TOO_LONG},
        {"confirmation differs", "2580", "bob1", ok4, "abce", IDS_PASSWORDS_DO_NOT_MATCH},
        {"wrong admin password", "2581", "bob1", ok4, ok4, IDS_WRONG_ADMIN_INFORMATION},
        {"the administrator's name", "2580", "admin", ok4, ok4, IDS_USER_NAME_NOT_AVAILABLE},
        {"an existing user", "2580", "grace", ok4, ok4, IDS_USER_NAME_NOT_AVAILABLE},
        {"a name that cannot name a file", "2580", "a/../b", ok4, ok4, IDS_USER_NAME_NOT_AVAILABLE},
        {"31 Korean letters", "2580", Repeat("가", 31), ok4, ok4, IDS_USER_NAME_TOO_LONG},
        {"3 Korean letters", "2580", Repeat("가", 3), ok4, ok4, IDS_USER_NAME_TOO_SHORT},
        {"4 letters each", "2580", "bob1", ok4, ok4, 0},
        {"30 letters each", "2580", ok30, ok30, ok30, 0},
        {"Admin is another name", "2580", "Admin", ok4, ok4, 0},
        {"Grace is another name", "2580", "Grace", ok4, ok4, 0},
        {"30 Korean letters", "2580", Repeat("가", 30), "비밀번호", "비밀번호", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The recorder is shared by all rows; without this the ids of earlier rows would still be
        // in the list compared below.
        m_Prompts.Clear();
        const size_t before = Book().m_UserRecArray.size();
        CAddUserModel m(Book(), m_Prompts);
        bool added = m.OnOK(c.admin, c.name, c.pw, c.confirm);
        EXPECT_EQ(added, c.id == 0);
        EXPECT_EQ(m_Prompts.Ids(), c.id ? std::vector<uint32_t>{c.id} : std::vector<uint32_t>{});
        EXPECT_EQ(Book().m_UserRecArray.size(), before + (added ? 1 : 0));
        if (c.id == IDS_USER_NAME_NOT_AVAILABLE) {
            EXPECT_EQ(m_Prompts.m_Shown[0].args, std::vector<std::string>{c.name});
        }
        if (added) {
            // Only the hash is kept.
            const UserRec& u = Book().m_UserRecArray.back();
            EXPECT_TRUE(IsPasswordHash(u.password));
            EXPECT_TRUE(Book().CheckCredentials(c.name, c.pw));
        }
    }
}

TEST_F(AccountDlgModelsTest, TheHundredAndFirstUserIsRefused) {
    // Pushed straight into the array to fill it quickly, so these records hold "x" instead of a
    // hash. The model then adds number 100, and the next attempt meets the limit.
    for (int i = 0; i < 99; ++i) Book().m_UserRecArray.push_back({"user" + std::to_string(i), "x", 0, 0});
    CAddUserModel m(Book(), m_Prompts);
    EXPECT_TRUE(m.OnOK("2580", "hundred", "abcd", "abcd"));
    EXPECT_FALSE(m.OnOK("2580", "another", "abcd", "abcd"));
    ASSERT_EQ(m_Prompts.Ids(), std::vector<uint32_t>{IDS_USERS_LIMIT});
    EXPECT_EQ(m_Prompts.m_Shown[0].args, std::vector<std::string>{"100"});
    EXPECT_EQ(Book().m_UserRecArray.size(), 100u);
}

TEST_F(AccountDlgModelsTest, AllOfOperationSetsEveryBitAndUncheckingItChangesNothing) {
    CAddUserModel m(Book(), m_Prompts);
    // Setting all gives -1, every bit on. Toggling the download bit afterwards clears just that
    // one, which leaves ~CLIENT_PERM_DOWNLOAD.
    EXPECT_TRUE(m.OnAllClient(true));
    m.ToggleClientBit(CLIENT_PERM_DOWNLOAD);  // the user unchecks Remote Download
    EXPECT_EQ(m.ClientPermission(), ~CLIENT_PERM_DOWNLOAD);
    // One bit is already on before all are set, so the operation must set bits and not flip them,
    // or this one would end up off.
    m.ToggleUnitBit(UNIT_PERM_LOGVIEW);
    EXPECT_TRUE(m.OnAllUnit(true));
    EXPECT_FALSE(m.OnAllUnit(false));
    EXPECT_EQ(m.UnitPermission(), -1);
    ASSERT_TRUE(m.OnOK("2580", "bob1", "abcd", "abcd"));
    EXPECT_EQ(Book().m_UserRecArray.back().clientPermission, ~CLIENT_PERM_DOWNLOAD);
    EXPECT_EQ(Book().m_UserRecArray.back().unitPermission, -1);
}

TEST_F(AccountDlgModelsTest, ChangePassword) {
    ASSERT_TRUE(Book().AddUser({"grace", "pass1234", 0, 0}));
    CChangePasswordModel m(Book(), m_Prompts, "grace");
    EXPECT_FALSE(m.OnOK("wrong", "newpass", "newpass"));
    // Short but confirmed correctly, so the length is the only thing wrong; the next attempt is
    // long enough and differs in its last letter.
    EXPECT_FALSE(m.OnOK("pass1234", "new", "new"));
    EXPECT_FALSE(m.OnOK("pass1234", "newpass", "newpasx"));
    EXPECT_EQ(m_Prompts.Ids(),
              (std::vector<uint32_t>{IDS_WRONG_USER_OR_PASSWORD, IDS_PASSWORD_TOO_SHORT, IDS_PASSWORDS_DO_NOT_MATCH}));
    // Three refusals must not have touched the stored password.
    EXPECT_TRUE(Book().CheckCredentials("grace", "pass1234"));
    EXPECT_TRUE(m.OnOK("pass1234", "새비밀번호", "새비밀번호"));
    EXPECT_FALSE(Book().CheckCredentials("grace", "pass1234"));
    EXPECT_TRUE(Book().CheckCredentials("grace", "새비밀번호"));

    // The same model serves the administrator, whose password is kept apart from the user records
    // and is therefore checked through CheckAdminPassword.
    CChangePasswordModel admin(Book(), m_Prompts, "admin");
    EXPECT_TRUE(admin.OnOK("2580", "9999", "9999"));
    EXPECT_TRUE(Book().CheckAdminPassword("9999"));
}

TEST_F(AccountDlgModelsTest, UserManagementTogglesBitsAndDeletesAfterAsking) {
    AddUnits(1);
    AddSite("S", {0});
    AddUsers(5);
    // User u gets the value u + 1, so after a deletion each value still tells whose column it was.
    for (int u = 0; u < 5; ++u) Allow(0, u, u + 1);
    CUserManageModel m(Book(), m_Prompts);
    EXPECT_EQ(m.RowCount(), 5);  // the administrator is not listed
    // Column 4 stands for the download right and column 7 for the unit setup right, as the two
    // masks below show; column 0 carries no right and the click is refused.
    EXPECT_TRUE(m.OnClick(1, 4));
    EXPECT_TRUE(m.OnClick(1, 7));
    EXPECT_FALSE(m.OnClick(1, 0));
    EXPECT_EQ(Book().m_UserRecArray[1].clientPermission, CLIENT_PERM_DOWNLOAD);
    EXPECT_EQ(Book().m_UserRecArray[1].unitPermission, UNIT_PERM_SETUP);
    EXPECT_TRUE(m.IsChecked(1, 7));

    // Only one answer is queued, so the first question gets a no. The second deletion finds the
    // queue empty and goes through as a yes.
    m_Prompts.m_Answers = {false};
    EXPECT_FALSE(m.OnDeleteUser(2));
    EXPECT_EQ(m.RowCount(), 5);
    EXPECT_TRUE(m.OnDeleteUser(2));
    EXPECT_EQ(m_Prompts.Ids(), (std::vector<uint32_t>{IDS_DELETE_RECORD_QUESTION, IDS_DELETE_RECORD_QUESTION}));
    ASSERT_EQ(m.RowCount(), 4);
    EXPECT_EQ(m.Name(2), "user3");
    EXPECT_EQ(Value(0, 2), 4);  // user3's column moved down
    EXPECT_EQ(Value(0, 3), 5);
    // Four users are left, so index 4 must hold nothing; a leftover 5 would pass to whoever takes
    // that index next.
    EXPECT_FALSE(Stored(0, 4));

    Book().m_bAdminLoggedIn = false;  // an operator never edits
    EXPECT_FALSE(m.OnClick(0, 1));
    EXPECT_FALSE(m.OnDeleteUser(0));
    EXPECT_EQ(m.RowCount(), 4);
}

TEST_F(AccountDlgModelsTest, UserPermissionOkWritesSitesByUsersAndCancelNothing) {
    AddUnits(3);
    AddSite("A", {0});
    AddSite("B", {1, 2});
    AddUsers(3);
    Allow(1, 2);
    CUserPermissionModel m(Book());
    m.LoadTable();
    m.OnSelect(PermissionNode::Site, 0);
    EXPECT_TRUE(m.RowsEnabled());
    // Held in the model only: it is still checked when site 0 is selected again below, yet not
    // stored until SavePermissions.
    m.OnUserClicked(0, true);
    m.OnSelect(PermissionNode::Unit, 1);  // a unit shows its site, read-only
    EXPECT_EQ(m.CurrentSite(), 1);
    EXPECT_FALSE(m.RowsEnabled());
    EXPECT_EQ(m.Checks(), (std::vector<bool>{false, false, true}));
    m.OnUserClicked(1, true);  // stores nothing
    // The root has no site of its own, so the last site stays on show with its rows disabled.
    m.OnSelect(PermissionNode::Root, -1);
    EXPECT_EQ(m.CurrentSite(), 1);
    EXPECT_FALSE(m.RowsEnabled());
    m.OnSelect(PermissionNode::Site, 0);
    EXPECT_EQ(m.Checks(), (std::vector<bool>{true, false, false}));

    // Cancel: the model is dropped, the settings are as they were.
    EXPECT_FALSE(Stored(0, 0));
    m.OnSelect(PermissionNode::Site, 1);
    m.OnUserClicked(2, false);
    m.SavePermissions();
    EXPECT_EQ(Value(0, 0), 1);
    EXPECT_FALSE(Stored(1, 1));
    // Unchecking removes the stored entry; it isn't written as a zero.
    EXPECT_FALSE(Stored(1, 2));
    EXPECT_EQ(Book().GetSitePermission(0, 0), 1);
}
