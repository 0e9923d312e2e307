// The event-watch server against hostile peers and a process out of descriptors.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <dirent.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <thread>
#include <vector>

#include "dvr/EventWatchServer.h"
#include "tests/dvr/EventTestSink.h"

using namespace std::chrono_literals;

namespace {

// The index 3 has to match an entry given to SetUnitHosts, or the server would not take the
// record.
const std::string kRec3 = "KAVEVENTS:3:68050C0E1E2D0702";

// Binds the source address before connecting, so that one machine can play several peers. Port 0
// leaves the local port to the system. Creation is separate from ConnectTo because one test needs
// its socket before descriptors run out.
int SocketFrom(const char* from) {
    int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    ::inet_pton(AF_INET, from, &a.sin_addr);
    if (::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

bool ConnectTo(int fd, int port) {
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(static_cast<uint16_t>(port));
    ::inet_pton(AF_INET, "127.0.0.1", &a.sin_addr);
    return ::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
}

int ConnectFrom(const char* from, int port) {
    int fd = SocketFrom(from);
    if (fd >= 0 && !ConnectTo(fd, port)) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// True when the server closed the connection within the wait.
bool ClosedWithin(int fd, std::chrono::milliseconds wait) {
    // Split because the microsecond part must stay below one million: 1500 ms becomes 1 s and
    // 500000 us.
    timeval tv{static_cast<time_t>(wait.count() / 1000), static_cast<suseconds_t>(wait.count() % 1000 * 1000)};
    ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
    char c;
    // A close with unread data can show up as a reset, so ECONNRESET counts as closed too. A
    // timeout sets another errno and yields false.
    return ::recv(fd, &c, 1, 0) == 0 || errno == ECONNRESET;
}

double ProcessCpuSeconds() {
    rusage ru{};
    ::getrusage(RUSAGE_SELF, &ru);
    return static_cast<double>(ru.ru_utime.tv_sec + ru.ru_stime.tv_sec) +
           static_cast<double>(ru.ru_utime.tv_usec + ru.ru_stime.tv_usec) / 1e6;
}

// Starts from the three standard descriptors. The names "." and ".." convert to 0 and change
// nothing. The descriptor opendir itself uses is listed too, so the result can be one too high,
// which the caller evens out by filling the holes.
int HighestOpenDescriptor() {
    int high = 2;
    if (DIR* d = ::opendir("/proc/self/fd")) {
        while (dirent* e = ::readdir(d)) high = std::max(high, std::atoi(e->d_name));
        ::closedir(d);
    }
    return high;
}

}  // namespace

TEST(WatchServerFlood, OutsidersIdlersAndOneAddressCannotStarveAUnit) {
    CEventTestSink sink;
    WatchServerOptions o;
    o.strBindAddress = "127.0.0.1";
    o.nMaxConnections = 16;
    o.nMaxPerPeer = 4;
    o.nIdleTimeoutMs = 500;
    CEventWatchServer server(o);
    server.SetUnitHosts({{3, "127.0.0.1"}});
    std::string err;
    ASSERT_TRUE(server.Open(0, err)) << err;

    // A host that is no unit fills the cap: every connection is closed at once.
    std::vector<int> outsider;
    for (int i = 0; i < o.nMaxConnections; ++i) {
        int fd = ConnectFrom("127.0.0.3", server.Port());
        if (fd < 0) GTEST_SKIP() << "no 127.0.0.3 on this machine";
        outsider.push_back(fd);
    }
    int held = 0;
    // The kernel completes the handshake before the server has looked at the address, so a
    // rejected peer still connects and learns of it by the close.
    for (int fd : outsider) held += ClosedWithin(fd, 1000ms) ? 0 : 1;
    RecordProperty("outsider_held", held);
    EXPECT_EQ(held, 0);

    // The unit's own address holds at most its share, and only while it talks.
    std::vector<int> silent;
    for (int i = 0; i < o.nMaxPerPeer; ++i) silent.push_back(ConnectFrom("127.0.0.1", server.Port()));
    // The share of four must be in use on the server's side before the fifth connection is tried.
    ASSERT_TRUE(WaitUntil([&] { return server.GetStats().nOpen == silent.size(); }));
    int extra = ConnectFrom("127.0.0.1", server.Port());
    EXPECT_TRUE(ClosedWithin(extra, 1000ms));
    auto start = std::chrono::steady_clock::now();
    for (int fd : silent) EXPECT_TRUE(ClosedWithin(fd, 2000ms));
    // The four idle periods have to run side by side: one after the other they would take 4 * 500
    // ms = 2 s and miss this bound.
    EXPECT_LT(std::chrono::steady_clock::now() - start, 1500ms);

    // The unit's report still arrives.
    int unit = ConnectFrom("127.0.0.1", server.Port());
    ASSERT_EQ(::send(unit, kRec3.data(), kRec3.size(), MSG_NOSIGNAL), static_cast<ssize_t>(kRec3.size()));
    EXPECT_TRUE(sink.WaitEvents(1));
    auto st = server.GetStats();
    // Each closed peer is counted under its own reason: 16 outsiders here and 4 idlers below. The
    // fifth connection from the unit's address belongs to neither.
    EXPECT_EQ(st.nNotAUnit, outsider.size());
    EXPECT_EQ(st.nIdleClosed, silent.size());
    for (int fd : outsider) ::close(fd);
    for (int fd : silent) ::close(fd);
    ::close(extra);
    ::close(unit);
}

TEST(WatchServerFlood, OutOfDescriptorsShedsThePendingConnectionWithoutSpinning) {
    WatchServerOptions o;
    o.strBindAddress = "127.0.0.1";
    CEventWatchServer server(o);
    server.SetUnitHosts({{3, "127.0.0.1"}});
    std::string err;
    ASSERT_TRUE(server.Open(0, err)) << err;
    // Made before the limit drops, since creating a socket takes a descriptor and connecting it
    // later does not.
    int client = SocketFrom("127.0.0.1");
    ASSERT_GE(client, 0);
    // No descriptor is left: the limit is just above the highest one open and
    // the holes below it are filled.
    rlimit saved{};
    ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &saved), 0);
    rlimit low = saved;
    // The limit is one above the highest number allowed: with 9 as the highest open descriptor it
    // becomes 10. Lowering the soft limit alone lets the saved value be restored without
    // privileges.
    low.rlim_cur = static_cast<rlim_t>(HighestOpenDescriptor() + 1);
    ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &low), 0);
    std::vector<int> fillers;
    for (int fd; (fd = ::open("/dev/null", O_RDONLY | O_CLOEXEC)) >= 0;) fillers.push_back(fd);

    // The handshake succeeds from the listen queue although the server has no descriptor to accept
    // with. The connection stays pending, and a loop that just retried would be woken again at
    // once.
    ASSERT_TRUE(ConnectTo(client, server.Port()));
    std::this_thread::sleep_for(200ms);
    double cpu0 = ProcessCpuSeconds();
    std::this_thread::sleep_for(500ms);
    double cpu = (ProcessCpuSeconds() - cpu0) / 0.5;
    // Kept in a variable and checked after the limit is restored, so that reporting a failure has
    // descriptors to work with.
    bool closed = ClosedWithin(client, 1000ms);

    for (int fd : fillers) ::close(fd);
    ::setrlimit(RLIMIT_NOFILE, &saved);
    RecordProperty("cpu_percent", static_cast<int>(cpu * 100));
    EXPECT_LT(cpu, 0.2) << "the watch loop spins";
    EXPECT_TRUE(closed) << "the pending connection was not shed";
    EXPECT_GE(server.GetStats().nShed, 1u);
    // With descriptors back, units are accepted again.
    int unit = ConnectFrom("127.0.0.1", server.Port());
    // A count of exactly 1 also shows that the connection shed earlier is not held as open.
    EXPECT_TRUE(WaitUntil([&] { return server.GetStats().nOpen == 1; }));
    ::close(unit);
    ::close(client);
}
