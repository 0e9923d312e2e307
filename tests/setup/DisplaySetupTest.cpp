// The display page against a scripted owner, and its layout preview.
#include <gtest/gtest.h>

#include <numeric>

#include "setup/DisplaySetupModel.h"
#include "tests/setup/SetupFakes.h"

namespace {
struct DisplayFixture : ::testing::Test {
    CTableOwner owner;
    CRecordingWaits waits;
    CDisplaySetupModel page;
    void Connect(int model) {
        page.SetConnection(&owner, 0, 0, 15, model, "Lobby");
        page.SetWaits(&waits);
    }
};

std::vector<uint8_t> Counting(size_t n) {
    std::vector<uint8_t> v(n);
    std::iota(v.begin(), v.end(), uint8_t(0));
    return v;
}
}  // namespace

TEST_F(DisplayFixture, ScreensStartWhereTheirTilesSay) {
    struct Case {
        int model;
        size_t length;
        std::vector<int> screens;
        std::vector<int> starts;
    } cases[] = {
        {1610, 59, {0, 1, 2, 3, 4, 5, 6, 7}, {0, 4, 13, 19, 26, 36, 49, 57}},
        {910, 36, {0, 1, 2, 3, 6, 7}, {0, 4, 13, 19, 26, 34}},
    };
    for (const Case& c : cases) {
        Connect(c.model);
        page.m_byScreenTile = {};
        owner.gets["64"] = FrameOf(0x64, Counting(c.length));
        ASSERT_EQ(page.GetInfoDVR(), 1);
        ASSERT_EQ(page.PresentScreens(), c.screens);
        for (size_t i = 0; i < c.screens.size(); ++i)
            EXPECT_EQ(page.m_byScreenTile[c.screens[i]][0], c.starts[i]) << c.model << " screen " << c.screens[i];
        if (c.model == 910) {
            EXPECT_EQ(page.m_byScreenTile[4][0], 0);  // absent screens are not filled
        }
        // Sent back as read, with the length of the model.
        EXPECT_EQ(page.UserScreenFrame(), FrameOf(0x64, Counting(c.length)));
    }
    // Only the user screens must answer.
    owner.gets.erase("64");
    EXPECT_EQ(page.GetInfoDVR(), 0);
}

TEST_F(DisplayFixture, SequenceSpotAndTransparencyBytes) {
    Connect(1610);
    owner.gets["64"] = FrameOf(0x64, Counting(59));
    owner.gets["66"] = FrameOf(0x66, {0x2C, 0xF1, 0x0F, 0x80});  // 300 s, both flags, stray bits
    owner.gets["68"] = FrameOf(0x68, {0x0A, 0x20, 0xFF, 0xFF, 0xF1});
    owner.gets["6A"] = FrameOf(0x6A, {40, 80});
    ASSERT_EQ(page.GetInfoDVR(), 1);
    EXPECT_EQ(page.m_wSeqInterval, 300);
    EXPECT_EQ(page.m_bSeqSkipVideoLoss, 1);
    EXPECT_EQ(page.m_bAlarmSequence, 1);
    EXPECT_EQ(page.m_wSeqMask, 0x800F);
    EXPECT_EQ(page.m_bySpotMode, 1);
    EXPECT_EQ(page.m_bySpotInput, 15);
    EXPECT_EQ(page.m_bSpotMonitorOutput, 1);
    EXPECT_EQ(page.m_byMenuTransparency, 80);
    // Stray bits of byte 1 are not sent back.
    EXPECT_EQ(page.SequenceFrame(), FrameOf(0x66, {0x2C, 0x31, 0x0F, 0x80}));
    EXPECT_EQ(page.SpotMonitorFrame(), FrameOf(0x68, {0x0A, 0x20, 0xFF, 0xFF, 0xF1}));
    EXPECT_EQ(page.TransparencyFrame(), "6a022850e4");

    struct Typed {
        int seq, spot, input;
        uint8_t seq0, seq1, spot0, spot1, spot4;
    } typed[] = {
        {300, 1, 16, 0x2C, 0x31, 0x01, 0x20, 0x01},  // input 16 does not fit the nibble
        {600, 0, 15, 0x2C, 0x31, 0x01, 0x20, 0xF1},  // held to 1..300 before the cut to 9 bits
        {256, -5, 99, 0x00, 0x31, 0x01, 0x20, 0x01},
    };
    for (const Typed& t : typed) {
        page.SetSeqInterval(t.seq);
        page.SetSpotInterval(t.spot);
        page.SetSpotInput(t.input);
        EXPECT_EQ(page.SequenceFrame(), FrameOf(0x66, {t.seq0, t.seq1, 0x0F, 0x80})) << t.seq;
        EXPECT_EQ(page.SpotMonitorFrame(), FrameOf(0x68, {t.spot0, t.spot1, 0xFF, 0xFF, t.spot4})) << t.seq;
    }
    // A unit that leaves the last three unanswered still opens the page.
    CDisplaySetupModel other;
    other.SetConnection(&owner, 0, 0, 15, 1610, "Lobby");
    owner.gets.erase("66");
    owner.gets.erase("68");
    owner.gets.erase("6A");
    EXPECT_EQ(other.GetInfoDVR(), 1);
}

