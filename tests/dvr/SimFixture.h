#pragma once
// Runs simulated units in-process on free loopback ports.
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <string>

#include "tools/dvrsim/SimServer.h"
#include "tests/common/LoopbackPort.h"

struct SimFixture : ::testing::Test {
    CSimServer sim;

    // Config text of [unit] sections; ports are left to the system. Units
    // serve empty-band fields unless the text asks for "video = picture"
    // (encoding pictures is slow under the sanitizers).
    CSimUnit& Start(const std::string& config) {
        std::string text;
        for (size_t pos = 0; pos < config.size();) {
            size_t nl = config.find('\n', pos);
            std::string line = config.substr(pos, nl == std::string::npos ? std::string::npos : nl - pos);
            text += line + "\n";
            if (line == "[unit]") text += "video = empty\n";
            pos = nl == std::string::npos ? config.size() : nl + 1;
        }
        std::string err;
        EXPECT_TRUE(sim.LoadConfigText(text, err)) << err;
        EXPECT_TRUE(sim.Start(err)) << err;
        return sim.Unit(0);
    }
    void TearDown() override { sim.Stop(); }

    static size_t Count(const CSimUnit& u, const std::string& querySubstring) {
        return u.CountLog([&](const SimLogEntry& e) { return e.strQuery.find(querySubstring) != std::string::npos; });
    }
};

// A loopback port nothing listens on.
inline int DeadPort() {
    return UnusedLoopbackPort();
}
