/*
 * Turns the bytes of one accepted socket into parsed requests and sends replies back over it.
 * ReadRequest collects bytes until the blank line, splits them into the request's fields, and
 * keeps what came beyond in m_strPending, so the next ReadRequest or Recv takes those bytes before
 * the socket's. RecvSocket, Send and SleepUntil wait in slices of at most 50 ms and look at the
 * stop and cut flags between them, which lets another thread end the connection without touching
 * its descriptor. SendReply joins Head's text and the body into one Send.
 */
#include "tools/dvrsim/SimHttp.h"

#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <chrono>
#include <cstring>

namespace {

constexpr size_t kMaxHead = 16 * 1024;
constexpr int kSliceMs = 50;

bool IEquals(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

std::string_view Trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) s.remove_suffix(1);
    return s;
}

int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

}  // namespace

// The pointer leads into headers, so it holds only until that vector changes.
const std::string* SimRequest::Header(std::string_view name) const {
    for (const auto& [k, v] : headers)
        if (IEquals(k, name)) return &v;
    return nullptr;
}

std::string PercentDecode(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        // Both digits must lie inside the text: "%41" gives 4 * 16 + 1 = 65, 'A', while a cut-off
        // "%4" or a bad "%zz" is copied as it stands.
        if (text[i] == '%' && i + 2 < text.size()) {
            int hi = HexValue(text[i + 1]), lo = HexValue(text[i + 2]);
            if (hi >= 0 && lo >= 0) {
                out.push_back(static_cast<char>(hi * 16 + lo));
                i += 2;
                continue;
            }
        }
        out.push_back(text[i]);
    }
    return out;
}

std::string Base64Decode(std::string_view text) {
    auto value = [](char c) -> int {
        if (c >= 'A' && c <= 'Z') return c - 'A';
        if (c >= 'a' && c <= 'z') return c - 'a' + 26;
        if (c >= '0' && c <= '9') return c - '0' + 52;
        if (c == '+') return 62;
        if (c == '/') return 63;
        return -1;
    };
    std::string out;
    uint32_t acc = 0;
    int bits = 0;
    for (char c : text) {
        int v = value(c);
        if (v < 0) break;  // '=' padding or junk ends the value
        acc = (acc << 6) | static_cast<uint32_t>(v);
        bits += 6;
        // Each character adds 6 bits and a byte leaves once 8 are there. For "YTpi", Y (24) and T
        // (19) make 1555 in 12 bits; 1555 >> 4 is 97, 'a', and 4 bits stay for the next byte, the
        // whole giving "a:b".
        if (bits >= 8) {
            bits -= 8;
            out.push_back(static_cast<char>((acc >> bits) & 0xFF));
        }
    }
    return out;
}

// Takes over fd, which Close or the destructor closes; bStop is kept by reference and must outlive
// the connection.
CSimConnection::CSimConnection(int fd, uint64_t nId, const std::atomic<bool>& bStop)
    : m_fd(fd), m_nId(nId), m_bStop(bStop) {}

CSimConnection::~CSimConnection() { Close(); }

void CSimConnection::Close() {
    if (m_fd >= 0) {
        ::shutdown(m_fd, SHUT_RDWR);
        ::close(m_fd);
        // Marks the descriptor as gone, so a second Close, such as the destructor's, does nothing
        // and later sends and reads fail at once.
        m_fd = -1;
    }
}

bool CSimConnection::Send(const void* data, size_t size) {
    const auto* p = static_cast<const uint8_t*>(data);
    while (size > 0) {
        if (m_fd < 0 || Cutting()) return false;
        pollfd pfd{m_fd, POLLOUT, 0};
        int r = ::poll(&pfd, 1, kSliceMs);
        if (r < 0 && errno != EINTR) return false;
        if (r <= 0) continue;
        // MSG_NOSIGNAL turns a vanished peer into an error return instead of a SIGPIPE that would
        // end the process. The call may take only part of the data, hence the loop.
        ssize_t n = ::send(m_fd, p, size, MSG_NOSIGNAL);
        if (n < 0) {
            if (errno == EINTR || errno == EAGAIN) continue;
            return false;
        }
        p += n;
        size -= static_cast<size_t>(n);
    }
    return true;
}

