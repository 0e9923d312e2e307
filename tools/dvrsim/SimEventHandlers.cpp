// The event channel, WatchOn/WatchOff and the reports to a client's watch port.
#include <arpa/inet.h>
#include <poll.h>
#include <sys/socket.h>

#include <cerrno>

#include <cstdio>
#include <ctime>
#include <thread>

#include "platform/Socket.h"
#include "tools/dvrsim/SimEvents.h"
#include "tools/dvrsim/SimRegistry.h"
#include "tools/dvrsim/SimUnit.h"

namespace {

// Runs the unit's event side around one CSimEventState per unit, whose mutex guards all its data
// and whose condition variable wakes the waiting calls. Send and CloseChannel only queue actions;
// the OnEventChannel loop of the newest open connection takes them one by one, carries them out
// and confirms each with ActionDone. OnWatch logs watch requests and keeps the target list, and
// Report connects back to those targets. With event_interval_ms set, open channels also send
// motion records on their own, and a thread between StartReports and StopReports does the same for
// the watch ports.
constexpr const char* kSearch = "/cgi-bin/nph-cgi-search";

bool IsLoopback(const std::string& addr) {
    in_addr a4{};
    if (::inet_pton(AF_INET, addr.c_str(), &a4) == 1) return (ntohl(a4.s_addr) >> 24) == 127;
    return addr == "::1";
}

}  // namespace

std::string SimEventRecord(int nIndex, int nYear, int nMonth, int nDay, int nHour, int nMinute, int nSecond,
                           int nCode, int nParameter, bool bZem) {
    // Eight values of two hex digits and the terminator fill 17 characters; the masks keep each
    // value at two digits. 5 March 2024, 14:30:00, code 7, parameter 2, index 0 gives
    // "KAVEVENTS:0:7C03050E1E000702", the year being 2024 - 1900 = 124 = 0x7C.
    char field[17];
    std::snprintf(field, sizeof field, "%02X%02X%02X%02X%02X%02X%02X%02X", (nYear - 1900) & 0xFF, nMonth & 0xFF,
                  nDay & 0xFF, nHour & 0xFF, nMinute & 0xFF, nSecond & 0xFF, nCode & 0xFF, nParameter & 0xFF);
    return std::string(bZem ? "ZEMEVENTS:" : "KAVEVENTS:") + std::to_string(nIndex) + ":" + field;
}

CSimEventState::~CSimEventState() { CloseReports(); }

// Returns once the bytes are queued; the delay is spent later, in the channel's loop. notify_all
// is needed because waits for different conditions share m_cv.
void CSimEventState::Send(std::string bytes, int nDelayMs) {
    std::lock_guard<std::mutex> lock(m_cs);
    m_queue.push_back({std::move(bytes), nDelayMs, false});
    m_cv.notify_all();
}

void CSimEventState::CloseChannel() {
    std::lock_guard<std::mutex> lock(m_cs);
    // The close is queued like a write, so what was queued before it goes out first.
    m_queue.push_back({{}, 0, true});
    m_cv.notify_all();
}

// An action a channel has already taken is not recalled, but a queued close is dropped along with
// the writes.
void CSimEventState::ClearQueue() {
    std::lock_guard<std::mutex> lock(m_cs);
    m_queue.clear();
    m_cv.notify_all();
}

int CSimEventState::ChannelRequests() const {
    std::lock_guard<std::mutex> lock(m_cs);
    return m_nRequests;
}

int CSimEventState::OpenChannels() const {
    std::lock_guard<std::mutex> lock(m_cs);
    return static_cast<int>(m_open.size());
}

bool CSimEventState::WaitForChannelRequests(int n, std::chrono::milliseconds timeout) const {
    std::unique_lock<std::mutex> lock(m_cs);
    return m_cv.wait_for(lock, timeout, [&] { return m_nRequests >= n; });
}

bool CSimEventState::WaitForOpenChannels(int n, std::chrono::milliseconds timeout) const {
    std::unique_lock<std::mutex> lock(m_cs);
    // Tests for equality, so it can also wait for channels to end, for example with n = 0.
    return m_cv.wait_for(lock, timeout, [&] { return static_cast<int>(m_open.size()) == n; });
}

