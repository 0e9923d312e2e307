/*
 * Runs one simulated unit as a small HTTP server. Start() binds the listener, makes a wake pipe
 * and launches the accept thread, which gives each admitted connection its own thread in Serve().
 * That loop reads a request, logs it and hands it to the handler found in CSimRegistry; Reply()
 * sends an answer after bending it to the configured faults. Connection slots, configuration, log
 * and last fields are guarded by separate mutexes, so a thread holds one only for its own short
 * step. Stop() joins the threads before it closes the descriptors they poll.
 */
#include "tools/dvrsim/SimUnit.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <random>

#include "tools/dvrsim/SimRegistry.h"

CSimUnit::CSimUnit(SimUnitConfig config) : m_Config(std::move(config)) {}

// The threads captured this, so they must be joined before the members go. After an explicit
// Stop() the call returns at once.
CSimUnit::~CSimUnit() { Stop(); }

std::string CSimUnit::BaseAddress() const { return "http://" + m_Config.strAddress + ":" + std::to_string(m_nPort); }

bool CSimUnit::Start(std::string& strError) {
    if (m_bStarted) return true;
    bool v6 = m_Config.strAddress.find(':') != std::string::npos;
    m_fdListen = ::socket(v6 ? AF_INET6 : AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (m_fdListen < 0) {
        strError = std::string("socket: ") + std::strerror(errno);
        return false;
    }
    int one = 1;
    ::setsockopt(m_fdListen, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    sockaddr_storage ss{};
    socklen_t len = 0;
    if (v6) {
        auto* a = reinterpret_cast<sockaddr_in6*>(&ss);
        a->sin6_family = AF_INET6;
        a->sin6_port = htons(static_cast<uint16_t>(m_Config.nPort));
        if (::inet_pton(AF_INET6, m_Config.strAddress.c_str(), &a->sin6_addr) != 1) {
            strError = "bad address " + m_Config.strAddress;
            return false;
        }
        len = sizeof *a;
    } else {
        auto* a = reinterpret_cast<sockaddr_in*>(&ss);
        a->sin_family = AF_INET;
        a->sin_port = htons(static_cast<uint16_t>(m_Config.nPort));
        if (::inet_pton(AF_INET, m_Config.strAddress.c_str(), &a->sin_addr) != 1) {
            strError = "bad address " + m_Config.strAddress;
            return false;
        }
        len = sizeof *a;
    }
    if (::bind(m_fdListen, reinterpret_cast<sockaddr*>(&ss), len) != 0 || ::listen(m_fdListen, 64) != 0) {
        strError = m_Config.strAddress + ":" + std::to_string(m_Config.nPort) + ": " + std::strerror(errno);
        ::close(m_fdListen);
        m_fdListen = -1;
        return false;
    }
    // With a configured port of 0 the system picks a free one, so the real number is read back for
    // Port() and BaseAddress().
    len = sizeof ss;
    ::getsockname(m_fdListen, reinterpret_cast<sockaddr*>(&ss), &len);
    m_nPort = ntohs(v6 ? reinterpret_cast<sockaddr_in6*>(&ss)->sin6_port : reinterpret_cast<sockaddr_in*>(&ss)->sin_port);
    if (::pipe2(m_fdWake, O_CLOEXEC | O_NONBLOCK) != 0) {
        strError = "pipe failed";
        ::close(m_fdListen);
        m_fdListen = -1;
        return false;
    }
    // An earlier Stop() left this flag true. Unless it is cleared before the thread starts,
    // AcceptLoop() would leave at its first test.
    m_bStop = false;
    m_bStarted = true;
    m_AcceptThread = std::thread([this] { AcceptLoop(); });
    for (const auto& [name, module] : CSimRegistry::Get().Modules())
        if (module.onStart) module.onStart(*this);
    return true;
}

void CSimUnit::Stop() {
    if (!m_bStarted) return;
    for (const auto& [name, module] : CSimRegistry::Get().Modules())
        if (module.onStop) module.onStop(*this);
    m_bStop = true;
    char c = 1;
    // AcceptLoop() polls the other end of this pipe, so the byte ends its wait now and not at the
    // 500 ms time-out.
    [[maybe_unused]] ssize_t w = ::write(m_fdWake[1], &c, 1);
    m_cvLog.notify_all();
    if (m_AcceptThread.joinable()) m_AcceptThread.join();
    // The accept thread is joined by now, so no slot can be added. The list is moved out under the
    // mutex but joined without it, because a connection thread needs m_csConns to finish.
    std::list<std::unique_ptr<ConnSlot>> conns;
    {
        std::lock_guard<std::mutex> lock(m_csConns);
        conns.swap(m_conns);
    }
    for (auto& c : conns)
        if (c->thread.joinable()) c->thread.join();
    ::close(m_fdListen);
    ::close(m_fdWake[0]);
    ::close(m_fdWake[1]);
    m_fdListen = m_fdWake[0] = m_fdWake[1] = -1;
    m_bStarted = false;
}

void CSimUnit::AcceptLoop() {
    while (!Stopping()) {
        pollfd pfd[2] = {{m_fdListen, POLLIN, 0}, {m_fdWake[0], POLLIN, 0}};
        int r = ::poll(pfd, 2, 500);
        if (r < 0 && errno != EINTR) break;
        if (Stopping()) break;
        // A time-out, an interrupted poll or a wake byte alone brings nothing to accept; the loop
        // goes round and tests Stopping() again.
        if (r <= 0 || !(pfd[0].revents & POLLIN)) continue;
        int fd = ::accept4(m_fdListen, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0) continue;
        int one = 1;
        ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
        // Held until the new slot is in the list. The new thread takes the same mutex first, so it
        // cannot serve before its slot is listed.
        std::lock_guard<std::mutex> lock(m_csConns);
        for (auto it = m_conns.begin(); it != m_conns.end();) {
            if ((*it)->bDone) {
                (*it)->thread.join();
                it = m_conns.erase(it);
            } else {
                ++it;
            }
        }
        // Evicted connections no longer count, although their threads may still be ending, so
        // m_conns can briefly exceed the cap. With 64 live, a newcomer evicts one and brings the
        // count back to 64.
        size_t live = 0;
        for (const auto& c : m_conns) live += c->bEvicted ? 0 : 1;
        // Full: room is made by ending the connection idle the longest, so
        // slow or silent peers cannot lock every client out.
        if (live >= kMaxConnections && !EvictIdle()) {
            ::close(fd);
            continue;
        }
        uint64_t id = ++m_nConnections;
        auto slot = std::make_unique<ConnSlot>();
        // The slot is on the heap, so this pointer survives the move of the unique_ptr into the
        // list. The slot is freed only after its thread is joined.
        ConnSlot* raw = slot.get();
        slot->thread = std::thread([this, fd, id, raw] {
            CSimConnection conn(fd, id, m_bStop);
            conn.SetHeadDeadline(m_nHeadDeadlineMs.load());
            {
                std::lock_guard<std::mutex> lock(m_csConns);
                raw->pConn = &conn;
                if (raw->bEvicted) conn.Cut();
            }
            Serve(conn, *raw);
            {
                // pConn points at a local of this thread, so it is withdrawn under the mutex that
                // guards Cut() calls before conn goes out of scope.
                std::lock_guard<std::mutex> lock(m_csConns);
                raw->pConn = nullptr;
            }
            // Must stay the last step: AcceptLoop() joins finished threads while holding
            // m_csConns, so a thread that set this and then wanted the mutex would deadlock with
            // it.
            raw->bDone = true;
        });
        m_conns.push_back(std::move(slot));
    }
}

// The caller holds m_csConns. An empty waitingSince marks a slot that is inside a request or not
// yet waiting, and such a slot is passed over. Of waits begun at 5 s, 3 s and 9 s, the one from 3
// s is cut.
bool CSimUnit::EvictIdle() {
    ConnSlot* victim = nullptr;
    for (auto& c : m_conns) {
        if (c->bEvicted || c->bDone || c->waitingSince == std::chrono::steady_clock::time_point{}) continue;
        if (!victim || c->waitingSince < victim->waitingSince) victim = c.get();
    }
    if (!victim) return false;
    victim->bEvicted = true;
    if (victim->pConn) victim->pConn->Cut();
    ++m_nEvictions;
    return true;
}

void CSimUnit::Serve(CSimConnection& conn, ConnSlot& slot) {
    const CSimRegistry& reg = CSimRegistry::Get();
    while (!Stopping() && conn.IsOpen()) {
        SimRequest req;
        std::string first;
        {
            std::lock_guard<std::mutex> lock(m_csConns);
            slot.waitingSince = std::chrono::steady_clock::now();
        }
        int r = conn.ReadRequest(req, first, kIdleTimeoutMs, reg.RawPrefixes());
        {
            // Clearing the stamp takes the connection out of EvictIdle()'s choice while its
            // handler works.
            std::lock_guard<std::mutex> lock(m_csConns);
            slot.waitingSince = {};
        }
        // Result 2 means the first bytes matched a raw prefix. The raw handler takes over the
        // connection, which is not reused for HTTP afterwards and gets no log entry here.
        if (r == 2) {
            if (const SimRawHandler* h = reg.FindRaw(first)) (*h)(*this, first, conn);
            break;
        }
        if (r <= 0) break;
        // Logged before the handler runs, so a request whose reply is stalled or cut short still
        // shows up in the log.
        AddLog(req);
        if (const SimCgiHandler* h = reg.FindCgi(req.strPath, req.strQuery)) {
            (*h)(*this, req, conn);
        } else {
            SimReply reply;
            reply.nStatus = 404;
            reply.strReason = "Not Found";
            Reply(conn, req, std::move(reply));
        }
        if (!req.bKeepAlive) break;
    }
    conn.Close();
}

void CSimUnit::AddLog(const SimRequest& req) {
    SimLogEntry e;
    e.strTarget = req.strTarget;
    e.strPath = req.strPath;
    e.strQuery = req.strQuery;
    e.nConnection = req.nConnection;
    e.time = std::chrono::steady_clock::now();
    e.bCredentials = req.bHasCredentials;
    e.strAuthUser = req.strAuthUser;
    {
        std::lock_guard<std::mutex> lock(m_csLog);
        // Bounded: the oldest half goes when full, so the cost stays small per entry.
        if (m_log.size() >= kMaxLogEntries) m_log.erase(m_log.begin(), m_log.begin() + kMaxLogEntries / 2);
        m_log.push_back(std::move(e));
    }
    m_cvLog.notify_all();
}

SimFaults CSimUnit::Faults() const {
    std::lock_guard<std::mutex> lock(m_csConfig);
    return m_Config.faults;
}

// The callback runs under m_csConfig, which is not recursive: calling Faults() or Channel() from
// inside it would deadlock.
void CSimUnit::UpdateFaults(const std::function<void(SimFaults&)>& change) {
    std::lock_guard<std::mutex> lock(m_csConfig);
    change(m_Config.faults);
}

SimChannelConfig CSimUnit::Channel(int ch) const {
    std::lock_guard<std::mutex> lock(m_csConfig);
    // The mask keeps the index within 0 to 15: channel 17 reads entry 1, and -1 reads entry 15.
    return m_Config.channels[static_cast<size_t>(ch & 15)];
}

void CSimUnit::UpdateChannel(int ch, const std::function<void(SimChannelConfig&)>& change) {
    std::lock_guard<std::mutex> lock(m_csConfig);
    change(m_Config.channels[static_cast<size_t>(ch & 15)]);
}

std::vector<SimLogEntry> CSimUnit::Log() const {
    std::lock_guard<std::mutex> lock(m_csLog);
    return m_log;
}

void CSimUnit::ClearLog() {
    std::lock_guard<std::mutex> lock(m_csLog);
    m_log.clear();
}

size_t CSimUnit::CountLog(const std::function<bool(const SimLogEntry&)>& pred) const {
    std::lock_guard<std::mutex> lock(m_csLog);
    size_t n = 0;
    for (const auto& e : m_log)
        if (pred(e)) ++n;
    return n;
}

bool CSimUnit::WaitForLog(const std::function<bool(const std::vector<SimLogEntry>&)>& pred,
                          std::chrono::milliseconds timeout) const {
    std::unique_lock<std::mutex> lock(m_csLog);
    // Stopping ends the wait too, and the result is then false even if pred holds. pred runs under
    // m_csLog, so it must use the vector it is given and not call Log().
    return m_cvLog.wait_for(lock, timeout, [&] { return pred(m_log) || m_bStop.load(); }) && !m_bStop.load();
}

void CSimUnit::Reply(CSimConnection& conn, const SimRequest& req, SimReply reply) {
    SimFaults f = Faults();
    bool hit = f.strMatch.empty() || req.strTarget.find(f.strMatch) != std::string::npos;
    if (!req.bKeepAlive) reply.bClose = true;
    if (hit && f.nStallMs != 0) {
        // Counts matching replies across changes of the faults. With nStallCount 2 the first two
        // stall and the third goes straight out; a negative count stalls them all.
        int n = ++m_nStalled;
        if (f.nStallCount < 0 || n <= f.nStallCount) {
            if (f.nStallMs > 0) {
                if (!conn.Sleep(f.nStallMs)) return;
            } else {
                // Until the fault is switched off or the server stops.
                while (Faults().nStallMs < 0)
                    if (!conn.Sleep(20)) return;
            }
        }
    }
    if (hit && f.nOversizedHeaders > 0) reply.Add("X-Filler", std::string(static_cast<size_t>(f.nOversizedHeaders), 'x'));
    if (hit && !reply.body.empty()) {
        // Cuts the body or pads it with zeros: for a 100-byte body, 40 keeps the first 40 bytes
        // and 150 adds 50 zeros. This precedes the garbage step, so the padding is overwritten as
        // well.
        if (f.nContentLength >= 0) reply.body.resize(static_cast<size_t>(f.nContentLength), 0);
        if (f.bGarbageBody) {
            // Seeded from the live field count, so the same count and body length give the same
            // garbage.
            std::minstd_rand rng(static_cast<unsigned>(m_nLiveFields.load()) + 1);
            for (auto& b : reply.body) b = static_cast<uint8_t>(rng());
        }
        if (f.bCloseMidBody) {
            // The head is built from the whole body but only half follows: 500 bytes of a
            // 1001-byte body.
            std::string head = CSimConnection::Head(reply);
            conn.Send(head);
            conn.Send(reply.body.data(), reply.body.size() / 2);
            conn.Close();
            return;
        }
    }
    if (!conn.SendReply(reply) || reply.bClose) conn.Close();
}

void CSimUnit::SetLastLiveField(int ch, const std::vector<uint8_t>& field) {
    std::lock_guard<std::mutex> lock(m_csLastField);
    m_lastField[static_cast<size_t>(ch & 15)] = field;
}

std::vector<uint8_t> CSimUnit::LastLiveField(int ch) const {
    std::lock_guard<std::mutex> lock(m_csLastField);
    return m_lastField[static_cast<size_t>(ch & 15)];
}
