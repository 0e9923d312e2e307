// The live connection controller against simulated units: the split, the
// messages of failing units, the one retry through the unit login dialog, a
// unit added and ended alone, and closing while a reply stalls.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <deque>
#include <filesystem>
#include <optional>
#include <thread>

#include "dvr/LiveConnect.h"
#include "platform/Messages.h"
#include "platform/Settings.h"
#include "platform/StringIds.h"
#include "tests/dvr/EventTestSink.h"
#include "tests/dvr/FakeScreen.h"
#include "tests/dvr/SimFixture.h"
#include "tools/dvrsim/SimSearch.h"

using namespace std::chrono_literals;

namespace {
// Records what the controller shows and answers the unit login from a prepared queue. An empty
// optional in the queue is a cancel at that position, so a test can cancel for one unit and type a
// pair for the next.
struct FakeLiveView : ILiveConnectView {
    struct Msg {
        uint32_t id;
        std::string unit;
        bool operator==(const Msg&) const = default;
    };
    std::vector<int> divisions;
    std::vector<Msg> messages;
    // Answers of the unit login dialog, in order; nullopt or none left: cancelled.
    std::deque<std::optional<std::pair<std::string, std::string>>> logins;
    int asked = 0, treeRefreshes = 0, unitRefreshes = 0;

    void SetDivision(int n) override { divisions.push_back(n); }
    void InitScreen(int, int) override {}
    void RefreshScreen() override {}
    void RefreshLiveTree() override { ++treeRefreshes; }
    void RefreshUnitItem(int, int) override { ++unitRefreshes; }
    bool AskUnitLogin(const std::string&, std::string& id, std::string& pw) override {
        // Cancelled dialogs count as well, so asked is the number of dialogs shown and not of
        // pairs typed.
        ++asked;
        if (logins.empty()) return false;
        auto answer = logins.front();
        logins.pop_front();
        if (!answer) return false;
        std::tie(id, pw) = *answer;
        return true;
    }
    void ShowUnitMessage(uint32_t id, const std::string& unit) override { messages.push_back({id, unit}); }
};

std::string TempDir() {
    char tmpl[] = "/tmp/qdvr-liveconnect-XXXXXX";
    const char* p = mkdtemp(tmpl);
    return p ? p : "/tmp";
}

// Members are built in the order written, and later ones refer to earlier ones: settings and book
// need dir, live needs state and screen, and connect needs nearly all of them. Reordering them
// would hand out objects not yet built.
struct LiveConnectFixture : SimFixture {
    std::string dir = TempDir();
    CSettingsStore settings{dir + "/settings.ini"};
    CAddressBook book{dir, settings};
    CMainDialogState state;
    CFakeScreen screen;
    // The callback does no work and answers 1, so no picture content is needed.
    CLiveSlots live{state, screen, [](const uint8_t*, int, uint32_t*, int, int) { return 1; }};
    FakeLiveView view;
    CLiveConnect connect{state, live, book, view, FastCgi()};

    static CDvrCgi FastCgi() {
        HttpOptions o = CDvrCgi::DefaultOptions();
        // Short limits keep the tests with dead or refusing units quick.
        o.nConnectTimeoutMs = 1000;
        o.nTotalTimeoutMs = 3000;
        return CDvrCgi(o);
    }
    LiveConnectFixture() {
        book.m_strUserName = "admin";
        state.m_bHasWindow = true;
    }
    ~LiveConnectFixture() override {
        // The streams must stop while the screen, the state and the folder still exist.
        live.CloseAllLiveStreams();
        std::filesystem::remove_all(dir);
    }
    // One site with a unit per port; the book holds stored credentials.
    void AddSite(const std::vector<int>& ports, const std::string& password = "1234") {
        ConnSite site;
        site.name = "Site" + std::to_string(book.m_ConnSiteArray.size());
        for (size_t i = 0; i < ports.size(); ++i) {
            UnitInfo info;
            info.unitDesc = "U" + std::to_string(i);
            info.address = "127.0.0.1";
            info.port = ports[i];
            info.unitId = "admin";
            info.unitPassword = password;
            book.m_UnitRecArray.push_back(info);
            ConnUnit u;
            u.name = info.unitDesc;
            u.host = info.address;
            u.port = ports[i];
            site.units.push_back(u);
        }
        book.m_ConnSiteArray.push_back(site);
    }
    // In simulator order, so after AddSite(SimPorts()) unit i of the site is simulated unit i.
    std::vector<int> SimPorts() {
        std::vector<int> ports;
        for (size_t i = 0; i < sim.UnitCount(); ++i) ports.push_back(sim.Unit(i).Port());
        return ports;
    }
    // Waits until slots 0 to n - 1 each have a downloader that has sent at least one request. A
    // slot still empty just means another round of polling.
    bool AllSlotsStreaming(int n) {
        return WaitUntil([&] {
            for (int i = 0; i < n; ++i)
                if (!live.GetDownloader(i) || live.GetDownloader(i)->RequestsSent() == 0) return false;
            return true;
        });
    }
};
}  // namespace

