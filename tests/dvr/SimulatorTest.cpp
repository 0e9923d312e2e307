// The simulator itself: config, extension points, the fields it serves.
#include <gtest/gtest.h>

#include <atomic>
#include <vector>

#include "platform/HttpClient.h"
#include "tests/dvr/SimFixture.h"
#include "tools/dvrsim/SimField.h"
#include "tools/dvrsim/SimRegistry.h"
#include "video/WaveletCodec.h"

namespace {

// Ping count of one unit, kept in that unit's State. It is atomic so that requests on separate
// connections can raise it at the same time.
struct TestExtension {
    std::atomic<int> hits{0};
};

// An extension as the other handler files add them: a CGI command, a raw
// first line, per-unit state.
SimRegistrar s_reg([](CSimRegistry& r) {
    // The test below reaches this handler with both "?Ping" and "?Ping:again", so the registered
    // word need not be the whole query.
    r.AddCgi("/cgi-bin/test-cgi", "Ping", [](CSimUnit& unit, const SimRequest& req, CSimConnection& conn) {
        int n = ++unit.State<TestExtension>().hits;
        SimReply reply = MakeRetReply("ok");
        reply.Add("Hits", std::to_string(n));
        // at() throws for a missing key, hence the count() check first; a unit without test.key
        // answers "-".
        reply.Add("Extra", unit.Config().extra.count("test.key") ? unit.Config().extra.at("test.key") : "-");
        unit.Reply(conn, req, std::move(reply));
    });
    // The first line is passed on with its line end, which is why the test expects "\r\n" at the
    // end of the echo.
    r.AddRaw("TEST_RAW", [](CSimUnit&, const std::string& first, CSimConnection& conn) {
        conn.Send("RAW:" + first);
    });
});

}  // namespace

TEST(SimConfig, ParsesUnitsChannelsFaultsAndKeepsUnknownKeys) {
    std::vector<SimUnitConfig> units;
    std::string err;
    // One text exercises comments, two units, per-channel keys of the form name.index, fault
    // switches and a key the parser has no field for.
    ASSERT_TRUE(ParseSimConfig("# demo\n[unit]\nname = A\nmodel = 910\nstandard = 1\nlogin = http\n"
                               "title.2 = Gate\nstatus.2 = 9\ndual.4 = 12\nnopicture.5 = yes\ncovert.6 = 1\n"
                               "fault.refuse_stream_after = 7\nfault.stall_ms = -1\nevents.interval = 500\n"
                               "[unit]\nport = 18099\n",
                               units, err))
        << err;
    ASSERT_EQ(units.size(), 2u);
    const SimUnitConfig& a = units[0];
    EXPECT_EQ(a.strName, "A");
    // The count follows from the configured model: 910 gives 9 channels.
    EXPECT_EQ(a.ChannelCount(), 9);
    EXPECT_EQ(a.nStandard, 1);
    EXPECT_EQ(a.login, SimLogin::Http);
    EXPECT_EQ(a.channels[2].strTitle, "Gate");
    EXPECT_EQ(a.channels[2].nStatus, 9);
    // A dual pair is set from one side but stored on both: "dual.4 = 12" also makes 4 the partner
    // of channel 12. Code that looks up a partner can therefore start from either channel.
    EXPECT_EQ(a.channels[4].nDualPartner, 12);
    EXPECT_EQ(a.channels[12].nDualPartner, 4);
    EXPECT_TRUE(a.channels[5].bNoPicture);
    EXPECT_TRUE(a.channels[6].bCovert);
    EXPECT_EQ(a.faults.nRefuseStreamAfter, 7);
    EXPECT_EQ(a.faults.nStallMs, -1);
    // Unknown dotted keys are kept as text instead of being refused. Extensions read their own
    // settings this way, as the Ping handler above does with test.key.
    EXPECT_EQ(a.extra.at("events.interval"), "500");
    EXPECT_EQ(units[1].nPort, 18099);
    EXPECT_EQ(units[1].strAddress, "127.0.0.1");  // loopback unless configured

    // In order: a key before any section, a port above 65535, an unknown login word, a line
    // without "=", an unknown section name, a text with no unit, and a channel paired with itself.
    // Each must fail and leave an error text.
    for (const char* bad : {"name = x\n", "[unit]\nport = 70000\n", "[unit]\nlogin = maybe\n", "[unit]\nnoequals\n",
                            "[units]\n", "", "[unit]\ndual.3 = 3\n"}) {
        EXPECT_FALSE(ParseSimConfig(bad, units, err)) << bad;
        EXPECT_FALSE(err.empty());
    }
}