TEST_F(DisplayFixture, NineChannelEditsAndTheUpdate) {
    Connect(900);
    page.m_byScreenTile[0][0] = 12;  // beyond the unit's channels: kept unless picked
    page.SetTile(0, 0, 9);
    EXPECT_EQ(page.m_byScreenTile[0][0], 12);
    page.SetTile(0, 0, 8);
    EXPECT_EQ(page.m_byScreenTile[0][0], 8);
    page.SetTile(7, 2, 1);  // screen 8 has two tiles
    EXPECT_EQ(page.m_byScreenTile[7][2], 0);
    page.m_wSeqMask = 0xF000;
    page.All(CDisplaySetupModel::kSequence);
    EXPECT_EQ(page.m_wSeqMask, 0xF1FF);
    page.None(CDisplaySetupModel::kSequence);
    EXPECT_EQ(page.m_wSeqMask, 0);
    page.SetChannel(CDisplaySetupModel::kSpot, 9, true);
    EXPECT_EQ(page.m_wSpotMask, 0);
    EXPECT_EQ(page.UserScreenFrame().substr(0, 4), "6424");

    // Unchanged, all four go out; the first refusal stops the rest.
    EXPECT_EQ(page.OnUpdate(), 1);
    EXPECT_EQ(owner.Sets(), page.UpdateFrames());
    EXPECT_EQ(waits.waits, std::vector<int>{2000});
    owner.sent.clear();
    owner.refuseSet = [](const std::string& f) { return f.rfind("66", 0) == 0; };
    EXPECT_EQ(page.OnUpdate(), 0);
    EXPECT_EQ(owner.Sets().size(), 2u);
    EXPECT_EQ(waits.waits.size(), 1u);
}

TEST_F(DisplayFixture, PreviewLayouts) {
    Connect(1610);
    for (int s = 0; s < 8; ++s)
        for (int t = 0; t < 13; ++t) page.m_byScreenTile[s][t] = static_cast<uint8_t>(t + 2);
    // Every tile of every layout once, tile 1 highlighted, inside the client area.
    for (int s = 0; s < 8; ++s) {
        auto tiles = page.Preview(s, 240, 180);
        ASSERT_EQ(tiles.size(), static_cast<size_t>(CDisplaySetupModel::Tiles(s))) << s;
        std::vector<int> seen;
        for (const auto& t : tiles) {
            seen.push_back(t.tile);
            EXPECT_EQ(t.highlighted, t.tile == 0);
            EXPECT_EQ(t.number, t.tile + 3);
            EXPECT_TRUE(t.x >= 0 && t.y >= 0 && t.x + t.w <= 240 && t.y + t.h <= 180) << s;
        }
        std::sort(seen.begin(), seen.end());
        EXPECT_EQ(seen, [&] {
            std::vector<int> v(tiles.size());
            std::iota(v.begin(), v.end(), 0);
            return v;
        }()) << s;
    }
    auto at = [](const std::vector<PreviewTile>& v, int tile) {
        for (const auto& t : v)
            if (t.tile == tile) return t;
        return PreviewTile{};
    };
    // Six tiles: the big one over 2 x 2 cells, tile 2 at cell 3, tiles 4..6 along the bottom.
    auto six = page.Preview(2, 240, 180);
    EXPECT_EQ(at(six, 0), (PreviewTile{0, 0, 160, 120, 0, 3, true, false}));
    EXPECT_EQ(at(six, 1), (PreviewTile{160, 0, 80, 60, 1, 4, false, false}));
    EXPECT_EQ(at(six, 5), (PreviewTile{160, 120, 80, 60, 5, 8, false, false}));
    // Seven: tiles 4..7 in the bottom-right quarter.
    auto seven = page.Preview(3, 240, 180);
    EXPECT_EQ(at(seven, 3), (PreviewTile{120, 90, 60, 45, 3, 6, false, false}));
    EXPECT_EQ(at(seven, 6), (PreviewTile{180, 135, 60, 45, 6, 9, false, false}));
    // Thirteen: the lower half by 2 x 2 blocks, 6 7 over 8 9 and 10 11 over 12 13.
    auto thirteen = page.Preview(5, 240, 180);
    EXPECT_EQ(at(thirteen, 5).x, 0);
    EXPECT_EQ(at(thirteen, 5).y, 90);
    EXPECT_EQ(at(thirteen, 7).y, 135);
    EXPECT_EQ(at(thirteen, 9).x, 120);
    EXPECT_EQ(at(thirteen, 9).y, 90);
    EXPECT_EQ(at(thirteen, 12), (PreviewTile{180, 135, 60, 45, 12, 15, false, false}));
    // Picture in picture.
    auto pip = page.Preview(7, 240, 180);
    EXPECT_EQ(at(pip, 0), (PreviewTile{0, 0, 240, 180, 0, 3, true, false}));
    EXPECT_EQ(at(pip, 1), (PreviewTile{140, 20, 60, 45, 1, 4, false, true}));
}
