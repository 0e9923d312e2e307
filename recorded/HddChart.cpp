/*
 * Turns the lengths of recorded logs, in sectors, into what a disk dialog shows: usage figures, a
 * caption, and a bar divided among the logs. ChartSpans reduces the readers to plain lists of
 * lengths, and the geometry, hit-test and shade functions work from those lists alone.
 * ChartHitTest calls ChartSegments again for its row, so a hit agrees with the drawn layout as
 * long as both use the same spans and width. Nothing here keeps state between calls.
 */
#include "recorded/HddChart.h"

#include <cstdio>
#include <ctime>
#include <string>

#include "platform/StringIds.h"
#include "platform/TextFormat.h"
#include "recorded/HddIndex.h"
#include "recorded/HddReader.h"

DiskUsage ComputeDiskUsage(const std::vector<uint64_t>& logSpans, uint64_t capacitySectors) {
    DiskUsage u;
    u.nLogs = static_cast<int>(logSpans.size());
    for (uint64_t s : logSpans) u.nUsedSectors += s;
    // Divides in whole numbers, so part of a megabyte is dropped: 3000 sectors are 1536000 bytes,
    // 1500 KB and then 1 MB.
    u.nMegabytes = u.nUsedSectors * 512 / 1024 / 1024;
    // An image file may report no capacity at all: no division by it.
    u.dUsage = capacitySectors ? static_cast<double>(static_cast<long double>(u.nUsedSectors) * 100.0L /
                                                     static_cast<long double>(capacitySectors))
                               : 0.0;
    return u;
}

DiskUsage ComputeDiskUsage(const HddReader& disk) {
    std::vector<uint64_t> spans;
    for (const HddLogEntry& e : disk.Logs()) spans.push_back(e.nEndSector - e.nStartSector);
    return ComputeDiskUsage(spans, disk.CapacitySectors());
}

std::string DiskCaption(const std::string& displayName, const DiskUsage& usage, uint64_t capacitySectors, bool combo) {
    std::string strUsage;
    // The zero capacity must be tested first: its usage of 0.0 would otherwise fall into the
    // below-one text. Other values are cut, not rounded, so 37.9 shows as 37.
    if (capacitySectors == 0)
        strUsage = "0";
    else if (usage.dUsage >= 1.0)
        strUsage = std::to_string(static_cast<int>(usage.dUsage));
    else
        strUsage = LoadFormatted(IDS_DISK_USAGE_BELOW_ONE);
    const std::string text =
        LoadFormatted(IDS_DISK_CAPTION, {std::to_string(usage.nLogs), std::to_string(usage.nMegabytes), strUsage});
    return displayName + text + (combo ? "% > " : "%>");
}

std::vector<ChartSegment> ChartSegments(const std::vector<uint64_t>& logSpans, int chartWidth) {
    std::vector<ChartSegment> segs;
    // 128 bits because chart width times a span can exceed 64 bits.
    unsigned __int128 total = 0;
    for (uint64_t s : logSpans) total += s;
    if (total == 0 || chartWidth <= 0) return segs;
    int x = 0;
    for (size_t j = 0; j < logSpans.size(); ++j) {
        ChartSegment seg;
        seg.nLeft = x;
        // Giving the last log the remainder hides rounding: width 100 over three equal logs gives
        // 33, 33, 34. Earlier segments can also round past the edge: width 3 over five equal logs
        // places four of width 1, so x is 4 and the last gets 0 instead of -1.
        if (j + 1 == logSpans.size()) {
            seg.nWidth = chartWidth > x ? chartWidth - x : 0;
        } else {
            unsigned __int128 num = static_cast<unsigned __int128>(chartWidth) * logSpans[j];
            unsigned __int128 w = num / total, rem = num % total;
            if (2 * rem > total) ++w;
            seg.nWidth = static_cast<int>(w);
        }
        x += seg.nWidth;
        segs.push_back(seg);
    }
    return segs;
}

ChartHit ChartHitTest(int x, int y, const std::vector<std::vector<uint64_t>>& diskSpans, int chartWidth) {
    // Division truncates toward zero, so without this test y = -5 would count as row 0.
    if (y < 0 || x < 0) return {};
    const int row = y / CHART_ROW_PITCH;
    // The last condition rejects the gap between bars: y = 50 is row 1, but 22 below its top.
    if (row >= CHART_ROWS || row >= static_cast<int>(diskSpans.size()) || y - row * CHART_ROW_PITCH >= CHART_BAR_HEIGHT)
        return {};
    std::vector<ChartSegment> segs = ChartSegments(diskSpans[static_cast<size_t>(row)], chartWidth);
    for (size_t j = 0; j < segs.size(); ++j) {
        if (x >= segs[j].nLeft && x < segs[j].nLeft + segs[j].nWidth) return {row, static_cast<int>(j)};
    }
    return {};
}

int ChartSegmentShade(const std::vector<std::vector<uint64_t>>& diskSpans, int disk, int log) {
    size_t before = 0;
    for (int d = 0; d < disk && d < static_cast<int>(diskSpans.size()); ++d) before += diskSpans[static_cast<size_t>(d)].size();
    // With 3 logs on disk 0, the first log of disk 1 is number 3 and so gets shade 1.
    return static_cast<int>((before + static_cast<size_t>(log < 0 ? 0 : log)) % 2);
}

std::vector<std::vector<uint64_t>> ChartSpans(const std::vector<const HddReader*>& disks) {
    std::vector<std::vector<uint64_t>> out;
    for (const HddReader* d : disks) {
        std::vector<uint64_t> spans;
        // A null reader still yields an empty list, which keeps row numbers equal to disk numbers.
        if (d)
            for (const HddLogEntry& e : d->Logs()) spans.push_back(e.nEndSector - e.nStartSector);
        out.push_back(std::move(spans));
    }
    return out;
}

uint16_t InitialDriveMask(int diskCount) {
    if (diskCount <= 0) return 0;
    // Sixteen disks fill the mask; handling larger counts here also keeps the shift below within
    // the width of the type. Three disks give 7.
    if (diskCount >= 16) return 0xFFFF;
    return static_cast<uint16_t>((1u << diskCount) - 1);
}

std::string AnalysedDiskList(uint16_t mask, const std::vector<uint64_t>& diskKeys, const CHddIndex& index) {
    std::string list;
    for (size_t i = 0; i < diskKeys.size() && i < 16; ++i) {
        if (!(mask & (1u << i)) || !index.HasDisk(diskKeys[i])) continue;
        if (!list.empty()) list += ", ";
        list += std::to_string(i + 1);
    }
    return list;
}

namespace {
std::string WallClockText(uint32_t seconds) {
    const time_t t = static_cast<time_t>(seconds);
    struct tm tm {};
    gmtime_r(&t, &tm);
    char buf[32];
    std::snprintf(buf, sizeof buf, "%04d/%02d/%02d %02d:%02d:%02d", tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday,
                  tm.tm_hour, tm.tm_min, tm.tm_sec);
    return buf;
}
}  // namespace

std::string LogTimeRangeText(uint32_t startTime, uint32_t endTime) {
    return "< " + WallClockText(startTime) + " - " + WallClockText(endTime) + " >";
}
