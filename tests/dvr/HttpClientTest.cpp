// The HTTP layer against the simulator on loopback.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <thread>

#include "platform/HttpClient.h"
#include "tests/dvr/SimFixture.h"

using namespace std::chrono_literals;

namespace {

// One unit that demands an HTTP log-in as admin with the password secret; the unit pointer stays
// with the simulator's object.
struct HttpFixture : SimFixture {
    CSimUnit* unit = nullptr;
    void SetUp() override { unit = &Start("[unit]\nlogin = http\nid = admin\npassword = secret\n"); }
};

}  // namespace

TEST_F(HttpFixture, RawHeadersOfTheFinalReplyJoinedByCrLf) {
    CHttpClient http;
    HttpResponse r;
    // This query is answered with 200 although no credentials are given and the unit demands a
    // log-in.
    ASSERT_EQ(http.Get("127.0.0.1", unit->Port(), "/cgi-bin/nph-cgi-search?ModelID", r), HttpError::None);
    EXPECT_EQ(r.nStatus, 200);
    // The text is compared whole: the status line comes first, and the empty line that ends the
    // headers is part of it.
    EXPECT_EQ(r.strHeaders, "HTTP/1.1 200 OK\r\nRetString: ok\r\nVideoMode: 1312330\r\nContent-Length: 0\r\n\r\n");

    HttpCredentials good{"admin", "secret"}, bad{"admin", "wrong"};
    ASSERT_EQ(http.Get("127.0.0.1", unit->Port(), "/", r, &good), HttpError::None);
    EXPECT_EQ(r.nStatus, 200);
    EXPECT_EQ(r.strHeaders.rfind("HTTP/1.1 200 OK\r\n", 0), 0u);
    // A refusal is still a complete reply, so the call returns None and the 401 appears only in
    // nStatus.
    ASSERT_EQ(http.Get("127.0.0.1", unit->Port(), "/", r, &bad), HttpError::None);
    EXPECT_EQ(r.nStatus, 401);
    EXPECT_EQ(r.strHeaders.find("200"), std::string::npos);  // no earlier response mixed in
    ASSERT_EQ(http.Get("127.0.0.1", unit->Port(), "/", r), HttpError::None);
    EXPECT_EQ(r.nStatus, 401);

    auto log = unit->Log();
    // Four calls make exactly four requests. Credentials therefore go out with the first attempt;
    // waiting for a 401 and asking again would add entries.
    ASSERT_EQ(log.size(), 4u);
    EXPECT_TRUE(log[1].bCredentials);
    EXPECT_EQ(log[1].strAuthUser, "admin");
    EXPECT_FALSE(log[3].bCredentials);  // credentials do not stick to the handle
}

TEST_F(HttpFixture, OnlyBytesThatCannotStandInATargetAreEncoded) {
    CHttpClient http;
    HttpResponse r;
    // The space, #, %, the two control bytes and the two bytes above 0x7F get encoded, so "a
    // b#c%d" becomes "a%20b%23c%25d". Quotes, brackets, braces and the backslash must go out as
    // typed.
    const std::string typed = "/cgi-bin/nph-cgi-search?USERID:a b#c%d\x01\x7F\xC3\xA9:p\"<>{}|^`'&=+$,;@[]!*()~\\";
    ASSERT_EQ(http.Get("127.0.0.1", unit->Port(), typed, r), HttpError::None);
    auto log = unit->Log();
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0].strTarget,
              "/cgi-bin/nph-cgi-search?USERID:a%20b%23c%25d%01%7F%C3%A9:p\"<>{}|^`'&=+$,;@[]!*()~\\");
    // The unit decodes the query back to what was typed, a literal % included, which works only
    // because % itself was sent as %25.
    EXPECT_EQ(log[0].strQuery, typed.substr(typed.find('?') + 1));
    // Dot segments are not squashed either.
    ASSERT_EQ(http.Get("127.0.0.1", unit->Port(), "/cgi-bin/../x?../y", r), HttpError::None);
    EXPECT_EQ(unit->Log()[1].strTarget, "/cgi-bin/../x?../y");
}

