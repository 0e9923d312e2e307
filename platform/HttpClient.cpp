/*
 * Runs one blocking GET at a time on a libcurl easy handle driven through a multi handle, so that
 * a wait can be cut short from another thread. Get sets its options afresh, then alternates
 * perform and poll until the transfer finishes, fails, falls silent or is aborted. Meanwhile the
 * two callbacks copy headers and body into the caller's response and note in a flag when a size
 * limit made them stop. Get looks at those flags before libcurl's own result, which would only
 * report a failed write.
 */
#include "platform/HttpClient.h"

#include <curl/curl.h>

#include <chrono>
#include <cstring>
#include <mutex>

namespace {

// libcurl's global setup must come before the first handle. If two threads construct clients at
// once, call_once makes the second wait until the setup is done.
void GlobalInit() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

// Plain range tests, because isalnum depends on the locale and is undefined for negative char
// values.
bool IsHostChar(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' || c == '-' ||
           c == '_';
}

// Longest wait inside one poll; Abort() wakes the poll at once anyway.
constexpr int kPollSliceMs = 50;

}  // namespace

const char* HttpErrorText(HttpError e) {
    switch (e) {
        case HttpError::None: return "ok";
        case HttpError::Aborted: return "aborted";
        case HttpError::BadAddress: return "bad address";
        case HttpError::Connect: return "connect failed";
        case HttpError::Timeout: return "timed out";
        case HttpError::HeaderTooLarge: return "header block too large";
        case HttpError::BodyTooLarge: return "body too large";
        case HttpError::Transfer: return "transfer failed";
    }
    return "?";
}

// Its address is the user pointer of both callbacks, so it must stay in place while a Get runs.
struct CHttpClient::Impl {
    CURLM* pMulti = nullptr;
    CURL* pEasy = nullptr;
    char szError[CURL_ERROR_SIZE] = {};

    // Per-request state the callbacks fill.
    HttpResponse* pOut = nullptr;
    const HttpOptions* pOptions = nullptr;
    bool bHeaderOverflow = false;
    bool bBodyOverflow = false;
    std::chrono::steady_clock::time_point lastData;

    // libcurl calls this once per header line, without a terminating zero. Returning anything but
    // n makes it fail the transfer.
    static size_t OnHeader(char* data, size_t size, size_t count, void* user) {
        auto* self = static_cast<Impl*>(user);
        size_t n = size * count;
        self->lastData = std::chrono::steady_clock::now();
        std::string_view line(data, n);
        while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.remove_suffix(1);
        HttpResponse& out = *self->pOut;
        if (line.size() >= 5 && line.substr(0, 5) == "HTTP/") {
            // A new response begins (after a 100-continue or an authentication
            // round trip): only the final one is kept.
            out.strHeaders.clear();
            out.bHeadersComplete = false;
            out.nStatus = 0;
            size_t sp = line.find(' ');
            if (sp != std::string_view::npos) {
                int status = 0;
                // Takes at most three digits after the first space: in "HTTP/1.1 404 Not Found"
                // the space is at index 8, so indexes 9 to 11 give 404. Without digits the status
                // stays 0.
                for (size_t i = sp + 1; i < line.size() && i < sp + 4 && line[i] >= '0' && line[i] <= '9'; ++i)
                    status = status * 10 + (line[i] - '0');
                out.nStatus = status;
            }
        }
        // The 2 is for the CR LF put back below; a block of exactly nMaxHeaderBytes still passes.
        if (out.strHeaders.size() + line.size() + 2 > self->pOptions->nMaxHeaderBytes) {
            self->bHeaderOverflow = true;
            return 0;  // ends the transfer
        }
        out.strHeaders.append(line);
        out.strHeaders.append("\r\n");
        // An interim response sets this too, but the status line that follows it takes it back.
        if (line.empty()) out.bHeadersComplete = true;
        return n;
    }

    // The body comes in pieces, and one that would pass the limit is refused whole: with a limit
    // of 1000 and 900 bytes stored, a piece of 200 adds nothing.
    static size_t OnBody(char* data, size_t size, size_t count, void* user) {
        auto* self = static_cast<Impl*>(user);
        size_t n = size * count;
        self->lastData = std::chrono::steady_clock::now();
        HttpResponse& out = *self->pOut;
        if (out.body.size() + n > self->pOptions->nMaxBodyBytes) {
            self->bBodyOverflow = true;
            return 0;
        }
        out.body.insert(out.body.end(), reinterpret_cast<uint8_t*>(data), reinterpret_cast<uint8_t*>(data) + n);
        return n;
    }
};

CHttpClient::CHttpClient(HttpOptions options) : m_pImpl(new Impl), m_Options(std::move(options)) {
    GlobalInit();
    m_pImpl->pMulti = curl_multi_init();
    m_pImpl->pEasy = curl_easy_init();
}

