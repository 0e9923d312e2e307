#include "dvr/EventWatchServer.h"

#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "dvr/EventStreamFramer.h"
#include "dvr/PendingEvent.h"
#include "platform/Socket.h"
#include "platform/Trace.h"

namespace {
constexpr auto kResolveKeep = std::chrono::seconds(60);
}

struct CEventWatchServer::Conn {
    int fd = -1;
    std::string strPeer;
    CEventStreamFramer framer{false};  // only "KAVEVENTS:" on this path
};

CEventWatchServer::CEventWatchServer(WatchServerOptions options, WatchRecordSink sink)
    : m_Options(std::move(options)), m_Sink(std::move(sink)) {
    if (!m_Sink)
        m_Sink = [](int nIndex, const std::string& field) {
            if (!AddEventReceived(nIndex, field, std::string())) TRACE("watch: no main dialog for a record\n");
        };
}

CEventWatchServer::~CEventWatchServer() { Close(); }

bool CEventWatchServer::Open(int nPort, std::string& strError) {
    Close();
    if (!m_Wake.IsValid()) {
        strError = "cannot make a wake descriptor";
        return false;
    }
    if (nPort < 0 || nPort > 65535) {  // 0: a free port (tests)
        strError = "port " + std::to_string(nPort) + " is out of range";
        return false;
    }
    int nErr = 0;
    int fd = ListenTcp(m_Options.strBindAddress, nPort, m_Options.nBacklog, nErr, strError);
    if (fd < 0) return false;
    m_fdListen = fd;
    m_nPort = LocalPort(fd);
    m_Wake.Clear();
    if (!m_Thread.Start([this] { Run(); })) {
        CloseSocket(m_fdListen);
        m_fdListen = -1;
        strError = "cannot start the watch thread";
        return false;
    }
    return true;
}

void CEventWatchServer::Close() {
    m_Thread.Stop([this] { m_Wake.Signal(); });
    if (m_fdListen >= 0) CloseSocket(m_fdListen);
    m_fdListen = -1;
    m_nPort = 0;
    std::lock_guard<std::mutex> lock(m_csStats);
    m_Stats.nOpen = 0;
}

void CEventWatchServer::SetUnitHosts(std::map<int, std::string> hosts) {
    std::lock_guard<std::mutex> lock(m_csUnits);
    m_UnitHosts = std::move(hosts);
    m_Resolved.clear();
}

CEventWatchServer::Stats CEventWatchServer::GetStats() const {
    std::lock_guard<std::mutex> lock(m_csStats);
    return m_Stats;
}

void CEventWatchServer::Run() {
    std::vector<Conn> conns;
    std::vector<pollfd> pfds;
    while (m_Thread.ShouldRun()) {
        pfds.clear();
        pfds.push_back({m_Wake.Fd(), POLLIN, 0});
        pfds.push_back({m_fdListen, POLLIN, 0});
        for (const auto& c : conns) pfds.push_back({c.fd, POLLIN, 0});
        int r = ::poll(pfds.data(), pfds.size(), 1000);
        if (r < 0 && errno != EINTR) {
            TRACE("watch: poll failed: %s\n", std::strerror(errno));
            break;
        }
        if (!m_Thread.ShouldRun()) break;
        if (r <= 0) continue;
        // Connections first (their indexes match pfds), then new ones.
        std::vector<Conn> kept;
        kept.reserve(conns.size());
        for (size_t i = 0; i < conns.size(); ++i) {
            bool keep = true;
            if (pfds[i + 2].revents) keep = Receive(conns[i]);
            if (keep) {
                kept.push_back(std::move(conns[i]));
            } else {
                CloseSocket(conns[i].fd);
            }
        }
        conns.swap(kept);
        if (pfds[1].revents & POLLIN) Accept(conns);
        std::lock_guard<std::mutex> lock(m_csStats);
        m_Stats.nOpen = conns.size();
    }
    for (auto& c : conns) CloseSocket(c.fd);
}

