/*
 * Opens one TCP connection per watched unit, asks the unit for events and keeps a thread per
 * connection reading them until it is closed, given up or stopped. WatchConnectUnit builds the
 * connection and hands it to Receive, which passes the bytes through the framer to the record sink
 * and calls Reconnect after a failure. A receive thread leaves through EndChannel, which closes
 * the socket. A close from outside marks the record and wakes its thread. m_csWatchParam guards
 * the table and descriptors, m_csThreads the thread list, and the two are not held together.
 */
#include "dvr/EventChannels.h"

#include <poll.h>
#include <sys/socket.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <thread>

#include "dvr/EventStreamFramer.h"
#include "dvr/PendingEvent.h"
#include "platform/ProcessGlobals.h"
#include "platform/Socket.h"
#include "platform/Trace.h"
#include "platform/WakeEvent.h"
#include "platform/WorkerThread.h"

namespace {
constexpr char kConnEvent[] = "CONN_EVENT\r\n";
constexpr size_t kConnEventSize = sizeof kConnEvent - 1;  // 12 bytes, no terminator
}  // namespace

// One channel, handed to its receive thread. fd and bClosing are guarded by
// m_csWatchParam; the thread alone closes fd.
struct CEventChannels::Record {
    int nSite = 0;
    int nUnit = 0;
    std::string strHost;
    int nPort = 0;
    // -1 while a reconnect is between two sockets and after the channel has ended.
    int fd = -1;
    // Set by CloseEntryLocked and never cleared: opening the unit again builds a new record.
    bool bClosing = false;
    CWakeEvent wake;
    CWorkerThread thread;
};

CEventChannels::CEventChannels(EventChannelOptions options, ChannelRecordSink recordSink,
                               ChannelClosedSink closedSink)
    : m_Options(options), m_RecordSink(std::move(recordSink)), m_ClosedSink(std::move(closedSink)) {
    // Empty sinks are replaced here, so the receive threads can call both without testing them.
    if (!m_RecordSink)
        m_RecordSink = [](int s, int u, const std::string& field, const std::string& host, int port) {
            if (!AddEventReceived(s, u, field, host, port)) TRACE("channel: no main dialog for a record\n");
        };
    if (!m_ClosedSink)
        m_ClosedSink = [](int s, int u) {
            PostToMainDialog(WM_WATCH_CLOSED, static_cast<uintptr_t>(s), static_cast<intptr_t>(u));
        };
}

// The receive threads work on this object, so they must be joined before its members are
// destroyed.
CEventChannels::~CEventChannels() { ExitThread(); }

// Ours, or the program's stop flag set while the main window goes away.
bool CEventChannels::Stopping() const {
    return m_bDestroy.load(std::memory_order_acquire) || g_bThreadDestroy.load(std::memory_order_acquire);
}

// The caller holds m_csWatchParam. That keeps the thread from taking r.fd out and closing it
// meanwhile, so the shutdown cannot hit a descriptor number that was reused for something else.
void CEventChannels::CloseEntryLocked(int nKey) {
    auto it = m_Table.find(nKey);
    if (it == m_Table.end()) return;
    Record& r = *it->second;
    r.bClosing = true;
    ShutdownSocket(r.fd);  // wakes a blocked receive; the thread closes it
    r.wake.Signal();       // and a connect or reconnect wait
    // Drops only the table's reference. The running thread holds its own, so the record outlives
    // this entry until the thread is done with it.
    m_Table.erase(it);
}

