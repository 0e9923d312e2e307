/*
 * Checks that site permissions stay with the right user and site when either is removed. Each
 * permission is one settings value, named by site row and user column, and the book keeps a loaded
 * table of them. The fixture fills the user and site lists directly, without a login, and lets the
 * connection tree follow. A test then stores values with Allow, loads them or removes something
 * through the book, and compares both the table and the store.
 */
#include <gtest/gtest.h>

#include "tests/addressbook/TestFolder.h"
#include "addressbook/AddressBook.h"
#include "addressbook/PasswordHash.h"
#include "platform/Settings.h"

namespace {
class SitePermissionsTest : public ::testing::Test {
protected:
    void SetUp() override {
        SetMinimalPasswordHashCost();
        m_strDir = FreshTestFolder();
        m_pStore = std::make_unique<CSettingsStore>(JoinPath(m_strDir, "settings.ini"));
        m_pBook = std::make_unique<CAddressBook>(m_strDir, *m_pStore);
        auto& b = *m_pBook;
        for (int i = 0; i < 5; ++i) b.m_UserRecArray.push_back({"user" + std::to_string(i), "pw", 0, 0});
        for (int s = 0; s < 3; ++s) {
            SiteInfo site;
            site.name = "Site" + std::to_string(s);
            b.m_SiteRecArray.push_back(site);
        }
        // Gives the tree three sites, which limits the rows LoadUserPermissions reads to 0, 1 and
        // 2.
        b.SyncConnectionTree();
    }
    void Allow(int site, int user, int value = 1) {
        m_pStore->WriteProfileInt("User Permission", SitePermissionValueName(site, user), value);
    }
    std::string m_strDir;
    std::unique_ptr<CSettingsStore> m_pStore;
    std::unique_ptr<CAddressBook> m_pBook;
};
}  // namespace

TEST_F(SitePermissionsTest, ValueNamesAndLookups) {
    // The site takes two digits and the user three: 3 becomes 03 and 12 becomes 012.
    EXPECT_EQ(SitePermissionValueName(3, 12), "Site03012");
    Allow(1, 2);
    // A stored 0 refuses just as an absent value does.
    Allow(2, 4, 0);
    Allow(9, 0);  // a row beyond the tree is not read
    auto& b = *m_pBook;
    b.LoadUserPermissions();
    EXPECT_EQ(b.GetSitePermission(1, 2), 1);
    EXPECT_EQ(b.GetSitePermission(2, 4), 0);
    EXPECT_EQ(b.GetSitePermission(0, 0), 0);  // absent: refused
    EXPECT_EQ(b.GetSitePermission(9, 0), 0);
    // Index 777 stands for the administrator and is allowed without a stored value, even for site
    // 15, which the tree does not have.
    EXPECT_EQ(b.GetSitePermission(0, 777), 1);
    EXPECT_EQ(b.GetSitePermission(15, 777), 1);
    // Negative indexes, site 16 and user 100 are answered with 0. The special index 777 is the
    // exception to the user range.
    for (auto [s, u] : {std::pair{-1, 0}, {16, 0}, {0, -1}, {0, 100}}) EXPECT_EQ(b.GetSitePermission(s, u), 0);

    b.m_bLoggedIn = true;
    b.m_nUserIndex = 2;
    EXPECT_EQ(b.GetUserPermissionIndex(), 2);
    EXPECT_TRUE(b.IsSiteAllowed(1));
    EXPECT_FALSE(b.IsSiteAllowed(0));
    // The administrator flag wins over the user index, which is still 2 here, so site 0 becomes
    // allowed.
    b.m_bAdminLoggedIn = true;
    EXPECT_EQ(b.GetUserPermissionIndex(), 777);
    EXPECT_TRUE(b.IsSiteAllowed(0));
}