TEST(LiveConnectSplit, ChannelTotalGivesTheCells) {
    // Both sides of each step are covered: 9 channels fit 9 cells and 10 need 16, 16 fit and 17
    // need 36, 36 fit and 37 need 64. Beyond that the split stays at 64, as for 80 channels.
    const std::pair<int, int> cases[] = {{0, 9},   {9, 9},   {10, 16}, {16, 16}, {17, 36},
                                         {25, 36}, {36, 36}, {37, 64}, {64, 64}, {80, 64}};
    for (auto [total, cells] : cases) EXPECT_EQ(CLiveConnect::SplitForChannels(total), cells) << total;
    EXPECT_EQ(CLiveConnect::UnitChannels(910), 9);
    EXPECT_EQ(CLiveConnect::UnitChannels(1610), 16);
}

TEST_F(LiveConnectFixture, SitesSplitByTheirLiveChannels) {
    // Units 0 to 4 have the default model with 16 channels; unit 5 is a 910 with 9.
    Start("[unit]\n[unit]\n[unit]\n[unit]\n[unit]\n[unit]\nmodel=910\n");
    const std::vector<int> p = SimPorts();
    // The totals are 16, 9, 16 + 9 = 25, 4 x 16 = 64 and 5 x 16 = 80, which lead to 16, 9, 36, 64
    // and 64 cells.
    struct Case {
        std::vector<int> ports;
        int cells;
    } cases[] = {
        {{p[0]}, 16},
        {{p[5]}, 9},
        {{p[0], p[5]}, 36},
        {{p[0], p[1], p[2], p[3]}, 64},
        {{p[0], p[1], p[2], p[3], p[4]}, 64},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.ports.size());
        // Both lists are emptied so that the next case is again site 0 with matching unit records.
        book.m_ConnSiteArray.clear();
        book.m_UnitRecArray.clear();
        AddSite(c.ports);
        view.divisions.clear();
        const int n = static_cast<int>(c.ports.size());
        connect.ConnectSiteLive(0, false);
        // Comparing the whole list also shows that the split is set once for the site and not
        // again for each unit.
        ASSERT_EQ(view.divisions, std::vector<int>{c.cells});
        EXPECT_TRUE(view.messages.empty());
        EXPECT_EQ(state.GetViewMode(), VIEW_LIVE);
        EXPECT_TRUE(state.IsConnected());
        EXPECT_TRUE(live.IsCodecThreadRunning());
        EXPECT_EQ(live.OpenSlotCount(), n);
        EXPECT_TRUE(AllSlotsStreaming(n));
        EXPECT_EQ(book.GetLastConnectedSite(), 0);
        connect.CloseAllLiveStreams();
        EXPECT_EQ(state.GetViewMode(), VIEW_NONE);
        EXPECT_EQ(live.OpenSlotCount(), 0);
        for (const ConnUnit& u : book.m_ConnSiteArray[0].units) EXPECT_EQ(u.liveFlag, 0);
    }
}