int CSimConnection::Recv(void* buf, size_t size, int nTimeoutMs) {
    if (Cutting()) return -1;
    // Leftover bytes are handed out alone, without adding any from the socket, so the result can
    // be shorter than size although more is waiting.
    if (!m_strPending.empty()) {
        size_t n = std::min(size, m_strPending.size());
        std::memcpy(buf, m_strPending.data(), n);
        m_strPending.erase(0, n);
        return static_cast<int>(n);
    }
    return RecvSocket(buf, size, std::chrono::steady_clock::now() + std::chrono::milliseconds(nTimeoutMs));
}

int CSimConnection::RecvSocket(void* buf, size_t size, std::chrono::steady_clock::time_point deadline) {
    while (true) {
        if (m_fd < 0 || Cutting()) return -1;
        pollfd pfd{m_fd, POLLIN, 0};
        int r = ::poll(&pfd, 1, kSliceMs);
        if (r < 0 && errno != EINTR) return -1;
        if (r > 0) {
            ssize_t n = ::recv(m_fd, buf, size, 0);
            if (n < 0) {
                if (errno == EINTR || errno == EAGAIN) continue;
                return -1;
            }
            return static_cast<int>(n);
        }
        // The clock is looked at only after a slice without data, so a wait can overrun by about
        // one slice, and a time-out of 0 still polls once.
        if (std::chrono::steady_clock::now() >= deadline) return -1;
    }
}

bool CSimConnection::Sleep(int nMs) {
    return SleepUntil(std::chrono::steady_clock::now() + std::chrono::milliseconds(nMs));
}

bool CSimConnection::SleepUntil(std::chrono::steady_clock::time_point deadline) {
    while (!Cutting()) {
        auto now = std::chrono::steady_clock::now();
        // A deadline already past returns true without sleeping, unless the connection is being
        // stopped or cut, which is tested first.
        if (now >= deadline) return true;
        auto left = std::chrono::duration_cast<std::chrono::microseconds>(deadline - now).count();
        ::usleep(static_cast<useconds_t>(std::min<long long>(left, kSliceMs * 1000)));
    }
    return false;
}

