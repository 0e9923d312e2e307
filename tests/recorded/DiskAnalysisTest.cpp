/*
 * Runs the disk analysis over generated raw images and compares the segments it files per disk,
 * log and channel with a scene whose status changes are known. SceneBlocks lays out the records,
 * SceneDisk writes and scans the image, AnalyseDiskLogs fills a CHddIndex, and the tests read that
 * through Snapshot. FakeHost collects the progress calls, which also serve as the clock for
 * cancelling at a chosen block. The last test runs the same analysis as a MultiReader job on its
 * own thread.
 */
#include <gtest/gtest.h>

#include "recorded/DiskLog.h"
#include "recorded/HddIndex.h"
#include "tests/recorded/DiskFixtures.h"

namespace {
constexpr uint64_t S = DATA_AREA_SECTOR;
constexpr uint32_t T0 = 1136350000;

// The flag and the listing counter are atomic because the test reads them while a job may be
// running. The plain vectors are read just around direct AnalyseDiskLogs calls, so a test that
// inspects them during a job would need locking.
struct FakeHost : IDiskAnalysisHost {
    void SetJobRunning(bool on) override { jobRunning = on; }
    int GetChannelCapacity() const override { return 16; }
    void ShowAnalysisProgress(bool visible) override { progressVisible = visible; }
    void OnAnalysisLog(const std::string& name, int log, int count) override {
        logs.push_back(name + " " + std::to_string(log) + "/" + std::to_string(count));
    }
    void OnAnalysisPercent(int percent) override { percents.push_back(percent); }
    void ListBackupFolder() override { ++listed; }
    std::atomic<bool> jobRunning{false};
    bool progressVisible = false;
    std::vector<std::string> logs;
    std::vector<int> percents;
    std::atomic<int> listed{0};
};

uint64_t Blk(int b) { return S + uint64_t(b) * SECTORS_PER_BLOCK; }

// 40 blocks: channel 0 always status 1; channel 1 status 1, from block 7 on 5;
// channel 2 in blocks 0-19 and 36-39; channel 3 dual with 4, status 0x21;
// channel 5 only in records without video.
std::vector<std::vector<GenRecord>> SceneBlocks() {
    std::vector<std::vector<GenRecord>> blocks(40);
    for (int b = 0; b < 40; ++b) {
        auto& v = blocks[size_t(b)];
        auto rec = [&](int ch, uint16_t status, int partner = -1) {
            GenRecord r = DiskRecord(ch, RecId(b, int(v.size())), status, partner, T0 + uint32_t(b));
            // The microseconds hold the record's index in its block, which Seg expects back as
            // sub: channel 1 is the second record, so its segments have sub 1.
            r.dwMicroseconds = uint32_t(v.size());
            v.push_back(r);
        };
        rec(0, 1);
        rec(1, b < 7 ? 1 : 5);
        if (b < 20 || b >= 36) rec(2, 1);
        rec(3, 0x21, 4);
        GenRecord empty = DiskRecord(5, 0, 1, -1, T0);
        empty.video.clear();
        empty.audio.assign(16, 0x80);
        v.push_back(empty);
        // A second record of channel 0 in the same block, with an unchanged status, must not open
        // another segment.
        rec(0, 1);
    }
    return blocks;
}

std::shared_ptr<HddReader> SceneDisk(const CTempFolder& dir, const std::string& name, uint32_t id, int logs = 3) {
    std::string path = dir.File(name);
    CRawDiskImageBuilder img(path, Blk(40) * RAW_SECTOR_SIZE);
    img.SetDiskId(id);
    // The first log covers blocks 0-39. End sectors are exclusive, so the entries added below end
    // at Blk(30) and Blk(31) and cover blocks 0-29 and 0-30 of the same data.
    img.WriteLog(S, SceneBlocks());
    // The same blocks again as logs ending after 30 and after 31 blocks.
    for (int i = 1; i < logs; ++i) img.AddLogEntry({T0, T0 + 30, S, Blk(29 + i)});
    EXPECT_TRUE(img.Finish());
    return ScanOne(path);
}

HddSegmentNode Seg(uint16_t status, int block, uint32_t sub = 0) {
    return {status, Blk(block), T0 + uint32_t(block), sub};
}
}  // namespace