TEST_F(LiveConnectFixture, EveryUnitFailingGivesOneMessagePerUnitAndNoStream) {
    // Unreachable; refuses and the dialog is cancelled; refuses the typed pair too.
    Start("[unit]\npassword=other\n[unit]\npassword=other\n");
    AddSite({DeadPort(), sim.Unit(0).Port(), sim.Unit(1).Port()});
    // U0 cannot be reached and never asks, so the first answer, a cancel, goes to U1 and the
    // second to U2.
    view.logins = {std::nullopt, std::make_pair(std::string("admin"), std::string("wrong"))};
    connect.ConnectSiteLive(0, false);
    // U1 is missing because the operator's cancel brings up no message. U2 refused the typed pair
    // as well and gets its message after that single retry.
    const std::vector<FakeLiveView::Msg> want = {{IDS_UNABLE_TO_CONNECT, "U0"}, {IDS_CONFIRM_ID_PW, "U2"}};
    EXPECT_EQ(view.messages, want);
    EXPECT_EQ(view.asked, 2);
    // The view mode is already live although nothing connected, so IsConnected is what tells a
    // failed view from a running one.
    EXPECT_EQ(state.GetViewMode(), VIEW_LIVE);
    EXPECT_FALSE(state.IsConnected());
    EXPECT_EQ(live.OpenSlotCount(), 0);
    EXPECT_FALSE(live.IsCodecThreadRunning());
    EXPECT_TRUE(view.divisions.empty());
    EXPECT_EQ(book.GetLastConnectedSite(), -1);
    // The failed site must not be written at all; -1 above is what the book answers without an
    // entry.
    EXPECT_FALSE(settings.HasValue("Last Connected Site", "admin"));
    // Closing a failed live view changes nothing.
    connect.CloseAllLiveStreams();
    EXPECT_EQ(state.GetViewMode(), VIEW_LIVE);
}

TEST_F(LiveConnectFixture, TypedCredentialsThatWorkAreKeptForTheNextConnect) {
    Start("[unit]\npassword=9999\n");
    AddSite(SimPorts(), "1234");
    view.logins = {std::make_pair(std::string("admin"), std::string("9999"))};
    connect.ConnectSiteLive(0, false);
    EXPECT_EQ(view.asked, 1);
    EXPECT_TRUE(view.messages.empty());
    EXPECT_TRUE(AllSlotsStreaming(1));
    // The accepted pair replaced 1234 in the book, which is why the second connect below finds it
    // and asks no more.
    EXPECT_EQ(book.m_UnitRecArray[0].unitPassword, "9999");
    EXPECT_EQ(book.m_ConnSiteArray[0].units[0].loggedIn, 1);
    connect.CloseAllLiveStreams();
    connect.ConnectSiteLive(0, false);
    EXPECT_EQ(view.asked, 1);
    EXPECT_TRUE(AllSlotsStreaming(1));
}

TEST_F(LiveConnectFixture, AUnitAddedAndEndedAloneKeepsTheOthersStreaming) {
    Start("[unit]\n[unit]\nmodel=910\n");
    AddSite(SimPorts());
    connect.ConnectUnitLive(0, 0);
    EXPECT_EQ(view.divisions.back(), 16);
    ASSERT_TRUE(AllSlotsStreaming(1));
    connect.ConnectUnitLive(0, 1);
    // The split follows the sum over the open units: 16 + 9 = 25 channels need 36 cells.
    EXPECT_EQ(view.divisions.back(), 36);
    ASSERT_TRUE(AllSlotsStreaming(2));
    EXPECT_EQ(book.GetLastConnectedSite(), -1);  // only a whole site is remembered

    connect.OnLiveSlotEnded(0);
    EXPECT_EQ(live.GetDownloader(0), nullptr);
    EXPECT_NE(live.GetDownloader(1), nullptr);
    // The selection moves from the ended slot to the one still open.
    EXPECT_EQ(state.m_nSelectedUnit.load(), 1);
    EXPECT_EQ(state.GetViewMode(), VIEW_LIVE);
    EXPECT_FALSE(live.GetLiveUnit(0).bLive);
    // A downloader that merely exists could be stuck, so the test waits for its request count to
    // grow after the other slot ended.
    const uint64_t sent = live.GetDownloader(1)->RequestsSent();
    EXPECT_TRUE(WaitUntil([&] { return live.GetDownloader(1)->RequestsSent() > sent; }));
    // An already empty slot: handled like any other.
    connect.OnLiveSlotEnded(0);
    EXPECT_NE(live.GetDownloader(1), nullptr);

    connect.OnLiveSlotEnded(1);
    // With the last slot gone the whole session is closed, including the codec thread.
    EXPECT_EQ(state.GetViewMode(), VIEW_NONE);
    EXPECT_FALSE(state.IsConnected());
    EXPECT_FALSE(live.IsCodecThreadRunning());
    // Three equals the number of OnLiveSlotEnded calls, the one for the empty slot included.
    EXPECT_EQ(view.unitRefreshes, 3);
}

