/*
 * Takes connections from the address book's units, cuts their bytes into event records and passes
 * a record to the sink when the peer's address belongs to the unit the record names. Open starts
 * the loop thread and Close ends it; Run, with Accept, Shed and Receive below it, works on that
 * thread, which alone holds the connection list and so needs no lock for it. The unit hosts with
 * their looked-up addresses and the counters are shared between threads, each group under its own
 * mutex. Until SetUnitHosts has filled the table, a new peer is closed as soon as it is accepted.
 */
#include "dvr/EventWatchServer.h"

#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <fcntl.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "dvr/EventStreamFramer.h"
#include "dvr/PendingEvent.h"
#include "platform/DescriptorLimit.h"
#include "platform/Socket.h"
#include "platform/Trace.h"

namespace {
// Lookups run on the loop thread, so a result serves for 60 seconds instead of costing a lookup
// per record. A changed address behind a host name is noticed after that time at the latest.
constexpr auto kResolveKeep = std::chrono::seconds(60);
constexpr auto kShedPause = std::chrono::milliseconds(100);
// Descriptors left for everything else the process opens (files, streams),
// at least this many and at least a quarter of the limit.
constexpr int kReservedDescriptors = 128;
using Clock = std::chrono::steady_clock;
}

// The struct does not close its descriptor: whoever drops a Conn from the list has to close fd
// first. strPeer is kept as text because it is compared with the looked-up addresses as text.
struct CEventWatchServer::Conn {
    int fd = -1;
    std::string strPeer;
    Clock::time_point lastData;
    CEventStreamFramer framer{false};  // only "KAVEVENTS:" on this path
};

CEventWatchServer::CEventWatchServer(WatchServerOptions options, WatchRecordSink sink)
    : m_Options(std::move(options)), m_Sink(std::move(sink)) {
    // Receive calls the sink without testing it, and calling an empty std::function throws.
    if (!m_Sink)
        m_Sink = [](int nIndex, const std::string& field) {
            if (!AddEventReceived(nIndex, field, std::string())) TRACE("watch: no main dialog for a record\n");
        };
}

CEventWatchServer::~CEventWatchServer() { Close(); }

bool CEventWatchServer::Open(int nPort, std::string& strError) {
    // Ends an earlier run first, so a second Open moves the server to another port and the members
    // below change while no loop thread reads them.
    Close();
    if (!m_Wake.IsValid()) {
        strError = "cannot make a wake descriptor";
        return false;
    }
    if (nPort < 0 || nPort > 65535) {  // 0: a free port (tests)
        strError = "port " + std::to_string(nPort) + " is out of range";
        return false;
    }
    // With a limit of 1024 descriptors, max(128, 256) = 256 are reserved and 768 connections
    // remain, fewer than the default option of 1024. With a limit of 100 the difference is
    // negative and the outer max leaves one connection.
    const int limit = RaiseDescriptorLimit();
    m_nMaxConnections =
        std::max(1, std::min(m_Options.nMaxConnections, limit - std::max(kReservedDescriptors, limit / 4)));
    int nErr = 0;
    int fd = ListenTcp(m_Options.strBindAddress, nPort, m_Options.nBacklog, nErr, strError);
    if (fd < 0) return false;
    m_fdListen = fd;
    // Opened in advance, because once descriptors have run out it could not be had any more.
    m_fdSpare = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
    // A pause left from an earlier run must not hold up the new listener.
    m_AcceptResume = {};
    // Read back from the socket, since for port 0 the system picks the number.
    m_nPort = LocalPort(fd);
    // Close may have signalled it to stop the previous thread. Run does not clear it, so left set
    // it would make every poll return at once.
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
    // The thread has to be gone before the descriptors are closed, or it could poll or accept on a
    // number the process has meanwhile reused. The signal ends a poll that might otherwise wait
    // about a second.
    m_Thread.Stop([this] { m_Wake.Signal(); });
    if (m_fdListen >= 0) CloseSocket(m_fdListen);
    if (m_fdSpare >= 0) ::close(m_fdSpare);
    m_fdListen = m_fdSpare = -1;
    m_nPort = 0;
    std::lock_guard<std::mutex> lock(m_csStats);
    m_Stats.nOpen = 0;
}

