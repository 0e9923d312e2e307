/*
 * Checks the order, the single queueing of a waiting channel and the overflow rule of FrameQueue,
 * on one thread and without its lock. The tests push slot and channel pairs, then drain the queue
 * with Take or TakeAll and compare what comes out. Several of them first push and take an entry,
 * which moves the start of the ring so that later entries run across its end.
 */
#include <gtest/gtest.h>

#include <set>
#include <utility>
#include <vector>

#include "video/FrameQueue.h"

namespace {

std::vector<std::pair<int, int>> TakeAll(FrameQueue& q) {
    std::vector<std::pair<int, int>> out;
    FrameEntry e;
    while (q.Take(e)) out.emplace_back(e.nSlot, e.nChannel);
    return out;
}

TEST(FrameQueue, EmptyAfterResetAndTakesInOrder) {
    FrameQueue q;
    q.Reset();
    FrameEntry e;
    EXPECT_FALSE(q.Take(e));
    q.Push(3, 7);
    q.Push(4, 1);
    EXPECT_EQ(q.Count(), 2);
    ASSERT_TRUE(q.Take(e));
    EXPECT_EQ(e.nSlot, 3);
    EXPECT_EQ(e.nChannel, 7);
    ASSERT_TRUE(q.Take(e));
    EXPECT_EQ(e.nSlot, 4);
    EXPECT_FALSE(q.Take(e));
    EXPECT_TRUE(q.IsEmpty());
}

TEST(FrameQueue, WrapsAroundTheEndKeepingOrder) {
    FrameQueue q;
    q.Reset();
    FrameEntry e;
    // After 60 pushes and takes, the ten entries that follow must cross the end of a ring that
    // holds 64.
    for (int i = 0; i < 60; ++i) {
        q.Push(0, i % 16);
        ASSERT_TRUE(q.Take(e));
    }
    for (int i = 0; i < 10; ++i) q.Push(1, i);
    EXPECT_EQ(q.Count(), 10);
    const auto got = TakeAll(q);
    ASSERT_EQ(got.size(), 10u);
    for (int i = 0; i < 10; ++i) EXPECT_EQ(got[size_t(i)], std::make_pair(1, i));
}

TEST(FrameQueue, AWaitingChannelIsQueuedOnceAndAgainAfterItsTake) {
    FrameQueue q;
    q.Reset();
    q.Push(2, 5);
    q.Push(2, 6);
    q.Push(2, 5);  // a newer field of a channel still waiting
    EXPECT_EQ(TakeAll(q), (std::vector<std::pair<int, int>>{{2, 5}, {2, 6}}));
    q.Push(2, 5);
    EXPECT_EQ(TakeAll(q), (std::vector<std::pair<int, int>>{{2, 5}}));
    // Reset forgets what was waiting.
    q.Push(1, 1);
    q.Reset();
    q.Push(1, 1);
    EXPECT_EQ(q.Count(), 1);
}

TEST(FrameQueue, AFastUnitCannotCrowdOutTheOthers) {
    // One unpaced unit cycling its 16 channels many times while three paced
    // units each deliver a field: every delivered field is still waiting.
    FrameQueue q;
    q.Reset();
    FrameEntry e;
    q.Push(0, 0);
    ASSERT_TRUE(q.Take(e));
    // 20 rounds of 16 channels make 320 pushes, five times what the ring holds. As a waiting
    // channel is not queued twice, unit 0 keeps 16 entries, and the three other units bring the
    // total to 19 with nothing dropped.
    for (int round = 0; round < 20; ++round) {
        for (int ch = 0; ch < 16; ++ch) q.Push(0, ch);
        if (round < 3) q.Push(round + 1, round);
    }
    std::set<std::pair<int, int>> got;
    for (const auto& p : TakeAll(q)) EXPECT_TRUE(got.insert(p).second) << "queued twice";
    EXPECT_EQ(got.size(), 19u);
    for (int u = 1; u <= 3; ++u) EXPECT_TRUE(got.count({u, u - 1})) << "unit " << u;
    EXPECT_EQ(q.Dropped(), 0u);
}

TEST(FrameQueue, AFullRingGivesUpOnlyItsOldestEntry) {
    FrameQueue q;
    q.Reset();
    FrameEntry e;
    q.Push(0, 0);
    ASSERT_TRUE(q.Take(e));
    for (int i = 0; i < 64; ++i) q.Push(i / 16, i % 16);  // 64 channels of four units
    EXPECT_EQ(q.Count(), 64);
    EXPECT_EQ(q.Dropped(), 0u);
    q.Push(4, 0);  // a 65th channel
    EXPECT_EQ(q.Count(), 64);
    // The oldest entry, (0, 0), made room, so the queue now runs from (0, 1) to (4, 0).
    EXPECT_EQ(q.Dropped(), 1u);
    const auto got = TakeAll(q);
    ASSERT_EQ(got.size(), 64u);
    EXPECT_EQ(got.front(), std::make_pair(0, 1));
    EXPECT_EQ(got.back(), std::make_pair(4, 0));
    // The dropped channel can be queued again.
    q.Push(0, 0);
    // This needs the drop to clear the channel's waiting mark; otherwise the push would be taken
    // for a repeat and ignored.
    EXPECT_EQ(TakeAll(q), (std::vector<std::pair<int, int>>{{0, 0}}));
}

TEST(FrameQueue, CanShareTheOwnersFrameLock) {
    // Declared before q, which refers to it, so that it is destroyed after q.
    std::mutex csOwner;
    FrameQueue q(csOwner);
    EXPECT_EQ(&q.m_csFrameQueue, &csOwner);
    FrameQueue own;
    EXPECT_NE(&own.m_csFrameQueue, &csOwner);
}

}  // namespace