TEST(DiskAnalysis, SegmentsOfOneLog) {
    CTempFolder dir;
    auto disk = SceneDisk(dir, "a.img", 7);
    ASSERT_TRUE(disk);
    CHddIndex index;
    FakeHost host;
    // The second argument is a bit mask over the disk list: 1 takes the first disk, 2 the second,
    // 3 both. The empty function means no cancelling.
    EXPECT_TRUE(AnalyseDiskLogs({disk}, 1, index, {}, &host));
    auto snap = index.Snapshot();
    ASSERT_EQ(snap.size(), 1u);
    EXPECT_EQ(snap[0].nDiskKey, 7u);
    ASSERT_EQ(snap[0].logs.size(), 3u);
    const auto& ch = snap[0].logs.front().channels;
    EXPECT_EQ(ch[0], (std::vector<HddSegmentNode>{Seg(1, 0)})) << "status 1 throughout: one segment";
    EXPECT_EQ(ch[1], (std::vector<HddSegmentNode>{Seg(1, 0, 1), Seg(5, 7, 1)}));
    // Gone after block 19: its status-16 segment sits at block 19, at its last record.
    EXPECT_EQ(ch[2], (std::vector<HddSegmentNode>{Seg(1, 0, 2), Seg(16, 19, 2), Seg(1, 36, 2)}));
    EXPECT_EQ(ch[3], (std::vector<HddSegmentNode>{Seg(1, 0, 3)})) << "0x21: own status 1";
    // One dual record feeds two channels: the low four bits of 0x21 are the status of channel 3,
    // the next four that of channel 4.
    EXPECT_EQ(ch[4], (std::vector<HddSegmentNode>{Seg(2, 0, 3)})) << "0x21: partner status 2";
    for (int k = 5; k < 16; ++k) EXPECT_TRUE(ch[size_t(k)].empty()) << k;

    // The status-16 segment is added while block 30 is analysed.
    auto log1 = std::next(snap[0].logs.begin());
    // Channel 2 was last seen in block 19. Block 29 is ten blocks on and closes nothing yet; block
    // 30, eleven on, does.
    EXPECT_EQ(log1->channels[2], (std::vector<HddSegmentNode>{Seg(1, 0, 2)})) << "blocks 0-29 only";
    EXPECT_EQ(std::next(log1)->channels[2], (std::vector<HddSegmentNode>{Seg(1, 0, 2), Seg(16, 19, 2)}))
        << "blocks 0-30";

    EXPECT_EQ(host.logs, (std::vector<std::string>{"a.img 1/3", "a.img 2/3", "a.img 3/3"}));
    EXPECT_EQ(host.percents.front(), 0);
    // The percentage is reported per block and cut to a whole number: 39 x 100 / 40 = 97.5 gives
    // 97.
    EXPECT_EQ(host.percents[39], 97);  // block 39 of 40
    EXPECT_FALSE(host.progressVisible);
    EXPECT_FALSE(disk->IsOpen());

    index.FreeHddIndex();
    EXPECT_EQ(index.DiskCount(), 0);
    EXPECT_TRUE(AnalyseDiskLogs({disk}, 1, index, {}, &host));
    EXPECT_EQ(index.Snapshot()[0].logs.front().channels[1].size(), 2u) << "a fresh index after FreeHddIndex";
}

