/*
 * Checks that ByteReader returns what ByteWriter stored and that a read past the end fails.
 */
#include <gtest/gtest.h>

#include "platform/ByteIO.h"

TEST(ByteIO, RoundTripAndBounds) {
    ByteWriter w;
    w.U8(1);
    w.U16(0x0302);
    w.U32(0x07060504);
    w.CountedText("abc");
    ByteReader r(w.Data());
    uint8_t a;
    uint16_t b;
    uint32_t c;
    std::string s;
    ASSERT_TRUE(r.U8(a) && r.U16(b) && r.U32(c) && r.CountedText(s));
    EXPECT_EQ(a, 1);
    EXPECT_EQ(b, 0x0302);
    EXPECT_EQ(c, 0x07060504u);
    EXPECT_EQ(s, "abc");
    EXPECT_TRUE(r.AtEnd());
    EXPECT_FALSE(r.U8(a));
}

TEST(ByteIO, CountedTextLongerThanDataFailsAndKeepsPosition) {
    // The count is two bytes, low byte first: 5 is announced but only 2 follow.
    const uint8_t bytes[] = {5, 0, 'a', 'b'};
    ByteReader r(bytes, sizeof bytes);
    std::string s;
    EXPECT_FALSE(r.CountedText(s));
    EXPECT_EQ(r.Pos(), 0u);
    const uint8_t ok[] = {2, 0, 'a', 'b'};
    ByteReader r2(ok, sizeof ok);
    EXPECT_FALSE(r2.CountedText(s, 1));  // caller's limit
    // The refusal above moved nothing, so the same reader can try again.
    EXPECT_TRUE(r2.CountedText(s, 2));
}
