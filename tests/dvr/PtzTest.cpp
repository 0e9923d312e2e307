// The camera pad's requests on a simulated unit: the request texts, the
// rules that keep the pad quiet, and the stop that always follows a press.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "dvr/PtzControl.h"
#include "platform/Settings.h"
#include "tests/dvr/EventTestSink.h"
#include "tests/dvr/FakeScreen.h"
#include "tests/dvr/SimFixture.h"
#include "tools/dvrsim/SimCamera.h"

// A command reads channel, operation and value with the letter A between them, then a colon and
// the address text. PTZ_LEFT on channel 3 is operation 1 with value -3, so 3A1A-3; PTZ_RIGHT is
// the same operation with 3.
TEST(PtzRequest, TextsOfTheButtonsAndPresets) {
    struct Case {
        int button;
        const char* press;
    } cases[] = {{PTZ_LEFT, "3A1A-3"},     {PTZ_RIGHT, "3A1A3"},      {PTZ_UP, "3A2A3"},       {PTZ_DOWN, "3A2A-3"},
                 {PTZ_ZOOM_IN, "3A3A3"},   {PTZ_ZOOM_OUT, "3A3A-3"},  {PTZ_FOCUS_IN, "3A4A3"}, {PTZ_FOCUS_OUT, "3A4A-3"},
                 {PTZ_IRIS_OPEN, "3A6A3"}, {PTZ_IRIS_CLOSE, "3A6A-3"}};
    for (const Case& c : cases) {
        PtzAction a;
        ASSERT_TRUE(CPtzControl::ActionOf(c.button, a)) << c.button;
        EXPECT_EQ(CPtzControl::BuildRequest(3, a.nOperation, a.nValue, "MAC"),
                  std::string("/cgi-bin/nph-cgi-camctrl?") + c.press + ":MAC");
    }
    PtzAction a;
    EXPECT_FALSE(CPtzControl::ActionOf(1298, a));  // the FOCUS label does nothing
    // An empty address still leaves the colon at the end.
    EXPECT_EQ(CPtzControl::BuildRequest(0, CPtzControl::kOpPresetSet, 4, ""), "/cgi-bin/nph-cgi-camctrl?0A8A4:");
}

namespace {
// Members are built in the order written, and later ones use earlier ones: the directory comes
// before the settings and the address book, and the pad comes last.
struct PtzFixture : SimFixture {
    std::string dir = [] {
        char t[] = "/tmp/qdvr-ptz-XXXXXX";
        return std::string(mkdtemp(t));
    }();
    CSettingsStore settings{dir + "/s.ini"};
    CAddressBook book{dir, settings};
    CMainDialogState state;
    CFakeScreen screen;
    CLiveSlots live{state, screen, [](const uint8_t*, int, uint32_t*, int, int) { return 1; }};
    bool bLivePage = true;
    // The pad asks through this function, so a test can switch the page by setting bLivePage after
    // the pad is built.
    CPtzControl ptz{state, live, book, [this] { return bLivePage; }};

    // The streams are closed while all the members still exist, and the temporary directory is
    // removed after that.
    ~PtzFixture() override {
        live.CloseAllLiveStreams();
        std::filesystem::remove_all(dir);
    }
    // One live unit streaming in slot 0, focus on channel 3.
    CSimUnit& Open() {
        CSimUnit& u = Start("[unit]\n");
        ConnSite site;
        ConnUnit cu;
        cu.host = "127.0.0.1";
        cu.port = u.Port();
        site.units.push_back(cu);
        book.m_ConnSiteArray.push_back(site);
        state.m_bHasWindow = true;
        state.m_strMacAddress = "00112233AABB";
        state.SetViewMode(VIEW_LIVE);
        state.m_bConnected = true;
        state.m_nFocusUnit = 0;
        state.m_nFocusChannel = 3;
        // All 16 channels are viewed, so channel 3 is streamed and its status reaches the client.
        live.SetLiveUnit(0, LiveUnitView{true, 0xFFFF, 1610}, 0);
        live.SetLiveUnitCount(1);
        DownloaderUnit du;
        du.m_strHost = "127.0.0.1";
        du.m_nPort = u.Port();
        EXPECT_NE(live.OpenLiveSlot(0, 0, du), nullptr);
        return u;
    }
    // All the commands the unit has received so far, in order of arrival.
    static std::vector<std::string> Sent(CSimUnit& u) { return u.State<CSimCameraLog>().Commands(); }
};
}  // namespace