TEST(DiskAnalysis, CancelDropsTheLogInProgressOnly) {
    CTempFolder dir;
    auto d0 = SceneDisk(dir, "a.img", 10, 2), d1 = SceneDisk(dir, "b.img", 11, 2);
    ASSERT_TRUE(d0 && d1);
    struct Case {
        const char* name;
        int cancelAtPercentCall;  // -1: cancelled from the start
        // Counting one percent call per block, disk 0 makes 40 + 30 = 70 calls. Call 45 is thus in
        // its second log, and call 125 is past disk 1's first log, which ends at 110. A disk whose
        // first log is dropped keeps no node, as the second case shows.
        std::vector<std::pair<uint64_t, size_t>> nodes;  // key, log nodes
    } cases[] = {
        {"before any disk: the nodes there stay", -1, {{99, 1}}},
        {"in disk 0's first log: no node for disk 0", 5, {{99, 1}}},
        {"in disk 0's second log", 45, {{99, 1}, {10, 1}}},
        {"in disk 1's second log", 80 + 45, {{99, 1}, {10, 2}, {11, 1}}},
    };
    for (auto& c : cases) {
        CHddIndex index;
        // A node from earlier, with one log, that each cancelled run must leave untouched.
        index.AppendLogNode(index.AppendDiskNode(99));
        FakeHost host;
        auto cancelled = [&] { return c.cancelAtPercentCall < 0 || int(host.percents.size()) >= c.cancelAtPercentCall; };
        EXPECT_FALSE(AnalyseDiskLogs({d0, d1}, 3, index, cancelled, &host)) << c.name;
        std::vector<std::pair<uint64_t, size_t>> got;
        for (auto& d : index.Snapshot()) got.push_back({d.nDiskKey, d.logs.size()});
        EXPECT_EQ(got, c.nodes) << c.name;
    }

    // Disks outside the mask get no node.
    CHddIndex index;
    // The host is optional: a null pointer merely means that nobody is told of the progress.
    EXPECT_TRUE(AnalyseDiskLogs({d0, d1}, 2, index, {}, nullptr));
    ASSERT_EQ(index.DiskCount(), 1);
    EXPECT_TRUE(index.HasDisk(11));
    EXPECT_TRUE(index.RemoveDiskByKey(11));
    EXPECT_FALSE(index.RemoveDiskByKey(11));
}

TEST(DiskAnalysis, RunsAsTheEnginesJob) {
    CTempFolder dir;
    auto disk = SceneDisk(dir, "a.img", 5, 1);
    ASSERT_TRUE(disk);
    CFakeOwner owner;
    owner.m_nViewMode = 6;
    FakeHost host;
    CHddIndex index;
    {
        MultiReader job(&owner, &host, 1, {disk}, &index);
        // The constructor starts the job, which may be over before this line runs; a finished job
        // is recognised by its one folder listing.
        EXPECT_TRUE(host.jobRunning.load() || host.listed.load() == 1);
        ASSERT_TRUE(WaitUntil([&] { return !job.IsAnalysisRunning(); }));
        EXPECT_FALSE(job.HasThread());
    }
    EXPECT_FALSE(host.jobRunning.load());
    EXPECT_EQ(host.listed.load(), 1);
    EXPECT_EQ(owner.m_nViewMode.load(), 0);
    EXPECT_EQ(index.DiskCount(), 1);

    // Stopping the engine mid-way cancels: the only log goes, and its disk with it.
    std::string big = dir.File("big.img");
    {
        // The log claims 4,000 blocks though two are written, so the job has plenty left to read
        // when the cancel request arrives.
        CRawDiskImageBuilder img(big, Blk(4000) * RAW_SECTOR_SIZE);
        auto blocks = IdBlocks(2);
        img.WriteBlock(S, blocks[0]);
        img.WriteBlock(Blk(1), blocks[1]);
        img.AddLogEntry({T0, T0, S, Blk(4000)});
        ASSERT_TRUE(img.Finish());
    }
    auto bigDisk = ScanOne(big);
    ASSERT_TRUE(bigDisk);
    CHddIndex index2;
    {
        MultiReader job(&owner, &host, 1, {bigDisk}, &index2);
        job.RequestCancel();
        ASSERT_TRUE(WaitUntil([&] { return !job.IsAnalysisRunning(); }));
    }
    EXPECT_EQ(index2.DiskCount(), 0);
}
