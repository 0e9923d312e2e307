/*
 * Checks the session file both ways: the exact bytes built from a tree, and how far such bytes are
 * applied to another tree. The file holds a site count, then for each site a unit count and two
 * 16-bit masks per unit, view before save. It carries no names, so entries are matched by position
 * and the counts have to agree with the tree.
 */
#include <gtest/gtest.h>

#include "tests/addressbook/TestFolder.h"
#include "addressbook/SiteStateFile.h"

namespace {
// Takes the number of units for each site. The masks keep their defaults, which shows later as a
// view mask of 0xFFFF for units the file did not reach.
std::vector<ConnSite> Tree(std::vector<int> unitsPerSite) {
    std::vector<ConnSite> tree;
    for (size_t s = 0; s < unitsPerSite.size(); ++s) {
        ConnSite site;
        site.name = "S" + std::to_string(s);
        site.units.resize(unitsPerSite[s]);
        tree.push_back(site);
    }
    return tree;
}

// Gives each unit its own values, so swapped units or swapped masks are noticed: the second unit
// gets 0x0002 and 0x0020.
void SetMasks(std::vector<ConnSite>& tree) {
    uint16_t v = 1;
    for (auto& s : tree)
        for (auto& u : s.units) {
            u.viewMask = v;
            u.saveMask = static_cast<uint16_t>(v << 4);
            ++v;
        }
}
}  // namespace

TEST(SiteStateFile, LayoutAndRoundTrip) {
    // The middle site has no units and still takes its 4-byte count of 0.
    auto tree = Tree({2, 0, 1});
    SetMasks(tree);
    auto bytes = BuildSiteStateFile(tree);
    ByteWriter want;
    want.I32(3);
    want.I32(2);
    want.U16(1);
    want.U16(0x10);
    want.U16(2);
    want.U16(0x20);
    want.I32(0);
    want.I32(1);
    want.U16(3);
    want.U16(0x30);
    EXPECT_EQ(bytes, want.Data());

    auto fresh = Tree({2, 0, 1});
    EXPECT_TRUE(ApplySiteStateFile(bytes, fresh, true));
    EXPECT_EQ(fresh, tree);

    // Without the download right the saved channels are lost, the viewed ones kept.
    auto user = Tree({2, 0, 1});
    EXPECT_TRUE(ApplySiteStateFile(bytes, user, false));
    EXPECT_EQ(user[0].units[1].viewMask, 2);
    // The save mask becomes 0, neither the stored 0x20 nor the value a fresh unit starts with.
    EXPECT_EQ(user[0].units[1].saveMask, 0);
    EXPECT_EQ(user[2].units[0].saveMask, 0);
}

TEST(SiteStateFile, StopsAtTheFirstMismatchOrTheEnd) {
    auto saved = Tree({1, 2, 1});
    SetMasks(saved);
    auto bytes = BuildSiteStateFile(saved);

    struct Case {
        const char* what;
        std::vector<int> tree;
        size_t cut;                   // bytes of the file offered
        std::vector<uint16_t> views;  // view mask of every unit afterwards
    };
    // The full file is 32 bytes: 4 for the site count, then 8, 12 and 8 for the sites.
    const size_t all = bytes.size();
    std::vector<Case> cases = {
        {"site count differs", {1, 2}, all, {0xFFFF, 0xFFFF, 0xFFFF}},
        {"second site has a unit more", {1, 3, 1}, all, {1, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF}},
        {"file ends inside a unit", {1, 2, 1}, 4 + 4 + 4 + 4 + 2, {1, 0xFFFF, 0xFFFF, 0xFFFF}},
        {"file ends after a count", {1, 2, 1}, 4 + 4 + 4 + 4, {1, 0xFFFF, 0xFFFF, 0xFFFF}},
        {"empty file", {1, 2, 1}, 0, {0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF}},
    };
    for (const Case& c : cases) {
        auto tree = Tree(c.tree);
        // A failed apply keeps what it had already set. With 18 bytes the first unit is complete,
        // but the next has its view mask and no save mask, so neither is taken and it keeps
        // 0xFFFF.
        EXPECT_FALSE(ApplySiteStateFile(std::span(bytes.data(), c.cut), tree, true)) << c.what;
        std::vector<uint16_t> views;
        for (auto& s : tree)
            for (auto& u : s.units) views.push_back(u.viewMask);
        EXPECT_EQ(views, c.views) << c.what;
    }
    ByteWriter negative;
    // A negative count must fail even for an empty tree, and not pass as zero sites.
    negative.I32(-1);
    std::vector<ConnSite> none;
    EXPECT_FALSE(ApplySiteStateFile(negative.Data(), none, true));
}