int CSimConnection::ReadRequest(SimRequest& req, std::string& strFirstLine, int nIdleTimeoutMs,
                                const std::vector<std::string>& rawPrefixes) {
    // Starts with what the last read left over, as a peer may send its next request early. If that
    // is not empty, the head's deadline starts now rather than at the next receive.
    std::string head = std::move(m_strPending);
    m_strPending.clear();
    bool firstChecked = false;
    char buf[4096];
    size_t end = std::string::npos;
    // Idle until the head's first byte; from then on one deadline for the
    // whole head and body, so a peer sending a byte now and then cannot hold
    // the connection for ever.
    using Clock = std::chrono::steady_clock;
    Clock::time_point headDeadline{};
    bool started = false;
    auto startHead = [&] {
        if (!started) headDeadline = Clock::now() + std::chrono::milliseconds(m_nHeadDeadlineMs);
        started = true;
    };
    if (!head.empty()) startHead();
    while (true) {
        if (!firstChecked) {
            size_t nl = head.find('\n');
            if (nl != std::string::npos) {
                // Only the first line is held against the prefixes, and only once it is complete.
                // On a match the bytes behind it go back to m_strPending, where the caller's Recv
                // finds them.
                firstChecked = true;
                std::string_view line(head.data(), nl + 1);
                for (const auto& prefix : rawPrefixes) {
                    if (line.substr(0, prefix.size()) == prefix) {
                        strFirstLine.assign(line);
                        m_strPending = head.substr(nl + 1);
                        return 2;
                    }
                }
            }
        }
        end = head.find("\r\n\r\n");
        if (end != std::string::npos) break;
        // Tested only after the search for the blank line, so a finished head may exceed the limit
        // by up to one 4096-byte read.
        if (head.size() > kMaxHead) {
            Send("HTTP/1.1 400 Bad Request\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
            return -1;
        }
        int n = RecvSocket(buf, sizeof buf,
                           started ? headDeadline : Clock::now() + std::chrono::milliseconds(nIdleTimeoutMs));
        if (n <= 0) return 0;
        startHead();
        head.append(buf, static_cast<size_t>(n));
    }
    m_strPending = head.substr(end + 4);
    // Keeps the CRLF of the last line but not the blank line, so every line in text ends in CRLF,
    // even the request line of a head without headers.
    std::string_view text(head.data(), end + 2);

    req = SimRequest{};
    req.nConnection = m_nId;
    size_t lineEnd = text.find("\r\n");
    std::string_view first = text.substr(0, lineEnd);
    // Splitting at the first and the last space keeps a target that itself contains spaces whole;
    // fewer than two spaces is malformed.
    size_t s1 = first.find(' ');
    size_t s2 = first.rfind(' ');
    if (s1 == std::string_view::npos || s2 == s1) {
        Send("HTTP/1.1 400 Bad Request\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
        return -1;
    }
    req.strMethod.assign(first.substr(0, s1));
    req.strTarget.assign(first.substr(s1 + 1, s2 - s1 - 1));
    req.strVersion.assign(first.substr(s2 + 1));
    // The target is split before decoding, so an encoded "%3F" in the path does not pass for the
    // start of the query.
    size_t q = req.strTarget.find('?');
    req.strPath = PercentDecode(req.strTarget.substr(0, q));
    if (q != std::string::npos) req.strQuery = PercentDecode(std::string_view(req.strTarget).substr(q + 1));

    size_t pos = lineEnd + 2;
    while (pos < text.size()) {
        size_t e = text.find("\r\n", pos);
        if (e == std::string_view::npos) e = text.size();
        std::string_view line = text.substr(pos, e - pos);
        pos = e + 2;
        size_t colon = line.find(':');
        if (colon == std::string_view::npos) continue;
        req.headers.emplace_back(std::string(Trim(line.substr(0, colon))), std::string(Trim(line.substr(colon + 1))));
    }
    // HTTP/1.1 stays open by default and other versions do not; a Connection header overrides this
    // only when its whole value is "close" or "keep-alive".
    req.bKeepAlive = req.strVersion == "HTTP/1.1";
    if (const std::string* c = req.Header("Connection")) {
        if (IEquals(*c, "close")) req.bKeepAlive = false;
        if (IEquals(*c, "keep-alive")) req.bKeepAlive = true;
    }
    if (const std::string* a = req.Header("Authorization")) {
        std::string_view v = *a;
        if (v.size() > 6 && IEquals(v.substr(0, 6), "Basic ")) {
            std::string creds = Base64Decode(Trim(v.substr(6)));
            // The first colon divides the two, so a password may contain colons; without one,
            // everything is the user name and the password stays empty.
            size_t c = creds.find(':');
            req.bHasCredentials = true;
            req.strAuthUser = creds.substr(0, c);
            if (c != std::string::npos) req.strAuthPassword = creds.substr(c + 1);
        }
    }
    // A GET carries no body; one that claims to is skipped so the next request
    // starts where it should.
    if (const std::string* cl = req.Header("Content-Length")) {
        // Text that is no number counts as 0, a request without body. A length below 0 or above
        // 1048576 ends with -1 and no reply.
        long long n = std::atoll(cl->c_str());
        if (n < 0 || n > 1 << 20) return -1;
        // From the socket: the bytes already pending are part of this body.
        while (static_cast<long long>(m_strPending.size()) < n) {
            int got = RecvSocket(buf, sizeof buf, headDeadline);
            if (got <= 0) return 0;
            m_strPending.append(buf, static_cast<size_t>(got));
        }
        // Drops just the body; what remains is the beginning of the next request.
        m_strPending.erase(0, static_cast<size_t>(n));
    }
    return 1;
}

std::string CSimConnection::Head(const SimReply& reply) {
    // Ends with the blank line and leaves the body to SendReply. The reply's own headers come
    // first, then the optional Content-Length and Connection lines.
    std::string out = "HTTP/1.1 " + std::to_string(reply.nStatus) + " " + reply.strReason + "\r\n";
    for (const auto& [k, v] : reply.headers) out += k + ": " + v + "\r\n";
    if (reply.bContentLength) out += "Content-Length: " + std::to_string(reply.body.size()) + "\r\n";
    if (reply.bClose) out += "Connection: close\r\n";
    out += "\r\n";
    return out;
}

bool CSimConnection::SendReply(const SimReply& reply) {
    std::string head = Head(reply);
    // One write for small replies keeps loopback round trips short.
    head.append(reinterpret_cast<const char*>(reply.body.data()), reply.body.size());
    return Send(head);
}
