// The remote playback session's commands: the base time and field request
// texts, and the "-4" answer that brings ReConnects, paced and bounded.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "dvr/SearchCommands.h"
#include "tests/dvr/SimFixture.h"
#include "tools/dvrsim/SimSearch.h"

using namespace std::chrono_literals;

TEST(SearchCommand, BaseTimeAndFieldCommandTexts) {
    const SearchStartTime t{2024, 1, 31, 23, 59, 59};
    EXPECT_EQ(MakeBaseTime(t, false), "/cgi-bin/nph-cgi-search?BasetimeN20240131235959");
    EXPECT_EQ(MakeBaseTime(t, true), "/cgi-bin/nph-cgi-search?BasetimeA20240131235959");
    // A wall-clock hour that a daylight-saving change skips is sent as chosen.
    EXPECT_EQ(MakeBaseTime({2024, 3, 31, 2, 30, 0}, false), "/cgi-bin/nph-cgi-search?BasetimeN20240331023000");
    struct Case {
        uint16_t save, view, visible;
        int direction, speed;
        const char* want;
    } cases[] = {
        {0x0004, 0xFFFF, 0x000F, 0, 0, "Channel65551Direct0Accel0"},  // 0x4 | 0xF | 0x10000
        {0, 0xFFFF, 0xFFFF, 1, -3, "Channel131071Direct1Accel0"},
        {0, 0x0003, 0x0001, 0, 4, "Channel65537Direct0Accel4"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(MakeFieldCommand(c.save, c.view, c.visible, c.direction, c.speed),
                  std::string("/cgi-bin/nph-cgi-search?") + c.want);
}

TEST_F(SimFixture, SearchCommandReconnectsOnMinusFourPacedAndStopsWhenTheRunFlagClears) {
    CSimUnit& u = Start("[unit]\n");
    CSimSearchState& st = u.State<CSimSearchState>();
    CSearchCommander cmd;
    std::atomic<int> run{1};
    // Three "-4" answers, then ok.
    st.SetReconnectAnswers(3);
    EXPECT_EQ(cmd.SendSearchCommand(u.BaseAddress(), MakeBaseTime({2024, 1, 31, 23, 59, 59}, false), run), 1);
    EXPECT_EQ(st.BaseTime(), "N20240131235959");
    std::vector<SimLogEntry> log = u.Log();
    ASSERT_EQ(log.size(), 4u);
    EXPECT_EQ(log[0].strQuery.substr(0, 8), "Basetime");
    for (size_t i = 1; i < log.size(); ++i) {
        EXPECT_EQ(log[i].strQuery, "ReConnect");
        EXPECT_GE(log[i].time - log[i - 1].time, 50ms);
    }
    // A unit that never stops answering "-4": clearing the run flag ends it.
    u.ClearLog();
    st.SetReconnectAnswers(-1);
    std::thread stopper([&] {
        std::this_thread::sleep_for(200ms);
        run = 0;
    });
    const auto t0 = std::chrono::steady_clock::now();
    EXPECT_EQ(cmd.SendSearchCommand(u.BaseAddress(), std::string(kCgiSearch) + "Watchdog", run), 0);
    stopper.join();
    EXPECT_LT(std::chrono::steady_clock::now() - t0, 1s);
    const size_t n = u.Log().size();
    EXPECT_GE(n, 2u);
    EXPECT_LE(n, 6u) << "paced at 50 ms, not back to back";
    // Any other answer is a failure.
    run = 1;
    EXPECT_EQ(cmd.SendSearchCommand(u.BaseAddress(), std::string(kCgiSearch) + "Nothing", run), 0);
}
