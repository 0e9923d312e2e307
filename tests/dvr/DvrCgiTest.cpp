// Log-in, model query and stream connect against simulated units.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "dvr/DvrCgi.h"
#include "tests/dvr/SimFixture.h"

namespace {

// The shared client keeps its default options; a test that needs shorter limits builds its own
// client.
struct CgiFixture : SimFixture {
    CDvrCgi cgi;
};

}  // namespace

// Each unit stands for one way of answering a log-in. All of them run in one simulator, so the
// request logs read after the table show exactly what each row sent.
TEST_F(CgiFixture, LogInTable) {
    std::string err;
    ASSERT_TRUE(sim.LoadConfigText(
        "[unit]\nname=ok\nid=admin\npassword=1234\n"
        "[unit]\nname=refuse\nlogin=refuse\n"
        "[unit]\nname=http\nlogin=http\nid=Admin\npassword=pw\n"
        "[unit]\nname=none\nlogin=none\n"
        "[unit]\nname=upper\nid=ADMIN7\npassword=x\n",
        err))
        << err;
    ASSERT_TRUE(sim.Start(err)) << err;
    CSimUnit &ok = sim.Unit(0), &refuse = sim.Unit(1), &http = sim.Unit(2), &none = sim.Unit(3), &upper = sim.Unit(4);

    struct Case {
        CSimUnit* unit;
        const char* id;
        const char* password;
        int result;
    } cases[] = {
        {&ok, "admin", "1234", URL_CONNECT_SUCCESS},      {&ok, "admin", "bad", URL_CONNECT_UNAUTHORIZED},
        {&refuse, "admin", "1234", URL_CONNECT_UNAUTHORIZED}, {&http, "Admin", "pw", URL_CONNECT_SUCCESS},
        {&http, "Admin", "nope", URL_CONNECT_UNAUTHORIZED}, {&none, "admin", "1234", URL_CONNECT_FAIL},
        {&upper, "ADMIN7", "x", URL_CONNECT_SUCCESS},
    };
    // The checks below count log entries, so adding a row for the first or third unit changes the
    // sizes they expect.
    for (const auto& c : cases)
        EXPECT_EQ(cgi.Authenticate(c.unit->BaseAddress(), c.id, c.password), c.result)
            << c.unit->Config().strName << " " << c.id << ":" << c.password;

    // The ID goes out transformed, the password as it is; the Basic step
    // carries the stored ID untransformed, as credentials.
    auto okLog = ok.Log();
    // Two rows address this unit, and each costs one request, including the one with the wrong
    // password.
    ASSERT_EQ(okLog.size(), 2u);
    // A lower-case letter is followed by a dash, while capitals and digits pass unchanged: admin
    // becomes a-d-m-i-n-, Admin becomes Ad-m-i-n-, and ADMIN7 stays as it is.
    EXPECT_EQ(okLog[0].strTarget, "/cgi-bin/nph-cgi-search?USERID:a-d-m-i-n-:1234");
    EXPECT_FALSE(okLog[0].bCredentials);
    auto httpLog = http.Log();
    // Two log-ins with two requests each, the USERID query and then the Basic step, so entries 0
    // and 1 belong to the row with the right password.
    ASSERT_EQ(httpLog.size(), 4u);
    EXPECT_EQ(httpLog[0].strQuery, "USERID:Ad-m-i-n-:pw");
    EXPECT_EQ(httpLog[1].strPath, "/");
    EXPECT_TRUE(httpLog[1].bCredentials);
    EXPECT_EQ(httpLog[1].strAuthUser, "Admin");
    EXPECT_EQ(upper.Log()[0].strQuery, "USERID:ADMIN7:x");
    EXPECT_EQ(Count(ok, "USERID"), 2u);  // nothing retried

    // A port without a listener and a text that is no address both count as a failed connection,
    // not as a refused log-in.
    EXPECT_EQ(cgi.Authenticate("http://127.0.0.1:" + std::to_string(DeadPort()), "admin", "1234"), URL_CONNECT_FAIL);
    EXPECT_EQ(cgi.Authenticate("not an address", "admin", "1234"), URL_CONNECT_FAIL);
}

