#pragma once
// Client-opened event channels: per watched (site, unit) one TCP connection
// to the unit's HTTP port, the request "CONN_EVENT\r\n", and a receive thread
// that reads the unit's event records and reconnects after a failure or a
// silence. The window's thread opens and closes channels; a close sets the
// channel's closing mark and wakes its thread with shutdown(), and the thread
// closes its own socket, so a socket is never closed under a thread still
// using it. Every thread is kept in one list and joined at shut-down.
#include <atomic>
#include <cstdint>
#include <functional>
#include <list>
#include <map>
#include <memory>
#include <mutex>
#include <string>

struct EventChannelOptions {
    int nConnectTimeoutMs = 3000;        // bounded, so opening a channel cannot hang the window
    int nFirstReceiveTimeoutMs = 15000;  // silence that counts as a lost channel
    int nReceiveTimeoutMs = 13000;       // the same after a reconnect
    int nReconnectDelayMs = 2000;        // between reconnect attempts
    int nSendTimeoutMs = 5000;
};

enum class WatchOpenError { None, Socket, Connect, Send, Thread, ShuttingDown };

// A record read on a channel: site, unit, the 16-character field and the
// host and port the channel was opened to. Default: AddEventReceived (posts).
using ChannelRecordSink = std::function<void(int, int, const std::string&, const std::string&, int)>;
// A channel's thread gave the channel up (site, unit). Default: posts
// WM_WATCH_CLOSED (wParam site, lParam unit).
using ChannelClosedSink = std::function<void(int, int)>;

class CEventChannels {
public:
    static constexpr int kMaxIndex = 255;  // sites and units per site below this

    explicit CEventChannels(EventChannelOptions options = {}, ChannelRecordSink recordSink = {},
                            ChannelClosedSink closedSink = {});
    ~CEventChannels();
    CEventChannels(const CEventChannels&) = delete;
    CEventChannels& operator=(const CEventChannels&) = delete;

    // on: closes the entry's channel when it has one, connects to host:port,
    // sends "CONN_EVENT\r\n" and starts the receive thread: 1, or -1 with
    // the reason in *pErr. Off: closes the channel; 2. The caller keeps the
    // unit's event flag (set on 1, cleared on -1 and on 2).
    int WatchConnectUnit(int nSite, int nUnit, bool bOn, const std::string& strHost, int nPort,
                         WatchOpenError* pErr = nullptr);
    // Closes every channel; their threads end and report WM_WATCH_CLOSED.
    void CloseAllWatchSockets();
    // Shut-down: sets the stop flag, closes every channel, wakes and joins
    // every receive thread. Nothing is reported. No channel opens afterwards.
    void ExitThread();

    // True while (site, unit) has a current channel. A WM_WATCH_CLOSED for
    // a unit that has one again came from an older channel.
    bool HasOpenChannel(int nSite, int nUnit) const;
    // Receive threads not joined yet (ended ones are joined on the next open).
    size_t ThreadCount() const;

private:
    struct Record;
    void CloseEntryLocked(int nKey);
    void Receive(const std::shared_ptr<Record>& rec);
    int Reconnect(const std::shared_ptr<Record>& rec);  // 1 ok, 0 end, -1 stop
    void EndChannel(const std::shared_ptr<Record>& rec, bool bReport);
    void ReapEnded();
    bool Stopping() const;

    EventChannelOptions m_Options;
    ChannelRecordSink m_RecordSink;
    ChannelClosedSink m_ClosedSink;
    std::atomic<bool> m_bDestroy{false};

    mutable std::mutex m_csWatchParam;                    // the table and every record's socket and mark
    std::map<int, std::shared_ptr<Record>> m_Table;       // site * 255 + unit -> current channel
    mutable std::mutex m_csThreads;
    std::list<std::shared_ptr<Record>> m_Threads;         // every receive thread until joined
};
