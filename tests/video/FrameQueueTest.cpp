#include <gtest/gtest.h>

#include "video/FrameQueue.h"

namespace {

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
    // Move both indexes near the end, then cross it.
    for (int i = 0; i < 60; ++i) {
        q.Push(0, i % 16);
        ASSERT_TRUE(q.Take(e));
    }
    for (int i = 0; i < 10; ++i) q.Push(1, i);
    EXPECT_EQ(q.m_bFlush, 0);
    EXPECT_EQ(q.Count(), 10);
    for (int i = 0; i < 10; ++i) {
        ASSERT_TRUE(q.Take(e));
        EXPECT_EQ(e.nChannel, i);
    }
    EXPECT_FALSE(q.Take(e));
    EXPECT_LT(q.m_nWrite, 10);  // it wrapped
}

TEST(FrameQueue, FullRingFlushesEverythingIncludingTheNewest) {
    FrameQueue q;
    q.Reset();
    FrameEntry e;
    q.Push(0, 0);
    ASSERT_TRUE(q.Take(e));  // read index 0 from here on
    for (int i = 0; i < 63; ++i) q.Push(2, i % 16);
    EXPECT_EQ(q.m_bFlush, 0) << "63 unconsumed entries still fit";
    q.Push(5, 9);  // the 64th
    EXPECT_EQ(q.m_bFlush, 1);
    EXPECT_FALSE(q.Take(e)) << "the flush drops every entry, the newest too";
    EXPECT_EQ(q.m_bFlush, 0);
    q.Push(6, 2);
    ASSERT_TRUE(q.Take(e));
    EXPECT_EQ(e.nSlot, 6);
    EXPECT_EQ(e.nChannel, 2);
}

TEST(FrameQueue, NoFlushBeforeTheFirstTake) {
    FrameQueue q;
    q.Reset();
    for (int i = 0; i < 64; ++i) q.Push(0, i % 16);
    EXPECT_EQ(q.m_bFlush, 0);
    EXPECT_EQ(q.Count(), 64);
    for (int i = 0; i < 100; ++i) q.Push(0, 1);
    EXPECT_EQ(q.m_bFlush, 0);
}

TEST(FrameQueue, CanShareTheOwnersFrameLock) {
    std::mutex csOwner;
    FrameQueue q(csOwner);
    EXPECT_EQ(&q.m_csFrameQueue, &csOwner);
    FrameQueue own;
    EXPECT_NE(&own.m_csFrameQueue, &csOwner);
}

}  // namespace
