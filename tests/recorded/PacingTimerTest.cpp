/*
 * Checks that ticks come one at a time, that Stop returns only after a running tick has ended, and
 * that a stopped timer can start again.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "platform/MultimediaTimer.h"

using namespace std::chrono_literals;

TEST(PacingTimer, TicksAndStopWaitsForARunningTick) {
    CMultimediaTimer timer;
    std::atomic<int> inTick{0}, ticks{0}, overlaps{0};
    std::atomic<bool> slow{false};
    ASSERT_TRUE(timer.Start(1ms, [&] {
        // A previous value other than 0 means that another tick was still inside the callback.
        if (inTick.fetch_add(1) != 0) ++overlaps;
        ++ticks;
        if (slow) std::this_thread::sleep_for(50ms);
        inTick.fetch_sub(1);
    }));
    EXPECT_FALSE(timer.Start(1ms, [] {}));
    auto deadline = std::chrono::steady_clock::now() + 10s;
    while (ticks < 20 && std::chrono::steady_clock::now() < deadline) std::this_thread::sleep_for(1ms);
    EXPECT_GE(ticks.load(), 20);
    slow = true;
    // The next tick counts itself before it reads slow, so Stop normally arrives during its 50 ms
    // sleep.
    int seen = ticks;
    while (ticks == seen && std::chrono::steady_clock::now() < deadline) std::this_thread::sleep_for(1ms);
    timer.Stop();
    EXPECT_EQ(inTick.load(), 0) << "a tick still ran after Stop";
    int after = ticks;
    std::this_thread::sleep_for(20ms);
    EXPECT_EQ(ticks.load(), after);
    EXPECT_EQ(overlaps.load(), 0);
    EXPECT_FALSE(timer.IsRunning());
    // It can be started again.
    slow = false;
    ASSERT_TRUE(timer.Start(1ms, [&] { ++ticks; }));
    timer.Stop();
}
