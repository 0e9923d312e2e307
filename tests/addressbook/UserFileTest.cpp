/*
 * Checks how user accounts are written to disk, read back and refused. The fixture gives each test
 * an empty folder and a settings store, and a test builds its own CAddressBook on them, so it can
 * put a file in place before LoadUserFile runs. Expected files are assembled field by field with
 * ByteWriter and compared as bytes. Other tests load a second book from the same folder, or hand
 * the bytes to ParseUserFile, to see what really reached the disk.
 */
#include <gtest/gtest.h>

#include "tests/addressbook/TestFolder.h"
#include "addressbook/AddressBook.h"
#include "addressbook/PasswordHash.h"
#include "addressbook/UserFile.h"
#include "platform/Settings.h"

namespace {
class UserFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Password hashing is slow by design, and these tests hash and verify many times, so the
        // cost is lowered before any book exists.
        SetMinimalPasswordHashCost();
        m_strDir = FreshTestFolder();
        m_pStore = std::make_unique<CSettingsStore>(JoinPath(m_strDir, "settings.ini"));
    }
    std::string m_strDir;
    std::unique_ptr<CSettingsStore> m_pStore;
};

// A user file of an older release: version, reserved words, admin, two users.
std::vector<uint8_t> OlderUserFile(bool plain) {
    auto name = [&](const std::string& s) { return plain ? s : ShiftName(s); };
    auto pass = [&](const std::string& s) { return plain ? s : ShiftPassword(s); };
    ByteWriter w;
    // The version word tells the reader how text is stored: 100 means as it stands, 200 means
    // shifted. It has to agree with what name() and pass() did above.
    w.U32(plain ? 100 : 200);
    // Twelve zero bytes fill the reserved words, which a newly made file fills with three marker
    // words instead. Files with either content load.
    w.Zeros(12);
    PutText(w, name("admin"));
    PutText(w, pass("9876"));
    // The user count comes before the records. Each record is name, password, client permission,
    // unit permission, in that order, so alice gets 9 and -1, bob1 gets 0 and 2.
    w.U32(2);
    PutText(w, name("alice"));
    PutText(w, pass("secret1"));
    w.I32(9);
    w.I32(-1);
    PutText(w, name("bob1"));
    PutText(w, pass("hunter22"));
    w.I32(0);
    w.I32(2);
    return w.Data();
}
}  // namespace

TEST_F(UserFileTest, NewFileHasTheAdministratorAndNoUserCount) {
    CAddressBook book(m_strDir, *m_pStore);
    book.LoadUserFile();
    auto bytes = FileBytes(book.UserFilePath());
    // The expected bytes below borrow this hash, so it is first shown to be a real hash of the
    // default password.
    const std::string hash = book.m_strAdminPassword;
    ASSERT_TRUE(IsPasswordHash(hash));
    EXPECT_TRUE(VerifyPassword(hash, book.DefaultAdminPassword()));
    EXPECT_EQ(book.DefaultAdminPassword().size(), 4u);

    ByteWriter want;
    want.U32(200);
    for (int i = 0; i < 3; ++i) want.U32(0xFDAC3321);
    PutText(want, ShiftName("admin"));
    PutText(want, hash);  // where the shifted four digits were
    EXPECT_EQ(bytes, want.Data());
    // 4 bytes of version and 12 reserved make 16, then each text has a 2-byte length in front: 2 +
    // 5 for the name, 2 plus the hash. Nothing follows, so a file without a user count means no
    // users.
    EXPECT_EQ(bytes.size(), 16u + 2 + 5 + 2 + hash.size());

    CAddressBook again(m_strDir, *m_pStore);
    again.LoadUserFile();
    EXPECT_EQ(again.m_strAdminName, "admin");
    EXPECT_EQ(again.m_strAdminPassword, hash);
    EXPECT_TRUE(again.m_UserRecArray.empty());
}

TEST_F(UserFileTest, DefaultAdministratorPasswordIsASetting) {
    // Written before the book is built, because the administrator is created when LoadUserFile
    // finds no file.
    m_pStore->WriteProfileString("User Set", "Default Admin Password", "4242");
    CAddressBook book(m_strDir, *m_pStore);
    book.LoadUserFile();
    EXPECT_TRUE(book.CheckAdminPassword("4242"));
    EXPECT_FALSE(book.CheckAdminPassword("2580"));
}

