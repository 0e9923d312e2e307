/*
 * Sends single commands to a unit and turns the reply headers into results. Every command goes
 * through Request, which builds a client for that one call and registers it in the shared abort
 * state so that Abort can reach it from another thread. The log-in and model functions then look
 * for "RetString" and "VideoMode" in the header text. The model queries ask for the model first
 * and connect only if the answer is acceptable.
 */
#include "dvr/DvrCgi.h"

#include "dvr/ReplyHeaders.h"

std::string MakeBaseAddress(const std::string& strHost, int nPort) {
    return "http://" + strHost + ":" + std::to_string(nPort);
}

// For example "ab1C" becomes "a-b-1C". The reserve covers the worst case, in which every character
// is a lower-case letter.
std::string TransformUserId(const std::string& strId) {
    std::string out;
    out.reserve(strId.size() * 2);
    for (char c : strId) {
        out.push_back(c);
        if (c >= 'a' && c <= 'z') out.push_back('-');
    }
    return out;
}

HttpOptions CDvrCgi::DefaultOptions() {
    HttpOptions o;
    o.nConnectTimeoutMs = 5000;
    o.nTotalTimeoutMs = 15000;
    // Request destroys its client after one GET, so a kept connection would have no further use.
    o.bKeepAlive = false;
    o.nMaxBodyBytes = 1 << 20;
    return o;
}

// True means a reply with complete headers came, whatever its HTTP status; callers judge that
// themselves. On failure strHeaders is empty and *pStatus is left unwritten.
bool CDvrCgi::Request(const std::string& strBase, const std::string& strPathCommand, std::string& strHeaders,
                      const HttpCredentials* pCredentials, int* pStatus) const {
    strHeaders.clear();
    std::string host;
    int port = 0;
    if (!CHttpClient::ParseBaseAddress(strBase, host, port)) return false;
    CHttpClient http(m_Options);
    {
        // The flag is tested and the client registered under one lock, so an Abort either is seen
        // here or finds the client to cut off.
        std::lock_guard<std::mutex> lock(m_pAbort->cs);
        if (m_pAbort->bAborted) return false;
        m_pAbort->pActive = &http;
    }
    HttpResponse resp;
    HttpError e = http.Get(host, port, strPathCommand, resp, pCredentials);
    {
        std::lock_guard<std::mutex> lock(m_pAbort->cs);
        // Must happen before http goes out of scope, or a later Abort would call a destroyed
        // client.
        m_pAbort->pActive = nullptr;
    }
    // A body the one-shot commands never read may be cut off; the headers count.
    if (e != HttpError::None && !(e == HttpError::BodyTooLarge && resp.bHeadersComplete)) return false;
    strHeaders = std::move(resp.strHeaders);
    if (pStatus) *pStatus = resp.nStatus;
    return true;
}

void CDvrCgi::Abort() const {
    std::lock_guard<std::mutex> lock(m_pAbort->cs);
    m_pAbort->bAborted = true;
    // Called with the lock held: Request needs the same lock to unregister, so the client cannot
    // be destroyed during the call.
    if (m_pAbort->pActive) m_pAbort->pActive->Abort();
}

void CDvrCgi::ResetAbort() const {
    std::lock_guard<std::mutex> lock(m_pAbort->cs);
    m_pAbort->bAborted = false;
}

int CDvrCgi::Authenticate(const std::string& strBase, const std::string& strId, const std::string& strPassword) const {
    std::string text;
    // The command carries the password: it is sent, never traced.
    if (!Request(strBase, std::string(kCgiSearch) + "USERID:" + TransformUserId(strId) + ":" + strPassword, text))
        return URL_CONNECT_FAIL;
    if (HasPhrase(text, "RetString: ok")) return URL_CONNECT_SUCCESS;
    if (HasPhrase(text, "RetString: -8")) return URL_CONNECT_UNAUTHORIZED;
    // This answer alone leads to a second try, with the untransformed ID and the password as HTTP
    // credentials.
    if (HasPhrase(text, "RetString: -4")) return AuthenticateHttp(strBase, strId, strPassword);
    return URL_CONNECT_FAIL;
}

int CDvrCgi::AuthenticateHttp(const std::string& strBase, const std::string& strId,
                              const std::string& strPassword) const {
    HttpCredentials creds{strId, strPassword};
    std::string text;
    int status = 0;
    if (!Request(strBase, "/", text, &creds, &status)) return URL_CONNECT_FAIL;
    // The status code decides; a phrase in some header ("OK" in a cookie, say)
    // must not turn a refusal into a log-in.
    if (status == 401) return URL_CONNECT_UNAUTHORIZED;
    if (status >= 200 && status < 300) return URL_CONNECT_SUCCESS;
    // Only without a status code do the phrases count, the refusal first. Any other code, such as
    // 302 or 500, is a failure.
    if (status == 0) {
        if (HasPhrase(text, "Unauthorized")) return URL_CONNECT_UNAUTHORIZED;
        if (HasPhrase(text, "OK")) return URL_CONNECT_SUCCESS;
    }
    return URL_CONNECT_FAIL;
}