TEST(SimConfig, DemoConfigLoads) {
    std::vector<SimUnitConfig> units;
    std::string err;
    // The path is built from the source directory macro, so the test does not depend on the
    // working directory.
    ASSERT_TRUE(LoadSimConfigFile(std::string(QDVR_TEST_SOURCE_DIR) + "/tools/dvrsim/demo.conf", units, err))
        << err;
    EXPECT_GE(units.size(), 2u);
}

TEST(SimField, EmptyFieldIsAValidFieldForTheDecoder) {
    CWaveletCodec codec;
    std::vector<uint32_t> out(WAVELET_OUTPUT_VALUES);
    for (int parity = 0; parity < 2; ++parity) {
        std::vector<uint8_t> field;
        MakeEmptyField(parity, field);
        // ASSERT rather than EXPECT, because the next line reads byte 7 and must not run on a
        // shorter field.
        ASSERT_GE(field.size(), 8u);
        // The parity sits in the lowest bit of byte 7: 0x40 for parity 0 and 0x41 for parity 1.
        EXPECT_EQ(field[7], parity ? 0x41 : 0x40);
        // The same bytes are decoded with both values of pal, so one empty field has to serve
        // units of either standard.
        for (int pal = 0; pal < 2; ++pal) {
            std::lock_guard<std::mutex> lock(CodecMutex());
            EXPECT_EQ(codec.DecodeField(field.data(), static_cast<int>(field.size()), out.data(), pal, 1610, 1),
                      WAVELET_OK);
        }
    }
}

