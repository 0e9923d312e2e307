#include <gtest/gtest.h>

#include "setup/SetupReply.h"

namespace {
std::string Headers(const std::string& retLine, const std::string& after = "") {
    return "HTTP/1.1 200 OK\r\nServer: dvr\r\n" + retLine + "\r\n" + after + "Content-Length: 0\r\n\r\n";
}
}  // namespace

TEST(SetupReply, ParsesTheRetStringValue) {
    struct Case {
        std::string headers;
        bool isGet;
        std::optional<std::string> result;
    } cases[] = {
        {Headers("RetString: OK 7007323131343032a5"), true, "7007323131343032a5"},
        {Headers("RetString: OK 7007323131343032a5"), false, "OK"},
        {Headers("RetString: OK"), false, "OK"},
        {Headers("RetString: OK"), true, ""},
        // A TAB as the separator does not eat the first digit, TABs elsewhere go.
        {Headers("RetString: OK\t7202\t010378"), true, "7202010378"},
        {Headers("RetString:\tOK 7202010378"), true, "7202010378"},
        // A bare LF ends the line as a CR LF does.
        {"HTTP/1.1 200 OK\nRetString: OK 7202010378\nX-A: b\n\n", true, "7202010378"},
        {"HTTP/1.1 200 OK\rRetString: OK 7202010378\rX-A: b\r\r", true, "7202010378"},
        // A folded value.
        {Headers("RetString: OK\r\n 7202010378"), true, "7202010378"},
        {Headers("RetString:\r\n\tOK 7202010378"), true, "7202010378"},
        // Failures: no OK in the value, even when a later header says OK.
        {Headers("RetString: NG", "X-Note: OK 7202010378\r\n"), true, std::nullopt},
        {Headers("RetString: NG", "X-Note: OK\r\n"), false, std::nullopt},
        {Headers("RetString:"), false, std::nullopt},
        {"HTTP/1.1 200 OK\r\nServer: dvr\r\n\r\n", false, std::nullopt},
        // "RetString:" must open a header line; inside another header it is not one.
        {Headers("X-Echo: RetString: OK 7202010378"), true, std::nullopt},
        // A refused log-in fails even when RetString holds OK.
        {"HTTP/1.1 401 Unauthorized\r\nRetString: OK 7202010378\r\n\r\n", true, std::nullopt},
        {"", true, std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(ParseSetupReply(c.headers, c.isGet), c.result) << c.headers;
}

TEST(SetupReply, TheFirstRetStringLineCounts) {
    EXPECT_EQ(ParseSetupReply(Headers("RetString: NG", "RetString: OK 70\r\n"), true), std::nullopt);
    EXPECT_EQ(ParseSetupReply(Headers("RetString: OK 72", "RetString: OK 70\r\n"), true), "72");
}