TEST_F(CgiFixture, ModelAndConnectTable) {
    std::string err;
    ASSERT_TRUE(sim.LoadConfigText(
        "[unit]\nname=1610\nmodel=1610\nstandard=1\n"
        "[unit]\nname=family15\nmodel=906\nfamily=15\n"
        "[unit]\nname=answer2\nconnect_answer=2\n"
        "[unit]\nname=910\nmodel=910\n"
        "[unit]\nname=novideomode\nmodel=1600\nfault.model_no_videomode=1\n",
        err))
        << err;
    ASSERT_TRUE(sim.Start(err)) << err;
    // Gives a fresh entry each time, so that nothing a former call wrote into u reaches the next
    // unit.
    auto target = [&](size_t i) {
        LiveUnitModel u;
        u.strHost = "127.0.0.1";
        u.nPort = sim.Unit(i).Port();
        return u;
    };

    // Shared by all steps on purpose: several checks below expect a value that an earlier step
    // left, so the order of the steps matters.
    DvrModelState state;
    LiveUnitModel u = target(0);
    EXPECT_EQ(cgi.LocalInitLive(u, 1, state), 1);
    EXPECT_EQ(u.nModelCode, 1610);
    EXPECT_EQ(u.nVideoStandard, 1);
    EXPECT_EQ(state.m_nVideoStandard.load(), 1);
    EXPECT_EQ(state.m_nChannelCapacity.load(), 16);
    EXPECT_EQ(Count(sim.Unit(0), "Connect0"), 1u);

    u = target(1);
    EXPECT_EQ(cgi.LocalInitLive(u, 1, state), 0);
    EXPECT_EQ(state.m_nModelFamily.load(), 15);
    // The entry is a fresh one, so this is its default model code, not the answer of unit 0; the
    // unit's own 906 was not stored.
    EXPECT_EQ(u.nModelCode, 1610);  // untouched
    EXPECT_EQ(Count(sim.Unit(1), "Connect"), 0u);
    EXPECT_EQ(cgi.QueryModelAndMode("127.0.0.1", sim.Unit(1).Port(), state), 0);
    EXPECT_EQ(Count(sim.Unit(1), "Connect"), 0u);

    u = target(2);
    // Both variants return 0 for the answer 2 but store it in different places, the live one in
    // the unit's entry and the playback one in the shared state.
    EXPECT_EQ(cgi.LocalInitLive(u, 1, state), 0);
    EXPECT_EQ(u.nVideoStandard, 2);                 // the unit's entry keeps the answer
    EXPECT_EQ(state.m_nVideoStandard.load(), 1);    // the dialog's does not
    EXPECT_EQ(cgi.QueryModelAndMode("127.0.0.1", sim.Unit(2).Port(), state), 0);
    EXPECT_EQ(state.m_nVideoStandard.load(), 2);

    // 910: 9 alone in its site; beside other units the capacity stays.
    struct Capacity {
        int unitsInSite, before, after;
    } capacities[] = {{1, 16, 9}, {2, 16, 16}, {2, 9, 9}, {3, 9, 9}};
    for (const auto& c : capacities) {
        // Set for each row, which would otherwise start from the capacity the row before it left.
        state.m_nChannelCapacity = c.before;
        u = target(3);
        EXPECT_EQ(cgi.LocalInitLive(u, c.unitsInSite, state), 1);
        EXPECT_EQ(state.m_nChannelCapacity.load(), c.after) << c.unitsInSite << " " << c.before;
    }
    // Raised again so that the 9 below can only come from the playback variant, which is given no
    // number of units in the site.
    state.m_nChannelCapacity = 16;
    EXPECT_EQ(cgi.QueryModelAndMode("127.0.0.1", sim.Unit(3).Port(), state), 1);
    EXPECT_EQ(state.m_nChannelCapacity.load(), 9);
    EXPECT_EQ(state.m_nModelCode.load(), 910);
    u = target(0);
    // A 16-channel unit raises the capacity from 9 even with a second unit in the site; only the
    // smaller 910 leaves it alone there.
    EXPECT_EQ(cgi.LocalInitLive(u, 2, state), 1);
    EXPECT_EQ(state.m_nChannelCapacity.load(), 16);

    // A model answer without VideoMode: the live variant fails, the playback
    // variant goes on with the model it had.
    u = target(4);
    EXPECT_EQ(cgi.LocalInitLive(u, 1, state), 0);
    EXPECT_EQ(Count(sim.Unit(4), "Connect0"), 0u);
    EXPECT_EQ(cgi.QueryModelAndMode("127.0.0.1", sim.Unit(4).Port(), state), 1);
    // Still the code from the playback query of unit 3: the live call on unit 0 in between wrote
    // its 1610 to the unit's entry, not here.
    EXPECT_EQ(state.m_nModelCode.load(), 910);
    EXPECT_EQ(Count(sim.Unit(4), "Connect1"), 1u);

    // Disconnect only for a playback unit.
    cgi.SendDisconnect(-1, "127.0.0.1", sim.Unit(0).Port());
    EXPECT_EQ(Count(sim.Unit(0), "Disconnect"), 0u);
    cgi.SendDisconnect(0, "127.0.0.1", sim.Unit(0).Port());
    EXPECT_EQ(Count(sim.Unit(0), "Disconnect"), 1u);
    // There is no result to check; the call only has to return although nothing listens on the
    // port.
    cgi.SendCgiRequest("127.0.0.1:" + std::to_string(DeadPort()), "/cgi-bin/nph-cgi-search?Disconnect");
}

TEST_F(CgiFixture, StalledRequestsEndByTheTotalTimeOutOrAnAbort) {
    CSimUnit& u = Start("[unit]\nfault.match=nph-cgi-search\nfault.stall_ms=-1\n");
    HttpOptions o = CDvrCgi::DefaultOptions();
    // The limit is far below the 5 seconds allowed further down, which leaves room for a slow
    // machine.
    o.nTotalTimeoutMs = 300;
    CDvrCgi quick(o);
    auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(quick.Authenticate(u.BaseAddress(), "admin", "1234"), URL_CONNECT_FAIL);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));

    DvrModelState state;
    int result = -1;
    std::thread t([&] { result = cgi.QueryModelAndMode("127.0.0.1", u.Port(), state); });
    // The first log entry is the log-in that timed out, the second the model query. Waiting for it
    // makes sure that the abort meets a request already under way.
    ASSERT_TRUE(u.WaitForLog([](const auto& log) { return log.size() >= 2; }, std::chrono::seconds(5)));
    start = std::chrono::steady_clock::now();
    cgi.Abort();
    // The result is a plain int written by the thread, so it may be read only after the join.
    t.join();
    EXPECT_EQ(result, 0);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(1000));
    EXPECT_EQ(cgi.Authenticate(u.BaseAddress(), "admin", "1234"), URL_CONNECT_FAIL);  // sticks
    // The log-in after the abort failed without sending anything, so the log did not grow.
    EXPECT_EQ(u.Log().size(), 2u);
    cgi.ResetAbort();
    // Both steps are needed before a log-in can succeed: the client must accept requests again and
    // the unit must stop stalling.
    u.UpdateFaults([](SimFaults& f) { f.nStallMs = 0; });
    EXPECT_EQ(cgi.Authenticate(u.BaseAddress(), "admin", "1234"), URL_CONNECT_SUCCESS);
}