// Dropping the cached addresses makes the next check look the hosts up again. Connections already
// open stay open, but their later records are checked against the new table.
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
    // At least 1 ms: with 0, each connection without data in a pass would count as idle at once.
    const auto idle = std::chrono::milliseconds(std::max(1, m_Options.nIdleTimeoutMs));
    while (m_Thread.ShouldRun()) {
        Clock::time_point now = Clock::now();
        // The poll ends in time for the next idle connection and the end of an accept pause.
        Clock::time_point until = now + std::chrono::seconds(1);
        for (const auto& c : conns) until = std::min(until, c.lastData + idle);
        const bool pausing = now < m_AcceptResume;
        if (pausing) until = std::min(until, m_AcceptResume);
        pfds.clear();
        pfds.push_back({m_Wake.Fd(), POLLIN, 0});
        // poll ignores a negative descriptor but keeps its entry, so during a pause connection i
        // is still found at pfds[i + 2].
        pfds.push_back({pausing ? -1 : m_fdListen, POLLIN, 0});
        for (const auto& c : conns) pfds.push_back({c.fd, POLLIN, 0});
        // The cast cuts fractions off, so 0.4 ms left would become 0 and the loop would spin up to
        // the deadline; the added 1 makes it wait 1 ms. A deadline already past is raised to 0
        // below, as a negative time-out means waiting without end.
        auto wait = std::chrono::duration_cast<std::chrono::milliseconds>(until - now).count() + 1;
        int r = ::poll(pfds.data(), pfds.size(), static_cast<int>(std::max<long long>(wait, 0)));
        if (r < 0 && errno != EINTR) {
            TRACE("watch: poll failed: %s\n", std::strerror(errno));
            break;
        }
        if (!m_Thread.ShouldRun()) break;
        if (r < 0) continue;
        now = Clock::now();
        // Connections first (their indexes match pfds), then new ones.
        std::vector<Conn> kept;
        kept.reserve(conns.size());
        for (size_t i = 0; i < conns.size(); ++i) {
            bool keep = true;
            // Hang-up and error flags count too: the recv in Receive then reports the end or the
            // error and the connection is dropped.
            if (pfds[i + 2].revents) {
                conns[i].lastData = now;
                keep = Receive(conns[i]);
            } else if (now - conns[i].lastData >= idle) {
                TRACE("watch: %s sent nothing for a while, closed\n", conns[i].strPeer.c_str());
                std::lock_guard<std::mutex> lock(m_csStats);
                ++m_Stats.nIdleClosed;
                keep = false;
            }
            if (keep) {
                kept.push_back(std::move(conns[i]));
            } else {
                CloseSocket(conns[i].fd);
            }
        }
        conns.swap(kept);
        // After the pass over the connections, so places freed in it already count as free for the
        // caps.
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
        // Non-blocking, because Receive reads until EAGAIN; a blocking socket would stop the one
        // thread that serves everybody.
        int fd = ::accept4(m_fdListen, reinterpret_cast<sockaddr*>(&ss), &len, SOCK_NONBLOCK | SOCK_CLOEXEC);
        if (fd < 0) {
            // The pending connection keeps the listener readable: without
            // shedding it the loop would spin.
            if (errno == EMFILE || errno == ENFILE || errno == ENOBUFS || errno == ENOMEM) {
                Shed();
            } else if (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR) {
                TRACE("watch: accept failed: %s\n", std::strerror(errno));
            }
            return;
        }
        std::string peer = AddressText(reinterpret_cast<sockaddr*>(&ss));
        // Only units report here: any other host is closed before it can
        // hold a connection.
        if (!PeerIsAnyUnit(peer)) {
            TRACE("watch: %s is no unit, closed\n", peer.c_str());
            CloseSocket(fd);
            std::lock_guard<std::mutex> lock(m_csStats);
            ++m_Stats.nNotAUnit;
            continue;
        }
        int fromPeer = 0;
        for (const Conn& o : conns) fromPeer += o.strPeer == peer ? 1 : 0;
        // With the default of 8 per address, a ninth connection is closed while the first eight
        // stay. Units behind one address share that number.
        if (static_cast<int>(conns.size()) >= m_nMaxConnections || fromPeer >= m_Options.nMaxPerPeer) {
            TRACE("watch: %s refused, %d connections open, %d of them its own\n", peer.c_str(),
                  static_cast<int>(conns.size()), fromPeer);
            CloseSocket(fd);
            std::lock_guard<std::mutex> lock(m_csStats);
            ++m_Stats.nRefused;
            continue;
        }
        Conn c;
        c.fd = fd;
        c.strPeer = std::move(peer);
        c.lastData = Clock::now();
        conns.push_back(std::move(c));
        std::lock_guard<std::mutex> lock(m_csStats);
        ++m_Stats.nAccepted;
    }
}