TEST_F(HttpFixture, KeepAliveReusesOneConnectionOneShotDoesNot) {
    HttpOptions keep;
    keep.bKeepAlive = true;
    // The second client has default options, which close the connection after a request.
    CHttpClient stream(keep), shot;
    HttpResponse r;
    for (int i = 0; i < 3; ++i) ASSERT_EQ(stream.Get("127.0.0.1", unit->Port(), "/cgi-bin/live-cgi?Ch:0", r), HttpError::None);
    for (int i = 0; i < 2; ++i) ASSERT_EQ(shot.Get("127.0.0.1", unit->Port(), "/cgi-bin/live-cgi?Ch:1", r), HttpError::None);
    auto log = unit->Log();
    ASSERT_EQ(log.size(), 5u);
    EXPECT_EQ(log[0].nConnection, log[1].nConnection);
    EXPECT_EQ(log[1].nConnection, log[2].nConnection);
    EXPECT_NE(log[3].nConnection, log[4].nConnection);
    // The two clients do not share a connection either.
    EXPECT_NE(log[2].nConnection, log[3].nConnection);
}

TEST_F(HttpFixture, AbortFromAnotherThreadEndsAStalledRequestAtOnceAndSticks) {
    unit->UpdateFaults([](SimFaults& f) { f.nStallMs = -1; });
    CHttpClient http;
    HttpError result = HttpError::None;
    std::chrono::steady_clock::time_point returned;
    // The thread writes result and returned without a lock; they are read only after join, which
    // makes that sound.
    std::thread t([&] {
        HttpResponse r;
        result = http.Get("127.0.0.1", unit->Port(), "/cgi-bin/live-cgi?Ch:0", r);
        returned = std::chrono::steady_clock::now();
    });
    // The request must have reached the unit before the abort; otherwise the test would only show
    // a call stopped before it was sent.
    ASSERT_TRUE(unit->WaitForLog([](const auto& log) { return !log.empty(); }, 5s));
    std::this_thread::sleep_for(50ms);
    auto asked = std::chrono::steady_clock::now();
    http.Abort();
    t.join();
    EXPECT_EQ(result, HttpError::Aborted);
    // 100 ms is the promise; the margin is for a loaded sanitizer run.
    EXPECT_LT(returned - asked, 500ms);
    RecordProperty("abort_us", static_cast<int>(std::chrono::duration_cast<std::chrono::microseconds>(returned - asked).count()));
    HttpResponse r;
    // A new request on the aborted client fails at once, although the unit is still stalling. Only
    // ResetAbort makes the client usable again.
    EXPECT_EQ(http.Get("127.0.0.1", unit->Port(), "/", r), HttpError::Aborted);
    http.ResetAbort();
    unit->UpdateFaults([](SimFaults& f) { f.nStallMs = 0; });
    EXPECT_EQ(http.Get("127.0.0.1", unit->Port(), "/", r), HttpError::None);
}

