// Watching units of the connection tree: log-in, channels, their end, and
// the start after an operator logs in, against simulated units.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>

#include "addressbook/AddressBook.h"
#include "dvr/EventWatch.h"
#include "platform/Settings.h"
#include "platform/Socket.h"
#include "tests/dvr/EventTestSink.h"
#include "tools/dvrsim/SimEvents.h"
#include "tools/dvrsim/SimServer.h"
#include "tests/common/LoopbackPort.h"
#include "tests/dvr/SimUnits.h"

using namespace std::chrono_literals;

namespace {

// Plays the operator and notes what the watch code asks for. With bAnswer false the unit login
// counts as cancelled; with true the test's strId and strPassword are handed back as the typed
// pair.
class CRecordingHooks : public IEventWatchHooks {
public:
    void ShowMessage(int id, const std::string& text) override { messages.emplace_back(id, text); }
    bool AskUnitLogin(const std::string& base, std::string& id, std::string& pw) override {
        asked.push_back(base);
        if (!bAnswer) return false;
        id = strId;
        pw = strPassword;
        return true;
    }
    void RefreshLiveTree() override { ++nRefreshes; }
    void ReconnectLastSite(int site) override { lastSite.push_back(site); }
    void Pause(int) override {}

    std::vector<std::pair<int, std::string>> messages;
    std::vector<std::string> asked;
    bool bAnswer = false;
    std::string strId, strPassword;
    int nRefreshes = 0;
    std::vector<int> lastSite;
};

// Two sites over four simulated units: site 0 holds units 0 to 2 and site 1 holds unit 3 alone.
// Conn takes site and unit within the site, Ev takes the simulator's number, so Conn(1, 0) and
// Ev(3) reach the same unit.
class EventWatchTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Units 0, 1 and 3 watch; unit 1 has other credentials than the book holds.
        AddNamedUnits(m_Sim, 4, 1, "9999");
        std::string err;
        ASSERT_TRUE(m_Sim.Start(err)) << err;
        m_Dir = std::filesystem::temp_directory_path() / ("qdvr-eventwatch-" + std::to_string(::getpid()));
        std::filesystem::create_directories(m_Dir);
        m_pStore = std::make_unique<CSettingsStore>((m_Dir / "settings.ini").string());
        m_pBook = std::make_unique<CAddressBook>(m_Dir.string(), *m_pStore);
        m_pBook->m_bLoggedIn = true;
        m_pBook->m_bAdminLoggedIn = true;
        m_pBook->m_strUserName = "admin";
        // Indexed by unit number, the value is the site: unit 3 goes to site 1 and becomes its
        // unit 0.
        int site[] = {0, 0, 0, 1};
        m_pBook->m_ConnSiteArray.resize(2);
        m_pBook->m_ConnSiteArray[0].name = "Main";
        m_pBook->m_ConnSiteArray[1].name = "Annex";
        for (int i = 0; i < 4; ++i) {
            UnitInfo u;
            u.unitDesc = "Unit" + std::to_string(i);
            u.address = "127.0.0.1";
            u.port = m_Sim.Unit(i).Port();
            u.unitId = "admin";
            // The book holds 1234 for all four, so only unit 1, which expects 9999, refuses the
            // stored pair.
            u.unitPassword = "1234";
            u.uniqueIden = i;
            m_pBook->m_UnitRecArray.push_back(u);
            ConnUnit cu;
            cu.name = u.unitDesc;
            cu.host = u.address;
            cu.port = u.port;
            cu.uniqueIden = i;
            // Unit 2 alone is not marked for watching, which lets the start-up test tell a skipped
            // unit from a refused one.
            cu.watchOption = i == 2 ? 0 : 1;
            m_pBook->m_ConnSiteArray[static_cast<size_t>(site[i])].units.push_back(cu);
        }
        EventWatchOptions o;
        o.channels.nReconnectDelayMs = 100;
        o.bPauses = false;
        m_pWatch = std::make_unique<CEventWatch>(*m_pBook, m_Hooks, o);
    }
    void TearDown() override {
        // The watch goes first: it was built on references to the book and the hooks, and its
        // channels talk to the simulator. The folder is removed last, after its users have
        // stopped.
        m_pWatch.reset();
        m_Sim.Stop();
        std::filesystem::remove_all(m_Dir);
    }
    ConnUnit& Conn(int s, int u) { return m_pBook->m_ConnSiteArray[s].units[u]; }
    CSimEventState& Ev(int i) { return m_Sim.Unit(static_cast<size_t>(i)).State<CSimEventState>(); }

    CEventTestSink m_Sink;
    CSimServer m_Sim;
    std::filesystem::path m_Dir;
    std::unique_ptr<CSettingsStore> m_pStore;
    std::unique_ptr<CAddressBook> m_pBook;
    CRecordingHooks m_Hooks;
    std::unique_ptr<CEventWatch> m_pWatch;
};

}  // namespace

