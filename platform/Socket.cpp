/*
 * Wraps POSIX sockets in helpers that resolve, connect, send, listen and report addresses. Resolve
 * turns a host into socket addresses, which ConnectTcp and RouteSourceAddress try in turn and
 * ResolveHostAddresses turns into text. ConnectTcp and SendAll leave their waiting to WaitSocket,
 * passing it what is left of one deadline per call, so repeated waits do not add up. A descriptor
 * returned by ConnectTcp or ListenTcp belongs to the caller, who must close it.
 */
#include "platform/Socket.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>

namespace {

using Clock = std::chrono::steady_clock;

// Stops at 0 because poll takes a negative time-out as a wait without end.
int Remaining(Clock::time_point deadline) {
    auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    return ms > 0 ? static_cast<int>(ms) : 0;
}

bool IsLiteral(const std::string& host, sockaddr_storage& ss, socklen_t& len, int nPort) {
    // Clears the fields that are not set below, such as the IPv6 flow and scope values.
    std::memset(&ss, 0, sizeof ss);
    auto* a4 = reinterpret_cast<sockaddr_in*>(&ss);
    if (::inet_pton(AF_INET, host.c_str(), &a4->sin_addr) == 1) {
        a4->sin_family = AF_INET;
        a4->sin_port = htons(static_cast<uint16_t>(nPort));
        len = sizeof *a4;
        return true;
    }
    auto* a6 = reinterpret_cast<sockaddr_in6*>(&ss);
    std::string h = host;
    // Accepts the bracketed IPv6 form used in URLs by dropping the first and last character.
    if (h.size() > 2 && h.front() == '[' && h.back() == ']') h = h.substr(1, h.size() - 2);
    if (::inet_pton(AF_INET6, h.c_str(), &a6->sin6_addr) == 1) {
        a6->sin6_family = AF_INET6;
        a6->sin6_port = htons(static_cast<uint16_t>(nPort));
        len = sizeof *a6;
        return true;
    }
    return false;
}

// Addresses to try for host:port, literals without a lookup.
std::vector<std::pair<sockaddr_storage, socklen_t>> Resolve(const std::string& host, int nPort, int socktype) {
    std::vector<std::pair<sockaddr_storage, socklen_t>> out;
    sockaddr_storage ss;
    socklen_t len = 0;
    if (IsLiteral(host, ss, len, nPort)) {
        out.emplace_back(ss, len);
        return out;
    }
    if (host.empty()) return out;
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    // Naming one socket type keeps getaddrinfo from listing the same address once for each type.
    hints.ai_socktype = socktype;
    addrinfo* res = nullptr;
    std::string port = std::to_string(nPort);
    if (::getaddrinfo(host.c_str(), port.c_str(), &hints, &res) != 0) return out;
    for (addrinfo* p = res; p; p = p->ai_next) {
        if (p->ai_addrlen > sizeof(sockaddr_storage)) continue;
        sockaddr_storage s{};
        std::memcpy(&s, p->ai_addr, p->ai_addrlen);
        out.emplace_back(s, static_cast<socklen_t>(p->ai_addrlen));
    }
    ::freeaddrinfo(res);
    return out;
}

}  // namespace

SockWait WaitSocket(int fd, bool bWrite, int nTimeoutMs, int wakeFd) {
    // The deadline is fixed before the loop, so a signal that interrupts poll does not restart the
    // time-out: with 1000 ms and an interruption after 400, the next poll gets about 600.
    auto deadline = Clock::now() + std::chrono::milliseconds(nTimeoutMs < 0 ? 0 : nTimeoutMs);
    for (;;) {
        pollfd pfd[2] = {{fd, static_cast<short>(bWrite ? POLLOUT : POLLIN), 0}, {wakeFd, POLLIN, 0}};
        int wait = nTimeoutMs < 0 ? -1 : Remaining(deadline);
        int r = ::poll(pfd, wakeFd >= 0 ? 2 : 1, wait);
        if (r < 0) {
            if (errno == EINTR) continue;
            return SockWait::Error;
        }
        // Tested first, so a wake wins even when fd is ready too. Nothing is read from wakeFd
        // here, so this call does not use up the wake.
        if (wakeFd >= 0 && (pfd[1].revents & POLLIN)) return SockWait::Woken;
        if (r == 0) return SockWait::Timeout;
        // Errors and hang-ups count as ready: the next recv or send reports them.
        if (pfd[0].revents) return SockWait::Ready;
    }
}