CHttpClient::~CHttpClient() {
    if (m_pImpl->pEasy) curl_easy_cleanup(m_pImpl->pEasy);
    if (m_pImpl->pMulti) curl_multi_cleanup(m_pImpl->pMulti);
    delete m_pImpl;
}

// The flag is set before the wakeup, so that the woken loop in Get finds it. A wakeup sent while
// no poll is waiting makes the next poll return at once, so it is not lost.
void CHttpClient::Abort() {
    m_bAbort.store(true, std::memory_order_release);
    if (m_pImpl->pMulti) curl_multi_wakeup(m_pImpl->pMulti);
}

bool CHttpClient::IsValid() const { return m_pImpl->pEasy && m_pImpl->pMulti; }

// Get looks at the flag at its start and once per loop turn; a reset before the next look makes
// the abort go unnoticed.
void CHttpClient::ResetAbort() { m_bAbort.store(false, std::memory_order_release); }

// Targets must arrive unencoded, because '%' is encoded as well: "/a b" becomes "/a%20b", but
// "/a%20b" becomes "/a%2520b".
std::string CHttpClient::EncodeTarget(std::string_view target) {
    static const char kHex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(target.size());
    for (char ch : target) {
        // Where char is signed, bytes of 128 and up would be negative, and so would the index into
        // kHex.
        auto c = static_cast<unsigned char>(ch);
        if (c <= 0x20 || c >= 0x7F || c == '#' || c == '%') {
            out.push_back('%');
            out.push_back(kHex[c >> 4]);
            out.push_back(kHex[c & 0xF]);
        } else {
            out.push_back(ch);
        }
    }
    return out;
}

// Get pastes the host straight into the URL, where a '/', '@' or '?' would change what the URL
// means. In brackets only the characters are checked, not the form of the address; "[::]" is the
// shortest that passes.
bool CHttpClient::IsValidHost(std::string_view host) {
    if (host.empty() || host.size() > 253) return false;
    if (host.front() == '[') {
        if (host.size() < 4 || host.back() != ']') return false;
        for (char c : host.substr(1, host.size() - 2))
            if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F') || c == ':' || c == '.'))
                return false;
        return true;
    }
    for (char c : host)
        if (!IsHostChar(c)) return false;
    return true;
}

bool CHttpClient::ParseBaseAddress(std::string_view base, std::string& strHost, int& nPort) {
    constexpr std::string_view kScheme = "http://";
    if (base.size() < kScheme.size() || base.substr(0, kScheme.size()) != kScheme) return false;
    base.remove_prefix(kScheme.size());
    size_t slash = base.find('/');
    if (slash != std::string_view::npos) base = base.substr(0, slash);
    std::string_view host = base;
    int port = 80;
    size_t colon = base.rfind(':');
    size_t bracket = base.rfind(']');
    // A colon before the closing bracket belongs to the IPv6 address: "[::1]" keeps port 80,
    // "[::1]:8080" is split at the last colon.
    if (colon != std::string_view::npos && (bracket == std::string_view::npos || colon > bracket)) {
        host = base.substr(0, colon);
        std::string_view digits = base.substr(colon + 1);
        // Five digits cannot overflow the int; the range test below then refuses 65536 to 99999.
        if (digits.empty() || digits.size() > 5) return false;
        port = 0;
        for (char c : digits) {
            if (c < '0' || c > '9') return false;
            port = port * 10 + (c - '0');
        }
    }
    if (port < 1 || port > 65535 || !IsValidHost(host)) return false;
    strHost.assign(host);
    nPort = port;
    return true;
}