TEST_F(EventWatchTest, StartupOpensTheWatchedUnitsAndDropsAStaleLastSite) {
    // Only sites 0 and 1 exist, so 5 is stale. It is expected to be reset to -1 in the book, and
    // the reconnect hook to get that -1 rather than 5.
    m_pBook->SetLastConnectedSite(5);
    m_pWatch->StartupAutoConnect();
    EXPECT_EQ(Conn(0, 0).eventFlag, 1);
    EXPECT_EQ(Conn(0, 1).eventFlag, 0);  // refused, and the operator cancelled the DVR Unit Login
    EXPECT_EQ(Conn(0, 2).eventFlag, 0);  // not marked for watching
    EXPECT_EQ(Conn(1, 0).eventFlag, 1);
    EXPECT_EQ(m_pBook->m_ConnSiteArray[0].watchFlag, 1);
    EXPECT_EQ(m_pBook->m_ConnSiteArray[1].watchFlag, 1);
    EXPECT_EQ(m_Hooks.asked.size(), 1u);
    EXPECT_TRUE(m_Hooks.messages.empty());
    EXPECT_EQ(m_Hooks.lastSite, std::vector<int>{-1});
    EXPECT_EQ(m_pBook->GetLastConnectedSite(), -1);
    ASSERT_TRUE(Ev(0).WaitForChannelRequests(1, 10s));
    ASSERT_TRUE(Ev(3).WaitForChannelRequests(1, 10s));
    // A refused log-in opens no channel, so unit 1 never sees a channel request.
    EXPECT_EQ(Ev(1).ChannelRequests(), 0);

    // Each channel serves its own unit.
    Ev(3).Send(SimEventRecord(0, 2004, 5, 12, 14, 30, 45, 8, 1));
    ASSERT_TRUE(m_Sink.WaitEvents(1));
    // Unit 3 sent the record, yet the event must name site 1, unit 0: the position comes from the
    // channel it arrived on.
    EXPECT_EQ(m_Sink.Events()[0].nSite, 1);
    EXPECT_EQ(m_Sink.Events()[0].nUnit, 0);
}

TEST_F(EventWatchTest, NewCredentialsFromTheDialogAreStoredOnlyWhenAccepted) {
    m_Hooks.bAnswer = true;
    m_Hooks.strId = "admin";
    m_Hooks.strPassword = "0000";
    // The stored 1234 is refused, the dialog supplies 0000, and that is refused as well. The
    // result is 0 with one message, and the book must still hold 1234.
    EXPECT_EQ(m_pWatch->LoginUnitForWatch(0, 1), 0);
    ASSERT_EQ(m_Hooks.messages.size(), 1u);
    EXPECT_EQ(m_Hooks.messages[0].first, IDS_CONFIRM_ID_PW);
    EXPECT_NE(m_Hooks.messages[0].second.find("Unit1"), std::string::npos);
    EXPECT_EQ(m_pBook->m_UnitRecArray[1].unitPassword, "1234");

    m_Hooks.strPassword = "9999";
    EXPECT_EQ(m_pWatch->LoginUnitForWatch(0, 1), 1);
    EXPECT_EQ(m_pBook->m_UnitRecArray[1].unitPassword, "9999");
    // The pair accepted just before is now in the book, so the count of dialogs stays at two.
    EXPECT_EQ(m_pWatch->LoginUnitForWatch(0, 1), 1);  // now without asking
    EXPECT_EQ(m_Hooks.asked.size(), 2u);
}

