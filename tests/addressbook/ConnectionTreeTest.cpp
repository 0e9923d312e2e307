/*
 * Checks how the connection tree follows the address book when SyncConnectionTree runs. The book's
 * units and sites are edited directly, then one call brings the tree into line: names, addresses
 * and passwords come from the book, while masks, flags and model codes belong to the tree and
 * survive. A site entry is recognised by its name, and a link finds its unit by address and port.
 * Nothing is updated between calls, so each edit needs a sync before the tree is read.
 */
#include <gtest/gtest.h>

#include "tests/addressbook/TestFolder.h"
#include "addressbook/AddressBook.h"
#include "platform/Settings.h"

namespace {
// Id and password are made from the description, so a test can tell which unit an entry was filled
// from.
UnitInfo Unit(const std::string& desc, const std::string& host, int port, int iden) {
    UnitInfo u;
    u.unitDesc = desc;
    u.address = host;
    u.port = port;
    u.unitId = "id-" + desc;
    u.unitPassword = "pw-" + desc;
    u.uniqueIden = iden;
    return u;
}

SiteInfo Site(const std::string& name, std::vector<std::pair<std::string, int>> links) {
    SiteInfo s;
    s.name = name;
    for (auto& [h, p] : links) {
        s.unitAddresses.push_back(h);
        s.unitPorts.push_back(p);
        // Added for every link to keep the three lists the same length. The tree comes out
        // complete despite the -1, so the sync looks units up by address and port.
        s.uniqueIden.push_back(-1);
    }
    return s;
}

class ConnectionTreeTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_strDir = FreshTestFolder();
        m_pStore = std::make_unique<CSettingsStore>(JoinPath(m_strDir, "settings.ini"));
        m_pBook = std::make_unique<CAddressBook>(m_strDir, *m_pStore);
        auto& b = *m_pBook;
        b.m_UnitRecArray = {Unit("A", "10.0.0.1", 80, 0), Unit("B", "10.0.0.2", 80, 1), Unit("C", "10.0.0.3", 80, 2)};
        b.m_SiteRecArray = {Site("North", {{"10.0.0.1", 80}, {"10.0.0.2", 80}}), Site("South", {{"10.0.0.3", 80}})};
        // Each test starts from a tree that is already built and then watches what a further sync
        // does to it.
        b.SyncConnectionTree();
    }
    // Puts each site into one string such as "North:AB", so a single comparison covers the sites,
    // their units and the order of both.
    std::vector<std::string> Names() const {
        std::vector<std::string> out;
        for (auto& s : m_pBook->m_ConnSiteArray) {
            std::string t = s.name + ":";
            for (auto& u : s.units) t += u.name;
            out.push_back(t);
        }
        return out;
    }
    std::string m_strDir;
    std::unique_ptr<CSettingsStore> m_pStore;
    std::unique_ptr<CAddressBook> m_pBook;
};
}  // namespace

TEST_F(ConnectionTreeTest, NewTreeTakesEverythingFromTheUnits) {
    auto& tree = m_pBook->m_ConnSiteArray;
    EXPECT_EQ(Names(), (std::vector<std::string>{"North:AB", "South:C"}));
    const ConnUnit& b = tree[0].units[1];
    EXPECT_EQ(b.host, "10.0.0.2");
    EXPECT_EQ(b.unitId, "id-B");
    EXPECT_EQ(b.unitPassword, "pw-B");
    EXPECT_EQ(b.uniqueIden, 1);
    EXPECT_EQ(b.bookIndex, 1);
    // A new entry views with every bit set, saves nothing and isn't ready.
    EXPECT_EQ(b.viewMask, 0xFFFF);
    EXPECT_EQ(b.saveMask, 0);
    EXPECT_EQ(b.unitReady, 0);
}

