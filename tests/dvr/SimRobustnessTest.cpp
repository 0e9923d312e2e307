// The simulator under hostile peers: a body that arrives with its head, slow
// request heads, a flood of requests.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "platform/HttpClient.h"
#include "tests/dvr/SimFixture.h"

using namespace std::chrono_literals;

namespace {

// Polls pred every 5 ms. The predicate is tested before the clock, so a condition that already
// holds returns true even when the limit has passed.
template <class Pred>
bool WaitUntil(Pred pred, std::chrono::milliseconds limit = 10s) {
    auto end = std::chrono::steady_clock::now() + limit;
    while (!pred()) {
        if (std::chrono::steady_clock::now() > end) return false;
        std::this_thread::sleep_for(5ms);
    }
    return true;
}

// Returns a connected blocking socket that the caller closes, or -1. The 5 s receive timeout keeps
// a silent server from hanging a test: the read gives up instead.
int Connect(int port) {
    int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(static_cast<uint16_t>(port));
    ::inet_pton(AF_INET, "127.0.0.1", &a.sin_addr);
    if (::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
        ::close(fd);
        return -1;
    }
    timeval tv{5, 0};
    ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
    return fd;
}

// MSG_NOSIGNAL matters because the server closes some of these connections while a test still
// writes; a SIGPIPE would end the whole test process. The result is dropped for the same reason.
void SendText(int fd, const std::string& s) { ::send(fd, s.data(), s.size(), MSG_NOSIGNAL); }

// An empty string stands for end of stream, an error and the receive timeout alike, so loops can
// stop on it.
std::string ReadSome(int fd) {
    char buf[4096];
    ssize_t n = ::recv(fd, buf, sizeof buf, 0);
    return n > 0 ? std::string(buf, static_cast<size_t>(n)) : std::string();
}

// User plus system time of the whole process. The simulator runs in-process, so the work of its
// threads is included.
double ProcessCpuSeconds() {
    rusage ru{};
    ::getrusage(RUSAGE_SELF, &ru);
    return static_cast<double>(ru.ru_utime.tv_sec + ru.ru_stime.tv_sec) +
           static_cast<double>(ru.ru_utime.tv_usec + ru.ru_stime.tv_usec) / 1e6;
}

}  // namespace

TEST_F(SimFixture, BodyArrivingWithTheHeadIsWaitedForWithoutSpinning) {
    CSimUnit& u = Start("[unit]\n");
    int fd = Connect(u.Port());
    ASSERT_GE(fd, 0);
    // Two body bytes are declared and one is sent. The unit has to wait for the second, and a wait
    // that keeps reporting the "x" as readable would loop without pause.
    SendText(fd, "GET / HTTP/1.1\r\nContent-Length: 2\r\n\r\nx");
    std::this_thread::sleep_for(200ms);
    double cpu0 = ProcessCpuSeconds();
    std::this_thread::sleep_for(500ms);
    // CPU seconds over the 0.5 s window: 0.1 s of work gives 0.2, the limit below, while a
    // spinning thread would come near 1.
    double cpu = (ProcessCpuSeconds() - cpu0) / 0.5;
    RecordProperty("cpu_percent", static_cast<int>(cpu * 100));
    EXPECT_LT(cpu, 0.2) << "the connection thread spins";
    // The rest of the body completes the request; the next one is served.
    SendText(fd, "yGET /cgi-bin/live-cgi?Ch:1 HTTP/1.1\r\n\r\n");
    std::string got;
    // The two answers may arrive split over several reads, so text is gathered until the second
    // one's RetString shows up, for ten reads at the most.
    for (int i = 0; i < 10 && got.find("RetString") == std::string::npos; ++i) got += ReadSome(fd);
    EXPECT_EQ(got.rfind("HTTP/1.1 200 OK", 0), 0u) << got;  // the page at "/"
    EXPECT_NE(got.find("RetString"), std::string::npos) << got;
    // A stop while a body is awaited ends at once.
    SendText(fd, "GET / HTTP/1.1\r\nContent-Length: 5\r\n\r\nab");
    // Gives the unit time to read the head and start waiting for the three body bytes still owed,
    // so that Stop meets a blocked reader.
    std::this_thread::sleep_for(100ms);
    auto start = std::chrono::steady_clock::now();
    // The fixture's TearDown calls Stop again, so a second call has to be harmless.
    sim.Stop();
    EXPECT_LT(std::chrono::steady_clock::now() - start, 1s);
    ::close(fd);
}

