/*
 * Runs setup commands through a transaction whose transport is a script, so no unit or network is
 * needed, and checks both the requests sent and the text returned. The fixture registers one unit
 * under the key (1, 2); its address, port and login must turn up in the recorded requests. A test
 * sets net.script before it calls SendCommand, since the script supplies the reply to each
 * attempt. The number of recorded requests then tells whether a command was retried or held back.
 */
#include <gtest/gtest.h>

#include "tests/setup/SetupFakes.h"
#include "setup/SetupReply.h"
#include "setup/SetupTransaction.h"

namespace {
struct TransactionFixture : ::testing::Test {
    CFakeUnitTree tree;
    CScriptedTransport net;
    CRecordingWaits waits;
    CSetupTransaction tx{tree, net, &waits};
    TransactionFixture() { tree.units[{1, 2}] = {"Lobby", "10.0.0.5", 8080, "ADMIN", "pw", 1610, 1}; }
};
}  // namespace

TEST_F(TransactionFixture, RequestCarriesTheUnitAndStripsColonsFromTheData) {
    net.script = [](const SetupHttpRequest&) { return CScriptedTransport::Ok("OK"); };
    EXPECT_EQ(tx.SendCommand(1, 2, kSetupSetPath, "72:02:01:03:78"), "OK");
    EXPECT_EQ(tx.SendCommand(1, 2, kSetupConnectPath, ""), "OK");
    ASSERT_EQ(net.requests.size(), 2u);
    const SetupHttpRequest& r = net.requests[0];
    EXPECT_EQ(r.host, "10.0.0.5");
    EXPECT_EQ(r.port, 8080);
    EXPECT_EQ(r.object, "/cgi-bin/setup-cgi?Set:7202010378");
    EXPECT_EQ(r.user, "ADMIN");
    EXPECT_EQ(r.password, "pw");
    EXPECT_EQ(r.receiveTimeout, std::chrono::milliseconds(2000));
    EXPECT_GE(r.maxHeaderBytes, 1200u);  // the 16-channel motion area reply fits
    // Empty data goes out as 000, not as an empty string after the colon.
    EXPECT_EQ(net.requests[1].object, "/cgi-bin/setup-cgi?Connect:000");
    EXPECT_EQ(waits.busyDepth, 0);
    // Two commands ran one after the other, so a peak of 1 with a final depth of 0 means each
    // raised the busy state once and released it.
    EXPECT_EQ(waits.maxBusyDepth, 1);
}

TEST_F(TransactionFixture, GetReturnsTheFrameAndSetReturnsOk) {
    net.script = [](const SetupHttpRequest&) { return CScriptedTransport::Ok("OK 7007323131343032a5"); };
    EXPECT_EQ(tx.SendCommand(1, 2, kSetupGetPath, "70"), "7007323131343032a5");
    // The scripted reply still carries a frame, but a Set gives back just "OK".
    EXPECT_EQ(tx.SendCommand(1, 2, kSetupSetPath, "800080"), "OK");
    EXPECT_EQ(net.requests.size(), 2u);
}

TEST_F(TransactionFixture, FailuresAreRetriedOnceThenGiveEmptyText) {
    struct Case {
        const char* what;
        SetupHttpReply reply;
    } cases[] = {
        {"no OK", CScriptedTransport::Ok("NG")},
        {"no RetString", {true, 200, "HTTP/1.1 200 OK\r\nX-Note: OK\r\n\r\n"}},
        {"401", {true, 401, "HTTP/1.1 401 Unauthorized\r\nWWW-Authenticate: Basic realm=\"dvr\"\r\n\r\n"}},
        {"Unauthorized with OK", {true, 200, "HTTP/1.1 200 OK\r\nX: Unauthorized\r\nRetString: OK 70\r\n\r\n"}},
        {"network error", {false, 0, ""}},
    };
    for (const Case& c : cases) {
        net.requests.clear();
        net.script = [&](const SetupHttpRequest&) { return c.reply; };
        EXPECT_EQ(tx.SendCommand(1, 2, kSetupGetPath, "70"), "") << c.what;
        // Two requests are the first attempt and its single retry.
        EXPECT_EQ(net.requests.size(), 2u) << c.what;
    }
}

TEST_F(TransactionFixture, SecondAttemptCanSucceed) {
    int n = 0;
    net.script = [&](const SetupHttpRequest&) {
        return ++n == 1 ? SetupHttpReply{false, 0, ""} : CScriptedTransport::Ok("OK 7202010378");
    };
    EXPECT_EQ(tx.SendCommand(1, 2, kSetupGetPath, "72"), "7202010378");
}

TEST_F(TransactionFixture, UnknownUnitSendsNothing) {
    EXPECT_EQ(tx.SendCommand(3, 0, kSetupGetPath, "70"), "");
    EXPECT_TRUE(net.requests.empty());
}

TEST_F(TransactionFixture, NestedCallFailsInsteadOfInterleaving) {
    std::string inner = "unset";
    net.script = [&](const SetupHttpRequest&) {
        // The check for "unset" lets only the first request make the nested call, which happens
        // while the outer command is still waiting for its reply.
        if (inner == "unset") inner = tx.SendCommand(1, 2, kSetupSetPath, "800080");
        return CScriptedTransport::Ok("OK");
    };
    EXPECT_EQ(tx.SendCommand(1, 2, kSetupSetPath, "960096"), "OK");
    EXPECT_EQ(inner, "");
    // The one request is the outer command's: the nested call failed before it reached the
    // transport.
    EXPECT_EQ(net.requests.size(), 1u);
}