TEST_F(ConnectionTreeTest, SynchronisationTable) {
    auto& b = *m_pBook;
    // State that must survive: masks and flags.
    b.m_ConnSiteArray[0].watchFlag = 1;
    b.m_ConnSiteArray[0].units[0].viewMask = 0x3;
    b.m_ConnSiteArray[0].units[0].modelCode = 1610;
    b.m_ConnSiteArray[0].units[0].unitReady = 1;
    // Placed on the second site, which later moves from index 1 to 2, to show that state travels
    // with the site and not with its position.
    b.m_ConnSiteArray[1].units[0].saveMask = 0x8;

    struct Step {
        const char* what;
        std::function<void(CAddressBook&)> change;
        std::vector<std::string> names;
    };
    // The steps build on each other: every change works on the book the previous one left, so they
    // can't be reordered or run alone. A renamed site counts as a new one. When a unit's address
    // changes, the link that named it gets no entry, but its site stays, as in "East:".
    std::vector<Step> steps = {
        {"unit renamed and re-keyed: refreshed in place",
         [](CAddressBook& x) {
             x.m_UnitRecArray[0].unitDesc = "A2";
             x.m_UnitRecArray[0].unitPassword = "new";
         },
         {"North:A2B", "South:C"}},
        {"link added to a site: appended in link order",
         [](CAddressBook& x) {
             x.m_SiteRecArray[1].unitAddresses.push_back("10.0.0.1");
             x.m_SiteRecArray[1].unitPorts.push_back(80);
             x.m_SiteRecArray[1].uniqueIden.push_back(0);
         },
         {"North:A2B", "South:CA2"}},
        {"link removed: its entry goes",
         [](CAddressBook& x) {
             auto& s = x.m_SiteRecArray[0];
             // The same position has to go from all three lists, or the links after it would mix
             // one unit's address with another's port.
             s.unitAddresses.erase(s.unitAddresses.begin() + 1);
             s.unitPorts.erase(s.unitPorts.begin() + 1);
             s.uniqueIden.erase(s.uniqueIden.begin() + 1);
         },
         {"North:A2", "South:CA2"}},
        {"site renamed: keeps its address-book place with a fresh entry",
         [](CAddressBook& x) { x.m_SiteRecArray[0].name = "Nord"; },
         {"Nord:A2", "South:CA2"}},
        {"site inserted before: the kept site moves with the book",
         [](CAddressBook& x) {
             // Nord moves to index 1 and South to 2, and the checks after the loop use these
             // places.
             x.m_SiteRecArray.insert(x.m_SiteRecArray.begin(), Site("East", {{"10.0.0.2", 80}}));
         },
         {"East:B", "Nord:A2", "South:CA2"}},
        {"link whose unit is gone: no entry from another unit's data",
         [](CAddressBook& x) { x.m_UnitRecArray[1].address = "10.9.9.9"; },
         {"East:", "Nord:A2", "South:CA2"}},
    };
    for (const Step& s : steps) {
        s.change(b);
        b.SyncConnectionTree();
        EXPECT_EQ(Names(), s.names) << s.what;
    }
    // The entries that stayed kept their state; the renamed site started anew.
    const ConnUnit& c = b.m_ConnSiteArray[2].units[0];
    EXPECT_EQ(c.saveMask, 0x8);
    // The password changed in the first step and this link was added in the second, so its entry
    // was filled from the current unit.
    EXPECT_EQ(b.m_ConnSiteArray[2].units[1].unitPassword, "new");
    // As "North" this site had watch flag 1 and view mask 0x3; renaming lost both, though its unit
    // stayed the same.
    EXPECT_EQ(b.m_ConnSiteArray[1].watchFlag, 0);
    EXPECT_EQ(b.m_ConnSiteArray[1].units[0].viewMask, 0xFFFF);
}

TEST_F(ConnectionTreeTest, KeptEntriesKeepMasksFlagsAndModel) {
    auto& b = *m_pBook;
    ConnUnit& a = b.m_ConnSiteArray[0].units[0];
    a.viewMask = 0x5;
    a.saveMask = 0x6;
    a.modelCode = 910;
    a.videoStandard = 1;
    a.liveFlag = 1;
    a.loggedIn = 1;
    a.unitReady = 1;
    // The one change made on the book's side: it has to reach the entry, while everything set
    // above stays.
    b.m_UnitRecArray[0].watchOption = 0;
    b.SyncConnectionTree();
    // Fetched again, because the sync may rebuild the array and leave the earlier reference
    // pointing at nothing.
    const ConnUnit& after = b.m_ConnSiteArray[0].units[0];
    EXPECT_EQ(after.viewMask, 0x5);
    EXPECT_EQ(after.saveMask, 0x6);
    EXPECT_EQ(after.modelCode, 910);
    EXPECT_EQ(after.videoStandard, 1);
    EXPECT_EQ(after.liveFlag, 1);
    EXPECT_EQ(after.loggedIn, 1);
    EXPECT_EQ(after.unitReady, 1);
    EXPECT_EQ(after.watchOption, 0);
}

TEST_F(ConnectionTreeTest, LinkNamesTheLastUnitWithItsAddressAndPort) {
    auto& b = *m_pBook;
    // Same address and port as unit A at index 0. The later unit wins, so the entry takes the new
    // name and book index 3.
    b.m_UnitRecArray.push_back(Unit("A-dup", "10.0.0.1", 80, 3));
    b.SyncConnectionTree();
    EXPECT_EQ(b.m_ConnSiteArray[0].units[0].name, "A-dup");
    EXPECT_EQ(b.m_ConnSiteArray[0].units[0].bookIndex, 3);
}