TEST_F(EventWatchTest, AChannelGivenUpClearsTheFlagsUnlessANewerOneIsOpen) {
    ASSERT_EQ(m_pWatch->WatchConnectUnit(0, 0, true), 1);
    m_pBook->m_ConnSiteArray[0].watchFlag = 1;
    ASSERT_TRUE(Ev(0).WaitForChannelRequests(1, 10s));
    Ev(0).Send("KAVEVENTS:0X68050C0E1E2D0702");  // no ':': the channel is given up
    ASSERT_TRUE(m_Sink.WaitClosed(1));
    auto closed = m_Sink.Closed()[0];
    // The sink only stores the message, so the test passes its site and unit on by hand, as the
    // receiver of the message would.
    m_pWatch->OnWatchClosed(closed.first, closed.second);
    EXPECT_EQ(Conn(0, 0).eventFlag, 0);
    // Unit 0 was the only one watched in the site, so the site's own flag falls with it.
    EXPECT_EQ(m_pBook->m_ConnSiteArray[0].watchFlag, 0);
    EXPECT_EQ(m_Hooks.nRefreshes, 1);

    // Off and on again: the old channel's report must not clear the new one.
    ASSERT_EQ(m_pWatch->WatchConnectUnit(0, 0, true), 1);
    // The return value tells the cases apart: 1 for a watch opened, 2 for one switched off and, in
    // the connect failure test, -1 for a unit that cannot be reached.
    ASSERT_EQ(m_pWatch->WatchConnectUnit(0, 0, false), 2);
    ASSERT_EQ(m_pWatch->WatchConnectUnit(0, 0, true), 1);
    // The total is two: the channel given up earlier and the one just switched off. Waiting for it
    // ensures the old channel's report exists while the new channel is already open.
    ASSERT_TRUE(m_Sink.WaitClosed(2));
    m_pWatch->OnWatchClosed(0, 0);
    EXPECT_EQ(Conn(0, 0).eventFlag, 1);
    // Out-of-range indexes and nobody logged in change nothing.
    m_pWatch->OnWatchClosed(7, 0);
    m_pBook->m_bLoggedIn = false;
    m_pWatch->OnWatchClosed(0, 0);
    EXPECT_EQ(Conn(0, 0).eventFlag, 1);
}

TEST_F(EventWatchTest, ConnectFailureShowsTheUnitNameAndLeavesItUnwatched) {
    // The unit keeps its port number in the book but no longer answers there.
    m_Sim.Unit(3).Stop();
    EXPECT_EQ(m_pWatch->WatchConnectUnit(1, 0, true), -1);
    EXPECT_EQ(Conn(1, 0).eventFlag, 0);
    ASSERT_EQ(m_Hooks.messages.size(), 1u);
    EXPECT_EQ(m_Hooks.messages[0].first, IDS_UNABLE_TO_CONNECT);
    EXPECT_EQ(m_Hooks.messages[0].second, "Unable to connect to Unit3. please try again after 1 min.");
}

TEST_F(EventWatchTest, WatchPortChangeAsksTheWatchedUnitsWithTheirIndexes) {
    ASSERT_EQ(m_pWatch->WatchConnectUnit(0, 0, true), 1);
    ASSERT_EQ(m_pWatch->WatchConnectUnit(1, 0, true), 1);
    m_pWatch->LoadWatchPort(*m_pStore);
    EXPECT_EQ(m_pWatch->WatchPort(), kDefaultWatchPort);
    // Any free loopback port for the listener.
    const int port = UnusedLoopbackPort();
    WatchPortChangeResult r = m_pWatch->WatchPortChange(port);
    // Another process can take the port between the probe and the listen, so a failed listen skips
    // the test instead of failing it.
    if (!r.bListening) GTEST_SKIP() << r.strListenError;
    // Units 0 and 3 are the watched ones, one in each site, and both have to accept.
    EXPECT_EQ(r.nAccepted, 2);
    auto on3 = Ev(3).WatchRequests();
    ASSERT_EQ(on3.size(), 2u);
    // The first of the two requests still names the port in force before the change. The second
    // carries index 3, the unit's uniqueIden, and not its position 0 within site 1.
    EXPECT_EQ(on3[0].nPort, kDefaultWatchPort);
    EXPECT_EQ(on3[1].nIndex, 3);
    EXPECT_EQ(Ev(3).Report(SimEventRecord(3, 2004, 5, 12, 14, 30, 45, 7, 0)), 1);
    ASSERT_TRUE(m_Sink.WaitEvents(1));
    // An event that comes in by Report is matched through the identifier, so this one must say 3.
    EXPECT_EQ(m_Sink.Events()[0].nUniqueIden, 3);
    // The new port is also written to the settings; the 0 is only the fallback, so a missing entry
    // would fail here.
    EXPECT_EQ(m_pStore->GetProfileInt("User Set", "WatchPort", 0), port);
}
