// Client-opened event channels against the simulated unit.
#include <gtest/gtest.h>

#include <thread>

#include "dvr/EventChannels.h"
#include "platform/Socket.h"
#include "tests/dvr/EventTestSink.h"
#include "tools/dvrsim/SimEvents.h"
#include "tools/dvrsim/SimServer.h"
#include "tests/common/LoopbackPort.h"
#include "tests/dvr/SimUnits.h"

using namespace std::chrono_literals;

namespace {

// The arguments from the year on come back as hex pairs in the event field: 2004 - 1900 = 104 =
// 68, then 05, 0C, 0E, 1E, 2D, 07 and 02, giving 68050C0E1E2D0702.
const std::string kRec1 = SimEventRecord(0, 2004, 5, 12, 14, 30, 45, 7, 2);
const std::string kRec2 = SimEventRecord(0, 2004, 5, 12, 14, 30, 46, 8, 0, true);
const std::string kRec3 = SimEventRecord(0, 2004, 5, 12, 14, 30, 47, 1, 0);

class EventChannelTest : public ::testing::Test {
protected:
    void SetUp() override {
        AddNamedUnits(m_Sim, 3);
        std::string err;
        ASSERT_TRUE(m_Sim.Start(err)) << err;
    }
    CSimUnit& Unit(int i) { return m_Sim.Unit(static_cast<size_t>(i)); }
    CSimEventState& Ev(int i) { return Unit(i).State<CSimEventState>(); }

    // Reconnects come after 100 ms, so tests that expect one are quick, and tests that expect none
    // can outwait the delay with a short sleep.
    static EventChannelOptions Fast() {
        EventChannelOptions o;
        o.nReconnectDelayMs = 100;
        return o;
    }

    // Each test holds its channels in a local variable, which is destroyed before the sink and the
    // simulator.
    CEventTestSink m_Sink;
    CSimServer m_Sim;
};

}  // namespace

TEST_F(EventChannelTest, RecordsSplitAndJoinedArriveInOrder) {
    CEventChannels ch(Fast());
    WatchOpenError err;
    ASSERT_EQ(ch.WatchConnectUnit(2, 5, true, "127.0.0.1", Unit(0).Port(), &err), 1);
    // Sending has to wait until the unit has received the channel request; before that there is no
    // channel to send on.
    ASSERT_TRUE(Ev(0).WaitForChannelRequests(1, 10s));

    Ev(0).Send(kRec1.substr(0, 5));
    Ev(0).Send(kRec1.substr(5, 15), 30);
    // The last piece ends the first record and brings three more. The one with the unknown keyword
    // gives no event and does not disturb those behind it, so three events arrive.
    Ev(0).Send(kRec1.substr(20) + "XXXXXXXXXX:0:68050C0E1E2D0702" + kRec2 + kRec3, 30);
    ASSERT_TRUE(m_Sink.WaitEvents(3));
    auto ev = m_Sink.Events();
    ASSERT_EQ(ev.size(), 3u);
    EXPECT_EQ(ev[0].source, PendingEvent::ClientChannel);
    EXPECT_EQ(ev[0].nSite, 2);
    EXPECT_EQ(ev[0].nUnit, 5);
    EXPECT_EQ(ev[0].strHost, "127.0.0.1");
    EXPECT_EQ(ev[0].strField, "68050C0E1E2D0702");
    EXPECT_EQ(ev[1].strField, "68050C0E1E2E0800");  // ZEMEVENTS accepted on this path
    EXPECT_EQ(ev[2].strField, "68050C0E1E2F0100");
    EXPECT_TRUE(ch.HasOpenChannel(2, 5));
    EXPECT_TRUE(m_Sink.Closed().empty());
}

TEST_F(EventChannelTest, SilenceReconnectsAndAsksAgain) {
    EventChannelOptions o = Fast();
    // Both limits are shortened, the one for the first receive and the one for later ones, so that
    // silence ends the channel at either stage.
    o.nFirstReceiveTimeoutMs = 300;
    o.nReceiveTimeoutMs = 300;
    CEventChannels ch(o);
    ASSERT_EQ(ch.WatchConnectUnit(0, 0, true, "127.0.0.1", Unit(0).Port()), 1);
    ASSERT_TRUE(Ev(0).WaitForChannelRequests(2, 10s));  // a second CONN_EVENT after the silence
    // The new channel serves records; a partial record of the old one is gone.
    ASSERT_TRUE(Ev(0).WaitForOpenChannels(1, 10s));
    Ev(0).Send(kRec1);
    ASSERT_TRUE(m_Sink.WaitEvents(1));
    // A channel that is opened again after silence is not reported as closed.
    EXPECT_TRUE(m_Sink.Closed().empty());
}

TEST_F(EventChannelTest, UnitClosingTheChannelGivesAReconnect) {
    CEventChannels ch(Fast());
    ASSERT_EQ(ch.WatchConnectUnit(0, 1, true, "127.0.0.1", Unit(0).Port()), 1);
    ASSERT_TRUE(Ev(0).WaitForChannelRequests(1, 10s));
    Ev(0).Send(kRec1.substr(0, 14));  // cut short by the close: dropped
    Ev(0).CloseChannel();
    ASSERT_TRUE(Ev(0).WaitForChannelRequests(2, 10s));
    Ev(0).Send(kRec3);
    ASSERT_TRUE(m_Sink.WaitEvents(1));
    // Had the 14 characters of the cut record been kept, they would stand before this one and
    // spoil it.
    EXPECT_EQ(m_Sink.Events()[0].strField, "68050C0E1E2F0100");
}

