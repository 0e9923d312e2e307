#pragma once
// A loopback TCP port that nothing listens on, for tests that must name a
// port before anything binds it.
#include <random>
#include <string>

#include "platform/Socket.h"

// Taken below the kernel's ephemeral range (32768 and up on Linux): ports
// there are never handed out to other sockets on their own, so one found free
// stays free while the test runs, unless another test draws the same number.
// A port asked of the kernel (bind to 0) could be handed to the next socket
// that any parallel test opens.
inline int UnusedLoopbackPort() {
    static std::mt19937 s_rng{std::random_device{}()};
    int nErr = 0;
    std::string err;
    for (int i = 0; i < 500; ++i) {
        const int port = 20000 + static_cast<int>(s_rng() % 12000);
        const int fd = ListenTcp("127.0.0.1", port, 1, nErr, err);
        if (fd < 0) continue;
        CloseSocket(fd);
        return port;
    }
    const int fd = ListenTcp("127.0.0.1", 0, 1, nErr, err);
    const int port = fd >= 0 ? LocalPort(fd) : 0;
    if (fd >= 0) CloseSocket(fd);
    return port;
}
