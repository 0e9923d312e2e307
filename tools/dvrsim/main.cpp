// dvrsim: serves simulated DVR units on loopback until interrupted.
//   dvrsim --config tools/dvrsim/demo.conf [--log]
#include <csignal>
#include <cstdio>
#include <cstring>
#include <string>
#include <thread>

#include "tools/dvrsim/SimServer.h"

namespace {
// A signal handler may portably write only this kind of variable, so it just raises the flag and
// the main loop does the shutdown.
volatile std::sig_atomic_t g_bQuit = 0;
void OnSignal(int) { g_bQuit = 1; }

// The log-in command carries the password in its query: never print it.
std::string Printable(const SimLogEntry& e) {
    std::string t = e.strTarget;
    size_t p = t.find("USERID:");
    if (p != std::string::npos) {
        // The search starts after the 7 characters of the marker and finds the colon behind the
        // user name. "USERID:bob:pw" becomes "USERID:bob:***", and whatever followed the password
        // is dropped too.
        size_t c = t.find(':', p + 7);
        if (c != std::string::npos) t = t.substr(0, c + 1) + "***";
    }
    return t;
}
}  // namespace

int main(int argc, char** argv) {
    std::string config;
    bool log = false;
    for (int i = 1; i < argc; ++i) {
        // A --config without a value after it falls through to the usage text and exit code 2; a
        // configuration or start failure gives 1.
        if (!std::strcmp(argv[i], "--config") && i + 1 < argc) config = argv[++i];
        else if (!std::strcmp(argv[i], "--log")) log = true;
        else {
            std::fprintf(stderr, "usage: dvrsim --config FILE [--log]\n");
            return 2;
        }
    }
    if (config.empty()) {
        std::fprintf(stderr, "usage: dvrsim --config FILE [--log]\n");
        return 2;
    }
    CSimServer server;
    std::string err;
    if (!server.LoadConfigFile(config, err) || !server.Start(err)) {
        std::fprintf(stderr, "dvrsim: %s\n", err.c_str());
        return 1;
    }
    for (size_t i = 0; i < server.UnitCount(); ++i) {
        CSimUnit& u = server.Unit(i);
        std::printf("dvrsim: unit \"%s\" model %d on %s:%d\n", u.Config().strName.c_str(), u.Config().nModel,
                    u.Host().c_str(), u.Port());
    }
    // Piped output is buffered, so without this flush a parent process would not see the ports
    // while the loop below runs.
    std::fflush(stdout);
    std::signal(SIGINT, OnSignal);
    std::signal(SIGTERM, OnSignal);
    // Entries already printed per unit; each round continues from there.
    std::vector<size_t> printed(server.UnitCount(), 0);
    while (!g_bQuit) {
        // Also bounds how long a signal waits to be noticed, about 200 ms.
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        if (!log) continue;
        for (size_t i = 0; i < server.UnitCount(); ++i) {
            // Log() returns a copy, so slow printing does not hold up the unit's threads.
            auto entries = server.Unit(i).Log();
            if (entries.size() < printed[i]) printed[i] = 0;
            for (size_t k = printed[i]; k < entries.size(); ++k)
                std::printf("%s #%llu %s%s\n", server.Unit(i).Config().strName.c_str(),
                            static_cast<unsigned long long>(entries[k].nConnection), Printable(entries[k]).c_str(),
                            entries[k].bCredentials ? " (credentials)" : "");
            printed[i] = entries.size();
        }
        std::fflush(stdout);
    }
    server.Stop();
    return 0;
}
