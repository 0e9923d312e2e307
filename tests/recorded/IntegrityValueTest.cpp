/*
 * Checks the table-driven CRC-32, its running value across calls, and the watermark form that
 * stores each nibble as a byte from a table. A call with true starts a new run, and one with false
 * continues the calling thread's run.
 */
#include <gtest/gtest.h>
#include <zlib.h>

#include <algorithm>
#include <thread>

#include "recorded/NibbleTable.h"
#include "recorded/WatermarkValue.h"

TEST(IntegrityValue, TableIsTheReflectedCrc32Table) {
    const uint32_t* table = BuildCrc32Table();
    for (uint32_t i = 0; i < 256; ++i) ASSERT_EQ(table[i], Crc32TableEntry(i)) << i;
    EXPECT_EQ(ReflectBits(0x1, 8), 0x80u);
    EXPECT_EQ(ReflectBits(0x1FF, 8), 0xFFu);  // higher bits dropped
}

TEST(IntegrityValue, RunningCrcOverChunksEqualsTheWhole) {
    const char text[] = "123456789";
    EXPECT_EQ(Crc32Update(text, 9, true), 0xCBF43926u);
    EXPECT_EQ(Crc32Update(text, 0, true), 0u);
    Crc32Update(text, 2, true);
    // An empty chunk in mid-run must leave the running value as it was.
    Crc32Update(text + 2, 0, false);
    Crc32Update(text + 2, 4, false);
    EXPECT_EQ(Crc32Update(text + 6, 3, false), 0xCBF43926u);
}

TEST(IntegrityValue, RunningValueIsPerThread) {
    Crc32Update("12345", 5, true);
    // A value shared by the threads would be restarted here, and the run of "12345" lost.
    std::thread other([] { Crc32Update("zzzz", 4, true); });
    other.join();
    EXPECT_EQ(Crc32Update("6789", 4, false), 0xCBF43926u);
}

TEST(IntegrityValue, NibbleExpansionRoundTrips) {
    for (uint32_t x : {0u, 0xFFFFFFFFu, 0x12345678u, 0xCBF43926u}) EXPECT_EQ(CompactNibbles(ExpandNibbles(x)), x);
    // Byte 2i is the low nibble of byte i of the CRC.
    WatermarkValue v = ExpandNibbles(0x000000A5u);
    EXPECT_EQ(v & 0xFF, g_NibbleTable[5]);
    EXPECT_EQ((v >> 8) & 0xFF, g_NibbleTable[0xA]);
    // A byte that is no table entry gives nibble 0.
    uint8_t noEntry = 0;
    while (std::find(g_NibbleTable.begin(), g_NibbleTable.end(), noEntry) != g_NibbleTable.end()) ++noEntry;
    // Only byte 0 is replaced, so only the lowest nibble falls from F to 0.
    WatermarkValue bad = (ExpandNibbles(0xFFFFFFFFu) & ~WatermarkValue(0xFF)) | noEntry;
    EXPECT_EQ(CompactNibbles(bad), 0xFFFFFFF0u);
}