void CEventWatchServer::Shed() {
    // Set in every case: a freed descriptor does not cure ENOBUFS or ENOMEM, and the pause keeps
    // Run from polling the still readable listener in a tight loop.
    m_AcceptResume = Clock::now() + kShedPause;
    if (m_fdSpare >= 0) {
        ::close(m_fdSpare);
        int fd = ::accept4(m_fdListen, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd >= 0) CloseSocket(fd);
        m_fdSpare = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
        // Nothing was waiting any more, so nothing is counted as shed.
        if (fd < 0) return;
    }
    TRACE("watch: out of descriptors, a connection was closed unread\n");
    std::lock_guard<std::mutex> lock(m_csStats);
    ++m_Stats.nShed;
}

// Reads at most 16 times 2048 bytes, 32 KB, per call. What is left stays in the socket, and the
// next poll reports it again.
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
            // Bytes still in the framer at the end of the stream are a record whose rest will not
            // come.
            if (c.framer.Buffered() > 0) {
                TRACE("watch: %s closed inside a record\n", c.strPeer.c_str());
                std::lock_guard<std::mutex> lock(m_csStats);
                ++m_Stats.nCutShort;
            }
            return false;
        }
        c.framer.Append(buf, static_cast<size_t>(n));
        EventPacket pkt;
        // One read may hold several records or only a part of one, so the framer is asked until it
        // needs more; the unfinished part waits in it for the next read. A bad record is skipped
        // without ending the connection.
        for (EventFrame f; (f = c.framer.Next(pkt)) != EventFrame::NeedMore;) {
            if (f != EventFrame::Record) {
                TRACE("watch: bad record from %s dropped\n", c.strPeer.c_str());
                std::lock_guard<std::mutex> lock(m_csStats);
                ++m_Stats.nBadRecords;
                continue;
            }
            // Checked for each record, since the check at accept only shows that the peer is some
            // unit, not the one this index names.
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
            // Called with no lock held, but on the loop thread: a slow sink delays all
            // connections.
            m_Sink(pkt.nIndex, pkt.strField);
        }
    }
    return true;
}

std::vector<std::string> CEventWatchServer::HostAddresses(const std::string& host) {
    {
        std::lock_guard<std::mutex> lock(m_csUnits);
        auto r = m_Resolved.find(host);
        if (r != m_Resolved.end() && Clock::now() - r->second.second < kResolveKeep) return r->second.first;
    }
    // Looked up outside the lock; literal addresses need no lookup.
    std::vector<std::string> addrs = ResolveHostAddresses(host);
    std::lock_guard<std::mutex> lock(m_csUnits);
    // An empty result is kept as well, so a name that does not resolve is not looked up again for
    // each record.
    m_Resolved[host] = {addrs, Clock::now()};
    return addrs;
}

bool CEventWatchServer::PeerIsUnit(int nIndex, const std::string& strPeer) {
    std::string host;
    {
        // The host is copied out and the lock released, because HostAddresses takes the same mutex
        // and would otherwise deadlock.
        std::lock_guard<std::mutex> lock(m_csUnits);
        auto it = m_UnitHosts.find(nIndex);
        if (it == m_UnitHosts.end()) return false;
        host = it->second;
    }
    for (const auto& a : HostAddresses(host))
        if (a == strPeer) return true;
    return false;
}

bool CEventWatchServer::PeerIsAnyUnit(const std::string& strPeer) {
    std::vector<std::string> hosts;
    {
        std::lock_guard<std::mutex> lock(m_csUnits);
        for (const auto& [index, host] : m_UnitHosts) hosts.push_back(host);
    }
    // Units that share a host are looked up once: three units on one host name make one call.
    std::sort(hosts.begin(), hosts.end());
    hosts.erase(std::unique(hosts.begin(), hosts.end()), hosts.end());
    for (const auto& host : hosts)
        for (const auto& a : HostAddresses(host))
            if (a == strPeer) return true;
    return false;
}
