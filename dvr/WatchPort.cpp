/*
 * Registers the client's watch port with units and moves it to another port. SendWatchOn and
 * SendWatchOff each make one HTTP request, and OpenSocketStream adds the local address and turns
 * the outcome into a text for the operator. WatchPortChange ties them together in a fixed order:
 * withdraw the old port, store the new one, replace the server, then register again once the new
 * server listens.
 */
#include "dvr/WatchPort.h"

#include "platform/Settings.h"
#include "platform/Socket.h"
#include "platform/StringIds.h"
#include "platform/TextFormat.h"
#include "platform/Trace.h"

namespace {

constexpr const char* kSearch = "/cgi-bin/nph-cgi-search?";

// This matches the beginning of a code, so "-10" is also found in "-100".
bool HeadersSay(const HttpResponse& r, std::string_view code) {
    return r.strHeaders.find(std::string("RetString: ") + std::string(code)) != std::string::npos;
}

}  // namespace

std::string FormatUnableToConnect(const std::string& strUnitName) {
    return LoadFormatted(IDS_UNABLE_TO_CONNECT, {strUnitName});
}

std::string FormatUnknownWatchError(const std::string& strSite, const std::string& strUnit) {
    return LoadFormatted(IDS_WATCH_UNKNOWN_ERROR, {strSite, strUnit});
}

std::string GetLocalIP(const std::string& strUnitHost, int nUnitPort) {
    if (!strUnitHost.empty()) {
        // Asked per unit, because a client with several interfaces can have a different source
        // address towards each unit.
        std::string s = RouteSourceAddress(strUnitHost, nUnitPort);
        if (!s.empty()) return s;
    }
    return FirstInterfaceAddress();
}

WatchOnResult SendWatchOn(const std::string& strHost, int nPort, const std::string& strLocalIP, int nWatchPort,
                          int nUniqueIden, const HttpOptions& options) {
    CHttpClient http(options);
    HttpResponse resp;
    std::string target = std::string(kSearch) + "WatchOn:" + strLocalIP + ":" + std::to_string(nWatchPort) + ":" +
                         std::to_string(nUniqueIden);
    HttpError e = http.Get(strHost, nPort, target, resp);
    // The answer stands in the headers, so a body over the limit does no harm once they are
    // complete.
    if (e != HttpError::None && !(e == HttpError::BodyTooLarge && resp.bHeadersComplete)) {
        TRACE("WatchOn to %s:%d: %s\n", strHost.c_str(), nPort, HttpErrorText(e));
        return WatchOnResult::Failed;
    }
    if (HeadersSay(resp, "ok")) return WatchOnResult::Accepted;
    if (HeadersSay(resp, "-10")) return WatchOnResult::Refused;
    return WatchOnResult::Unknown;
}

void SendWatchOff(const std::string& strHost, int nPort, const std::string& strLocalIP, int nWatchPort,
                  const HttpOptions& options) {
    CHttpClient http(options);
    HttpResponse resp;
    std::string target = std::string(kSearch) + "WatchOff:" + strLocalIP + ":" + std::to_string(nWatchPort);
    HttpError e = http.Get(strHost, nPort, target, resp);
    if (e != HttpError::None) TRACE("WatchOff to %s:%d: %s\n", strHost.c_str(), nPort, HttpErrorText(e));
}

int OpenSocketStream(const WatchedUnit& unit, int nWatchPort, std::string& strMessage, const HttpOptions& options) {
    // Cleared first, so an accepted unit leaves no old text behind.
    strMessage.clear();
    std::string local = GetLocalIP(unit.strHost, unit.nPort);
    switch (SendWatchOn(unit.strHost, unit.nPort, local, nWatchPort, unit.nUniqueIden, options)) {
    case WatchOnResult::Accepted:
        return 1;
    case WatchOnResult::Unknown:
        strMessage = FormatUnknownWatchError(unit.strSiteName, unit.strUnitName);
        return 0;
    // A refusal and a failed request give the operator the same text; an answer with neither known
    // code gets its own.
    case WatchOnResult::Refused:
    case WatchOnResult::Failed:
        break;
    }
    strMessage = FormatUnableToConnect(unit.strUnitName);
    return 0;
}

WatchPortChangeResult WatchPortChange(WatchPortContext& ctx, int nNewPort, const std::vector<WatchedUnit>& watched) {
    WatchPortChangeResult result;
    // The default result has bChanged false, which tells the caller that nothing was done.
    if (nNewPort == ctx.nWatchPort) return result;
    result.bChanged = true;

    // Withdraw the old port first; each unit is named the address it was told.
    for (const auto& u : watched)
        SendWatchOff(u.strHost, u.nPort, GetLocalIP(u.strHost, u.nPort), ctx.nWatchPort, ctx.httpOptions);

    // Updated after the loop above, which still needs the old number for WatchOff.
    ctx.nWatchPort = nNewPort;
    if (ctx.pSettings) ctx.pSettings->WriteProfileInt(kWatchPortSection, kWatchPortKey, nNewPort);

    if (ctx.pServer) {
        // Released before the new server opens. If that fails, *ctx.pServer stays null, while
        // ctx.nWatchPort and the stored setting keep the new number.
        ctx.pServer->reset();  // the old listener and its connections end here
        auto server = std::make_unique<CEventWatchServer>(ctx.serverOptions);
        // The hosts are handed over before Open, so the server does not start listening without
        // them.
        server->SetUnitHosts(ctx.unitHosts);
        if (server->Open(nNewPort, result.strListenError)) {
            *ctx.pServer = std::move(server);
            result.bListening = true;
        }
    }
    if (!result.bListening) {
        // Covers both a context without a server and an Open that failed without giving a reason,
        // so the operator's text has something to show.
        if (result.strListenError.empty()) result.strListenError = "no event-watch server";
        result.strListenError = LoadFormatted(IDS_WATCH_LISTEN_FAILED, {result.strListenError});
        return result;
    }

    // Each unit adds either to the count or to the messages: with three units and one refusal,
    // nAccepted is 2 and messages holds one text. A failure does not stop the loop.
    for (const auto& u : watched) {
        std::string msg;
        if (OpenSocketStream(u, nNewPort, msg, ctx.httpOptions)) ++result.nAccepted;
        else result.messages.push_back(msg);
    }
    return result;
}