TEST_F(LiveConnectFixture, SlotEndedInRemotePlaybackClosesTheSession) {
    Start("[unit]\n");
    AddSite(SimPorts());
    connect.ConnectSiteLive(0, false);
    ASSERT_TRUE(AllSlotsStreaming(1));
    state.SetViewMode(VIEW_REMOTE_PLAYBACK);
    // Slot 3 was never opened. In remote playback the slot number does not matter: the message
    // ends the whole session, slot 0 included.
    connect.OnLiveSlotEnded(3);
    EXPECT_EQ(live.OpenSlotCount(), 0);
    EXPECT_EQ(state.GetViewMode(), VIEW_NONE);
}

TEST_F(LiveConnectFixture, CloseAllReturnsPromptlyWhileRepliesStall) {
    Start("[unit]\nfault.stall_ms=-1\n[unit]\nfault.stall_ms=-1\n");
    AddSite(SimPorts());
    connect.ConnectSiteLive(0, false);
    // A request counts as sent before its reply is complete, so this is reached even though the
    // units stall.
    ASSERT_TRUE(AllSlotsStreaming(2));
    std::this_thread::sleep_for(50ms);  // both threads inside a stalled body
    auto t0 = std::chrono::steady_clock::now();
    connect.CloseAllLiveStreams();
    auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - t0).count();
    // The stalls have no end, so returning within a second shows that the requests were cut off
    // and not waited out.
    EXPECT_LT(ms, 1000);
    EXPECT_EQ(live.OpenSlotCount(), 0);
    EXPECT_FALSE(live.IsCodecThreadRunning());
}

namespace {
// Stands in for the main dialog's message queue.
struct SlotEndedSink : IMessageSink {
    // Atomic because the post can come from a stream's thread while the test polls the value.
    std::atomic<int> nEnded{0};
    SlotEndedSink() { SetMainDialogSink(this); }
    ~SlotEndedSink() override { SetMainDialogSink(nullptr); }
    void PostMessage(uint32_t msg, uintptr_t, intptr_t) override {
        if (msg == WM_LIVE_SLOT_ENDED) ++nEnded;
    }
};

size_t CountQuery(const CSimUnit& u, const std::string& prefix) {
    // rfind from position 0 can match only at the start, so this counts queries that begin with
    // the prefix.
    return u.CountLog([&](const SimLogEntry& e) { return e.strQuery.rfind(prefix, 0) == 0; });
}
}  // namespace

