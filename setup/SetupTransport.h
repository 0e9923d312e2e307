#pragma once
// The HTTP exchange under a setup transaction, behind an interface so the
// transaction runs against a real unit, the simulator or a test double.
#include <chrono>
#include <cstddef>
#include <string>

struct SetupHttpRequest {
    std::string host;
    int port = 80;
    std::string object;  // path and query, sent as it stands
    std::string user;    // HTTP Basic credentials of the unit
    std::string password;
    std::chrono::milliseconds receiveTimeout{2000};
    size_t maxHeaderBytes = 0;  // refuse a header block longer than this
};

struct SetupHttpReply {
    bool ok = false;         // false: no connection, time-out, headers over the cap, or another failure
    int status = 0;          // HTTP status code when ok
    std::string rawHeaders;  // status line and header lines, each ended by CR LF
};

class ISetupTransport {
public:
    virtual ~ISetupTransport() = default;
    // One GET; returns once the reply headers are in or the request failed.
    // The body is not read.
    virtual SetupHttpReply Get(const SetupHttpRequest& request) = 0;
};