TEST_F(EventChannelTest, WatchOffWhileBlockedInReceiveEndsWithoutReconnect) {
    CEventChannels ch(Fast());
    ASSERT_EQ(ch.WatchConnectUnit(1, 3, true, "127.0.0.1", Unit(0).Port()), 1);
    ASSERT_TRUE(Ev(0).WaitForChannelRequests(1, 10s));
    std::this_thread::sleep_for(50ms);  // the thread is in its receive now
    // The call returns 1 for a channel opened, 2 for one switched off and -1 for a failure.
    EXPECT_EQ(ch.WatchConnectUnit(1, 3, false, "127.0.0.1", Unit(0).Port()), 2);
    ASSERT_TRUE(m_Sink.WaitClosed(1));
    EXPECT_EQ(m_Sink.Closed()[0], std::make_pair(1, 3));
    EXPECT_FALSE(ch.HasOpenChannel(1, 3));
    ASSERT_TRUE(Ev(0).WaitForOpenChannels(0, 10s));
    std::this_thread::sleep_for(300ms);  // longer than the reconnect delay
    // The count covers all requests since the start, so 1 means that no reconnect followed.
    EXPECT_EQ(Ev(0).ChannelRequests(), 1);
}

// The three calls follow each other without a wait, so the old thread may still be ending when the
// new channel opens for the same site and unit.
TEST_F(EventChannelTest, OffAndOnAtOnceLeavesTheNewChannelAlone) {
    CEventChannels ch(Fast());
    ASSERT_EQ(ch.WatchConnectUnit(0, 0, true, "127.0.0.1", Unit(0).Port()), 1);
    ASSERT_EQ(ch.WatchConnectUnit(0, 0, false, "127.0.0.1", Unit(0).Port()), 2);
    ASSERT_EQ(ch.WatchConnectUnit(0, 0, true, "127.0.0.1", Unit(0).Port()), 1);
    ASSERT_TRUE(Ev(0).WaitForChannelRequests(2, 10s));
    ASSERT_TRUE(m_Sink.WaitClosed(1));  // the old thread reports its end...
    EXPECT_TRUE(ch.HasOpenChannel(0, 0));  // ...which the handler ignores: a newer channel is open
    // Two requests were made but one channel is left, so the record below can only travel on the
    // new one.
    ASSERT_TRUE(Ev(0).WaitForOpenChannels(1, 10s));
    Ev(0).Send(kRec1);
    ASSERT_TRUE(m_Sink.WaitEvents(1));
    std::this_thread::sleep_for(200ms);
    EXPECT_EQ(Ev(0).ChannelRequests(), 2);
    EXPECT_EQ(m_Sink.Closed().size(), 1u);
}

TEST_F(EventChannelTest, RecordWithoutColonGivesTheChannelUp) {
    CEventChannels ch(Fast());
    ASSERT_EQ(ch.WatchConnectUnit(0, 2, true, "127.0.0.1", Unit(0).Port()), 1);
    ASSERT_TRUE(Ev(0).WaitForChannelRequests(1, 10s));
    // An X stands where the second colon belongs. The good record before it is still delivered,
    // but unlike an unknown keyword this ends the channel for good, without a reconnect.
    Ev(0).Send(kRec1 + "KAVEVENTS:0X68050C0E1E2D0702");
    ASSERT_TRUE(m_Sink.WaitClosed(1));
    EXPECT_EQ(m_Sink.Events().size(), 1u);
    EXPECT_FALSE(ch.HasOpenChannel(0, 2));
    std::this_thread::sleep_for(300ms);
    EXPECT_EQ(Ev(0).ChannelRequests(), 1);
}

TEST_F(EventChannelTest, ShutDownJoinsEveryThreadWithoutReconnect) {
    CEventChannels ch(Fast());
    for (int i = 0; i < 3; ++i) ASSERT_EQ(ch.WatchConnectUnit(0, i, true, "127.0.0.1", Unit(i).Port()), 1);
    for (int i = 0; i < 3; ++i) ASSERT_TRUE(Ev(i).WaitForOpenChannels(1, 10s));
    EXPECT_EQ(ch.ThreadCount(), 3u);
    auto t0 = std::chrono::steady_clock::now();
    // Closing the sockets first wakes the threads blocked in a receive, so the joins that follow
    // are short.
    ch.CloseAllWatchSockets();
    ch.ExitThread();
    EXPECT_LT(std::chrono::steady_clock::now() - t0, 3s);  // no thread sat out a stop wait
    EXPECT_EQ(ch.ThreadCount(), 0u);
    for (int i = 0; i < 3; ++i) {
        EXPECT_TRUE(Ev(i).WaitForOpenChannels(0, 10s));
        EXPECT_EQ(Ev(i).ChannelRequests(), 1);
    }
    // The unit still listens, so the refusal comes from the shut-down: channels cannot be opened
    // again afterwards.
    EXPECT_EQ(ch.WatchConnectUnit(0, 0, true, "127.0.0.1", Unit(0).Port()), -1);
}

TEST_F(EventChannelTest, ConnectFailureAndBadIndexesReturnMinusOne) {
    const int port = UnusedLoopbackPort();  // nothing listens there
    ASSERT_GT(port, 0);
    CEventChannels ch(Fast());
    WatchOpenError e;
    EXPECT_EQ(ch.WatchConnectUnit(0, 0, true, "127.0.0.1", port, &e), -1);
    EXPECT_EQ(e, WatchOpenError::Connect);
    // The port is a working one here, so only the site index 255 can be the reason for the
    // failure.
    EXPECT_EQ(ch.WatchConnectUnit(255, 0, true, "127.0.0.1", Unit(0).Port(), &e), -1);
    // Neither failed call leaves a thread behind.
    EXPECT_EQ(ch.ThreadCount(), 0u);
}