bool CSimEventState::WaitForQueueSent(std::chrono::milliseconds timeout) const {
    std::unique_lock<std::mutex> lock(m_cs);
    // A taken action has left the queue but may still be waiting or writing, hence the in-flight
    // count. True means that everything was handled, not that it arrived: a failed write or
    // ClearQueue also satisfies it.
    return m_cv.wait_for(lock, timeout, [&] { return m_queue.empty() && m_nInFlight == 0; });
}

void CSimEventState::SetWatchOnAnswer(std::string code) {
    std::lock_guard<std::mutex> lock(m_cs);
    m_strWatchOnAnswer = std::move(code);
}

std::string CSimEventState::WatchOnAnswer() const {
    std::lock_guard<std::mutex> lock(m_cs);
    return m_strWatchOnAnswer;
}

std::vector<SimWatchRequest> CSimEventState::WatchRequests() const {
    std::lock_guard<std::mutex> lock(m_cs);
    return m_watchLog;
}

bool CSimEventState::WaitForWatchRequests(size_t n, std::chrono::milliseconds timeout) const {
    std::unique_lock<std::mutex> lock(m_cs);
    return m_cv.wait_for(lock, timeout, [&] { return m_watchLog.size() >= n; });
}

std::vector<SimWatchRequest> CSimEventState::WatchTargets() const {
    std::lock_guard<std::mutex> lock(m_cs);
    std::vector<SimWatchRequest> out;
    for (const auto& t : m_targets) out.push_back(t.req);
    return out;
}

// Every request passed in is logged, applied or not. An applied one first removes the target with
// the same address and port, so a repeated WatchOn replaces the old entry and its connection
// instead of adding a second.
void CSimEventState::AddWatchRequest(const SimWatchRequest& req, bool bApply) {
    std::lock_guard<std::mutex> lock(m_cs);
    m_watchLog.push_back(req);
    if (!bApply) {
        m_cv.notify_all();
        return;
    }
    for (auto it = m_targets.begin(); it != m_targets.end();) {
        if (it->req.strAddress == req.strAddress && it->req.nPort == req.nPort) {
            CloseSocket(it->fd);
            it = m_targets.erase(it);
        } else {
            ++it;
        }
    }
    if (req.bOn) m_targets.push_back({req, -1});
    m_cv.notify_all();
}

// The lock is held through connecting and sending, so no other call can erase a target or close
// its socket meanwhile. Connections stay open between reports.
int CSimEventState::Report(const std::string& bytes) {
    std::lock_guard<std::mutex> lock(m_cs);
    int reached = 0;
    for (auto& t : m_targets) {
        // A test tool: it connects to loopback only, whatever a request names.
        if (!IsLoopback(t.req.strAddress)) continue;
        if (t.fd < 0) {
            int err = 0;
            t.fd = ConnectTcp(t.req.strAddress, t.req.nPort, 2000, -1, err);
            if (t.fd < 0) continue;
        }
        if (SendAll(t.fd, bytes.data(), bytes.size(), 2000, -1)) {
            ++reached;
        } else {
            // The bytes are lost for this target, but with fd back at -1 the next report connects
            // again.
            CloseSocket(t.fd);
            t.fd = -1;
        }
    }
    return reached;
}

void CSimEventState::CloseReports() {
    std::lock_guard<std::mutex> lock(m_cs);
    for (auto& t : m_targets) {
        CloseSocket(t.fd);
        t.fd = -1;
    }
}

void CSimEventState::OpenChannel(uint64_t nChannel) {
    std::lock_guard<std::mutex> lock(m_cs);
    // Counts requests and never goes down, whereas m_open holds just the channels open now.
    ++m_nRequests;
    m_open.insert(nChannel);
    m_cv.notify_all();
}

void CSimEventState::ChannelEnded(uint64_t nChannel) {
    std::lock_guard<std::mutex> lock(m_cs);
    m_open.erase(nChannel);
    m_cv.notify_all();
}

