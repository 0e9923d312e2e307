#pragma once
// The event-watch server: a listener on the watch port to which units that
// were sent WatchOn connect and report their event records. One poll loop
// thread serves the listener and every connection; the client sends nothing
// back. A record is taken only from the address of the unit its index names,
// so no other host can inject alarms; records go on through
// AddEventReceived, which only posts to the main dialog.
#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "platform/WakeEvent.h"
#include "platform/WorkerThread.h"

struct WatchServerOptions {
    std::string strBindAddress;  // "" every local address (units report from the LAN)
    int nMaxConnections = 1024;  // further connections are closed at once; kept below the descriptor limit
    int nMaxPerPeer = 8;         // connections one address may hold
    int nIdleTimeoutMs = 30000;  // a connection that sends nothing for this long is closed
    int nBacklog = 5;
};

// Hands an accepted record on; the default posts it with AddEventReceived.
using WatchRecordSink = std::function<void(int nUniqueIden, const std::string& strField)>;

class CEventWatchServer {
public:
    explicit CEventWatchServer(WatchServerOptions options = {}, WatchRecordSink sink = {});
    ~CEventWatchServer();
    CEventWatchServer(const CEventWatchServer&) = delete;
    CEventWatchServer& operator=(const CEventWatchServer&) = delete;

    // Listens on the port and starts serving. False with a text for the
    // operator when the port cannot be opened (in use, privileged, invalid).
    bool Open(int nPort, std::string& strError);
    // Ends every connection and the listener; waits for the loop thread.
    void Close();
    bool IsListening() const { return m_fdListen >= 0; }
    int Port() const { return m_nPort; }

    // The address book's unit hosts by unique index. The window's thread
    // sets it whenever the address book changes; records of other indexes
    // are dropped.
    void SetUnitHosts(std::map<int, std::string> hosts);

    struct Stats {
        uint64_t nAccepted = 0;
        uint64_t nRefused = 0;       // over the connection cap or the cap of its address
        uint64_t nNotAUnit = 0;      // from an address no unit has
        uint64_t nIdleClosed = 0;    // sent nothing within the idle time-out
        uint64_t nShed = 0;          // closed unread while out of descriptors
        uint64_t nRecords = 0;       // handed on
        uint64_t nWrongPeer = 0;     // index unknown, or sent from another address
        uint64_t nBadRecords = 0;    // no keyword, no ':', zero byte, bad field
        uint64_t nCutShort = 0;      // connection closed inside a record
        size_t nOpen = 0;            // connections open now
    };
    Stats GetStats() const;

private:
    struct Conn;
    void Run();
    void Accept(std::vector<Conn>& conns);
    // Out of descriptors: the pending connection is taken with the spare
    // descriptor and closed, and accepting pauses for a while.
    void Shed();
    bool Receive(Conn& c);  // false: the connection is done
    bool PeerIsUnit(int nIndex, const std::string& strPeer);
    // True when the address is that of some unit of the address book.
    bool PeerIsAnyUnit(const std::string& strPeer);
    std::vector<std::string> HostAddresses(const std::string& host);  // cached lookup

    WatchServerOptions m_Options;
    WatchRecordSink m_Sink;
    int m_fdListen = -1;
    int m_fdSpare = -1;  // given up to take a pending connection when out of descriptors
    int m_nPort = 0;
    int m_nMaxConnections = 0;  // the option, bounded by the descriptor limit
    std::chrono::steady_clock::time_point m_AcceptResume{};
    CWakeEvent m_Wake;
    CWorkerThread m_Thread;

    mutable std::mutex m_csUnits;
    std::map<int, std::string> m_UnitHosts;
    // Looked-up addresses of host names, refreshed after a while.
    std::map<std::string, std::pair<std::vector<std::string>, std::chrono::steady_clock::time_point>> m_Resolved;

    mutable std::mutex m_csStats;
    Stats m_Stats;
};
