#pragma once
// One simulated DVR unit: a loopback listener, one thread per connection
// (at most kMaxConnections at a time), the unit's configuration, its faults,
// the request log the tests read, and per-unit state that extensions add.
#include <array>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <list>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "tools/dvrsim/SimConfig.h"
#include "tools/dvrsim/SimHttp.h"

struct SimLogEntry {
    std::string strTarget;  // as on the request line
    std::string strPath;    // decoded, before '?'
    std::string strQuery;   // decoded, after '?'
    uint64_t nConnection = 0;
    std::chrono::steady_clock::time_point time;
    bool bCredentials = false;  // an Authorization: Basic header came
    std::string strAuthUser;    // its user name; the password is never kept
};

class CSimUnit {
public:
    static constexpr int kMaxConnections = 64;
    static constexpr int kIdleTimeoutMs = 30000;
    static constexpr int kHeadDeadlineMs = 10000;
    // The request log keeps the latest entries only: 16 units under full load
    // stay within a few megabytes.
    static constexpr size_t kMaxLogEntries = 8192;

    explicit CSimUnit(SimUnitConfig config);
    ~CSimUnit();
    CSimUnit(const CSimUnit&) = delete;
    CSimUnit& operator=(const CSimUnit&) = delete;

    bool Start(std::string& strError);
    void Stop();
    bool Stopping() const { return m_bStop.load(std::memory_order_acquire); }

    int Port() const { return m_nPort; }
    std::string Host() const { return m_Config.strAddress; }
    std::string BaseAddress() const;  // "http://host:port"
    const SimUnitConfig& Config() const { return m_Config; }  // fixed parts; channels and faults below
    int ChannelCount() const { return m_Config.ChannelCount(); }

    SimFaults Faults() const;
    void UpdateFaults(const std::function<void(SimFaults&)>& change);
    SimChannelConfig Channel(int ch) const;
    void UpdateChannel(int ch, const std::function<void(SimChannelConfig&)>& change);

    std::vector<SimLogEntry> Log() const;
    void ClearLog();
    size_t CountLog(const std::function<bool(const SimLogEntry&)>& pred) const;
    // Waits until pred holds for the log (checked on every new entry).
    bool WaitForLog(const std::function<bool(const std::vector<SimLogEntry>&)>& pred,
                    std::chrono::milliseconds timeout) const;
    // Connections accepted so far.
    uint64_t Connections() const { return m_nConnections.load(); }
    // Connections ended to make room for new ones while waiting for a head.
    uint64_t Evictions() const { return m_nEvictions.load(); }
    // For tests: the whole-head deadline of connections accepted from now on.
    void SetHeadDeadline(int nMs) { m_nHeadDeadlineMs = nMs; }

    // Live fields served so far (the stream refusal counts them).
    std::atomic<uint32_t> m_nLiveFields{0};
    // The body last served for a channel, so tests can compare what arrived.
    void SetLastLiveField(int ch, const std::vector<uint8_t>& field);
    std::vector<uint8_t> LastLiveField(int ch) const;

    // Per-unit state of an extension, made on first use. T must guard its own
    // members: handlers of several connections run at once.
    template <class T>
    T& State() {
        std::lock_guard<std::mutex> lock(m_csState);
        auto& slot = m_states[std::type_index(typeid(T))];
        if (!slot) slot = std::shared_ptr<void>(new T(), [](void* p) { delete static_cast<T*>(p); });
        return *static_cast<T*>(slot.get());
    }

    // Writes the reply, applying the faults that match the request target:
    // stall, oversized header block, Content-Length and garbage body, close
    // mid-body. Closes the connection after it when the request asked to.
    void Reply(CSimConnection& conn, const SimRequest& req, SimReply reply);

private:
    struct ConnSlot;
    void AcceptLoop();
    void Serve(CSimConnection& conn, ConnSlot& slot);
    // At the cap: cuts the connection that has waited longest for a request
    // head. False when every connection is busy with a request.
    bool EvictIdle();
    void AddLog(const SimRequest& req);

    SimUnitConfig m_Config;
    mutable std::mutex m_csConfig;  // channels and faults
    int m_nPort = 0;
    int m_fdListen = -1;
    int m_fdWake[2] = {-1, -1};
    std::atomic<bool> m_bStop{false};
    bool m_bStarted = false;
    std::thread m_AcceptThread;

    struct ConnSlot {
        std::thread thread;
        std::atomic<bool> bDone{false};
        bool bEvicted = false;                // under m_csConns
        CSimConnection* pConn = nullptr;      // under m_csConns, while the thread runs
        std::chrono::steady_clock::time_point waitingSince{};  // under m_csConns; {} while in a request
    };
    std::mutex m_csConns;
    std::list<std::unique_ptr<ConnSlot>> m_conns;
    std::atomic<uint64_t> m_nConnections{0};
    std::atomic<uint64_t> m_nEvictions{0};
    std::atomic<int> m_nHeadDeadlineMs{kHeadDeadlineMs};

    mutable std::mutex m_csLog;
    mutable std::condition_variable m_cvLog;
    std::vector<SimLogEntry> m_log;

    std::mutex m_csState;
    std::unordered_map<std::type_index, std::shared_ptr<void>> m_states;
    std::atomic<int> m_nStalled{0};
    mutable std::mutex m_csLastField;
    std::array<std::vector<uint8_t>, 16> m_lastField;
};