int ConnectTcp(const std::string& strHost, int nPort, int nTimeoutMs, int wakeFd, int& nErr) {
    // Remains the reported error when the host resolves to no address.
    nErr = EHOSTUNREACH;
    if (nPort <= 0 || nPort > 65535) {
        nErr = EINVAL;
        return -1;
    }
    auto addrs = Resolve(strHost, nPort, SOCK_STREAM);
    if (addrs.empty()) return -1;
    // The addresses share this deadline: with 5000 ms, a first attempt that takes 3000 leaves 2000
    // for the others.
    auto deadline = Clock::now() + std::chrono::milliseconds(nTimeoutMs);
    for (auto& [ss, len] : addrs) {
        int fd = ::socket(ss.ss_family, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
        if (fd < 0) {
            nErr = errno;
            continue;
        }
        int r = ::connect(fd, reinterpret_cast<sockaddr*>(&ss), len);
        if (r == 0) return fd;
        // EINPROGRESS is the usual answer of a non-blocking connect: the attempt goes on and its
        // outcome is collected below.
        if (errno != EINPROGRESS) {
            nErr = errno;
            ::close(fd);
            continue;
        }
        SockWait w = WaitSocket(fd, true, Remaining(deadline), wakeFd);
        // Ready only means that the attempt has ended, since a refused connection also makes the
        // socket ready. SO_ERROR tells success from failure.
        if (w == SockWait::Ready) {
            int soerr = 0;
            socklen_t sl = sizeof soerr;
            ::getsockopt(fd, SOL_SOCKET, SO_ERROR, &soerr, &sl);
            if (soerr == 0) return fd;
            nErr = soerr;
        } else {
            // On SockWait::Error errno still holds the failure of poll; it must be read before
            // close can change it.
            nErr = w == SockWait::Woken ? ECANCELED : w == SockWait::Timeout ? ETIMEDOUT : errno;
        }
        ::close(fd);
        // A refusal leaves time for the next address, but a wake or a spent deadline ends the
        // search.
        if (w == SockWait::Woken || Remaining(deadline) == 0) break;
    }
    return -1;
}

// The time-out works only on a non-blocking socket, such as ConnectTcp returns; on a blocking one
// send itself would wait. After false, part of the data may already have been sent, so repeating
// the call could duplicate bytes in the stream.
bool SendAll(int fd, const void* data, size_t size, int nTimeoutMs, int wakeFd) {
    const char* p = static_cast<const char*>(data);
    auto deadline = Clock::now() + std::chrono::milliseconds(nTimeoutMs);
    while (size > 0) {
        // MSG_NOSIGNAL makes a broken connection an EPIPE error instead of a SIGPIPE, which by
        // default ends the process.
        ssize_t n = ::send(fd, p, size, MSG_NOSIGNAL);
        if (n > 0) {
            // send may take only part: of 1000 bytes, a send of 600 leaves 400 for the next round.
            p += n;
            size -= static_cast<size_t>(n);
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        // The send buffer is full; wait for room within the time left, then try the same bytes
        // again.
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            if (WaitSocket(fd, true, Remaining(deadline), wakeFd) != SockWait::Ready) return false;
            continue;
        }
        return false;
    }
    return true;
}

int ListenTcp(const std::string& strBindAddress, int nPort, int nBacklog, int& nErr, std::string& strError) {
    nErr = 0;
    // Port 0 is allowed: the system then picks a free port, which LocalPort can report.
    if (nPort < 0 || nPort > 65535) {
        nErr = EINVAL;
        strError = "port " + std::to_string(nPort) + " is out of range";
        return -1;
    }
    std::string bind = strBindAddress.empty() ? "0.0.0.0" : strBindAddress;
    sockaddr_storage ss;
    socklen_t len = 0;
    // The bind address must be numeric; a host name is refused here, not looked up.
    if (!IsLiteral(bind, ss, len, nPort)) {
        nErr = EINVAL;
        strError = "bad listen address " + bind;
        return -1;
    }
    int fd = ::socket(ss.ss_family, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0) {
        nErr = errno;
        strError = std::string("socket: ") + std::strerror(nErr);
        return -1;
    }
    // Lets a new listener take the port while old connections linger in TIME_WAIT.
    int one = 1;
    ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    if (::bind(fd, reinterpret_cast<sockaddr*>(&ss), len) != 0 || ::listen(fd, nBacklog) != 0) {
        // Saved at once, because the calls that follow may change errno.
        nErr = errno;
        strError = "port " + std::to_string(nPort) + ": " + std::strerror(nErr);
        ::close(fd);
        return -1;
    }
    return fd;
}

int LocalPort(int fd) {
    sockaddr_storage ss{};
    socklen_t len = sizeof ss;
    if (::getsockname(fd, reinterpret_cast<sockaddr*>(&ss), &len) != 0) return -1;
    if (ss.ss_family == AF_INET) return ntohs(reinterpret_cast<sockaddr_in*>(&ss)->sin_port);
    if (ss.ss_family == AF_INET6) return ntohs(reinterpret_cast<sockaddr_in6*>(&ss)->sin6_port);
    return -1;
}

std::string AddressText(const sockaddr* sa) {
    char buf[INET6_ADDRSTRLEN] = {};
    if (!sa) return {};
    if (sa->sa_family == AF_INET) {
        ::inet_ntop(AF_INET, &reinterpret_cast<const sockaddr_in*>(sa)->sin_addr, buf, sizeof buf);
        return buf;
    }
    if (sa->sa_family == AF_INET6) {
        const auto* a6 = reinterpret_cast<const sockaddr_in6*>(sa);
        if (IN6_IS_ADDR_V4MAPPED(&a6->sin6_addr)) {
            in_addr a4;
            // A mapped address carries the IPv4 address in the last 4 of its 16 bytes, already in
            // network byte order, hence the offset of 12.
            std::memcpy(&a4, a6->sin6_addr.s6_addr + 12, 4);
            ::inet_ntop(AF_INET, &a4, buf, sizeof buf);
            return buf;
        }
        ::inet_ntop(AF_INET6, &a6->sin6_addr, buf, sizeof buf);
        return buf;
    }
    return {};
}

std::vector<std::string> ResolveHostAddresses(const std::string& strHost) {
    std::vector<std::string> out;
    for (auto& [ss, len] : Resolve(strHost, 0, SOCK_STREAM)) {
        std::string t = AddressText(reinterpret_cast<const sockaddr*>(&ss));
        bool seen = false;
        // Comparing texts also merges an IPv4 address with its mapped IPv6 form. The order of the
        // resolver is kept.
        for (const auto& o : out) seen = seen || o == t;
        if (!t.empty() && !seen) out.push_back(t);
    }
    return out;
}

std::string RouteSourceAddress(const std::string& strHost, int nPort) {
    // A UDP connect sends nothing; it only makes the system choose the route
    // and with it the source address.
    for (auto& [ss, len] : Resolve(strHost, nPort > 0 ? nPort : 80, SOCK_DGRAM)) {
        int fd = ::socket(ss.ss_family, SOCK_DGRAM | SOCK_CLOEXEC, 0);
        if (fd < 0) continue;
        std::string result;
        // A failed connect, for example when there is no route, leaves result empty and the next
        // address is tried.
        if (::connect(fd, reinterpret_cast<sockaddr*>(&ss), len) == 0) {
            sockaddr_storage local{};
            socklen_t ll = sizeof local;
            if (::getsockname(fd, reinterpret_cast<sockaddr*>(&local), &ll) == 0)
                result = AddressText(reinterpret_cast<const sockaddr*>(&local));
        }
        ::close(fd);
        if (!result.empty()) return result;
    }
    return {};
}

std::string FirstInterfaceAddress() {
    ifaddrs* list = nullptr;
    if (::getifaddrs(&list) != 0) return {};
    std::string result;
    for (ifaddrs* p = list; p && result.empty(); p = p->ifa_next) {
        // ifa_addr can be null for an interface that has no address.
        if (!p->ifa_addr || p->ifa_addr->sa_family != AF_INET) continue;
        if (!(p->ifa_flags & IFF_UP) || (p->ifa_flags & IFF_LOOPBACK)) continue;
        result = AddressText(p->ifa_addr);
    }
    ::freeifaddrs(list);
    return result;
}

// The descriptor stays open, so its number cannot be reused while another thread still works with
// it. CloseSocket must follow once that thread is done.
void ShutdownSocket(int fd) {
    if (fd >= 0) ::shutdown(fd, SHUT_RDWR);
}

// Ignores negative values, so the -1 of a failed ConnectTcp or ListenTcp can be passed in
// unchecked.
void CloseSocket(int fd) {
    if (fd >= 0) ::close(fd);
}
