/*
 * Checks that stopping a CWorkerThread interrupts its wait and joins the thread even when the body
 * is late.
 */
#include <gtest/gtest.h>

#include <atomic>

#include "platform/WorkerThread.h"

using namespace std::chrono_literals;

TEST(WorkerThread, StopWakesAWaitingBodyAtOnce) {
    CWorkerThread t;
    std::atomic<int> loops{0};
    ASSERT_TRUE(t.Start([&] {
        while (t.ShouldRun()) {
            ++loops;
            t.WaitFor(10s);
        }
    }));
    // Lets the body reach its 10-second wait, so that a quick stop has to come from the
    // interruption.
    std::this_thread::sleep_for(20ms);
    auto start = std::chrono::steady_clock::now();
    EXPECT_TRUE(t.Stop());
    EXPECT_LT(std::chrono::steady_clock::now() - start, 500ms);
    EXPECT_FALSE(t.IsRunning());
    EXPECT_GE(loops.load(), 1);
}

TEST(WorkerThread, WakeRoutineCalledAndLateThreadStillJoined) {
    CWorkerThread t;
    std::atomic<bool> woken{false};
    std::atomic<int> wakes{0};
    ASSERT_TRUE(t.Start([&] {
        while (!woken.load()) std::this_thread::sleep_for(1ms);
        std::this_thread::sleep_for(80ms);  // slower than one wait
    }));
    bool inTime = t.Stop([&] { ++wakes; woken = true; }, 30ms);
    EXPECT_FALSE(inTime);
    // One call at the start and one when the 30 ms ran out; after that Stop() joins without
    // further calls.
    EXPECT_EQ(wakes.load(), 2);
    EXPECT_FALSE(t.Joinable());
}
