#pragma once
// The event-watch path from the client's side: asking units to report to the
// client's watch port (WatchOn), withdrawing it (WatchOff), finding the
// client's own address as a unit sees it, and the watch-port change that
// replaces the event-watch server. GUI-free: the main dialog runs the Watch
// Port dialog, shows the messages these return and owns the server.
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "dvr/EventWatchServer.h"
#include "platform/HttpClient.h"

class CSettingsStore;

constexpr int kDefaultWatchPort = 5151;
constexpr const char* kWatchPortSection = "User Set";
constexpr const char* kWatchPortKey = "WatchPort";

// One unit with its event flag set, as the watch-port change needs it.
struct WatchedUnit {
    int nSite = 0;
    int nUnit = 0;
    std::string strSiteName;
    std::string strUnitName;
    std::string strHost;
    int nPort = 80;
    int nUniqueIden = 0;
};

enum class WatchOnResult { Accepted, Refused, Unknown, Failed };

// The client's address as seen from the unit: the source address of the
// route to it (the host name's address is 127.0.1.1 on Debian and useless
// to a unit). Without a route: the first address of an interface that is
// up, else empty.
std::string GetLocalIP(const std::string& strUnitHost = std::string(), int nUnitPort = 80);

// WatchOn:<address>:<port>:<index>; the answer is "RetString: ok" (accepted)
// or "RetString: -10" (refused) anywhere in the headers.
WatchOnResult SendWatchOn(const std::string& strHost, int nPort, const std::string& strLocalIP, int nWatchPort,
                          int nUniqueIden, const HttpOptions& options = {});
// WatchOff:<address>:<port>; the answer is not used and failures are silent.
void SendWatchOff(const std::string& strHost, int nPort, const std::string& strLocalIP, int nWatchPort,
                  const HttpOptions& options = {});

// OpenSocketStream: WatchOn for one unit, naming the route's source address.
// Returns 1 when accepted, else 0 with the operator's message in strMessage.
int OpenSocketStream(const WatchedUnit& unit, int nWatchPort, std::string& strMessage,
                     const HttpOptions& options = {});

struct WatchPortChangeResult {
    bool bChanged = false;          // false: the same port, nothing was done
    bool bListening = false;        // the new server listens
    std::string strListenError;     // for the operator when it does not
    std::vector<std::string> messages;  // one per unit that did not accept WatchOn
    int nAccepted = 0;
};

struct WatchPortContext {
    int nWatchPort = kDefaultWatchPort;                // current port; updated on a change
    std::unique_ptr<CEventWatchServer>* pServer = nullptr;
    CSettingsStore* pSettings = nullptr;               // "User Set"/"WatchPort" written when given
    WatchServerOptions serverOptions;
    std::map<int, std::string> unitHosts;              // address book: unique index -> host
    HttpOptions httpOptions;
};

// After the Watch Port dialog confirmed nNewPort: nothing for the same port;
// otherwise WatchOff (old port) to every watched unit, the port stored, the
// server replaced, and WatchOn (new port) to every watched unit. When the
// new listener cannot be opened, the operator is told and no unit is asked
// to report to a port nobody listens on.
WatchPortChangeResult WatchPortChange(WatchPortContext& ctx, int nNewPort, const std::vector<WatchedUnit>& watched);

// The operator's texts.
std::string FormatUnableToConnect(const std::string& strUnitName);                     // 41453
std::string FormatUnknownWatchError(const std::string& strSite, const std::string& strUnit);
