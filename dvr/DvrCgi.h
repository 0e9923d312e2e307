#pragma once
// The one-shot CGI requests to a unit: log-in (with its HTTP Basic fallback),
// the fire-and-forget request, the model query with the stream connect, and
// the end of a playback session. Each request opens and closes its own
// connection and is bounded in time. Nothing here shows or logs anything;
// the callers report.
#include <memory>
#include <mutex>
#include <string>

#include "dvr/DvrModel.h"
#include "platform/HttpClient.h"

// Log-in results.
enum DvrLoginResult : int {
    URL_CONNECT_FAIL = 0,          // unreachable, failed, or no known answer
    URL_CONNECT_UNAUTHORIZED = 1,  // the unit refused the ID or the password
    URL_CONNECT_SUCCESS = 2,
};

constexpr const char* kCgiSearch = "/cgi-bin/nph-cgi-search?";
constexpr const char* kCgiLive = "/cgi-bin/live-cgi?";
constexpr const char* kCgiCamera = "/cgi-bin/nph-cgi-camctrl?";
constexpr const char* kCgiSetup = "/cgi-bin/setup-cgi?";

// "http://%s:%d".
std::string MakeBaseAddress(const std::string& strHost, int nPort);
// Each lower-case ASCII letter followed by '-'; everything else unchanged.
std::string TransformUserId(const std::string& strId);

// What one unit needs of the live model query: where it is and what it
// answered (the ConnUnit's model code and video standard).
struct LiveUnitModel {
    std::string strHost;
    int nPort = 80;
    int nModelCode = kDefaultModelCode;
    int nVideoStandard = 0;
};

class CDvrCgi {
public:
    // One-shot requests: 5 s to connect, 15 s in all.
    static HttpOptions DefaultOptions();
    explicit CDvrCgi(HttpOptions options = DefaultOptions()) : m_Options(std::move(options)) {}
    // A copy has the options, not the abort state.
    CDvrCgi(const CDvrCgi& other) : m_Options(other.m_Options) {}
    CDvrCgi& operator=(const CDvrCgi& other) {
        m_Options = other.m_Options;
        return *this;
    }

    // From any thread: the request in flight fails at once, and so does every
    // later one until ResetAbort (a stream thread's stop routine uses it when
    // the thread is inside a model query).
    void Abort() const;
    void ResetAbort() const;

    // One GET of base address + path and command; false when no complete
    // reply came. strHeaders gets the raw header text.
    bool Request(const std::string& strBase, const std::string& strPathCommand, std::string& strHeaders,
                 const HttpCredentials* pCredentials = nullptr, int* pStatus = nullptr) const;

    int Authenticate(const std::string& strBase, const std::string& strId, const std::string& strPassword) const;
    int AuthenticateHttp(const std::string& strBase, const std::string& strId, const std::string& strPassword) const;
    // strAddressPort: "%s:%d". The reply is not read.
    void SendCgiRequest(const std::string& strAddressPort, const std::string& strPathCommand) const;

    // The live variant: writes the model code and standard into unit and
    // the family, standard and capacity into state. nUnitsInSite decides the
    // 910 capacity. 1 when both requests succeeded, else 0.
    int LocalInitLive(LiveUnitModel& unit, int nUnitsInSite, DvrModelState& state) const;
    // The playback variant for the unit of a playback session.
    int QueryModelAndMode(const std::string& strHost, int nPort, DvrModelState& state) const;
    // Sends "Disconnect" to the playback unit; nothing when nPlaybackUnit < 0.
    void SendDisconnect(int nPlaybackUnit, const std::string& strHost, int nPort) const;

private:
    struct AbortState {
        std::mutex cs;
        CHttpClient* pActive = nullptr;
        bool bAborted = false;
    };
    HttpOptions m_Options;
    std::unique_ptr<AbortState> m_pAbort = std::make_unique<AbortState>();
};