TEST_F(SimFixture, SlowHeadsNeitherLockClientsOutNorHoldTheirConnection) {
    CSimUnit& u = Start("[unit]\n");
    // Must stay below the 900 ms wait further down, or the slow peers would not yet be overdue
    // when they are counted.
    u.SetHeadDeadline(600);
    // Every slot taken by a peer that sends a byte of its head now and then.
    std::vector<int> slow;
    for (int i = 0; i < CSimUnit::kMaxConnections; ++i) {
        int fd = Connect(u.Port());
        ASSERT_GE(fd, 0);
        SendText(fd, "G");
        slow.push_back(fd);
    }
    // connect returns once the kernel has queued the connection, so the test waits until the unit
    // itself counts every slot as taken.
    ASSERT_TRUE(WaitUntil([&] { return u.Connections() == slow.size(); }));
    std::atomic<bool> trickle{true};
    // A byte each 100 ms defeats a timeout that restarts on every read; a limit on the time for
    // the whole head still ends these peers.
    std::thread t([&] {
        while (trickle) {
            for (int fd : slow) SendText(fd, "E");
            std::this_thread::sleep_for(100ms);
        }
    });
    HttpOptions o;
    o.nConnectTimeoutMs = 2000;
    o.nReceiveTimeoutMs = 2000;
    CHttpClient http(o);
    HttpResponse r;
    auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(http.Get("127.0.0.1", u.Port(), "/cgi-bin/live-cgi?Ch:0", r), HttpError::None);
    EXPECT_EQ(r.nStatus, 200);
    RecordProperty("served_ms", static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                                     std::chrono::steady_clock::now() - start)
                                                     .count()));
    // All slots were taken when the client came, so serving it meant closing at least one slow
    // peer.
    EXPECT_GE(u.Evictions(), 1u);
    // Past the head deadline every trickling peer has been closed.
    std::this_thread::sleep_for(900ms);
    // The thread is joined before the sockets are closed, otherwise it could write to a descriptor
    // number that has since been reused.
    trickle = false;
    t.join();
    int closed = 0;
    for (int fd : slow) {
        timeval tv{0, 200000};
        ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
        char c;
        // An orderly close reads as 0 and is counted. A peer still open runs into the 200 ms
        // timeout, reads as -1 and fails the comparison below.
        closed += ::recv(fd, &c, 1, 0) == 0 ? 1 : 0;
        ::close(fd);
    }
    EXPECT_EQ(closed, static_cast<int>(slow.size()));
}

TEST_F(SimFixture, RequestLogKeepsOnlyTheLatestEntries) {
    CSimUnit& u = Start("[unit]\n");
    const size_t n = CSimUnit::kMaxLogEntries + 100;
    int fd = Connect(u.Port());
    ASSERT_GE(fd, 0);
    // Pipelined, so the flood takes a moment only.
    std::string batch;
    for (size_t i = 0; i < n; ++i) batch += "GET /x?" + std::to_string(i) + " HTTP/1.1\r\n\r\n";
    // Drains the answers while the batch is being sent. Without it both socket buffers could fill,
    // leaving the unit and the blocking send waiting for each other.
    std::thread reader([&] {
        while (!ReadSome(fd).empty()) {
        }
    });
    SendText(fd, batch);
    // Requests on one connection are handled in order, so seeing number n - 1 at the back of the
    // log means the whole flood has been processed.
    ASSERT_TRUE(WaitUntil([&] {
        auto log = u.Log();
        return !log.empty() && log.back().strQuery == std::to_string(n - 1);
    }));
    EXPECT_LE(u.Log().size(), CSimUnit::kMaxLogEntries);
    ::shutdown(fd, SHUT_RDWR);
    // The shutdown above wakes the reader from recv. The descriptor is closed after the join,
    // while no thread uses it any more.
    reader.join();
    ::close(fd);
}