bool CSimEventState::TakeAction(uint64_t nChannel, Action& out, std::chrono::milliseconds wait) {
    std::unique_lock<std::mutex> lock(m_cs);
    // The set is sorted, so its last element is the highest id, the newest channel. When that one
    // ends, the next highest takes over the queue.
    bool got = m_cv.wait_for(lock, wait, [&] { return !m_open.empty() && nChannel == *m_open.rbegin() && !m_queue.empty(); });
    if (!got) return false;
    out = std::move(m_queue.front());
    m_queue.pop_front();
    // Raised under the same lock as the pop, so WaitForQueueSent cannot see an empty queue and a
    // zero count in between.
    ++m_nInFlight;
    return true;
}

// Must follow each successful TakeAction, even when the write failed; otherwise WaitForQueueSent
// can only time out.
void CSimEventState::ActionDone() {
    std::lock_guard<std::mutex> lock(m_cs);
    --m_nInFlight;
    m_cv.notify_all();
}

namespace {

std::string MotionRecord(int nIndex, uint32_t n) {
    std::time_t now = std::time(nullptr);
    std::tm tm{};
    localtime_r(&now, &tm);
    // tm counts years from 1900 and months from 0. The parameter cycles through 0, 1, 2, 3 as n
    // grows.
    return SimEventRecord(nIndex, tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec, 7,
                          static_cast<int>(n % 4));
}

int ExtraInt(const CSimUnit& unit, const char* key, int def) {
    auto it = unit.Config().extra.find(key);
    if (it == unit.Config().extra.end()) return def;
    try {
        // stoi stops at the first non-digit, so "5000ms" gives 5000; text without a leading number
        // or too large for an int throws and gives def.
        return std::stoi(it->second);
    } catch (...) {
        return def;
    }
}

void OnEventChannel(CSimUnit& unit, const std::string&, CSimConnection& conn) {
    CSimEventState& st = unit.State<CSimEventState>();
    uint64_t id = conn.Id();
    st.OpenChannel(id);
    int interval = ExtraInt(unit, "event_interval_ms", 0);
    auto next = std::chrono::steady_clock::now() + std::chrono::milliseconds(interval);
    uint32_t sent = 0;
    char buf[256];
    while (!conn.Stopping() && conn.IsOpen()) {
        CSimEventState::Action a;
        // This wait of up to 20 ms is also what paces the loop, since the poll below returns at
        // once.
        if (st.TakeAction(id, a, std::chrono::milliseconds(20))) {
            bool ok = true;
            if (a.nDelayMs > 0) ok = conn.Sleep(a.nDelayMs);
            if (ok && a.bClose) conn.Close();
            else if (ok && !a.bytes.empty()) ok = conn.Send(a.bytes);
            st.ActionDone();
            if (!ok) break;
            // Queued actions go first; motion records and the check for a closed client wait until
            // none is ready.
            continue;
        }
        if (interval > 0 && std::chrono::steady_clock::now() >= next) {
            // Steps from the planned time, not from now, so the rhythm does not drift; after a
            // long delay the overdue records follow one after another.
            next += std::chrono::milliseconds(interval);
            if (!conn.Send(MotionRecord(ExtraInt(unit, "event_index", 0), sent++))) break;
        }
        // The client closing its side ends the channel; anything it sends is ignored.
        pollfd p{conn.Fd(), POLLIN, 0};
        if (::poll(&p, 1, 0) > 0) {
            if (p.revents & (POLLERR | POLLHUP | POLLNVAL)) break;
            ssize_t n = ::recv(conn.Fd(), buf, sizeof buf, MSG_DONTWAIT);
            // Zero bytes mean that the client closed its side; EAGAIN and EINTR only mean that
            // there is nothing to read now.
            if (n == 0 || (n < 0 && errno != EAGAIN && errno != EINTR)) break;
        }
    }
    // Closed before it is reported as ended, so whoever waits for the open count to drop finds the
    // connection already closed.
    conn.Close();
    st.ChannelEnded(id);
}

// "WatchOn:<address>:<port>:<index>" and "WatchOff:<address>:<port>".
bool ParseWatch(const std::string& query, bool bOn, SimWatchRequest& out) {
    std::string rest = query.substr(bOn ? 8 : 9);
    size_t a = rest.find(':');
    if (a == std::string::npos) return false;
    out.bOn = bOn;
    out.strAddress = rest.substr(0, a);
    std::string tail = rest.substr(a + 1);
    try {
        size_t used = 0;
        out.nPort = std::stoi(tail, &used);
        if (bOn) {
            // used is where the port's digits ended. WatchOn needs ':' and an index there; for
            // WatchOff, text after the port is ignored.
            if (used >= tail.size() || tail[used] != ':') return false;
            out.nIndex = std::stoi(tail.substr(used + 1));
        }
    } catch (...) {
        return false;
    }
    return out.nPort > 0 && out.nPort <= 65535;
}

void OnWatch(CSimUnit& unit, const SimRequest& req, CSimConnection& conn, bool bOn) {
    CSimEventState& st = unit.State<CSimEventState>();
    SimWatchRequest w;
    // A malformed request is refused before it reaches the log, so WaitForWatchRequests does not
    // count it.
    if (!ParseWatch(req.strQuery, bOn, w)) return unit.Reply(conn, req, MakeRetReply("-1"));
    std::string answer = bOn ? st.WatchOnAnswer() : "ok";
    // A refused WatchOn is logged but sets up no reports.
    st.AddWatchRequest(w, answer == "ok");
    if (answer.empty()) {
        SimReply r;
        r.Add("Server", "dvrsim");
        return unit.Reply(conn, req, std::move(r));
    }
    unit.Reply(conn, req, MakeRetReply(answer));
}

// The demo's periodic reports to the watch ports.
struct ReportTicker {
    // cs guards bStop, and cv lets StopReports end the thread's wait early.
    std::thread thread;
    std::mutex cs;
    std::condition_variable cv;
    bool bStop = false;
};

void StartReports(CSimUnit& unit) {
    int interval = ExtraInt(unit, "event_interval_ms", 0);
    if (interval <= 0) return;
    ReportTicker& t = unit.State<ReportTicker>();
    // Cleared so that reports can start again after a stop.
    t.bStop = false;
    // The thread uses unit and t by reference, so both must outlive it; StopReports joins it.
    t.thread = std::thread([&unit, &t, interval] {
        uint32_t n = 0;
        std::unique_lock<std::mutex> lock(t.cs);
        // wait_for gives false on a timeout, which is the moment to report, and true once bStop is
        // set. The first report thus comes one interval after the start.
        while (!t.cv.wait_for(lock, std::chrono::milliseconds(interval), [&] { return t.bStop; })) {
            // Released while reporting, so StopReports can set bStop without waiting for the
            // network.
            lock.unlock();
            CSimEventState& st = unit.State<CSimEventState>();
            for (const auto& target : st.WatchTargets()) st.Report(MotionRecord(target.nIndex, n));
            ++n;
            lock.lock();
        }
    });
}

void StopReports(CSimUnit& unit) {
    if (ExtraInt(unit, "event_interval_ms", 0) > 0) {
        ReportTicker& t = unit.State<ReportTicker>();
        {
            std::lock_guard<std::mutex> lock(t.cs);
            t.bStop = true;
        }
        t.cv.notify_all();
        // The thread must be finished before CloseReports below, or a last report could open the
        // connections again.
        if (t.thread.joinable()) t.thread.join();
    }
    unit.State<CSimEventState>().CloseReports();
}

// ParseWatch relies on the colon being part of these words, as its fixed lengths include it.
SimRegistrar s_reg([](CSimRegistry& r) {
    r.AddRaw("CONN_EVENT", &OnEventChannel);
    r.AddCgi(kSearch, "WatchOn:", [](CSimUnit& u, const SimRequest& q, CSimConnection& c) { OnWatch(u, q, c, true); });
    r.AddCgi(kSearch, "WatchOff:", [](CSimUnit& u, const SimRequest& q, CSimConnection& c) { OnWatch(u, q, c, false); });
    r.AddModule("events", {&StartReports, &StopReports});
});

}  // namespace