void CDvrCgi::SendCgiRequest(const std::string& strAddressPort, const std::string& strPathCommand) const {
    std::string ignored;
    Request("http://" + strAddressPort, strPathCommand, ignored);
}

namespace {

// The answer to "ModelID": "RetString: ok" and a 7-character VideoMode.
bool ModelAnswer(const std::string& text, std::optional<int32_t>& value) {
    // True with an empty value means the unit said ok but gave no usable number. LocalInitLive
    // treats that as a failure, QueryModelAndMode does not.
    value.reset();
    if (!HasPhrase(text, "RetString: ok")) return false;
    if (auto w = HeaderWindow(text, "VideoMode:", 7)) value = LeadingNumber(*w);
    return true;
}

// The answer to "Connect0"/"Connect1": "RetString: ok" and a 1-character VideoMode.
std::optional<int> ConnectAnswer(const std::string& text) {
    if (!HasPhrase(text, "RetString: ok")) return std::nullopt;
    auto w = HeaderWindow(text, "VideoMode:", 1);
    if (!w) return std::nullopt;
    return LeadingNumber(*w);
}

}  // namespace

// Results are stored as they arrive, so a return of 0 can leave unit and state partly updated.
int CDvrCgi::LocalInitLive(LiveUnitModel& unit, int nUnitsInSite, DvrModelState& state) const {
    std::string base = MakeBaseAddress(unit.strHost, unit.nPort);
    std::string text;
    if (!Request(base, std::string(kCgiSearch) + "ModelID", text)) return 0;
    std::optional<int32_t> v;
    if (!ModelAnswer(text, v) || !v) return 0;
    int family = ModelFamilyOf(*v);
    // Stored before the test, so the caller can still see which family was turned down. No connect
    // command goes to such a unit.
    state.m_nModelFamily = family;
    if (family != kDvrModelFamily) return 0;
    int model = ModelCodeOf(*v);
    unit.nModelCode = model;
    if (model == 910) {
        // Alone in its site a 910 narrows the capacity to 9; beside others it
        // keeps whatever the capacity is (9 stays 9, 16 stays 16).
        if (nUnitsInSite < 2) state.m_nChannelCapacity = 9;
        else state.m_nChannelCapacity = state.m_nChannelCapacity.load() <= 9 ? 9 : 16;
    } else {
        state.m_nChannelCapacity = 16;
    }
    if (!Request(base, std::string(kCgiSearch) + "Connect0", text)) return 0;
    std::optional<int> standard = ConnectAnswer(text);
    if (!standard) return 0;
    // The unit gets the answer as it came, while state below receives only 0 or 1.
    unit.nVideoStandard = *standard;
    if (*standard != 0 && *standard != 1) return 0;
    state.m_nVideoStandard = *standard;
    return 1;
}

int CDvrCgi::QueryModelAndMode(const std::string& strHost, int nPort, DvrModelState& state) const {
    std::string base = MakeBaseAddress(strHost, nPort);
    std::string text;
    if (!Request(base, std::string(kCgiSearch) + "ModelID", text)) return 0;
    std::optional<int32_t> v;
    if (!ModelAnswer(text, v)) return 0;
    // Without a number the family, model and capacity in state stay as they were, and the connect
    // is still sent.
    if (v) {
        int family = ModelFamilyOf(*v);
        state.m_nModelFamily = family;
        if (family != kDvrModelFamily) return 0;
        int model = ModelCodeOf(*v);
        state.m_nModelCode = model;
        // Unlike LocalInitLive, no other units are considered: a 910 always gives 9.
        state.m_nChannelCapacity = model == 910 ? 9 : 16;
    }
    if (!Request(base, std::string(kCgiSearch) + "Connect1", text)) return 0;
    std::optional<int> standard = ConnectAnswer(text);
    if (!standard) return 0;
    // Stored before the range test, so state can hold a value other than 0 or 1 when this returns
    // 0.
    state.m_nVideoStandard = *standard;
    return (*standard == 0 || *standard == 1) ? 1 : 0;
}

void CDvrCgi::SendDisconnect(int nPlaybackUnit, const std::string& strHost, int nPort) const {
    if (nPlaybackUnit < 0) return;
    SendCgiRequest(strHost + ":" + std::to_string(nPort), std::string(kCgiSearch) + "Disconnect");
}
