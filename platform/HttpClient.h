#pragma once
// Blocking HTTP GET over libcurl, used from worker threads in place of the
// Windows internet functions. One client is one easy handle: a stream client
// keeps it (and its connection) for its thread's life, a one-shot request
// makes its own and drops it. Abort() may be called from any other thread and
// makes the request in progress, and every later one, return within a few ms.
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

struct HttpOptions {
    int nConnectTimeoutMs = 5000;
    int nReceiveTimeoutMs = 0;  // longest silence while waiting for data; 0 none
    int nTotalTimeoutMs = 0;    // whole request; 0 none
    bool bKeepAlive = false;    // reuse the connection for the next request
    bool bUseEnvProxy = false;  // only when a setting asks for it
    size_t nMaxHeaderBytes = 16 * 1024;
    size_t nMaxBodyBytes = 16 * 1024 * 1024;
    std::string strUserAgent = "Quelt DVR Client";
};

enum class HttpError {
    None,
    Aborted,         // Abort() was called
    BadAddress,      // host, port or target that cannot form a request
    Connect,         // no connection could be made
    Timeout,         // connect, receive or total time-out
    HeaderTooLarge,  // header block above nMaxHeaderBytes; nothing usable
    BodyTooLarge,    // headers are complete, the body was cut off
    Transfer,        // anything else the transfer reported
};

const char* HttpErrorText(HttpError e);

struct HttpResponse {
    int nStatus = 0;              // of the final response; 0 when none arrived
    std::string strHeaders;       // status line and header lines, each ended by CR LF, then CR LF
    std::vector<uint8_t> body;    // capacity kept between requests
    bool bHeadersComplete = false;
    void Clear() {
        nStatus = 0;
        strHeaders.clear();
        body.clear();
        bHeadersComplete = false;
    }
};

// HTTP Basic credentials. Passed to libcurl as credentials; never put into
// a URL, a trace or an error text.
struct HttpCredentials {
    std::string strUser;
    std::string strPassword;
};

// One thread makes the requests of a client; only Abort() and ResetAbort()
// may come from others.
class CHttpClient {
public:
    explicit CHttpClient(HttpOptions options = {});
    ~CHttpClient();
    CHttpClient(const CHttpClient&) = delete;
    CHttpClient& operator=(const CHttpClient&) = delete;

    // GET http://host:port + target. The target (path and query) is sent as
    // given, except bytes that cannot stand in a request target, which are
    // percent-encoded (EncodeTarget). Returns None when a final response
    // arrived in full; BodyTooLarge still leaves complete headers in out.
    HttpError Get(const std::string& strHost, int nPort, std::string_view target, HttpResponse& out,
                  const HttpCredentials* pCredentials = nullptr);

    // Thread-safe and sticky: the request in progress ends with Aborted and so
    // does every later one until ResetAbort().
    void Abort();
    void ResetAbort();
    bool IsAborted() const { return m_bAbort.load(std::memory_order_acquire); }

    const HttpOptions& Options() const { return m_Options; }
    // False when libcurl could not make its handles (no request will work).
    bool IsValid() const;

    // Percent-encodes controls, space, '#', '%', DEL and bytes of 128 and up.
    static std::string EncodeTarget(std::string_view target);
    // A host name or address that can stand in a URL as it is: letters,
    // digits, '.', '-', '_', or a bracketed IPv6 literal.
    static bool IsValidHost(std::string_view host);
    // Splits "http://host:port" (an optional path after it is ignored); the
    // port defaults to 80. False when the text is not of that form.
    static bool ParseBaseAddress(std::string_view base, std::string& strHost, int& nPort);

private:
    struct Impl;
    Impl* m_pImpl;
    HttpOptions m_Options;
    std::atomic<bool> m_bAbort{false};
};