TEST_F(PtzFixture, PressAndReleaseThenPresetsAndTour) {
    CSimUnit& u = Open();
    ptz.OnButtonDown(PTZ_LEFT);
    ptz.OnButtonUp(PTZ_LEFT);
    ptz.OnPresetSet(4);
    ptz.OnPresetMove(98);
    ptz.OnTour();
    // The release repeats the operation of the press with value 0. Setting a preset is operation
    // 8, moving to one is 10, and the tour is 13 with value 1. The log is read without waiting, so
    // each call must have delivered its command by the time it returns.
    const std::vector<std::string> want = {"3A1A-3:00112233AABB", "3A1A0:00112233AABB", "3A8A4:00112233AABB",
                                           "3A10A98:00112233AABB", "3A13A1:00112233AABB"};
    EXPECT_EQ(Sent(u), want);
}

TEST_F(PtzFixture, QuietOutsideLiveViewOrTheLivePage) {
    CSimUnit& u = Open();
    bLivePage = false;
    ptz.OnButtonDown(PTZ_UP);
    ptz.OnButtonUp(PTZ_UP);
    ptz.OnTour();
    // The page is back, so from here on it is the view mode alone that keeps the pad quiet.
    bLivePage = true;
    state.SetViewMode(VIEW_NONE);
    ptz.OnButtonDown(PTZ_UP);
    ptz.OnButtonUp(PTZ_UP);
    EXPECT_TRUE(Sent(u).empty());
}

TEST_F(PtzFixture, APressIsAlwaysReleasedEvenAfterVideoLossOrAViewChange) {
    CSimUnit& u = Open();
    ptz.OnButtonDown(PTZ_ZOOM_IN);
    // The channel goes into video loss while the button is held.
    u.UpdateChannel(3, [](SimChannelConfig& c) { c.nStatus = 8; });
    // The new status reaches the client only with a later field, so the test waits for bit 8 to
    // arrive. The lock is needed because the stream's thread is running meanwhile.
    ASSERT_TRUE(WaitUntil([&] {
        std::lock_guard<std::mutex> lock(live.FrameLock());
        return (live.GetDownloader(0)->m_byStatus[3] & 8) != 0;
    }));
    ptz.OnButtonUp(PTZ_ZOOM_IN);
    // In video loss a new press sends nothing, and neither does its release.
    ptz.OnButtonDown(PTZ_LEFT);
    // A release sends a stop only if its press was sent; the view mode and status at the time of
    // the release do not decide it.
    ptz.OnButtonUp(PTZ_LEFT);
    // Back to a picture: pressed, then the view closes before the button comes up.
    u.UpdateChannel(3, [](SimChannelConfig& c) { c.nStatus = 0; });
    // The next press would be dropped if it came before the client has seen the bit cleared.
    ASSERT_TRUE(WaitUntil([&] {
        std::lock_guard<std::mutex> lock(live.FrameLock());
        return (live.GetDownloader(0)->m_byStatus[3] & 8) == 0;
    }));
    ptz.OnButtonDown(PTZ_RIGHT);
    // Closes slot 0 with the button still held, so the stop has to reach the unit without an open
    // stream.
    live.CloseAllLiveStreams();
    ptz.OnButtonUp(PTZ_RIGHT);
    // Two pairs of press and stop. The PTZ_LEFT press during video loss is missing, with no 3A1A-3
    // and no stop of its own.
    const std::vector<std::string> want = {"3A3A3:00112233AABB", "3A3A0:00112233AABB", "3A1A3:00112233AABB",
                                           "3A1A0:00112233AABB"};
    EXPECT_EQ(Sent(u), want);
}
