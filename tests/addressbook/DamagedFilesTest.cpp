// Files that cannot be loaded are refused with a message and are never
// overwritten by what the program has instead of them.
#include <gtest/gtest.h>

#include <filesystem>

#include "addressbook/AddressBook.h"
#include "addressbook/AddressBookFile.h"
#include "addressbook/PasswordHash.h"
#include "addressbook/SiteStateFile.h"
#include "platform/Settings.h"
#include "platform/TextFormat.h"
#include "tests/addressbook/TestFolder.h"

namespace {

// Formats each message as it is raised, so a test can search the finished text. The fixture owns
// one instance, and its list grows across several Open calls until a test clears it.
struct MessageHooks : CNoAccountHooks {
    std::vector<std::string> messages;
    void ShowMessage(int id, const std::vector<std::string>& args) override {
        messages.push_back(LoadFormatted(static_cast<uint32_t>(id), args));
    }
    void PostStartupLogin() override {}
};

class DamagedFilesTest : public ::testing::Test {
protected:
    void SetUp() override {
        SetMinimalPasswordHashCost();
        m_strDir = FreshTestFolder();
        m_pStore = std::make_unique<CSettingsStore>(JoinPath(m_strDir, "settings.ini"));
    }
    // Builds a new book over whatever m_strDir is now, which lets a test switch folders between
    // calls. The previous book is destroyed here, so a reference from an earlier Open must not be
    // used again. The hooks are set before LoadUserFile so that a message raised while loading is
    // recorded.
    CAddressBook& Open() {
        m_pBook = std::make_unique<CAddressBook>(m_strDir, *m_pStore);
        m_pBook->SetHooks(&m_Hooks);
        m_pBook->LoadUserFile();
        return *m_pBook;
    }
    // The administrator's book: one site, two units; its session file is 16 bytes.
    std::vector<uint8_t> GoodBook() {
        UnitInfo a;
        a.address = "10.0.0.1";
        UnitInfo b = a;
        b.address = "10.0.0.2";
        SiteInfo s;
        s.name = "Main";
        s.unitAddresses = {"10.0.0.1", "10.0.0.2"};
        s.unitPorts = {80, 80};
        return BuildAddressBook("", {a, b}, {s});
    }
    std::string m_strDir;
    std::unique_ptr<CSettingsStore> m_pStore;
    std::unique_ptr<CAddressBook> m_pBook;
    MessageHooks m_Hooks;
};

}  // namespace

TEST(AddressBookFile, BytesAfterTheLastSiteAreRefused) {
    UnitInfo u;
    u.address = "h";
    std::vector<uint8_t> bytes = BuildAddressBook("", {u}, {});
    AddressBookData book;
    std::string error;
    ASSERT_TRUE(ParseAddressBook(bytes, book, error)) << error;
    bytes.push_back(0);
    EXPECT_FALSE(ParseAddressBook(bytes, book, error));
    EXPECT_NE(error.find("1 bytes follow"), std::string::npos) << error;
    // The first parse put one unit into this same object, so an empty list shows that a refused
    // parse does not leave the earlier contents behind.
    EXPECT_TRUE(book.units.empty());
}

TEST_F(DamagedFilesTest, SessionFileIsKeptUntilALoadSucceeds) {
    // A session file as the user left it: viewed channels 0x0001 and 0x0002.
    ConnSite site;
    site.units.resize(2);
    site.units[0].viewMask = 1;
    site.units[1].viewMask = 2;
    const std::vector<uint8_t> session = BuildSiteStateFile({site});
    // 4 bytes for the site count, 4 for the unit count and 2 units of 4 bytes each make 16.
    ASSERT_EQ(session.size(), 16u);
    std::vector<uint8_t> damagedBook = GoodBook();
    // Three bytes short, so the book ends before its last site is complete.
    damagedBook.resize(damagedBook.size() - 3);
    std::vector<uint8_t> bigSession(session);
    bigSession.resize((1u << 20) + 1);  // over the size a session file may have
    struct Case {
        const char* what;
        std::vector<uint8_t> book, session;
    } cases[] = {
        {"book refused", damagedBook, session},
        {"session file too large", GoodBook(), bigSession},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case gets its own folder, picked by the first letter of its label, so the second
        // cannot see files of the first.
        m_strDir = FreshTestFolder(c.what[0] == 'b' ? "-book" : "-session");
        CAddressBook& b = Open();
        ASSERT_TRUE(WriteFileAtomic(b.AddressBookPath("admin"), c.book));
        ASSERT_TRUE(WriteFileAtomic(b.SiteStatePath("admin"), c.session));
        // The login itself succeeds although one of the two files is refused. That is the
        // dangerous state: Logout then runs with a tree that did not come from the session file.
        ASSERT_EQ(b.Login("admin", b.DefaultAdminPassword()), 1);
        b.Logout();
        // The size is enough to notice a rewrite in the second case: the good book has one site
        // with two units, whose session file would be 16 bytes instead of 1048577.
        EXPECT_EQ(std::filesystem::file_size(b.SiteStatePath("admin")), c.session.size());
    }
    // Once both load, the session file is read and written again.
    m_strDir = FreshTestFolder("-good");
    CAddressBook& b = Open();
    ASSERT_TRUE(WriteFileAtomic(b.AddressBookPath("admin"), GoodBook()));
    ASSERT_TRUE(WriteFileAtomic(b.SiteStatePath("admin"), session));
    ASSERT_EQ(b.Login("admin", b.DefaultAdminPassword()), 1);
    ASSERT_EQ(b.m_ConnSiteArray.size(), 1u);
    EXPECT_EQ(b.m_ConnSiteArray[0].units[1].viewMask, 2);
    // A value that differs from the stored 2, so the check below cannot pass on the old file.
    b.m_ConnSiteArray[0].units[1].viewMask = 4;
    b.Logout();
    std::vector<uint8_t> saved = FileBytes(b.SiteStatePath("admin"));
    ASSERT_EQ(saved.size(), 16u);
    // Offset 12 is 4 for the site count, 4 for the unit count and 4 for the two masks of the first
    // unit. It is the low byte of the second unit's view mask.
    EXPECT_EQ(saved[12], 4);
}

TEST_F(DamagedFilesTest, UnreadableUserFileIsRefusedWithAMessage) {
    const std::string file = JoinPath(m_strDir, "user.bin");
    struct Case {
        const char* what;
        bool folder;
        const char* why;
    } cases[] = {{"over the size limit", false, "too large"}, {"a folder", true, "folder"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The first case leaves an ordinary file under this name, which has to go before a folder
        // can be created there. With nothing present the call does nothing.
        std::filesystem::remove_all(file);
        if (c.folder) {
            std::filesystem::create_directory(file);
        } else {
            ASSERT_TRUE(WriteFileAtomic(file, std::vector<uint8_t>((1u << 20) + 1, 0)));
        }
        // The recorder outlives the book, so without this the second case would count the message
        // of the first.
        m_Hooks.messages.clear();
        CAddressBook& b = Open();
        ASSERT_EQ(m_Hooks.messages.size(), 1u);
        EXPECT_NE(m_Hooks.messages[0].find("The user file " + file + " cannot be loaded"), std::string::npos)
            << m_Hooks.messages[0];
        EXPECT_NE(m_Hooks.messages[0].find(c.why), std::string::npos) << m_Hooks.messages[0];
        // With the user file refused, even the default administrator password is turned down, and
        // saving fails too, so the unreadable file is not replaced.
        EXPECT_EQ(b.Login("admin", b.DefaultAdminPassword()), 0);
        EXPECT_FALSE(b.SaveUserFile());
    }
}