int CEventChannels::WatchConnectUnit(int nSite, int nUnit, bool bOn, const std::string& strHost, int nPort,
                                     WatchOpenError* pErr) {
    WatchOpenError dummy;
    WatchOpenError& err = pErr ? *pErr : dummy;
    err = WatchOpenError::None;
    if (nSite < 0 || nSite >= kMaxIndex || nUnit < 0 || nUnit >= kMaxIndex) {
        err = WatchOpenError::Socket;
        // Off answers 2 even for an index out of range, as it does when there was nothing to
        // close.
        return bOn ? -1 : 2;
    }
    // Unique because nUnit stays below kMaxIndex: site 2, unit 3 gives 2 * 255 + 3 = 513, and site
    // 3 starts at 765.
    const int nKey = nSite * kMaxIndex + nUnit;
    {
        std::lock_guard<std::mutex> lock(m_csWatchParam);
        CloseEntryLocked(nKey);
    }
    // The thread of the channel just closed may still be winding down. It is then left in the list
    // for a later call instead of being waited for here.
    ReapEnded();
    if (!bOn) return 2;
    if (Stopping()) {
        err = WatchOpenError::ShuttingDown;
        return -1;
    }

    auto rec = std::make_shared<Record>();
    rec->nSite = nSite;
    rec->nUnit = nUnit;
    rec->strHost = strHost;
    rec->nPort = nPort;
    if (!rec->wake.IsValid()) {
        err = WatchOpenError::Socket;
        return -1;
    }
    int nErr = 0;
    // No lock is held while connecting, so the receive threads are not blocked by a slow unit.
    // There is no wake descriptor to pass, as nobody else knows this record yet; the timeouts
    // alone bound the wait.
    int fd = ConnectTcp(strHost, nPort, m_Options.nConnectTimeoutMs, -1, nErr);
    if (fd < 0) {
        TRACE("channel %d/%d: connect to %s:%d failed: %s\n", nSite, nUnit, strHost.c_str(), nPort,
              std::strerror(nErr));
        err = WatchOpenError::Connect;
        return -1;
    }
    if (!SendAll(fd, kConnEvent, kConnEventSize, m_Options.nSendTimeoutMs, -1)) {
        CloseSocket(fd);
        err = WatchOpenError::Send;
        return -1;
    }
    rec->fd = fd;
    {
        std::lock_guard<std::mutex> lock(m_csWatchParam);
        // Entered before the thread starts: a thread that fails at once must find its entry in
        // EndChannel, or a dead channel would stay in the table as open.
        m_Table[nKey] = rec;
    }
    // The captured pointer keeps the record alive for as long as Receive runs, whatever happens to
    // the table entry.
    bool started = rec->thread.Start([this, rec] { Receive(rec); });
    if (!started) {
        // With no thread to close the socket, this is the one case where the opening side does it
        // after the record was published.
        std::lock_guard<std::mutex> lock(m_csWatchParam);
        if (m_Table[nKey] == rec) m_Table.erase(nKey);
        CloseSocket(rec->fd);
        rec->fd = -1;
        err = WatchOpenError::Thread;
        return -1;
    }
    std::lock_guard<std::mutex> lock(m_csThreads);
    m_Threads.push_back(rec);
    return 1;
}

void CEventChannels::CloseAllWatchSockets() {
    std::lock_guard<std::mutex> lock(m_csWatchParam);
    while (!m_Table.empty()) CloseEntryLocked(m_Table.begin()->first);
}

void CEventChannels::ExitThread() {
    // Set before the channels are woken, so that their threads see the stop and end without
    // reporting or reconnecting.
    m_bDestroy.store(true, std::memory_order_release);
    CloseAllWatchSockets();
    std::list<std::shared_ptr<Record>> threads;
    {
        std::lock_guard<std::mutex> lock(m_csThreads);
        // Taken out under the lock but joined after it, so ThreadCount does not block during the
        // joins. A second call, as from the destructor, finds an empty list.
        threads.swap(m_Threads);
    }
    for (auto& rec : threads) rec->thread.Stop([rec] { rec->wake.Signal(); });
}

bool CEventChannels::HasOpenChannel(int nSite, int nUnit) const {
    std::lock_guard<std::mutex> lock(m_csWatchParam);
    return m_Table.count(nSite * kMaxIndex + nUnit) != 0;
}

size_t CEventChannels::ThreadCount() const {
    std::lock_guard<std::mutex> lock(m_csThreads);
    return m_Threads.size();
}

// Joins threads that have already returned. Running ones are left alone, so opening a channel does
// not wait for another unit's thread.
void CEventChannels::ReapEnded() {
    std::list<std::shared_ptr<Record>> ended;
    {
        std::lock_guard<std::mutex> lock(m_csThreads);
        for (auto it = m_Threads.begin(); it != m_Threads.end();) {
            if (!(*it)->thread.IsRunning()) {
                ended.push_back(*it);
                it = m_Threads.erase(it);
            } else {
                ++it;
            }
        }
    }
    for (auto& rec : ended) rec->thread.Stop();  // already returned: joins at once
}

// The last step of a receive thread. bReport is false on shut-down and true when the channel was
// closed or given up.
void CEventChannels::EndChannel(const std::shared_ptr<Record>& rec, bool bReport) {
    int fd;
    {
        std::lock_guard<std::mutex> lock(m_csWatchParam);
        auto it = m_Table.find(rec->nSite * kMaxIndex + rec->nUnit);
        // Only this record's own entry goes: the unit may have been closed and opened again, and
        // the newer channel under the same key must stay.
        if (it != m_Table.end() && it->second == rec) m_Table.erase(it);
        fd = rec->fd;
        // Cleared under the lock before the close below, so CloseEntryLocked can no longer reach
        // the old number.
        rec->fd = -1;
    }
    CloseSocket(fd);
    // Called without the lock, so a sink may ask HasOpenChannel without a deadlock.
    if (bReport) m_ClosedSink(rec->nSite, rec->nUnit);
}