// The HTTP status is not judged here: a 404 that arrives in full returns None with nStatus 404.
HttpError CHttpClient::Get(const std::string& strHost, int nPort, std::string_view target, HttpResponse& out,
                           const HttpCredentials* pCredentials) {
    out.Clear();
    Impl& im = *m_pImpl;
    if (!im.pEasy || !im.pMulti) return HttpError::Transfer;
    if (IsAborted()) return HttpError::Aborted;
    if (!IsValidHost(strHost) || nPort < 1 || nPort > 65535 || target.empty() || target.front() != '/')
        return HttpError::BadAddress;

    std::string url = "http://" + strHost + ":" + std::to_string(nPort) + EncodeTarget(target);

    CURL* e = im.pEasy;
    // Clears the last request's options but keeps open connections, which bKeepAlive relies on.
    curl_easy_reset(e);
    curl_easy_setopt(e, CURLOPT_URL, url.c_str());
    curl_easy_setopt(e, CURLOPT_PROTOCOLS_STR, "http");
    // Keeps libcurl from using signals for time-outs, which would disturb other threads.
    curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(e, CURLOPT_VERBOSE, 0L);
    curl_easy_setopt(e, CURLOPT_PATH_AS_IS, 1L);
    curl_easy_setopt(e, CURLOPT_FOLLOWLOCATION, 0L);
    curl_easy_setopt(e, CURLOPT_USERAGENT, m_Options.strUserAgent.c_str());
    curl_easy_setopt(e, CURLOPT_ERRORBUFFER, im.szError);
    curl_easy_setopt(e, CURLOPT_HEADERFUNCTION, &Impl::OnHeader);
    curl_easy_setopt(e, CURLOPT_HEADERDATA, &im);
    curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, &Impl::OnBody);
    curl_easy_setopt(e, CURLOPT_WRITEDATA, &im);
    curl_easy_setopt(e, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(m_Options.nConnectTimeoutMs));
    if (m_Options.nTotalTimeoutMs > 0)
        curl_easy_setopt(e, CURLOPT_TIMEOUT_MS, static_cast<long>(m_Options.nTotalTimeoutMs));
    // Unless this option is set, libcurl takes a proxy from environment variables such as
    // http_proxy.
    if (!m_Options.bUseEnvProxy) curl_easy_setopt(e, CURLOPT_PROXY, "");
    if (!m_Options.bKeepAlive) {
        curl_easy_setopt(e, CURLOPT_FORBID_REUSE, 1L);
        curl_easy_setopt(e, CURLOPT_FRESH_CONNECT, 1L);
    }
    if (pCredentials) {
        curl_easy_setopt(e, CURLOPT_HTTPAUTH, static_cast<long>(CURLAUTH_BASIC));
        curl_easy_setopt(e, CURLOPT_USERNAME, pCredentials->strUser.c_str());
        curl_easy_setopt(e, CURLOPT_PASSWORD, pCredentials->strPassword.c_str());
    }

    im.pOut = &out;
    im.pOptions = &m_Options;
    im.bHeaderOverflow = false;
    im.bBodyOverflow = false;
    im.szError[0] = 0;
    // The silence clock starts before the connect, so a receive time-out of 3000 also ends a
    // connect that takes longer, even with 5000 allowed for it.
    im.lastData = std::chrono::steady_clock::now();

    HttpError result = HttpError::None;
    CURLcode done = CURLE_OK;
    bool finished = false;
    curl_multi_add_handle(im.pMulti, e);
    while (true) {
        if (IsAborted()) {
            result = HttpError::Aborted;
            break;
        }
        int running = 0;
        if (curl_multi_perform(im.pMulti, &running) != CURLM_OK) {
            result = HttpError::Transfer;
            break;
        }
        int left = 0;
        while (CURLMsg* msg = curl_multi_info_read(im.pMulti, &left)) {
            if (msg->msg == CURLMSG_DONE && msg->easy_handle == e) {
                done = msg->data.result;
                finished = true;
            }
        }
        // No transfer running and no finished message also ends the loop; that case returns
        // Transfer below.
        if (finished || running == 0) break;
        // Each piece of data restarts this clock, so a slow but steady reply is limited only by
        // nTotalTimeoutMs.
        if (m_Options.nReceiveTimeoutMs > 0 &&
            std::chrono::steady_clock::now() - im.lastData > std::chrono::milliseconds(m_Options.nReceiveTimeoutMs)) {
            result = HttpError::Timeout;
            break;
        }
        curl_multi_poll(im.pMulti, nullptr, 0, kPollSliceMs, nullptr);
    }
    // Removing an unfinished transfer closes its connection, so an aborted or
    // timed-out reply never leaks into the next request.
    curl_multi_remove_handle(im.pMulti, e);
    // Drops the copies of the login that the handle would otherwise hold until the next reset.
    if (pCredentials) {
        curl_easy_setopt(e, CURLOPT_USERNAME, nullptr);
        curl_easy_setopt(e, CURLOPT_PASSWORD, nullptr);
    }
    im.pOut = nullptr;

    if (result != HttpError::None) return result;
    if (im.bHeaderOverflow) return HttpError::HeaderTooLarge;
    if (im.bBodyOverflow) return out.bHeadersComplete ? HttpError::BodyTooLarge : HttpError::Transfer;
    if (!finished) return HttpError::Transfer;
    switch (done) {
        case CURLE_OK: break;
        case CURLE_COULDNT_CONNECT:
        case CURLE_COULDNT_RESOLVE_HOST: return HttpError::Connect;
        case CURLE_OPERATION_TIMEDOUT: return HttpError::Timeout;
        case CURLE_URL_MALFORMAT: return HttpError::BadAddress;
        default: return HttpError::Transfer;
    }
    return out.bHeadersComplete ? HttpError::None : HttpError::Transfer;
}