void CEventWatchServer::Accept(std::vector<Conn>& conns) {
    for (int n = 0; n < 64; ++n) {  // a few per pass, so one peer cannot starve the others
        sockaddr_storage ss{};
        socklen_t len = sizeof ss;
        int fd = ::accept4(m_fdListen, reinterpret_cast<sockaddr*>(&ss), &len, SOCK_NONBLOCK | SOCK_CLOEXEC);
        if (fd < 0) {
            if (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR)
                TRACE("watch: accept failed: %s\n", std::strerror(errno));
            return;
        }
        std::string peer = AddressText(reinterpret_cast<sockaddr*>(&ss));
        if (static_cast<int>(conns.size()) >= m_Options.nMaxConnections) {
            TRACE("watch: %s refused, %d connections open\n", peer.c_str(), m_Options.nMaxConnections);
            CloseSocket(fd);
            std::lock_guard<std::mutex> lock(m_csStats);
            ++m_Stats.nRefused;
            continue;
        }
        Conn c;
        c.fd = fd;
        c.strPeer = std::move(peer);
        conns.push_back(std::move(c));
        std::lock_guard<std::mutex> lock(m_csStats);
        ++m_Stats.nAccepted;
    }
}

bool CEventWatchServer::Receive(Conn& c) {
    char buf[2048];
    // Bounded per pass: a flooding peer yields to the others.
    for (int pass = 0; pass < 16; ++pass) {
        ssize_t n = ::recv(c.fd, buf, sizeof buf, 0);
        if (n < 0) {
            if (errno == EINTR) continue;
            if (errno == EAGAIN || errno == EWOULDBLOCK) return true;
            TRACE("watch: receive from %s failed: %s\n", c.strPeer.c_str(), std::strerror(errno));
            return false;
        }
        if (n == 0) {
            if (c.framer.Buffered() > 0) {
                TRACE("watch: %s closed inside a record\n", c.strPeer.c_str());
                std::lock_guard<std::mutex> lock(m_csStats);
                ++m_Stats.nCutShort;
            }
            return false;
        }
        c.framer.Append(buf, static_cast<size_t>(n));
        EventPacket pkt;
        for (EventFrame f; (f = c.framer.Next(pkt)) != EventFrame::NeedMore;) {
            if (f != EventFrame::Record) {
                TRACE("watch: bad record from %s dropped\n", c.strPeer.c_str());
                std::lock_guard<std::mutex> lock(m_csStats);
                ++m_Stats.nBadRecords;
                continue;
            }
            if (!PeerIsUnit(pkt.nIndex, c.strPeer)) {
                TRACE("watch: record for unit %d from %s dropped\n", pkt.nIndex, c.strPeer.c_str());
                std::lock_guard<std::mutex> lock(m_csStats);
                ++m_Stats.nWrongPeer;
                continue;
            }
            {
                std::lock_guard<std::mutex> lock(m_csStats);
                ++m_Stats.nRecords;
            }
            m_Sink(pkt.nIndex, pkt.strField);
        }
    }
    return true;
}

bool CEventWatchServer::PeerIsUnit(int nIndex, const std::string& strPeer) {
    std::string host;
    {
        std::lock_guard<std::mutex> lock(m_csUnits);
        auto it = m_UnitHosts.find(nIndex);
        if (it == m_UnitHosts.end()) return false;
        host = it->second;
        auto r = m_Resolved.find(host);
        if (r != m_Resolved.end() && std::chrono::steady_clock::now() - r->second.second < kResolveKeep) {
            for (const auto& a : r->second.first)
                if (a == strPeer) return true;
            return false;
        }
    }
    // Looked up outside the lock; literal addresses need no lookup.
    std::vector<std::string> addrs = ResolveHostAddresses(host);
    bool match = false;
    for (const auto& a : addrs) match = match || a == strPeer;
    std::lock_guard<std::mutex> lock(m_csUnits);
    m_Resolved[host] = {std::move(addrs), std::chrono::steady_clock::now()};
    return match;
}
