#pragma once
// What the disk dialogs decide, without their windows: a disk's caption, the
// chart's segment geometry, shades and hit-test, and the re-analysis check.
#include <cstdint>
#include <string>
#include <vector>

class HddReader;
class CHddIndex;

struct DiskUsage {
    int nLogs = 0;
    uint64_t nUsedSectors = 0;
    uint64_t nMegabytes = 0;  // used x 512 / 1024 / 1024
    double dUsage = 0.0;      // used x 100 / capacity; 0 with a capacity of 0
};
DiskUsage ComputeDiskUsage(const std::vector<uint64_t>& logSpans, uint64_t capacitySectors);
DiskUsage ComputeDiskUsage(const HddReader& disk);

// "<name>   < Logs: m, Total Size: n MB, Disk Usage: u" then "%>" (check box)
// or "% > " (combo line); "less than 1" below 1 %, 0 with a capacity of 0.
std::string DiskCaption(const std::string& displayName, const DiskUsage& usage, uint64_t capacitySectors, bool combo);

// Chart rows: row i (0..15) is the band y = 28 i .. 28 i + 20.
constexpr int CHART_ROWS = 16;
constexpr int CHART_ROW_PITCH = 28;
constexpr int CHART_BAR_HEIGHT = 20;

struct ChartSegment {
    int nLeft = 0;
    int nWidth = 0;
};
// Log j is chart width x span_j / total wide (a fraction above one half rounds
// up), from x = 0 in table order; the last takes the rest of the row. Empty
// when the spans add up to 0.
std::vector<ChartSegment> ChartSegments(const std::vector<uint64_t>& logSpans, int chartWidth);

// The (disk, log) under a point; disk and log -1 when none.
struct ChartHit {
    int nDisk = -1;
    int nLog = -1;
    bool operator==(const ChartHit&) const = default;
};
ChartHit ChartHitTest(int x, int y, const std::vector<std::vector<uint64_t>>& diskSpans, int chartWidth);

// Unselected logs alternate dark (0) and light (1), beginning dark at the
// first log of the first disk and running on from disk to disk.
int ChartSegmentShade(const std::vector<std::vector<uint64_t>>& diskSpans, int disk, int log);

// The logs' spans (end - start sectors) of each disk, as the chart uses them.
std::vector<std::vector<uint64_t>> ChartSpans(const std::vector<const HddReader*>& disks);

// Analyze dialog: all found disks selected at the start.
uint16_t InitialDriveMask(int diskCount);
// The selected disks already in the index, as "1, 3" (numbers from 1); empty when none.
std::string AnalysedDiskList(uint16_t mask, const std::vector<uint64_t>& diskKeys, const CHddIndex& index);

// "< yyyy/mm/dd hh:mm:ss - yyyy/mm/dd hh:mm:ss >" of a log's times, the
// DVR's wall clock shown as it is (no zone offset).
std::string LogTimeRangeText(uint32_t startTime, uint32_t endTime);
