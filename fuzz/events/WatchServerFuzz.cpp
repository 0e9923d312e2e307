// The event-watch server's connection handling: each input is one unit's
// connection, its bytes sent in writes of sizes taken from the first byte,
// then closed; every record handed on must be a valid one of a known unit.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <thread>

#include "dvr/EventText.h"
#include "dvr/EventWatchServer.h"

namespace {
// libFuzzer's timer signal can interrupt a blocking connect. The connection
// is still being made then and the server may well take it, so it is waited
// for, not closed and tried again (the server would count one more).
bool ConnectTo(int fd, const sockaddr_in& a) {
    if (::connect(fd, reinterpret_cast<const sockaddr*>(&a), sizeof a) == 0) return true;
    if (errno != EINTR) return false;
    pollfd p{fd, POLLOUT, 0};
    for (;;) {
        const int r = ::poll(&p, 1, 10000);
        if (r > 0) break;
        if (r == 0) {
            std::fprintf(stderr, "connect: no answer after an interrupted connect\n");
            std::abort();
        }
        if (errno != EINTR) return false;
    }
    int err = 0;
    socklen_t len = sizeof err;
    if (::getsockopt(fd, SOL_SOCKET, SO_ERROR, &err, &len) != 0) return false;
    errno = err;
    return err == 0;
}

CEventWatchServer* MakeServer() {
    WatchServerOptions o;
    o.strBindAddress = "127.0.0.1";
    o.nIdleTimeoutMs = 2000;
    auto* s = new CEventWatchServer(o, [](int nIndex, const std::string& field) {
        if ((nIndex != 3 && nIndex != 12) || field.size() != kEventFieldSize || !IsEventFieldValid(field))
            std::abort();
    });
    s->SetUnitHosts({{3, "127.0.0.1"}, {12, "127.0.0.1"}, {5, "127.0.0.2"}});
    std::string err;
    if (!s->Open(0, err)) std::abort();
    return s;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static CEventWatchServer* s_server = MakeServer();
    static uint64_t s_nConnections = 0;
    if (size < 1 || size > 16 * 1024) return 0;
    const size_t step = 1 + data[0] % 64;
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(static_cast<uint16_t>(s_server->Port()));
    ::inet_pton(AF_INET, "127.0.0.1", &a.sin_addr);
    // A loaded machine can run short of loopback ports for a moment: try again
    // for a while before taking it for a server that stopped listening.
    int fd = -1;
    for (int tries = 0; fd < 0; ++tries) {
        fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (fd >= 0 && ConnectTo(fd, a)) break;
        const int err = errno;
        if (fd >= 0) ::close(fd);
        fd = -1;
        if (tries >= 200) {
            std::fprintf(stderr, "connect: %s\n", std::strerror(err));
            std::abort();
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ++s_nConnections;
    for (size_t pos = 1; pos < size; pos += step) {
        size_t n = std::min(step, size - pos);
        if (::send(fd, data + pos, n, MSG_NOSIGNAL) != static_cast<ssize_t>(n)) break;
    }
    ::close(fd);
    // Served and closed before the next input, so inputs do not mix.
    auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    for (;;) {
        auto st = s_server->GetStats();
        if (st.nAccepted == s_nConnections && st.nOpen == 0) break;
        if (std::chrono::steady_clock::now() > end) std::abort();
        std::this_thread::yield();
    }
    return 0;
}