// Tries until connected (1), closed (0) or stopped (-1), waiting the reconnect delay after each
// failed attempt. On success rec->fd holds the new socket with the request already sent.
int CEventChannels::Reconnect(const std::shared_ptr<Record>& rec) {
    for (;;) {
        int old;
        {
            std::lock_guard<std::mutex> lock(m_csWatchParam);
            old = rec->fd;
            rec->fd = -1;
        }
        // Also closes the socket of a previous round that connected but could not send the
        // request.
        CloseSocket(old);
        if (Stopping()) return -1;

        int nErr = 0;
        int fd = ConnectTcp(rec->strHost, rec->nPort, m_Options.nConnectTimeoutMs, rec->wake.Fd(), nErr);
        bool closing;
        {
            std::lock_guard<std::mutex> lock(m_csWatchParam);
            closing = rec->bClosing;
            // Mark and descriptor are handled under one lock: either the close came first and the
            // socket stays private to this call, or it is published and a later close can shut it
            // down.
            if (!closing && fd >= 0) rec->fd = fd;
        }
        if (Stopping()) {
            // A socket that was published is left for EndChannel to close; only an unpublished one
            // is closed here.
            if (closing) CloseSocket(fd);
            return -1;
        }
        if (closing) {
            CloseSocket(fd);
            return 0;
        }
        if (fd >= 0 && SendAll(fd, kConnEvent, kConnEventSize, m_Options.nSendTimeoutMs, rec->wake.Fd())) return 1;
        TRACE("channel %d/%d: reconnect to %s:%d failed\n", rec->nSite, rec->nUnit, rec->strHost.c_str(), rec->nPort);
        // The delay; a close or the stop flag ends it early through the wake.
        if (WaitSocket(rec->wake.Fd(), false, m_Options.nReconnectDelayMs, -1) == SockWait::Ready) {
            if (Stopping()) return -1;
            std::lock_guard<std::mutex> lock(m_csWatchParam);
            if (rec->bClosing) return 0;
        }
    }
}

void CEventChannels::Receive(const std::shared_ptr<Record>& rec) {
    // Lives across receives and reconnects, so a record split over two reads is put together,
    // while Reset keeps halves from two connections apart.
    CEventStreamFramer framer(true);
    int nTimeoutMs = m_Options.nFirstReceiveTimeoutMs;
    char buf[1024];
    for (;;) {
        if (Stopping()) return EndChannel(rec, false);
        int fd;
        {
            std::lock_guard<std::mutex> lock(m_csWatchParam);
            fd = rec->fd;
        }
        int nErr = 0;
        SockWait w = WaitSocket(fd, false, nTimeoutMs, rec->wake.Fd());
        if (w == SockWait::Ready) {
            ssize_t n = ::recv(fd, buf, sizeof buf, 0);
            if (n > 0) {
                // The stop may have come during the receive; the bytes just read are then
                // discarded.
                if (Stopping()) return EndChannel(rec, false);
                framer.Append(buf, static_cast<size_t>(n));
                EventPacket pkt;
                // One read can complete several records, so the framer is drained before waiting
                // again.
                for (EventFrame f; (f = framer.Next(pkt)) != EventFrame::NeedMore;) {
                    if (f == EventFrame::Record) {
                        m_RecordSink(rec->nSite, rec->nUnit, pkt.strField, rec->strHost, rec->nPort);
                    } else if (f == EventFrame::NoColon) {
                        TRACE("channel %d/%d: record without ':', channel given up\n", rec->nSite, rec->nUnit);
                        // Unlike a lost connection, this ends the channel without a reconnect, and
                        // the owner is told.
                        return EndChannel(rec, true);
                    } else {
                        TRACE("channel %d/%d: bad record dropped\n", rec->nSite, rec->nUnit);
                    }
                }
                // The next wait starts with the full timeout again, so it measures silence since
                // the last data, not the connection's age.
                continue;
            }
            if (n < 0 && (errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK)) continue;
            // recv returns 0 on an orderly close and leaves errno alone, so a code is chosen for
            // the trace.
            nErr = n == 0 ? ECONNRESET : errno;
        } else if (w == SockWait::Timeout) {
            nErr = ETIMEDOUT;
        } else if (w == SockWait::Woken) {
            nErr = ECANCELED;
        } else {
            nErr = errno;
        }

        // A failure: the partly read record is dropped.
        framer.Reset();
        if (Stopping()) return EndChannel(rec, false);
        bool closing;
        {
            std::lock_guard<std::mutex> lock(m_csWatchParam);
            closing = rec->bClosing;
        }
        // A requested close also arrives here, as an ended receive or a wake. The mark tells it
        // from a real failure, which goes on to Reconnect.
        if (closing || nErr == ECONNABORTED) return EndChannel(rec, true);
        TRACE("channel %d/%d: %s, reconnecting\n", rec->nSite, rec->nUnit, std::strerror(nErr));
        int r = Reconnect(rec);
        if (r < 0) return EndChannel(rec, false);
        if (r == 0) return EndChannel(rec, true);
        // From the first reconnect on the shorter limit applies: 13000 ms by default instead of
        // 15000.
        nTimeoutMs = m_Options.nReceiveTimeoutMs;
    }
}
