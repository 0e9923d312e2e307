/*
 * Checks the numbers behind the disk usage chart: captions, segment widths, mouse hits, shades and
 * the list of selected disks. Spans are counted in sectors, and the same kind of span list feeds
 * the caption, the segments and the hit test. The last test joins a drive mask with a disk index
 * to name the drives to analyse.
 */
#include <gtest/gtest.h>

#include "recorded/HddChart.h"
#include "recorded/HddIndex.h"

// 4194304 sectors are 2048 MB, so 2048 sectors make 1 MB, and 20.97% of 20000000 is cut to 20%.
// The combo form differs only in its ending, with a space before and after the bracket.
TEST(HddChart, DiskCaptions) {
    struct Case {
        std::vector<uint64_t> spans;
        uint64_t capacity;
        bool combo;
        const char* text;
    } cases[] = {
        {{1048576, 1048576, 2097152}, 20000000, false,
         "PhysicalDrive1   < Logs: 3, Total Size: 2048 MB, Disk Usage: 20%>"},
        {{1048576, 1048576, 2097152}, 20000000, true,
         "PhysicalDrive1   < Logs: 3, Total Size: 2048 MB, Disk Usage: 20% > "},
        {{2048}, 20000000, false, "PhysicalDrive1   < Logs: 1, Total Size: 1 MB, Disk Usage: less than 1%>"},
        {{2048}, 0, false, "PhysicalDrive1   < Logs: 1, Total Size: 1 MB, Disk Usage: 0%>"},  // no division by 0
        {{uint64_t(1) << 40}, uint64_t(1) << 40, true,
         "PhysicalDrive1   < Logs: 1, Total Size: 536870912 MB, Disk Usage: 100% > "},
    };
    for (auto& c : cases) {
        DiskUsage u = ComputeDiskUsage(c.spans, c.capacity);
        EXPECT_EQ(DiskCaption("PhysicalDrive1", u, c.capacity, c.combo), c.text);
    }
    EXPECT_EQ(ComputeDiskUsage({100}, 0).dUsage, 0.0);
}

TEST(HddChart, SegmentsHitTestAndShades) {
    auto widths = [](std::vector<uint64_t> spans, int w) {
        std::vector<std::pair<int, int>> v;
        for (auto s : ChartSegments(spans, w)) v.push_back({s.nLeft, s.nWidth});
        return v;
    };
    using V = std::vector<std::pair<int, int>>;
    EXPECT_EQ(widths({1, 1, 1}, 100), (V{{0, 33}, {33, 33}, {66, 34}})) << "the last takes the rest";
    EXPECT_EQ(widths({3, 5}, 100), (V{{0, 37}, {37, 63}})) << "37.5 is cut";
    EXPECT_EQ(widths({2, 1}, 100), (V{{0, 67}, {67, 33}})) << "66.7 rounds up";
    // 62.5 and 37.5 are both cut, which leaves one pixel for the last segment though its span is
    // 0.
    EXPECT_EQ(widths({5, 3, 0}, 100), (V{{0, 62}, {62, 37}, {99, 1}}));
    EXPECT_TRUE(ChartSegments({0, 0}, 100).empty()) << "a disk spanning 0 sectors draws nothing";

    std::vector<std::vector<uint64_t>> disks = {{10, 10}, {10, 30}};
    EXPECT_EQ(ChartHitTest(10, 5, disks, 200), (ChartHit{0, 0}));
    // Rows are 28 pixels apart and a bar is 20 high, so offset 19 still hits and offset 20 misses.
    EXPECT_EQ(ChartHitTest(120, 28 + 19, disks, 200), (ChartHit{1, 1})) << "second segment of row 1";
    EXPECT_EQ(ChartHitTest(120, 28 + 20, disks, 200), ChartHit{}) << "between the bars";
    EXPECT_EQ(ChartHitTest(120, 2 * 28 + 5, disks, 200), ChartHit{}) << "a row without a disk";
    EXPECT_EQ(ChartHitTest(200, 5, disks, 200), ChartHit{}) << "right of the chart";

    EXPECT_EQ(ChartSegmentShade(disks, 0, 0), 0);
    EXPECT_EQ(ChartSegmentShade(disks, 0, 1), 1);
    EXPECT_EQ(ChartSegmentShade(disks, 1, 0), 0);
    EXPECT_EQ(ChartSegmentShade(disks, 1, 1), 1);
    // Shades alternate through the disks in one run: 0, 1, 0 on disk 0, then 1.
    EXPECT_EQ(ChartSegmentShade({{1, 1, 1}, {1}}, 1, 0), 1) << "three logs on disk 0: disk 1 starts light";
}

TEST(HddChart, AnalyzeSelection) {
    EXPECT_EQ(InitialDriveMask(3), 0x0007);
    EXPECT_EQ(InitialDriveMask(0), 0);
    EXPECT_EQ(InitialDriveMask(16), 0xFFFF);
    CHddIndex index;
    index.AppendDiskNode(100);
    index.AppendDiskNode(102);
    // Bits 0 and 2 pick keys 100 and 102, both in the index; positions are printed from 1.
    EXPECT_EQ(AnalysedDiskList(0x0005, {100, 101, 102}, index), "1, 3");
    EXPECT_EQ(AnalysedDiskList(0x0002, {100, 101, 102}, index), "");
    index.RemoveDiskByKey(102);
    EXPECT_EQ(AnalysedDiskList(0x0005, {100, 101, 102}, index), "1");
}
