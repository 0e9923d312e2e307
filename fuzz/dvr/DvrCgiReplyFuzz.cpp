// The one-shot requests on arbitrary replies from a unit: a loopback server
// answers each request of the input with the next piece of it (pieces are
// split at "|||"); the first byte picks log-in, live model query or playback
// model query.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "dvr/DvrCgi.h"
#include "platform/Socket.h"

namespace {

// One thread takes connections one at a time, reads a request head, sends the next reply and
// closes. The mutex guards the reply list and its index, which the fuzzing thread replaces between
// inputs.
class CReplyServer {
public:
    CReplyServer() {
        int nErr = 0;
        std::string err;
        // Port 0 lets the system pick a free port, which LocalPort then reads back.
        m_fd = ListenTcp("127.0.0.1", 0, 16, nErr, err);
        if (m_fd < 0) std::abort();
        m_nPort = LocalPort(m_fd);
        // Started last, as Run needs the listening socket. The detached thread keeps using this
        // object, so it must never be destroyed.
        std::thread([this] { Run(); }).detach();
    }
    int Port() const { return m_nPort; }
    // The index goes back to zero under the same lock, so the next request gets the first new
    // piece.
    void SetReplies(std::vector<std::string> replies) {
        std::lock_guard<std::mutex> lock(m_cs);
        m_Replies = std::move(replies);
        m_nNext = 0;
    }

private:
    void Run() {
        for (;;) {
            int c = ::accept4(m_fd, nullptr, nullptr, SOCK_CLOEXEC);
            if (c < 0) continue;
            // The request head, then the reply, then the end of the connection.
            std::string head;
            char buf[2048];
            // The wait ends at the blank line, at 16384 bytes or more, after a second of silence,
            // or when the peer closes; a reply is sent in each case.
            while (head.find("\r\n\r\n") == std::string::npos && head.size() < 16384) {
                pollfd p{c, POLLIN, 0};
                if (::poll(&p, 1, 1000) <= 0) break;
                ssize_t n = ::recv(c, buf, sizeof buf, 0);
                if (n <= 0) break;
                head.append(buf, static_cast<size_t>(n));
            }
            std::string reply;
            {
                std::lock_guard<std::mutex> lock(m_cs);
                // Once the pieces run out the reply stays empty, and the client sees a connection
                // closed without data.
                if (m_nNext < m_Replies.size()) reply = m_Replies[m_nNext++];
            }
            ::send(c, reply.data(), reply.size(), MSG_NOSIGNAL);
            ::shutdown(c, SHUT_RDWR);
            ::close(c);
        }
    }
    int m_fd = -1;
    int m_nPort = 0;
    std::mutex m_cs;
    std::vector<std::string> m_Replies;
    size_t m_nNext = 0;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static CReplyServer* s_server = new CReplyServer;
    if (size < 1 || size > 64 * 1024) return 0;
    const int op = data[0] % 3;
    std::string rest(reinterpret_cast<const char*>(data + 1), size - 1);
    std::vector<std::string> replies;
    // There is always at least one piece, and pieces may be empty: "a|||b" gives "a" and "b",
    // while "|||" gives two empty replies.
    for (size_t pos = 0;;) {
        size_t cut = rest.find("|||", pos);
        replies.push_back(rest.substr(pos, cut == std::string::npos ? std::string::npos : cut - pos));
        if (cut == std::string::npos) break;
        pos = cut + 3;
    }
    s_server->SetReplies(std::move(replies));
    HttpOptions o = CDvrCgi::DefaultOptions();
    o.nConnectTimeoutMs = 1000;
    o.nTotalTimeoutMs = 2000;
    CDvrCgi cgi(o);
    const std::string base = MakeBaseAddress("127.0.0.1", s_server->Port());
    DvrModelState state;
    if (op == 0) {
        int r = cgi.Authenticate(base, "admin", "1234");
        if (r != URL_CONNECT_FAIL && r != URL_CONNECT_UNAUTHORIZED && r != URL_CONNECT_SUCCESS) std::abort();
    } else if (op == 1) {
        LiveUnitModel unit;
        unit.strHost = "127.0.0.1";
        unit.nPort = s_server->Port();
        // Bit 4 of the first byte makes the second argument 1 or 2: 0x01 gives 1, 0x10 gives 2,
        // and both select this branch.
        int r = cgi.LocalInitLive(unit, 1 + (data[0] >> 4 & 1), state);
        if (r == 1 && (unit.nVideoStandard < 0 || unit.nVideoStandard > 1)) std::abort();
    } else {
        int r = cgi.QueryModelAndMode("127.0.0.1", s_server->Port(), state);
        if (r == 1 && state.m_nVideoStandard != 0 && state.m_nVideoStandard != 1) std::abort();
    }
    // Checked whatever the request returned. Log-in is not passed the state, so its default
    // capacity must be 9 or 16 too.
    int cap = state.m_nChannelCapacity;
    if (cap != 9 && cap != 16) std::abort();
    return 0;
}
