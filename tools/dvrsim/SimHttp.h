#pragma once
// The simulator's HTTP side: one accepted TCP connection, the request read
// from it, and the reply written back nph-style (status line, headers in the
// order given, blank line, body), exactly as a unit writes them.
#include <atomic>
#include <chrono>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

struct SimRequest {
    std::string strMethod;
    std::string strTarget;  // as it came on the request line
    std::string strPath;    // before '?'
    std::string strQuery;   // after '?', percent-decoded
    std::string strVersion;
    std::vector<std::pair<std::string, std::string>> headers;
    bool bKeepAlive = true;
    bool bHasCredentials = false;  // an Authorization: Basic header came
    std::string strAuthUser;
    std::string strAuthPassword;
    uint64_t nConnection = 0;

    // First header of that name (case-insensitive), or null.
    const std::string* Header(std::string_view name) const;
};

struct SimReply {
    int nStatus = 200;
    std::string strReason = "OK";
    std::vector<std::pair<std::string, std::string>> headers;  // written in this order
    std::vector<uint8_t> body;
    bool bContentLength = true;  // add "Content-Length" after the headers given
    bool bClose = false;         // close the connection after the reply

    SimReply& Add(std::string name, std::string value) {
        headers.emplace_back(std::move(name), std::move(value));
        return *this;
    }
};

// A unit's answer to a command: status 200 and "RetString: <code>".
inline SimReply MakeRetReply(std::string code) {
    SimReply r;
    r.Add("RetString", std::move(code));
    return r;
}

class CSimConnection {
public:
    CSimConnection(int fd, uint64_t nId, const std::atomic<bool>& bStop);
    ~CSimConnection();
    CSimConnection(const CSimConnection&) = delete;
    CSimConnection& operator=(const CSimConnection&) = delete;

    uint64_t Id() const { return m_nId; }
    int Fd() const { return m_fd; }
    bool Stopping() const { return m_bStop.load(std::memory_order_acquire); }
    bool IsOpen() const { return m_fd >= 0; }

    // Writes everything; false when the peer is gone or the server stops.
    bool Send(const void* data, size_t size);
    bool Send(std::string_view text) { return Send(text.data(), text.size()); }
    // Reads what is there (first the bytes left over from request parsing).
    // Returns the byte count, 0 when the peer closed, -1 on error, time-out
    // or server stop.
    int Recv(void* buf, size_t size, int nTimeoutMs);
    // Sleeps in short slices; false as soon as the server stops.
    bool Sleep(int nMs);
    bool SleepUntil(std::chrono::steady_clock::time_point deadline);
    void Close();
    // Ends the connection from another thread: every wait returns at once.
    void Cut() { m_bCut.store(true, std::memory_order_release); }
    // Time a request head (and the body it announces) may take once its first
    // byte came; bytes that trickle in do not extend it.
    void SetHeadDeadline(int nMs) { m_nHeadDeadlineMs = nMs; }

    // Reads one request head. Returns 1 with the request filled, 0 when the
    // peer closed or went idle, -1 on a malformed or oversized head (a 400
    // has been sent). When a raw first line matches rawPrefix, stops after
    // that line and returns 2 with strFirstLine set.
    int ReadRequest(SimRequest& req, std::string& strFirstLine, int nIdleTimeoutMs,
                    const std::vector<std::string>& rawPrefixes);

    // The reply as bytes: status line, headers, Content-Length when asked,
    // "Connection: close" when closing, blank line, body.
    static std::string Head(const SimReply& reply);
    bool SendReply(const SimReply& reply);

private:
    // Reads the socket only (never the pending bytes) until deadline.
    int RecvSocket(void* buf, size_t size, std::chrono::steady_clock::time_point deadline);
    bool Cutting() const { return Stopping() || m_bCut.load(std::memory_order_acquire); }

    int m_fd;
    uint64_t m_nId;
    const std::atomic<bool>& m_bStop;
    std::atomic<bool> m_bCut{false};
    int m_nHeadDeadlineMs = 10000;
    std::string m_strPending;  // received beyond the last request head
};

std::string PercentDecode(std::string_view text);
std::string Base64Decode(std::string_view text);
