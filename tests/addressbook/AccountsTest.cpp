/*
 * Runs the address book's account side against real files in a fresh folder: log-in and log-out,
 * user records, password hashing, session masks, and loading and saving books. The other
 * subsystems are replaced by hooks that write each request into one list, so a test can compare
 * the whole order of steps and not just the final state. Log-in loads the book and the session
 * before anything is shown or connected; log-out saves first, then forgets the user and empties
 * the book. Tests reopen the book on the same folder and settings to see what really reached the
 * disk.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "platform/TextFormat.h"
#include "tests/addressbook/TestFolder.h"
#include "addressbook/AccountMessages.h"
#include "addressbook/AddressBook.h"
#include "addressbook/AddressBookFile.h"
#include "addressbook/PasswordHash.h"
#include "addressbook/UserFile.h"
#include "addressbook/UserName.h"
#include "platform/Settings.h"

namespace {
// Records the steps other subsystems are asked for, with a look at the state
// at that moment.
class CRecordingHooks : public IAccountHooks {
public:
    // Keeps a reference to the book, so an instance must be replaced together with the book it
    // watches.
    explicit CRecordingHooks(CAddressBook& book) : m_Book(book) {}
    void ShowMessage(int id, const std::vector<std::string>& args) override {
        // Kept twice: the formatted text for tests that check the wording, and a note in the call
        // list for tests that check the order.
        m_Messages.push_back(LoadFormatted(static_cast<uint32_t>(id), args));
        Note("message " + std::to_string(id));
    }
    void UpdateControlPanel(bool bPtz) override { Note(bPtz ? "ptz on" : "ptz off"); }
    void GrayAdminCommands() override { Note("gray admin"); }
    // The site count shows whether the tree was rebuilt before or after the book changed: 1 after
    // a log-in with one site, 0 once log-out has emptied it.
    void RebuildLiveTree() override { Note("live tree " + std::to_string(m_Book.m_ConnSiteArray.size())); }
    void RebuildPlaybackTree() override { Note("playback tree"); }
    void RebuildMediaTree() override { Note("media tree"); }
    void ListBackupFolder() override { Note("backup folder"); }
    // Noting the name proves that the user was already set when connecting began.
    void StartupAutoConnect() override { Note("auto connect " + m_Book.m_strUserName); }
    void RewatchUnits() override { Note("rewatch"); }
    std::string FullPath() override { return "/srv/backup"; }
    void CloseAllWatchSockets() override { Note("close watch"); }
    void StopView() override {
        // Looks at the disk at the very moment the views stop, so the log itself proves that the
        // session was saved earlier. A test names the expected user in m_strExpectSession before
        // it logs out.
        Note(FileExists(m_Book.SiteStatePath(m_strExpectSession)) ? "stop view (session saved)" : "stop view");
    }
    void CloseLocalFile() override { Note("close file"); }
    void CloseAllLiveStreams() override { Note("close live"); }
    bool IsJobRunning() override { return m_bJob; }
    void CancelReaderJob() override { Note("cancel job"); }
    void DeleteReader() override { Note("delete reader"); }
    // The suffix would appear if this came while somebody was still logged in; the log-out test
    // expects it without.
    void ClearPlayFile() override { Note(m_Book.m_bLoggedIn ? "clear play file (in)" : "clear play file"); }
    void FreeHddIndex() override { Note("free hdd index"); }
    void ReleaseDvrDisks() override { Note("release disks"); }
    void PostStartupLogin() override { Note("post login"); }

    void Note(const std::string& s) { m_Calls.push_back(s); }
    CAddressBook& m_Book;
    std::vector<std::string> m_Calls;
    std::vector<std::string> m_Messages;
    std::string m_strExpectSession;
    // Set by a test to make the book see a running job, which brings the cancel step into the
    // log-out sequence.
    bool m_bJob = false;
};

class AccountsTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Accounts are hashed when added and hashes are checked at every log-in, and one test adds
        // a hundred users; at full cost this would be slow.
        SetMinimalPasswordHashCost();
        m_strDir = FreshTestFolder();
        // Created once per test and shared by every book that Reopen builds, so settings survive a
        // reopening just as the files do.
        m_pStore = std::make_unique<CSettingsStore>(JoinPath(m_strDir, "settings.ini"));
        Reopen();
    }
    void Reopen() {
        // The hooks refer to the book, so they go before it and are made anew for its successor.
        // What the new book knows can come only from the folder and the settings.
        m_pHooks.reset();
        m_pBook = std::make_unique<CAddressBook>(m_strDir, *m_pStore);
        m_pHooks = std::make_unique<CRecordingHooks>(*m_pBook);
        m_pBook->SetHooks(m_pHooks.get());
        m_pBook->LoadUserFile();
    }
    // The administrator's book with two units in one site.
    void WriteAdminBook() {
        UnitInfo a;
        a.unitDesc = "A";
        a.address = "10.0.0.1";
        a.unitPassword = "dvrpass";
        // A copy, so both units share the password and keep the default port. The links below say
        // port 80, and links match on address and port, so a different default would leave the
        // site without units.
        UnitInfo b = a;
        b.unitDesc = "B";
        b.address = "10.0.0.2";
        SiteInfo s;
        s.name = "Main";
        s.unitAddresses = {"10.0.0.1", "10.0.0.2"};
        s.unitPorts = {80, 80};
        ASSERT_TRUE(WriteFileAtomic(m_pBook->AddressBookPath("admin"), BuildAddressBook("", {a, b}, {s})));
    }
    std::string m_strDir;
    std::unique_ptr<CSettingsStore> m_pStore;
    std::unique_ptr<CAddressBook> m_pBook;
    std::unique_ptr<CRecordingHooks> m_pHooks;
};
}  // namespace

TEST_F(AccountsTest, LoginTable) {
    auto& b = *m_pBook;
    const std::string adminPw = b.DefaultAdminPassword();
    // Sharing the administrator's password must not give his rights: the name decides, and alice
    // gets her own mask 3.
    ASSERT_TRUE(b.AddUser({"alice", adminPw, 3, 1}));  // a user with the administrator's password
    ASSERT_TRUE(b.AddUser({"carol", "first", 1, 0}));
    // Has its own hash at index 2. "carol" with "second" must therefore pass over index 1, where
    // the name fits but the password doesn't, and carry on to this record.
    b.m_UserRecArray.push_back({"carol", HashPassword("second"), 2, 0});  // hand-made duplicate
    struct Case {
        std::string name, password;
        int result;
        bool admin;
        int client, index;
    };
    const std::vector<Case> cases = {
        {"admin", adminPw, 1, true, -1, -1},    {"admin", "0000", 0, false, 0, -1},
        {"admin", "first", 0, false, 0, -1},  // a user's password is no way in
        {"Admin", adminPw, 0, false, 0, -1},  // exact comparison
        {"alice", adminPw, 1, false, 3, 0},     {"carol", "first", 1, false, 1, 1},
        {"carol", "second", 1, false, 2, 2},  // the first user whose name and password match
        {"carol", "third", 0, false, 0, -1},    {"", "", 0, false, 0, -1},
        {"../admin", adminPw, 0, false, 0, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name + "/" + c.password);
        m_pHooks->m_Messages.clear();
        int r = b.Login(c.name, c.password);
        EXPECT_EQ(r, c.result);
        EXPECT_EQ(b.m_bLoggedIn, c.result == 1);
        EXPECT_EQ(b.m_bAdminLoggedIn, c.admin);
        if (r) {
            EXPECT_EQ(b.m_strUserName, c.name);
            EXPECT_EQ(b.m_nClientPermission, c.client);
            // The administrator has no user record, so his index says nothing and isn't compared.
            if (!c.admin) {
                EXPECT_EQ(b.m_nUserIndex, c.index);
            }
            EXPECT_TRUE(m_pHooks->m_Messages.empty());
            // Returns to the logged-out state, so the next row doesn't start with this user's
            // rights.
            b.Logout();
        } else {
            // A wrong name and a wrong password give the same text, so the message doesn't reveal
            // which of them was wrong.
            EXPECT_EQ(m_pHooks->m_Messages, std::vector<std::string>{"Login failed. Please check user name and password."});
        }
    }
}

TEST_F(AccountsTest, LoginLoadsTheBookAndSessionThenConnects) {
    WriteAdminBook();
    auto& b = *m_pBook;
    ASSERT_EQ(b.Login("admin", b.DefaultAdminPassword()), 1);
    // "live tree 1" shows that the book was loaded before the first tree was built, and connecting
    // comes last because it needs the finished tree.
    EXPECT_EQ(m_pHooks->m_Calls, (std::vector<std::string>{"ptz on", "live tree 1", "playback tree", "backup folder",
                                                           "auto connect admin"}));
    ASSERT_EQ(b.m_UnitRecArray.size(), 2u);
    // The highest index in use, not the number of units: two units are numbered 0 and 1.
    EXPECT_EQ(b.g_nLastUniqueIndex, 1);
    ASSERT_EQ(b.m_ConnSiteArray.size(), 1u);
    EXPECT_EQ(b.m_ConnSiteArray[0].units[1].name, "B");
}

TEST_F(AccountsTest, LogoutOrder) {
    WriteAdminBook();
    auto& b = *m_pBook;
    ASSERT_EQ(b.Login("admin", b.DefaultAdminPassword()), 1);
    // Changed in memory only, so it can come back after the reopening only if log-out wrote it to
    // the session file.
    b.m_ConnSiteArray[0].units[0].viewMask = 0x1;
    // Drops the calls made by the log-in, so the list below holds log-out steps alone.
    m_pHooks->m_Calls.clear();
    m_pHooks->m_strExpectSession = "admin";
    m_pHooks->m_bJob = true;
    b.Logout();
    EXPECT_EQ(m_pHooks->m_Calls, (std::vector<std::string>{
                                     "close watch", "stop view (session saved)", "close file", "close live",
                                     "cancel job", "delete reader", "ptz off", "clear play file", "live tree 0",
                                     "playback tree", "media tree", "free hdd index", "release disks", "post login"}));
    EXPECT_FALSE(b.m_bLoggedIn);
    EXPECT_FALSE(b.m_bAdminLoggedIn);
    EXPECT_TRUE(b.m_strUserName.empty());
    EXPECT_EQ(b.m_nClientPermission, 0);
    EXPECT_EQ(b.m_nUnitPermission, 0);
    EXPECT_TRUE(b.m_UnitRecArray.empty() && b.m_SiteRecArray.empty() && b.m_ConnSiteArray.empty());
    EXPECT_EQ(b.g_nLastUniqueIndex, 1);  // kept across the log-out

    // The administrator's files were saved; the session file holds the mask.
    Reopen();
    ASSERT_EQ(m_pBook->Login("admin", m_pBook->DefaultAdminPassword()), 1);
    EXPECT_EQ(m_pBook->m_ConnSiteArray[0].units[0].viewMask, 0x1);
    // Unit B was never changed and still has every bit set, so the masks are kept per unit and not
    // per site.
    EXPECT_EQ(m_pBook->m_ConnSiteArray[0].units[1].viewMask, 0xFFFF);
}

TEST_F(AccountsTest, LogoutStepsFollowTheSpecifiedOrder) {
    // Channels, session file, views and streams, the engine, the panel, the
    // administrator's files, the forgotten log-in, the emptied book and
    // trees, the disks, and the next log-in last.
    std::vector<std::string> names;
    // Reads the step list without running it. Both saving steps must stay ahead of ForgetLogin and
    // EmptyAddressBook: the session file is named after the user and takes its masks from the
    // connection tree, and both are gone afterwards.
    for (const auto& step : m_pBook->LogoutSteps()) names.push_back(step.name);
    EXPECT_EQ(names, (std::vector<std::string>{
                         "CloseAllWatchSockets", "SaveSessionFile", "StopView", "CloseLocalFile", "CloseAllLiveStreams",
                         "CancelReaderJob", "DeleteReader", "UpdateControlPanel", "SaveAdminFiles", "ForgetLogin",
                         "EmptyAddressBook", "RebuildTrees", "FreeHddIndex", "ReleaseDvrDisks", "PostStartupLogin"}));
}

TEST_F(AccountsTest, ListenersHearEveryChangeOfWhoIsLoggedIn) {
    struct CListener : ISessionListener {
        const ISessionState* pState = nullptr;
        std::vector<std::string> heard;
        // Asks for the state during the call, so the test sees what a listener sees at that
        // moment, not what is true later.
        void OnSessionChanged() override {
            heard.push_back(pState->IsLoggedIn() ? pState->GetUserName() + (pState->IsAdminLoggedIn() ? " admin" : "")
                                                 : "nobody");
        }
    } listener;
    auto& b = *m_pBook;
    listener.pState = &b;
    b.AddSessionListener(&listener);
    b.AddSessionListener(&listener);  // once only
    ASSERT_TRUE(b.AddUser({"erin", "pass", 0, 0}));
    ASSERT_EQ(b.Login("erin", "pass"), 1);
    b.Logout();
    // A failed log-in is announced too, which accounts for the second "nobody" in a row.
    EXPECT_EQ(b.Login("erin", "wrong"), 0);
    ASSERT_EQ(b.Login("admin", b.DefaultAdminPassword()), 1);
    b.CancelLogin();
    // Five changes, five entries: log-in, log-out, failed log-in, administrator, cancelled.
    // Registering the same listener twice without effect keeps it from being ten.
    EXPECT_EQ(listener.heard, (std::vector<std::string>{"erin", "nobody", "nobody", "admin admin", "nobody"}));
    // The book belongs to the fixture and outlives this local object, so the listener has to be
    // taken off before the test ends.
    b.RemoveSessionListener(&listener);
    ASSERT_EQ(b.Login("erin", "pass"), 1);
    EXPECT_EQ(listener.heard.size(), 5u);
}

TEST_F(AccountsTest, LogoutWithoutAWritableSessionFileStillLogsOut) {
    auto& b = *m_pBook;
    ASSERT_TRUE(b.AddUser({"dave", "pass", 0, 0}));
    ASSERT_EQ(b.Login("dave", "pass"), 1);
    // A directory in the file's place makes the write fail whatever rights the test runs with,
    // which changing permissions wouldn't do for root.
    std::filesystem::create_directory(b.SiteStatePath("dave"));  // cannot be replaced by a file
    m_pHooks->m_Calls.clear();
    b.Logout();
    EXPECT_FALSE(b.m_bLoggedIn);
    // The last step still ran, so the failed save didn't cut the sequence short.
    EXPECT_EQ(m_pHooks->m_Calls.back(), "post login");
    // Not the administrator: no user file or address book written.
    EXPECT_FALSE(FileExists(b.AddressBookPath("dave")));
}

TEST_F(AccountsTest, SessionMasksFollowTheUserAndTheDownloadRight) {
    WriteAdminBook();
    auto& b = *m_pBook;
    ASSERT_TRUE(b.AddUser({"saver", "pass1", CLIENT_PERM_DOWNLOAD, 0}));
    ASSERT_TRUE(b.AddUser({"viewer", "pass2", 0, 0}));
    // Both users set the same masks; only saver has the download right, so any difference later
    // comes from the right or from the separate files.
    for (const char* name : {"saver", "viewer"}) {
        ASSERT_EQ(b.Login(name, name[0] == 's' ? "pass1" : "pass2"), 1);
        b.m_ConnSiteArray[0].units[1].viewMask = 0x7;
        b.m_ConnSiteArray[0].units[1].saveMask = 0x3;
        b.Logout();
    }
    ASSERT_EQ(b.Login("saver", "pass1"), 1);
    EXPECT_EQ(b.m_ConnSiteArray[0].units[1].saveMask, 0x3);
    // Goes to saver's file at log-out. If the two users shared one file, viewer would find 0x1
    // below instead of his 0x7.
    b.m_ConnSiteArray[0].units[1].viewMask = 0x1;
    b.Logout();
    ASSERT_EQ(b.Login("viewer", "pass2"), 1);
    EXPECT_EQ(b.m_ConnSiteArray[0].units[1].viewMask, 0x7);  // his own file, not saver's
    // Viewer set 0x3 as well, but without CLIENT_PERM_DOWNLOAD no save bit comes back.
    EXPECT_EQ(b.m_ConnSiteArray[0].units[1].saveMask, 0);
}

TEST_F(AccountsTest, AccountNamesMustBeSafeFileNames) {
    // Names become parts of file names, so slashes of both kinds, control characters and two dots
    // in a row are refused, even inside a word as in "x..y". Single dots, spaces and UTF-8 bytes
    // above 0x7f are fine.
    for (const char* bad : {"", "a/b", "..", "x..y", "a\\b", "tab\there", "nl\n", "del\x7f"})
        EXPECT_FALSE(IsSafeUserName(bad)) << bad;
    for (const char* good : {"admin", "Jean Dupont", "ops-2", "a.b", "\xea\xb9\x80\xec\xb2\xa0"})
        EXPECT_TRUE(IsSafeUserName(good)) << good;
    auto& b = *m_pBook;
    EXPECT_FALSE(b.AddUser({"../../etc", "pass", 0, 0}));
    // The refused name above took no place, so exactly a hundred fit; the book keeps this limit
    // itself and doesn't rely on the dialog model.
    for (int i = 0; i < 100; ++i) ASSERT_TRUE(b.AddUser({"u" + std::to_string(i), "pass", 0, 0}));
    EXPECT_FALSE(b.AddUser({"one-more", "pass", 0, 0}));
    EXPECT_EQ(b.m_UserRecArray.size(), 100u);
}

TEST_F(AccountsTest, PasswordsAreStoredHashedAndChangedByName) {
    auto& b = *m_pBook;
    ASSERT_TRUE(b.AddUser({"erin", "plainpass", 0, 0}));
    EXPECT_TRUE(IsPasswordHash(b.m_UserRecArray[0].password));
    EXPECT_EQ(b.FindUser("erin"), 1);
    // The administrator is not among the user records, so looking for his name finds nothing,
    // though SetPassword and CheckCredentials do accept it.
    EXPECT_EQ(b.FindUser("admin"), 0);
    b.SetPassword("erin", "newpass");
    EXPECT_EQ(b.CheckCredentials("erin", "plainpass"), 0);
    EXPECT_EQ(b.CheckCredentials("erin", "newpass"), 1);
    b.SetPassword("admin", "5555");
    EXPECT_TRUE(b.CheckAdminPassword("5555"));
    ASSERT_TRUE(b.SaveUserFile());
    auto bytes = FileBytes(b.UserFilePath());
    std::string text(bytes.begin(), bytes.end());
    EXPECT_EQ(text.find("newpass"), std::string::npos);
    // Neither the clear text nor what ShiftPassword makes of it may appear anywhere in the saved
    // bytes.
    EXPECT_EQ(text.find(ShiftPassword("newpass")), std::string::npos);
    Reopen();
    EXPECT_EQ(m_pBook->CheckCredentials("admin", "5555"), 1);
    EXPECT_EQ(m_pBook->CheckCredentials("erin", "newpass"), 1);
}

TEST_F(AccountsTest, SavedBookRenumbersUnitsAndIsPrivate) {
    WriteAdminBook();
    auto& b = *m_pBook;
    ASSERT_EQ(b.Login("admin", b.DefaultAdminPassword()), 1);
    // After deletions and additions the indexes are 0, 2, 5.
    b.m_UnitRecArray[1].uniqueIden = 2;
    UnitInfo c;
    c.unitDesc = "C";
    c.address = "10.0.0.3";
    // NextUniqueIndex counts on from this value and not from the number of units, so 4 gives 5.
    b.g_nLastUniqueIndex = 4;
    c.uniqueIden = b.NextUniqueIndex();
    EXPECT_EQ(c.uniqueIden, 5);
    b.m_UnitRecArray.push_back(c);
    // Addresses, ports and indexes are parallel lists, so a new link has to be added to all three.
    b.m_SiteRecArray[0].unitAddresses.push_back("10.0.0.3");
    b.m_SiteRecArray[0].unitPorts.push_back(80);
    b.m_SiteRecArray[0].uniqueIden = {0, 2, 5};
    ASSERT_TRUE(b.SaveAddressFile());
    struct stat st;
    ASSERT_EQ(::stat(b.AddressBookPath("admin").c_str(), &st), 0);
    // Only the owner may read or write the file, since it holds the units' passwords.
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    b.LoadFile("", "");
    ASSERT_EQ(b.m_UnitRecArray.size(), 3u);
    // After saving and loading, the indexes are positions again: 0, 2, 5 become 0, 1, 2 in units
    // and links alike, and the last index falls from 5 to 2.
    EXPECT_EQ(b.m_UnitRecArray[2].uniqueIden, 2);
    EXPECT_EQ(b.m_SiteRecArray[0].uniqueIden, (std::vector<int32_t>{0, 1, 2}));
    EXPECT_EQ(b.g_nLastUniqueIndex, 2);
    // The header is the download folder at saving.
    AddressBookData book;
    std::string error;
    ASSERT_TRUE(ParseAddressBook(FileBytes(b.AddressBookPath("admin")), book, error));
    EXPECT_EQ(book.header, "/srv/backup");
}

TEST_F(AccountsTest, MissingBookIsCreatedEmptyAndAnEmptyBookKeepsTheLastIndex) {
    auto& b = *m_pBook;
    b.g_nLastUniqueIndex = 7;
    ASSERT_EQ(b.Login("admin", b.DefaultAdminPassword()), 1);
    EXPECT_TRUE(FileExists(b.AddressBookPath("admin")));
    EXPECT_EQ(FileBytes(b.AddressBookPath("admin")).size(), 0u);
    b.LoadFile("", "");
    // With no units there is no highest index to take, so the old value stays. It must not drop to
    // a number that was already given out.
    EXPECT_EQ(b.g_nLastUniqueIndex, 7);
}

TEST_F(AccountsTest, UnreadableBookIsRefusedAndNotOverwritten) {
    auto& b = *m_pBook;
    std::vector<uint8_t> damaged = {0, 0, 5, 0, 0, 0, 1};  // unit count 5, no units
    ASSERT_TRUE(WriteFileAtomic(b.AddressBookPath("admin"), damaged));
    // A damaged book doesn't block the log-in; it costs one message and leaves the book empty in
    // memory.
    ASSERT_EQ(b.Login("admin", b.DefaultAdminPassword()), 1);
    ASSERT_EQ(m_pHooks->m_Messages.size(), 1u);
    EXPECT_NE(m_pHooks->m_Messages[0].find("cannot be loaded"), std::string::npos);
    EXPECT_TRUE(b.m_UnitRecArray.empty());
    UnitInfo u;
    u.unitDesc = "new";
    // Gives the save something to write, so the refusal below comes from the failed load and not
    // from an empty list.
    b.m_UnitRecArray.push_back(u);
    EXPECT_FALSE(b.SaveAddressFile());
    // The administrator's log-out saves his files as well, so this second way to the disk must
    // also leave the damaged bytes alone.
    b.Logout();
    EXPECT_EQ(FileBytes(b.AddressBookPath("admin")), damaged);
}

TEST_F(AccountsTest, BookBeyondTheLimitsIsNotSaved) {
    auto& b = *m_pBook;
    ASSERT_EQ(b.Login("admin", b.DefaultAdminPassword()), 1);
    // One more than the 16 sites a book may hold; further down, 9 links are one more than a site
    // may have.
    b.m_SiteRecArray.resize(17);
    EXPECT_FALSE(b.SaveAddressFile());
    // Back to a permitted number of sites, so the next refusal can only come from the links.
    b.m_SiteRecArray.resize(1);
    b.m_SiteRecArray[0].unitAddresses.assign(9, "h");
    b.m_SiteRecArray[0].unitPorts.assign(9, 80);
    EXPECT_FALSE(b.SaveAddressFile());
    EXPECT_EQ(FileBytes(b.AddressBookPath("admin")).size(), 0u);
}

TEST_F(AccountsTest, LoadingAnotherBookKeepsWhoIsLoggedIn) {
    WriteAdminBook();
    auto& b = *m_pBook;
    ASSERT_TRUE(b.AddUser({"frank", "pass", 1, 0}));
    // another book, kept outside the data folder
    std::string other = JoinPath(FreshTestFolder("-other"), "branchar.bin");
    UnitInfo u;
    u.unitDesc = "Far";
    u.address = "far.example";
    ASSERT_TRUE(WriteFileAtomic(other, BuildAddressBook("", {u}, {})));
    ASSERT_EQ(b.Login("frank", "pass"), 1);
    // The file name without its "ar.bin" ending becomes the book's user name, so "branchar.bin"
    // gives "branch". Index, rights and log-in name remain frank's.
    EXPECT_TRUE(b.LoadOtherAddressFile(other));
    EXPECT_EQ(b.m_strUserName, "branch");  // the book and the session are kept under its name
    EXPECT_EQ(b.m_strLoginName, "frank");
    EXPECT_FALSE(b.m_bAdminLoggedIn);
    EXPECT_FALSE(b.CanAdminister());
    EXPECT_EQ(b.m_nUserIndex, 0);
    EXPECT_EQ(b.m_nClientPermission, 1);
    ASSERT_EQ(b.m_UnitRecArray.size(), 1u);
    EXPECT_EQ(b.m_UnitRecArray[0].unitDesc, "Far");
    // A name part that could leave the data folder is refused.
    std::string evil = JoinPath(FreshTestFolder("-evil"), "..ar.bin");
    ASSERT_TRUE(WriteFileAtomic(evil, BuildAddressBook("", {}, {})));
    // Removing the ending leaves "..", which is no acceptable user name, and the book loaded
    // before stays in place.
    EXPECT_FALSE(b.LoadOtherAddressFile(evil));
    EXPECT_EQ(b.m_strUserName, "branch");
}