TEST_F(SimFixture, ExtensionsGetRequestsRawLinesAndPerUnitState) {
    // Two units share the handlers registered above, but test.key is set for the first one alone.
    // Two pings to the first and one to the second then show whether the counters are kept apart.
    CSimUnit& u = Start("[unit]\ntest.key = hello\n[unit]\n");
    CHttpClient http;
    HttpResponse r;
    ASSERT_EQ(http.Get("127.0.0.1", u.Port(), "/cgi-bin/test-cgi?Ping", r), HttpError::None);
    ASSERT_EQ(http.Get("127.0.0.1", u.Port(), "/cgi-bin/test-cgi?Ping:again", r), HttpError::None);
    EXPECT_NE(r.strHeaders.find("Hits: 2\r\n"), std::string::npos);
    EXPECT_NE(r.strHeaders.find("Extra: hello\r\n"), std::string::npos);
    ASSERT_EQ(http.Get("127.0.0.1", sim.Unit(1).Port(), "/cgi-bin/test-cgi?Ping", r), HttpError::None);
    EXPECT_NE(r.strHeaders.find("Hits: 1\r\n"), std::string::npos);  // state is per unit
    // An unregistered path still gets a complete HTTP answer: the client reports no error and the
    // refusal is in the status.
    ASSERT_EQ(http.Get("127.0.0.1", u.Port(), "/cgi-bin/unknown-cgi?x", r), HttpError::None);
    EXPECT_EQ(r.nStatus, 404);

    // A raw first line hands the connection to its handler.
    int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    a.sin_port = htons(static_cast<uint16_t>(u.Port()));
    ASSERT_EQ(::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
    const char line[] = "TEST_RAW now\r\n";
    // sizeof counts the terminating NUL, so one is taken off: the array has 15 bytes and 14 are
    // sent.
    ASSERT_EQ(::send(fd, line, sizeof line - 1, 0), static_cast<ssize_t>(sizeof line - 1));
    std::string got;
    char buf[64];
    ssize_t n;
    while ((n = ::recv(fd, buf, sizeof buf, 0)) > 0) got.append(buf, static_cast<size_t>(n));
    ::close(fd);
    EXPECT_EQ(got, "RAW:TEST_RAW now\r\n");
}

TEST_F(SimFixture, LiveRepliesCarryTheConfiguredChannelValues) {
    // Channels 4 and 12 are paired, so a request for 4 describes both: its own status 3 goes into
    // the low four bits of RStatus and the partner's 8 into the next four. The keys are written
    // without blanks around "=", which the parser accepts too.
    CSimUnit& u = Start("[unit]\nvideo=picture\nmodel=1610\nstandard=1\ntitle.4=Gate\nstatus.4=3\nstatus.12=8\ndual.4=12\n"
                        "nopicture.12=1\n");
    CHttpClient http;
    HttpResponse r;
    ASSERT_EQ(http.Get("127.0.0.1", u.Port(), "/cgi-bin/live-cgi?Ch:4", r), HttpError::None);
    const std::string& h = r.strHeaders;
    EXPECT_NE(h.find("RSubInfo: 140\r\n"), std::string::npos) << h;
    EXPECT_NE(h.find("VideoMode: 23553\r\n"), std::string::npos) << h;  // 0x4000 | 0x1000 | 12 << 8 | PAL
    EXPECT_NE(h.find("RStatus: 131\r\n"), std::string::npos) << h;      // 3 | 8 << 4
    EXPECT_NE(h.find("CameraTitle: Gate\r\n"), std::string::npos) << h;
    EXPECT_NE(h.find("RTime: "), std::string::npos);
    EXPECT_LT(h.size(), 300u);
    ASSERT_FALSE(r.body.empty());
    EXPECT_LE(r.body.size(), 65536u);
    {
        // The inner block releases CodecMutex before the next request, so the unit is not asked
        // for a reply while this thread holds the lock.
        CWaveletCodec codec;
        std::vector<uint32_t> out(WAVELET_OUTPUT_VALUES);
        std::lock_guard<std::mutex> lock(CodecMutex());
        EXPECT_EQ(codec.DecodeField(r.body.data(), static_cast<int>(r.body.size()), out.data(), 1, 1610, 1), WAVELET_OK);
    }
    // The second half has video loss: no body.
    ASSERT_EQ(http.Get("127.0.0.1", u.Port(), "/cgi-bin/live-cgi?Ch:12", r), HttpError::None);
    EXPECT_TRUE(r.body.empty());
    // Connection: close is honoured.
    ASSERT_EQ(http.Get("127.0.0.1", u.Port(), "/cgi-bin/live-cgi?Ch:99", r), HttpError::None);
    // The unit has no channel 99. The refusal travels in the RetString header of a well-formed
    // reply, not as a failed exchange.
    EXPECT_NE(r.strHeaders.find("RetString: -1"), std::string::npos);
}

namespace {
// Sends raw bytes and reads until the server closes (or 5 s pass).
std::string RawExchange(int port, const std::string& request) {
    int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    a.sin_port = htons(static_cast<uint16_t>(port));
    if (::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) return "";
    // The timeout applies to each recv and not to the exchange as a whole. If the server keeps the
    // connection open, the call waits out those 5 s and returns what has arrived.
    timeval tv{5, 0};
    ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
    ::send(fd, request.data(), request.size(), 0);
    std::string got;
    char buf[4096];
    ssize_t n;
    while ((n = ::recv(fd, buf, sizeof buf, 0)) > 0) got.append(buf, static_cast<size_t>(n));
    ::close(fd);
    return got;
}
}  // namespace

TEST_F(SimFixture, ConnectionCloseAndPipelinedKeepAlive) {
    CSimUnit& u = Start("[unit]\n");
    std::string got = RawExchange(u.Port(), "GET /cgi-bin/nph-cgi-search?Connect0 HTTP/1.1\r\nHost: x\r\n"
                                            "Connection: close\r\n\r\n");
    // Compares the full reply, so the order of the headers and the empty body count as well.
    EXPECT_EQ(got, "HTTP/1.1 200 OK\r\nRetString: ok\r\nVideoMode: 0\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
    // Two requests in one write on a kept-alive connection, then an HTTP/1.0 one that ends it.
    got = RawExchange(u.Port(), "GET /cgi-bin/nph-cgi-search?ModelID HTTP/1.1\r\n\r\n"
                                "GET /cgi-bin/nph-cgi-search?Disconnect HTTP/1.1\r\n\r\n"
                                "GET /cgi-bin/nph-cgi-search?Connect1 HTTP/1.0\r\n\r\n");
    EXPECT_NE(got.find("VideoMode: 1312330"), std::string::npos);
    // The middle reply carries no Connection header and is followed directly by the next status
    // line, which shows that the connection was kept and nothing stray came in between.
    EXPECT_NE(got.find("RetString: ok\r\nContent-Length: 0\r\n\r\nHTTP/1.1"), std::string::npos);
    // "Connection: close" has 17 characters and the two line ends after it 4, together 21. The
    // text found last must thus end the whole exchange, so the HTTP/1.0 request was the one that
    // closed it.
    EXPECT_EQ(got.rfind("Connection: close"), got.size() - 21);
    auto log = u.Log();
    // One request from the first exchange plus three from the second. Entries 1 to 3 are the
    // pipelined ones, and an equal nConnection at both ends shows they shared a connection.
    ASSERT_EQ(log.size(), 4u);
    EXPECT_EQ(log[1].nConnection, log[3].nConnection);
    // Garbage instead of a request line gets a 400 and the connection ends.
    EXPECT_EQ(RawExchange(u.Port(), "nonsense\r\n\r\n").rfind("HTTP/1.1 400", 0), 0u);
}

TEST_F(SimFixture, RunningUnitsTakeFaultAndChannelSwitches) {
    CSimUnit& u = Start("[unit]\n");
    CHttpClient http;
    HttpResponse r;
    // One request carries three switches, joined by "&" and using the same keys as the config
    // text.
    ASSERT_EQ(http.Get("127.0.0.1", u.Port(), "/dvrsim?fault.refuse_stream_after=0&status.3=8&title.3=Back door", r),
              HttpError::None);
    EXPECT_EQ(r.nStatus, 200);
    EXPECT_EQ(u.Faults().nRefuseStreamAfter, 0);
    EXPECT_EQ(u.Channel(3).nStatus, 8);
    EXPECT_EQ(u.Channel(3).strTitle, "Back door");
    // The new status counts from the next request on, without a restart: with status 8 the live
    // reply for channel 3 carries RetString 5.
    ASSERT_EQ(http.Get("127.0.0.1", u.Port(), "/cgi-bin/live-cgi?Ch:3", r), HttpError::None);
    EXPECT_NE(r.strHeaders.find("RetString: 5"), std::string::npos);
    // A key that cannot change while the unit runs, a value that is no number, a key without "=",
    // and an unknown key. The config text keeps unknown dotted keys, but here they are refused
    // with a 400.
    for (const char* bad : {"/dvrsim?port=1", "/dvrsim?fault.stall_ms=x", "/dvrsim?status.3", "/dvrsim?foo.bar=1"}) {
        ASSERT_EQ(http.Get("127.0.0.1", u.Port(), bad, r), HttpError::None);
        EXPECT_EQ(r.nStatus, 400) << bad;
    }
    EXPECT_EQ(u.Faults().nRefuseStreamAfter, 0);  // a refused switch changes nothing
}
