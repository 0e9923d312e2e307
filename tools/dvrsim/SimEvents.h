#pragma once
// The simulator's event side: the "CONN_EVENT\r\n" channel on the unit's
// HTTP port, the WatchOn/WatchOff commands, and the unit connecting back to
// a client's watch port to report. Tests script what a channel sends through
// the unit's CSimEventState (unit.State<CSimEventState>()).
//
// Config keys (optional, for the demo): event_interval_ms = 5000 makes the
// unit send a motion record of a rotating channel that often, on its open
// channel and to every watch port it was asked to report to.
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <set>
#include <string>
#include <vector>

struct SimWatchRequest {
    bool bOn = true;
    std::string strAddress;  // the client address the request named
    int nPort = 0;
    int nIndex = -1;         // WatchOn only
};

class CSimEventState {
public:
    ~CSimEventState();

    // What the newest open channel writes next: one write per call, waiting
    // nDelayMs before it. Split a record over several calls to split it
    // across writes; join several records in one call to send them at once.
    void Send(std::string bytes, int nDelayMs = 0);
    // The newest channel closes its connection.
    void CloseChannel();
    // Drops what was queued and not yet sent.
    void ClearQueue();

    int ChannelRequests() const;  // "CONN_EVENT" requests so far
    int OpenChannels() const;
    bool WaitForChannelRequests(int n, std::chrono::milliseconds timeout) const;
    bool WaitForOpenChannels(int n, std::chrono::milliseconds timeout) const;
    bool WaitForQueueSent(std::chrono::milliseconds timeout) const;

    // The WatchOn answer code: "ok", "-10", or "" for a reply without RetString.
    void SetWatchOnAnswer(std::string code);
    std::string WatchOnAnswer() const;
    std::vector<SimWatchRequest> WatchRequests() const;
    bool WaitForWatchRequests(size_t n, std::chrono::milliseconds timeout) const;
    // Ports the unit reports to now (WatchOn minus WatchOff).
    std::vector<SimWatchRequest> WatchTargets() const;

    // Connects to every watch target (loopback addresses only) when not yet
    // connected and sends the bytes. Returns the number of targets reached.
    int Report(const std::string& bytes);
    // Closes the report connections.
    void CloseReports();

    // Used by the handlers.
    struct Action {
        std::string bytes;
        int nDelayMs = 0;
        bool bClose = false;
    };
    // Channels are known by their connection id; the newest open one (the
    // last accepted) takes the queue.
    void OpenChannel(uint64_t nChannel);
    void ChannelEnded(uint64_t nChannel);
    bool TakeAction(uint64_t nChannel, Action& out, std::chrono::milliseconds wait);
    void ActionDone();
    void AddWatchRequest(const SimWatchRequest& req, bool bApply);

private:
    struct Target {
        SimWatchRequest req;
        int fd = -1;
    };
    mutable std::mutex m_cs;
    mutable std::condition_variable m_cv;
    std::deque<Action> m_queue;
    int m_nInFlight = 0;
    std::set<uint64_t> m_open;
    int m_nRequests = 0;
    std::string m_strWatchOnAnswer = "ok";
    std::vector<SimWatchRequest> m_watchLog;
    std::vector<Target> m_targets;
};

// The record a unit sends: keyword, index, ':' and the 16-character field.
std::string SimEventRecord(int nIndex, int nYear, int nMonth, int nDay, int nHour, int nMinute, int nSecond,
                           int nCode, int nParameter, bool bZem = false);