TEST_F(SitePermissionsTest, DeletingAUserMovesTheLaterColumnsDown) {
    // user j is allowed site (j % 3); user 4 also site 9, a row beyond the tree.
    for (int j = 0; j < 5; ++j) Allow(j % 3, j);
    Allow(9, 4);
    Allow(0, 99);
    auto& b = *m_pBook;
    ASSERT_TRUE(b.DeleteUser(2));
    EXPECT_EQ(b.m_UserRecArray.size(), 4u);
    EXPECT_EQ(b.m_UserRecArray[2].name, "user3");
    // users 3 and 4 keep their sites under indexes 2 and 3
    EXPECT_EQ(b.GetSitePermission(0, 2), 1);
    EXPECT_EQ(b.GetSitePermission(1, 3), 1);
    // The deleted user's own permission must not pass to user3, who now has index 2.
    EXPECT_EQ(b.GetSitePermission(2, 2), 0);
    EXPECT_EQ(b.GetSitePermission(0, 0), 1);
    EXPECT_EQ(b.GetSitePermission(1, 1), 1);
    // The shift covers rows beyond the tree as well: user 4's value moves from Site09004 to
    // Site09003.
    EXPECT_EQ(m_pStore->GetProfileInt("User Permission", "Site09003", 0), 1);
    EXPECT_FALSE(m_pStore->HasValue("User Permission", "Site09004"));
    // No later column exists to fill the last one, so it must end up refused.
    EXPECT_EQ(m_pStore->GetProfileInt("User Permission", "Site00099", 0), 0);
    // The settings survive a reload.
    CSettingsStore again(m_pStore->Path());
    // A second store on the same path reads what was really written. This is user 4's site 1 under
    // the new index 3.
    EXPECT_EQ(again.GetProfileInt("User Permission", "Site01003", 0), 1);
}

TEST_F(SitePermissionsTest, RemovingASiteMovesTheLaterRowsUp) {
    Allow(0, 0);
    Allow(1, 1);
    Allow(2, 2);
    Allow(2, 3);
    Allow(15, 4);
    // Each user's last site is stored as a position too, so it has to follow the removal: one
    // after, one at and one before the removed site.
    m_pStore->WriteProfileInt("Last Connected Site", "user2", 2);
    m_pStore->WriteProfileInt("Last Connected Site", "user1", 1);
    m_pStore->WriteProfileInt("Last Connected Site", "user0", 0);
    auto& b = *m_pBook;
    b.RemoveSite(1);
    ASSERT_EQ(b.m_SiteRecArray.size(), 2u);
    ASSERT_EQ(b.m_ConnSiteArray.size(), 2u);
    EXPECT_EQ(b.m_ConnSiteArray[1].name, "Site2");
    EXPECT_EQ(b.GetSitePermission(0, 0), 1);
    // User 1 was allowed the removed site and must not inherit Site2, which now has row 1.
    EXPECT_EQ(b.GetSitePermission(1, 1), 0);
    EXPECT_EQ(b.GetSitePermission(1, 2), 1);
    EXPECT_EQ(b.GetSitePermission(1, 3), 1);
    EXPECT_FALSE(m_pStore->HasValue("User Permission", "Site02002"));
    // The last row moves as well, from 15 to 14, and leaves row 15 empty.
    EXPECT_EQ(m_pStore->GetProfileInt("User Permission", "Site14004", 0), 1);
    EXPECT_FALSE(m_pStore->HasValue("User Permission", "Site15004"));
    EXPECT_EQ(m_pStore->GetProfileInt("Last Connected Site", "user2", -9), 1);
    // The removed site becomes -1. The default of -9 tells that stored -1 apart from a value that
    // is missing.
    EXPECT_EQ(m_pStore->GetProfileInt("Last Connected Site", "user1", -9), -1);
    EXPECT_EQ(m_pStore->GetProfileInt("Last Connected Site", "user0", -9), 0);
}

TEST_F(SitePermissionsTest, EditorRowsWriteClearsTheRowsAfterThem) {
    Allow(2, 0);
    SitePermissionTable table = {};
    table[0][0] = 1;
    table[1][1] = 1;
    // Two site rows and five users are written. Anything stored from row 2 on is cleared.
    WriteSitePermissionRows(*m_pStore, table, 2, 5);
    EXPECT_EQ(m_pStore->GetProfileInt("User Permission", "Site00000", 0), 1);
    EXPECT_FALSE(m_pStore->HasValue("User Permission", "Site02000"));  // the removed third site's row
    EXPECT_FALSE(m_pStore->HasValue("User Permission", "Site00001"));
}
