// The event-watch server with loopback peers, and the watch-port change
// against simulated units.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdlib>
#include <thread>

#include "dvr/EventWatchServer.h"
#include "dvr/WatchPort.h"
#include "platform/Settings.h"
#include "platform/Socket.h"
#include "tests/dvr/EventTestSink.h"
#include "tools/dvrsim/SimEvents.h"
#include "tools/dvrsim/SimServer.h"
#include "tests/common/LoopbackPort.h"
#include "tests/dvr/SimUnits.h"

using namespace std::chrono_literals;

namespace {

// Sixteen characters. With the twelve of "KAVEVENTS:3:" a record is 28 bytes long, which the split
// sends below rely on.
const std::string kField = "68050C0E1E2D0702";
const std::string kRec3 = "KAVEVENTS:3:" + kField;

WatchServerOptions Loopback() {
    WatchServerOptions o;
    o.strBindAddress = "127.0.0.1";
    return o;
}

// A blocking client connected from the given loopback address.
int ConnectFrom(const char* from, int port) {
    int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    ::inet_pton(AF_INET, from, &a.sin_addr);
    // The address structure serves twice: first as the source, with port 0 for any free port, then
    // as the destination. The port is therefore filled in after the bind.
    if (::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
        ::close(fd);
        return -1;
    }
    a.sin_port = htons(static_cast<uint16_t>(port));
    ::inet_pton(AF_INET, "127.0.0.1", &a.sin_addr);
    if (::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// ASSERT_EQ needs a function returning void. On a failure it leaves this helper only, and the
// calling test goes on.
void SendText(int fd, const std::string& s) { ASSERT_EQ(::send(fd, s.data(), s.size(), MSG_NOSIGNAL), (ssize_t)s.size()); }

// True when the server closed the connection (read returns 0 or an error).
bool ClosedByServer(int fd) {
    timeval tv{10, 0};
    ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
    char c;
    return ::recv(fd, &c, 1, 0) <= 0;
}

}  // namespace

TEST(WatchServer, RecordsFromTheNamedUnitArrive) {
    CEventTestSink sink;
    CEventWatchServer server(Loopback());
    // Unit 4 is given by name, so its records are accepted only if "localhost" is matched with the
    // numeric address of the peer.
    server.SetUnitHosts({{3, "127.0.0.1"}, {4, "localhost"}});
    std::string err;
    ASSERT_TRUE(server.Open(0, err)) << err;
    int fd = ConnectFrom("127.0.0.1", server.Port());
    ASSERT_GE(fd, 0);
    // Cuts the record inside its field. The pause makes it likely that the server reads two pieces
    // and has to keep the first one until the rest comes.
    SendText(fd, kRec3.substr(0, 20));
    std::this_thread::sleep_for(30ms);
    SendText(fd, kRec3.substr(20));                                 // 20 + 8 bytes: one record
    SendText(fd, "ZEMEVENTS:3:" + kField);                          // not on this path
    // Three records in one write, the middle one invalid. The server must drop that one and still
    // find the start of the next.
    SendText(fd, "KAVEVENTS:4:" + kField + "KAVEVENTS:3:680D0C0E1E2D0702" + kRec3);  // month 13 dropped
    ASSERT_TRUE(sink.WaitEvents(3));
    auto ev = sink.Events();
    EXPECT_EQ(ev[0].source, PendingEvent::WatchPort);
    EXPECT_EQ(ev[0].nUniqueIden, 3);
    EXPECT_EQ(ev[0].strField, kField);
    EXPECT_EQ(ev[0].strHost, "");
    EXPECT_EQ(ev[1].nUniqueIden, 4);
    EXPECT_EQ(ev[2].nUniqueIden, 3);
    // Leaves time for a wrongly accepted record to turn up before the count is checked again.
    std::this_thread::sleep_for(50ms);
    EXPECT_EQ(sink.Events().size(), 3u);
    // The ZEMEVENTS record and the one with month 13.
    EXPECT_EQ(server.GetStats().nBadRecords, 2u);
    ::close(fd);
}

TEST(WatchServer, RecordsFromAnotherPeerOrUnknownIndexAreDropped) {
    CEventTestSink sink;
    CEventWatchServer server(Loopback());
    // Each index belongs to one address, and a record counts only when it comes from the address
    // of the unit it names.
    server.SetUnitHosts({{3, "127.0.0.1"}, {12, "127.0.0.2"}});
    std::string err;
    ASSERT_TRUE(server.Open(0, err)) << err;
    int other = ConnectFrom("127.0.0.2", server.Port());
    if (other < 0) GTEST_SKIP() << "no 127.0.0.2 on this machine";
    SendText(other, kRec3);                         // claims unit 3, sent by 127.0.0.2
    // Sent on the connection whose first record was just refused, so a mismatch drops the record
    // and not the connection.
    SendText(other, "KAVEVENTS:12:" + kField);      // unit 12 is 127.0.0.2: taken
    int fd = ConnectFrom("127.0.0.1", server.Port());
    SendText(fd, "KAVEVENTS:7:" + kField);          // no unit 7
    ASSERT_TRUE(sink.WaitEvents(1));
    // Two cases share this counter: index 3 sent from the wrong address, and index 7, which has no
    // address at all. They arrive on separate connections in no fixed order, hence the wait.
    ASSERT_TRUE(WaitUntil([&] { return server.GetStats().nWrongPeer == 2; }));
    auto ev = sink.Events();
    ASSERT_EQ(ev.size(), 1u);
    EXPECT_EQ(ev[0].nUniqueIden, 12);
    ::close(other);
    ::close(fd);
}

TEST(WatchServer, PeerClosingInsideARecordEndsItsConnection) {
    CEventTestSink sink;
    CEventWatchServer server(Loopback());
    server.SetUnitHosts({{3, "127.0.0.1"}});
    std::string err;
    ASSERT_TRUE(server.Open(0, err)) << err;
    int fd = ConnectFrom("127.0.0.1", server.Port());
    // 17 of 28 bytes: the prefix is whole and the field has begun, so the server is left holding
    // part of a record when the peer goes.
    SendText(fd, kRec3.substr(0, 17));
    ::close(fd);
    ASSERT_TRUE(WaitUntil([&] { return server.GetStats().nCutShort == 1 && server.GetStats().nOpen == 0; }));
    EXPECT_TRUE(sink.Events().empty());
}

TEST(WatchServer, ConnectionsAreCapped) {
    WatchServerOptions o = Loopback();
    o.nMaxConnections = 2;
    CEventWatchServer server(o);
    server.SetUnitHosts({{3, "127.0.0.1"}});
    std::string err;
    ASSERT_TRUE(server.Open(0, err)) << err;
    int a = ConnectFrom("127.0.0.1", server.Port());
    int b = ConnectFrom("127.0.0.1", server.Port());
    // Both places must be taken in the server's own count before the third peer connects, as
    // connect returns before the server accepts.
    ASSERT_TRUE(WaitUntil([&] { return server.GetStats().nOpen == 2; }));
    int c = ConnectFrom("127.0.0.1", server.Port());
    EXPECT_TRUE(ClosedByServer(c));
    EXPECT_TRUE(WaitUntil([&] { return server.GetStats().nRefused == 1; }));
    ::close(a);
    // The place becomes free when the server notices the close, not when the test calls it.
    // Without this wait the next peer might still be refused.
    ASSERT_TRUE(WaitUntil([&] { return server.GetStats().nOpen == 1; }));
    int d = ConnectFrom("127.0.0.1", server.Port());  // room again
    ASSERT_TRUE(WaitUntil([&] { return server.GetStats().nOpen == 2; }));
    for (int fd : {b, c, d}) ::close(fd);
}

TEST(WatchServer, CloseEndsEveryConnectionAndThePortIsFree) {
    CEventWatchServer server(Loopback());
    server.SetUnitHosts({{3, "127.0.0.1"}});
    std::string err;
    ASSERT_TRUE(server.Open(0, err)) << err;
    int port = server.Port();
    int fd = ConnectFrom("127.0.0.1", port);
    ASSERT_TRUE(WaitUntil([&] { return server.GetStats().nOpen == 1; }));
    server.Close();
    EXPECT_TRUE(ClosedByServer(fd));
    ::close(fd);
    EXPECT_LT(ConnectFrom("127.0.0.1", port), 0);  // nothing listens
    // The server closed its side first, so the old connection may linger in TIME_WAIT on this
    // port; Open must succeed in spite of that. It also shows that one server object can be opened
    // again after Close.
    ASSERT_TRUE(server.Open(port, err)) << err;    // and the port can be taken again
}

TEST(WatchServer, PortInUseOrPrivilegedIsReported) {
    CEventWatchServer first(Loopback());
    std::string err;
    ASSERT_TRUE(first.Open(0, err));
    CEventWatchServer second(Loopback());
    EXPECT_FALSE(second.Open(first.Port(), err));
    // The error text names the port, so that a user can tell which one is taken.
    EXPECT_NE(err.find(std::to_string(first.Port())), std::string::npos);
    EXPECT_FALSE(second.IsListening());
    // Out of range for a port. Cut down to 16 bits it would become 4464, so the check has to come
    // before any such conversion.
    EXPECT_FALSE(second.Open(70000, err));
    // Root may bind ports below 1024, so the refusal can be tested for ordinary users only.
    if (::geteuid() != 0) {
        CEventWatchServer priv(Loopback());
        EXPECT_FALSE(priv.Open(1, err));
    }
}

namespace {

// Three simulated units, a settings file in a temporary directory, and a context that ties them to
// the watch server. The server pointer starts out empty, so a test's first WatchPortChange has no
// listener to replace.
class WatchPortTest : public ::testing::Test {
protected:
    void SetUp() override {
        AddNamedUnits(m_Sim, 3);
        std::string err;
        ASSERT_TRUE(m_Sim.Start(err)) << err;
        // mkdtemp writes the chosen name over the X characters, so this must be a writable array
        // and not a pointer to a literal.
        char tmpl[] = "/tmp/qdvr-watchport-XXXXXX";
        ASSERT_NE(::mkdtemp(tmpl), nullptr);
        m_strDir = tmpl;
        m_pSettings = std::make_unique<CSettingsStore>(m_strDir + "/settings.ini");
        // The address of the owning pointer, not of a server: a port change can so create or
        // replace the listener, or leave the pointer empty when opening fails.
        m_Ctx.pServer = &m_pServer;
        m_Ctx.pSettings = m_pSettings.get();
        m_Ctx.serverOptions = Loopback();
        // Nothing listens on this port. It is the number the units are told to stop reporting to
        // when the first change comes.
        m_Ctx.nWatchPort = FreePort();
        for (int i = 0; i < 3; ++i) {
            WatchedUnit u;
            u.nSite = 0;
            u.nUnit = i;
            u.strSiteName = "Main";
            u.strUnitName = "Unit" + std::to_string(i);
            u.strHost = "127.0.0.1";
            u.nPort = m_Sim.Unit(i).Port();
            // Runs from 10 to 12, apart from the unit numbers 0 to 2, so that code mixing up the
            // two would be noticed.
            u.nUniqueIden = 10 + i;
            m_Units.push_back(u);
            m_Ctx.unitHosts[u.nUniqueIden] = u.strHost;
        }
    }
    void TearDown() override {
        // The listener goes before the units that report to it are stopped.
        m_pServer.reset();
        m_Sim.Stop();
        std::string cmd = "rm -rf '" + m_strDir + "'";
        [[maybe_unused]] int r = std::system(cmd.c_str());
    }
    static int FreePort() { return UnusedLoopbackPort(); }
    CSimEventState& Ev(int i) { return m_Sim.Unit(static_cast<size_t>(i)).State<CSimEventState>(); }

    // Members are destroyed in reverse order, so the sink, declared first, outlives the server and
    // the units.
    CEventTestSink m_Sink;
    CSimServer m_Sim;
    std::string m_strDir;
    std::unique_ptr<CSettingsStore> m_pSettings;
    std::unique_ptr<CEventWatchServer> m_pServer;
    WatchPortContext m_Ctx;
    std::vector<WatchedUnit> m_Units;
};

}  // namespace

TEST_F(WatchPortTest, ChangeSendsWatchOffOldThenWatchOnNewAndReportsArrive) {
    // Saved first, because WatchPortChange overwrites the port in the context.
    int oldPort = m_Ctx.nWatchPort;
    int newPort = FreePort();
    WatchPortChangeResult r = WatchPortChange(m_Ctx, newPort, m_Units);
    ASSERT_TRUE(r.bChanged);
    ASSERT_TRUE(r.bListening) << r.strListenError;
    EXPECT_EQ(r.nAccepted, 3);
    EXPECT_TRUE(r.messages.empty());
    EXPECT_EQ(m_Ctx.nWatchPort, newPort);
    EXPECT_EQ(m_pSettings->GetProfileInt("User Set", "WatchPort", 0), newPort);

    for (int i = 0; i < 3; ++i) {
        // One entry per request the unit received, in order: the WatchOff for the old port has to
        // come before the WatchOn for the new one.
        auto req = Ev(i).WatchRequests();
        ASSERT_EQ(req.size(), 2u) << i;
        EXPECT_FALSE(req[0].bOn);
        EXPECT_EQ(req[0].nPort, oldPort);
        EXPECT_EQ(req[0].strAddress, "127.0.0.1");  // the route's source address, not the host name's
        EXPECT_TRUE(req[1].bOn);
        EXPECT_EQ(req[1].nPort, newPort);
        EXPECT_EQ(req[1].strAddress, "127.0.0.1");
        EXPECT_EQ(req[1].nIndex, 10 + i);
    }
    // The units report through the new listener, each with its own index.
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(Ev(i).Report(SimEventRecord(10 + i, 2004, 5, 12, 14, 30, 45, 8, i)), 1);
    ASSERT_TRUE(m_Sink.WaitEvents(3));
    std::vector<int> idx;
    for (const auto& e : m_Sink.Events()) idx.push_back(e.nUniqueIden);
    // The reports come over separate connections and may arrive in any order.
    std::sort(idx.begin(), idx.end());
    EXPECT_EQ(idx, (std::vector<int>{10, 11, 12}));
}

TEST_F(WatchPortTest, SamePortSendsNothing) {
    // A first real change puts a listener in place, so that the second call has something it could
    // wrongly replace. The logs are cleared afterwards to count the second call alone.
    ASSERT_TRUE(WatchPortChange(m_Ctx, FreePort(), m_Units).bListening);
    CEventWatchServer* before = m_pServer.get();
    for (int i = 0; i < 3; ++i) m_Sim.Unit(i).ClearLog();
    WatchPortChangeResult r = WatchPortChange(m_Ctx, m_Ctx.nWatchPort, m_Units);
    EXPECT_FALSE(r.bChanged);
    // The same object, so the listener was neither closed nor opened anew and existing connections
    // are untouched.
    EXPECT_EQ(m_pServer.get(), before);
    std::this_thread::sleep_for(50ms);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(m_Sim.Unit(i).Log().size(), 0u);
}

TEST_F(WatchPortTest, ListenerThatCannotOpenTellsNoUnitToReport) {
    int nErr = 0;
    std::string err;
    // Port 0 lets the system choose, and LocalPort reads the choice back. The socket stays open
    // until the change has been tried, or the port would be free again.
    int busy = ListenTcp("127.0.0.1", 0, 1, nErr, err);
    int port = LocalPort(busy);
    WatchPortChangeResult r = WatchPortChange(m_Ctx, port, m_Units);
    CloseSocket(busy);
    // Moving the port and listening on it are reported apart: the change counts as made although
    // no listener came up.
    EXPECT_TRUE(r.bChanged);
    EXPECT_FALSE(r.bListening);
    EXPECT_FALSE(r.strListenError.empty());
    EXPECT_EQ(m_pServer, nullptr);
    for (int i = 0; i < 3; ++i) {
        auto req = Ev(i).WatchRequests();
        ASSERT_EQ(req.size(), 1u);
        EXPECT_FALSE(req[0].bOn);  // only the WatchOff of the old port
    }
}

TEST_F(WatchPortTest, RefusedAndUnknownAnswersGiveTheirMessages) {
    // Unit 1 refuses, unit 2 gives an empty answer and unit 0 keeps its default, which leaves one
    // acceptance and two messages in unit order.
    Ev(1).SetWatchOnAnswer("-10");
    Ev(2).SetWatchOnAnswer("");
    WatchPortChangeResult r = WatchPortChange(m_Ctx, FreePort(), m_Units);
    ASSERT_TRUE(r.bListening);
    EXPECT_EQ(r.nAccepted, 1);
    ASSERT_EQ(r.messages.size(), 2u);
    EXPECT_EQ(r.messages[0], "Unable to connect to Unit1. please try again after 1 min.");
    EXPECT_EQ(r.messages[1], "Site[Main] Unit[Unit2] connection unknown error. try again!");
    // A unit that cannot be reached at all gets the first message too.
    WatchedUnit gone = m_Units[0];
    // A port nobody listens on, so the connection itself fails. The return value 0 means the unit
    // did not accept.
    gone.nPort = FreePort();
    std::string msg;
    EXPECT_EQ(OpenSocketStream(gone, m_Ctx.nWatchPort, msg), 0);
    EXPECT_EQ(msg, "Unable to connect to Unit0. please try again after 1 min.");
}

TEST(WatchLocalAddress, IsTheRouteSourceAddress) {
    EXPECT_EQ(GetLocalIP("127.0.0.1", 80), "127.0.0.1");
    EXPECT_NE(GetLocalIP("127.0.0.1", 80), "127.0.1.1");
}
