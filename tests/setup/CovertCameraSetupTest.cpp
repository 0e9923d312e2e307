// The covert channel and camera pages against a scripted owner.
#include <gtest/gtest.h>

#include "setup/CameraSetupModel.h"
#include "setup/CovertSetupModel.h"
#include "tests/setup/SetupFakes.h"

namespace {
template <class Page>
void Connect(Page& page, CTableOwner& owner, CRecordingWaits& waits, int model) {
    page.SetConnection(&owner, 0, 0, 15, model, "Lobby");
    page.SetWaits(&waits);
}
}  // namespace

TEST(CovertPage, MasksGoOutAsReadAndEditedOnEveryUpdate) {
    CTableOwner owner;
    CRecordingWaits waits;
    CCovertSetupModel page;
    Connect(page, owner, waits, 1610);
    owner.gets["51"] = FrameOf(0x51, {0x05, 0x00, 0x00, 0x80});
    ASSERT_EQ(page.GetInfoDVR(), 1);
    EXPECT_EQ(page.m_wCovertMonitor, 0x0005);
    EXPECT_EQ(page.m_wCovertWeb, 0x8000);
    EXPECT_TRUE(page.IsCovert(CCovertSetupModel::kWeb, 15));
    // Unchanged, the frame still goes out.
    EXPECT_EQ(page.OnUpdate(), 1);
    EXPECT_EQ(owner.Sets(), std::vector<std::string>{"510405000080da"});
    EXPECT_EQ(waits.waits, std::vector<int>{2000});

    page.SetCovert(CCovertSetupModel::kMonitor, 0, false);
    page.SetCovert(CCovertSetupModel::kWeb, 8, true);
    EXPECT_EQ(page.UpdateFrame(), "510404000081da");

    owner.refuseSet = [](const std::string&) { return true; };
    EXPECT_EQ(page.OnUpdate(), 0);
    EXPECT_EQ(waits.waits.size(), 1u);     // no pause after a refusal
    EXPECT_EQ(page.m_wCovertWeb, 0x8100);  // the operator's choice stays

    owner.gets.clear();
    EXPECT_EQ(page.GetInfoDVR(), 0);
}

TEST(CovertPage, NineChannelUnitKeepsItsHiddenBits) {
    CTableOwner owner;
    CRecordingWaits waits;
    CCovertSetupModel page;
    Connect(page, owner, waits, 910);
    owner.gets["51"] = FrameOf(0x51, {0x01, 0xF0, 0x00, 0x82});
    ASSERT_EQ(page.GetInfoDVR(), 1);
    EXPECT_FALSE(page.IsEnabled(9));
    EXPECT_TRUE(page.IsCovert(CCovertSetupModel::kMonitor, 15));  // shown though disabled
    page.SetCovert(CCovertSetupModel::kMonitor, 15, false);       // a disabled box does not change
    page.SetCovert(CCovertSetupModel::kWeb, 9, true);
    EXPECT_EQ(page.m_wCovertMonitor, 0xF001);
    EXPECT_EQ(page.m_wCovertWeb, 0x8200);

    page.All(CCovertSetupModel::kMonitor);  // bits 0..8 only, the rest kept
    EXPECT_EQ(page.m_wCovertMonitor, 0xF1FF);
    page.All(CCovertSetupModel::kWeb);
    EXPECT_EQ(page.m_wCovertWeb, 0x83FF);
    page.None(CCovertSetupModel::kWeb);  // all 16 cleared
    EXPECT_EQ(page.m_wCovertWeb, 0);
    EXPECT_EQ(page.m_wCovertMonitorRead, 0xF001);
}