TEST_F(HttpFixture, TimeOutsAndLimits) {
    unit->UpdateFaults([](SimFaults& f) { f.nStallMs = 3000; });
    HttpOptions o;
    o.nReceiveTimeoutMs = 200;
    HttpResponse r;
    {
        CHttpClient http(o);
        auto start = std::chrono::steady_clock::now();
        EXPECT_EQ(http.Get("127.0.0.1", unit->Port(), "/cgi-bin/live-cgi?Ch:0", r), HttpError::Timeout);
        // The unit stalls for 3000 ms and the limit is 200 ms, so returning within 2500 ms shows
        // that the limit ended the call and not the reply.
        EXPECT_LT(std::chrono::steady_clock::now() - start, 2500ms);
    }
    unit->UpdateFaults([](SimFaults& f) {
        f.nStallMs = 0;
        f.nOversizedHeaders = 400;
    });
    HttpOptions small;
    small.bKeepAlive = true;
    // The 400 set for nOversizedHeaders is enough to break this limit, while normal headers still
    // fit, as the next request shows.
    small.nMaxHeaderBytes = 299;
    small.nMaxBodyBytes = 100;
    CHttpClient http(small);
    EXPECT_EQ(http.Get("127.0.0.1", unit->Port(), "/cgi-bin/live-cgi?Ch:0", r), HttpError::HeaderTooLarge);
    unit->UpdateFaults([](SimFaults& f) { f.nOversizedHeaders = 0; });
    // The next request on the same client gets a clean connection; the
    // 352-byte empty field is over this client's body limit.
    EXPECT_EQ(http.Get("127.0.0.1", unit->Port(), "/cgi-bin/live-cgi?Ch:0", r), HttpError::BodyTooLarge);
    // The body limit strikes after the headers are in, so they remain readable in spite of the
    // error.
    EXPECT_TRUE(r.bHeadersComplete);
    EXPECT_NE(r.strHeaders.find("RStatus: "), std::string::npos);
    // This reply has an empty body, so the same client and limits accept it, and the earlier
    // failure leaves no trace.
    EXPECT_EQ(http.Get("127.0.0.1", unit->Port(), "/cgi-bin/nph-cgi-search?ModelID", r), HttpError::None);
}

TEST_F(HttpFixture, RefusedConnectionsBadAddressesAndEnvironmentProxies) {
    CHttpClient http;
    HttpResponse r;
    EXPECT_EQ(http.Get("127.0.0.1", DeadPort(), "/", r), HttpError::Connect);
    // Put into a URL, these would shift its parts: an @ makes a user name, a / starts the path and
    // a # starts a fragment. They are refused as addresses and not tried as connections.
    for (const char* host : {"evil@127.0.0.1", "a/b", "a b", "", "h#x", "[zz]"})
        EXPECT_EQ(http.Get(host, unit->Port(), "/", r), HttpError::BadAddress) << host;
    EXPECT_EQ(http.Get("127.0.0.1", 0, "/", r), HttpError::BadAddress);
    EXPECT_EQ(http.Get("127.0.0.1", unit->Port(), "no-slash", r), HttpError::BadAddress);

    // A proxy in the environment is not used unless asked for.
    const char* old = std::getenv("http_proxy");
    // Copied before setenv, which may invalidate the pointer that getenv returned.
    std::string saved = old ? old : "";
    ::setenv("http_proxy", ("http://127.0.0.1:" + std::to_string(DeadPort())).c_str(), 1);
    // Nothing listens at the proxy's port, so success proves that the request went straight to the
    // unit.
    EXPECT_EQ(http.Get("127.0.0.1", unit->Port(), "/cgi-bin/nph-cgi-search?ModelID", r), HttpError::None);
    if (old) ::setenv("http_proxy", saved.c_str(), 1);
    else ::unsetenv("http_proxy");
}

// A missing port means 80, and an IPv6 host keeps its brackets. Other schemes, a user part, an
// empty host, trailing characters after the port and ports outside 1 to 65535 are refused; 65536
// is the first one too high.
TEST(HttpClient, BaseAddressParsing) {
    struct Case {
        const char* text;
        bool ok;
        const char* host;
        int port;
    } cases[] = {
        {"http://10.1.2.3:8080", true, "10.1.2.3", 8080}, {"http://dvr.example:80/", true, "dvr.example", 80},
        {"http://dvr", true, "dvr", 80},                  {"http://[::1]:81", true, "[::1]", 81},
        {"https://dvr:1", false, "", 0},                  {"http://dvr:0", false, "", 0},
        {"http://dvr:65536", false, "", 0},               {"http://u@dvr:80", false, "", 0},
        {"http://dvr:8x", false, "", 0},                  {"http://:80", false, "", 0},
    };
    for (const auto& c : cases) {
        std::string host;
        int port = 0;
        EXPECT_EQ(CHttpClient::ParseBaseAddress(c.text, host, port), c.ok) << c.text;
        // After a refusal the values of host and port are not promised, so they are not checked.
        if (c.ok) {
            EXPECT_EQ(host, c.host);
            EXPECT_EQ(port, c.port);
        }
    }
}