TEST_F(UserFileTest, OlderShiftedAndPlainFilesAreReadAndUpgradedWhenSaved) {
    // Both rounds share one folder, so the second round replaces the upgraded file that the first
    // one saved.
    for (bool plain : {false, true}) {
        SCOPED_TRACE(plain ? "plain" : "shifted");
        CAddressBook book(m_strDir, *m_pStore);
        ASSERT_TRUE(WriteFileAtomic(book.UserFilePath(), OlderUserFile(plain)));
        book.LoadUserFile();
        EXPECT_EQ(book.m_nUserFileVersion, plain ? 100u : 200u);
        EXPECT_EQ(book.m_strAdminName, "admin");
        ASSERT_EQ(book.m_UserRecArray.size(), 2u);
        EXPECT_EQ(book.m_UserRecArray[0].name, "alice");
        EXPECT_EQ(book.m_UserRecArray[0].clientPermission, 9);
        EXPECT_EQ(book.m_UserRecArray[1].unitPermission, 2);
        EXPECT_EQ(book.CheckCredentials("alice", "secret1"), 1);
        EXPECT_EQ(book.CheckCredentials("admin", "9876"), 1);

        ASSERT_TRUE(book.SaveUserFile());
        auto bytes = FileBytes(book.UserFilePath());
        std::string text(bytes.begin(), bytes.end());
        // Neither the plain nor the shifted form may survive a save, since the shifted form is
        // just another way of writing the password.
        for (const char* secret : {"9876", "secret1", "hunter22"}) {
            EXPECT_EQ(text.find(secret), std::string::npos) << secret;
            EXPECT_EQ(text.find(ShiftPassword(secret)), std::string::npos) << secret;
        }
        UserFileData data;
        std::string error;
        ASSERT_TRUE(ParseUserFile(bytes, data, error)) << error;
        EXPECT_EQ(data.version, 200u);
        EXPECT_TRUE(IsPasswordHash(data.adminPassword));
        ASSERT_EQ(data.users.size(), 2u);
        EXPECT_TRUE(VerifyPassword(data.users[1].password, "hunter22"));
        EXPECT_EQ(data.users[0].name, "alice");

        CAddressBook again(m_strDir, *m_pStore);
        again.LoadUserFile();
        EXPECT_EQ(again.CheckCredentials("bob1", "hunter22"), 1);
        // One character short of the right password must fail, so the whole text counts.
        EXPECT_EQ(again.CheckCredentials("bob1", "hunter2"), 0);
    }
}

TEST_F(UserFileTest, DamagedFilesAreRefusedWhole) {
    auto good = OlderUserFile(false);
    size_t adminEnd = 16 + 2 + 5 + 2 + 4;  // a file may end after the administrator
    // Cuts the file at each length from 0 up to one byte short of complete. Just the cut at 29
    // bytes parses, because there the administrator is complete and the count is absent.
    for (size_t cut = 0; cut < good.size(); ++cut) {
        UserFileData data;
        std::string error;
        bool ok = ParseUserFile(std::span(good.data(), cut), data, error);
        EXPECT_EQ(ok, cut == adminEnd) << cut;
        if (!ok) {
            // A late cut fails after the administrator and alice could already be read, yet none
            // of that may reach the caller.
            EXPECT_TRUE(data.users.empty() && data.adminName.empty()) << cut;
        }
    }
    ByteWriter huge;
    huge.U32(200);
    huge.Zeros(12);
    PutText(huge, ShiftName("admin"));
    PutText(huge, ShiftPassword("1234"));
    // The count promises over four billion users and no record follows, so the parser must report
    // an error.
    huge.U32(0xFFFFFFFF);
    ByteWriter longName;
    longName.U32(200);
    longName.Zeros(12);
    PutText(longName, std::string(40, 'a'));
    for (const auto& bytes : {huge.Data(), longName.Data()}) {
        UserFileData data;
        std::string error;
        EXPECT_FALSE(ParseUserFile(bytes, data, error));
        EXPECT_FALSE(error.empty());
    }
}

TEST_F(UserFileTest, UnreadableUserFileLetsNobodyInAndIsNeverOverwritten) {
    CAddressBook book(m_strDir, *m_pStore);
    // Three bytes are too few even for the 4-byte version word.
    std::vector<uint8_t> damaged = {200, 0, 0};
    ASSERT_TRUE(WriteFileAtomic(book.UserFilePath(), damaged));
    book.LoadUserFile();
    EXPECT_TRUE(book.m_strAdminName.empty());
    EXPECT_EQ(book.Login("admin", book.DefaultAdminPassword()), 0);
    // After the failed load the administrator name is empty, so a bare comparison would let an
    // empty name match. Login has to refuse it.
    EXPECT_EQ(book.Login("", ""), 0);
    // Saving now would replace the accounts in the file with the empty list in memory.
    EXPECT_FALSE(book.SaveUserFile());
    EXPECT_EQ(FileBytes(book.UserFilePath()), damaged);
}