TEST(CameraPage, ReadsTitlesAdjustAndAudio) {
    CTableOwner owner;
    CRecordingWaits waits;
    CCameraSetupModel page;
    Connect(page, owner, waits, 1610);
    std::vector<uint8_t> titles(256, 0);
    const std::string full = "ABCDEFGHIJKLMNOP";  // 16 bytes, no terminator
    std::copy(full.begin(), full.end(), titles.begin());
    titles[16] = 'Y';
    titles[17] = 'd';
    owner.gets["60"] = FrameOf(0x60, titles, 0xFF);
    std::vector<uint8_t> adjust(64, 0);
    adjust[0] = 10, adjust[1] = 20, adjust[2] = 30, adjust[3] = 0;  // hue -50
    adjust[63] = 200;                                               // out of range, kept
    owner.gets["62"] = FrameOf(0x62, adjust);
    owner.gets["30"] = FrameOf(0x30, {0x3F, 0xFF});  // channel 3, bypass, gain 7, rate bit 0 only
    ASSERT_EQ(page.GetInfoDVR(), 1);
    EXPECT_EQ(owner.sent, (std::vector<std::string>{"Get:60", "Get:62", "Get:30"}));
    EXPECT_EQ(page.m_strTitle[0], full);
    EXPECT_EQ(page.m_strTitle[1], "Yd");
    EXPECT_EQ(page.m_byBrightness[0], 10);
    EXPECT_EQ(page.m_cHue[0], -50);
    EXPECT_EQ(page.HueSliderPos(0), 0);
    EXPECT_EQ(page.m_byAudioChannel, 3);
    EXPECT_EQ(page.m_nAudioBypass, 1);
    EXPECT_EQ(page.m_byAudioGain, 7);
    EXPECT_EQ(page.m_byAudioRate, 1);
    // Values beyond the controls go back as they came.
    EXPECT_EQ(page.AdjustFrame().substr(4 + 63 * 2, 2), "c8");
    EXPECT_EQ(page.AudioFrame(), "30023f0172");

    // 0x62 unanswered: the page opens with the values of construction.
    CCameraSetupModel fresh;
    Connect(fresh, owner, waits, 1610);
    owner.gets.erase("62");
    EXPECT_EQ(fresh.GetInfoDVR(), 1);
    EXPECT_EQ(fresh.m_byContrast[5], 50);
    EXPECT_EQ(fresh.m_cHue[5], 0);
    // 0x60 or 0x30 unanswered: the page cannot be read; 0x30 is not asked after 0x60 failed.
    owner.gets.erase("30");
    EXPECT_EQ(fresh.GetInfoDVR(), 0);
    owner.gets.erase("60");
    owner.sent.clear();
    EXPECT_EQ(fresh.GetInfoDVR(), 0);
    EXPECT_EQ(owner.sent, std::vector<std::string>{"Get:60"});
}

TEST(CameraPage, TitleFrameOfANineChannelUnitAndTheSliderEnds) {
    CTableOwner owner;
    CRecordingWaits waits;
    CCameraSetupModel page;
    Connect(page, owner, waits, 900);
    page.SetTitle(0, "ABCDEFGHIJKLMNOPQ");  // cut to 16, no terminator
    page.SetTitle(1, "Gate");
    page.SetTitle(9, "never sent");
    const std::string t = page.TitleFrame();
    ASSERT_EQ(t.size(), (2u + 144u + 1u) * 2u);
    EXPECT_EQ(t.substr(0, 4), "60ff");
    EXPECT_EQ(t.substr(4, 32), "4142434445464748494a4b4c4d4e4f50");
    EXPECT_EQ(t.substr(36, 32), "47617465000000000000000000000000");
    unsigned sum = 0x60 + 0xFF;
    for (char c : std::string("ABCDEFGHIJKLMNOPGate")) sum += static_cast<unsigned char>(c);
    char cs[3];
    std::snprintf(cs, sizeof cs, "%02x", sum & 0xFF);
    EXPECT_EQ(t.substr(t.size() - 2), cs);
    // Korean text is cut before a character that would not fit whole.
    page.SetTitle(2, "\xEA\xB0\x80\xEA\xB0\x80\xEA\xB0\x80\xEA\xB0\x80\xEA\xB0\x80\xEA\xB0\x80");
    EXPECT_EQ(page.m_strTitle[2].size(), 15u);

    // A shortened title goes out with zero bytes behind it.
    page.SetTitle(1, "G");
    EXPECT_EQ(page.TitleFrame().substr(36, 32), "47000000000000000000000000000000");

    struct Slider {
        int pos;
        const char* sent;
        int shown;
    } ends[] = {{0, "00", -50}, {50, "32", 0}, {100, "64", 50}};
    for (const Slider& s : ends) {
        page.SetHueSliderPos(4, s.pos);
        const std::string a = page.AdjustFrame();
        EXPECT_EQ(a.substr(0, 4), "6224");  // 36 data bytes for 9 channels
        EXPECT_EQ(a.substr(4 + (4 * 4 + 3) * 2, 2), s.sent) << s.pos;
        EXPECT_EQ(page.m_cHue[4], s.shown);
    }
}

TEST(CameraPage, UpdateStopsAtTheFirstRefusal) {
    struct Case {
        const char* refused;
        size_t sent;
        int result;
    } cases[] = {{"", 3, 1}, {"60", 1, 0}, {"62", 2, 0}, {"30", 3, 0}};
    for (const Case& c : cases) {
        CTableOwner owner;
        CRecordingWaits waits;
        CCameraSetupModel page;
        Connect(page, owner, waits, 1610);
        std::string refused = c.refused;
        owner.refuseSet = [&](const std::string& f) { return !refused.empty() && f.rfind(refused, 0) == 0; };
        EXPECT_EQ(page.OnUpdate(), c.result) << c.refused;
        auto sets = owner.Sets();
        ASSERT_EQ(sets.size(), c.sent) << c.refused;
        const auto frames = page.UpdateFrames();
        EXPECT_EQ(sets, std::vector<std::string>(frames.begin(), frames.begin() + c.sent));
        EXPECT_TRUE(waits.waits.empty());  // the camera page does not pause
        EXPECT_EQ(waits.busyDepth, 0);
    }
}