TEST_F(LiveConnectFixture, RemotePlaybackStreamsFromTheBaseTimeAndOnlyKeepsAliveWhilePaused) {
    Start("[unit]\n");
    AddSite(SimPorts());
    // The time is sent as fourteen digits, zero-padded, after a letter that follows the last
    // argument: false gives N20240131235959 here, and true gives the A in the test below.
    ASSERT_EQ(connect.ConnectPlaybackUnit(0, {2024, 1, 31, 23, 59, 59}, false), 1);
    EXPECT_EQ(state.GetViewMode(), VIEW_REMOTE_PLAYBACK);
    EXPECT_TRUE(live.IsCodecThreadRunning());
    CSearchStream* s = live.GetSearchStream();
    ASSERT_NE(s, nullptr);
    // The search stream takes slot 0 like a live downloader, so the code that closes slots covers
    // it too.
    EXPECT_EQ(live.GetStreamSlot(0), s);
    ASSERT_TRUE(WaitUntil([&] { return s->FieldsQueued() >= 16; }, 3000ms));
    EXPECT_EQ(sim.Unit(0).State<CSimSearchState>().BaseTime(), "N20240131235959");
    EXPECT_GT(Count(sim.Unit(0), "Channel131071Direct0Accel0"), 0u);

    state.m_nRemotePlayState = REMOTE_PLAY_PAUSED;
    // Lets a request already under way finish before the log is cleared, so that it is not counted
    // against the pause.
    std::this_thread::sleep_for(100ms);
    sim.Unit(0).ClearLog();
    std::this_thread::sleep_for(1200ms);
    const size_t watchdogs = CountQuery(sim.Unit(0), "Watchdog");
    EXPECT_EQ(CountQuery(sim.Unit(0), "Channel"), 0u);
    // Two to four in 1200 ms means roughly one every 300 to 600 ms. The lower bound catches a
    // stream that falls silent, the upper one a loop without a wait.
    EXPECT_GE(watchdogs, 2u);
    EXPECT_LE(watchdogs, 4u) << "paced, not back to back";

    state.m_nRemotePlayState = REMOTE_PLAY_REVERSE;
    state.m_nRemoteSpeed = -3;
    // Reverse play shows as Direct1 in the query, where forward play had Direct0; the speed of -3
    // is expected to give Accel0.
    EXPECT_TRUE(WaitUntil([&] { return Count(sim.Unit(0), "Direct1Accel0") > 0; }));
    state.m_nRemotePlayState = REMOTE_PLAY_STOPPED;
    // The stopped state alone ends the thread; the close that follows only clears the slot.
    EXPECT_TRUE(WaitUntil([&] { return !s->IsThreadRunning(); }));
    connect.CloseAllLiveStreams();
    EXPECT_EQ(live.OpenSlotCount(), 0);
    EXPECT_EQ(state.GetViewMode(), VIEW_NONE);
}

TEST_F(LiveConnectFixture, APlaybackThatCannotStartSaysSoAndEndsItsSlot) {
    // Registered before the streams start, so the slot-ended message of the second half cannot be
    // missed.
    SlotEndedSink sink;
    // The unit is gone: the connect fails with its message, view mode stays 1.
    AddSite({DeadPort()});
    EXPECT_EQ(connect.ConnectPlaybackUnit(0, {2024, 1, 1, 0, 0, 0}, true), 0);
    const std::vector<FakeLiveView::Msg> want = {{IDS_UNABLE_TO_CONNECT, "U0"}};
    EXPECT_EQ(view.messages, want);
    EXPECT_EQ(state.GetViewMode(), VIEW_REMOTE_PLAYBACK);
    EXPECT_FALSE(state.IsConnected());
    // A stream whose base time cannot be sent still posts slot-ended.
    CSearchStream stream({"127.0.0.1", DeadPort(), "U0", 0, 1610}, state, live.GetFrameQueue(), screen);
    // Starting returns 1 even though the unit is dead: the base time is sent later, and its
    // failure is reported only by the message awaited below.
    ASSERT_EQ(stream.StartSearch({2024, 1, 1, 0, 0, 0}, true), 1);
    EXPECT_EQ(stream.BaseTime(), "/cgi-bin/nph-cgi-search?BasetimeA20240101000000");
    EXPECT_TRUE(WaitUntil([&] { return sink.nEnded.load() == 1; }));
    EXPECT_FALSE(stream.IsRunning());
}

TEST_F(LiveConnectFixture, TheLastSiteReconnectsItsConnectOptionUnitsAfterLogIn) {
    Start("[unit]\n[unit]\n");
    AddSite(SimPorts());
    // Takes unit 1 out of the automatic reconnect; its slot must stay empty although the unit
    // itself would answer.
    book.m_ConnSiteArray[0].units[1].connectOption = 0;
    connect.ReconnectLastSite(0);  // nobody may use the site yet
    EXPECT_EQ(live.OpenSlotCount(), 0);
    book.m_bLoggedIn = book.m_bAdminLoggedIn = true;
    connect.ReconnectLastSite(0);
    EXPECT_TRUE(AllSlotsStreaming(1));
    EXPECT_EQ(live.GetDownloader(1), nullptr);
    // Only unit 0 counts for the split: 16 channels give 16 cells, where both units together would
    // need 36.
    EXPECT_EQ(view.divisions.back(), 16);
    EXPECT_EQ(state.GetViewMode(), VIEW_LIVE);
    connect.ReconnectLastSite(-1);  // none remembered: what runs is left alone
    EXPECT_EQ(live.OpenSlotCount(), 1);
}
