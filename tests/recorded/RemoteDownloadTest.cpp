// The remote download against the simulator on loopback.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>

#include <cstring>
#include <set>

#include "platform/ByteIO.h"
#include "platform/DataFiles.h"
#include "recorded/FilesInUse.h"
#include "recorded/RemoteDownloadText.h"
#include "setup/SetupReply.h"
#include "tests/common/LoopbackPort.h"
#include "tools/dvrsim/SimServer.h"
#include "tests/recorded/DownloadFakes.h"
#include "tests/recorded/PlaybackFakes.h"
#include "tests/recorded/ProofFakes.h"
#include "tools/dvrsim/SimDownload.h"

using namespace std::chrono_literals;

namespace {

// Runs whole downloads from a simulated unit on loopback and compares the written file byte for
// byte with one packed independently. A test starts a unit from config lines, builds the
// parameters, runs the download until the sink reports its end, then reads the file, the sink's
// statuses and the unit's request log. ExpectedFile turns the served records into the file that
// should result, and PlayedFrames plays a file through the block-file player. Faults come from
// config lines before the start or from UpdateFaults during the run. The RemoteDownloadWire tests
// need no unit and check the text and record parsers directly.
constexpr const char* kStart = "20050101093000:";
constexpr const char* kEnd5s = "20050101093004:";  // 5 seconds

// Packs served records the way every block writer must: a new block when the
// next record does not fit or 255 are in it; previous-record offsets; the
// download's mask in every header; zeros behind the last record.
std::vector<uint8_t> ExpectedFile(const std::vector<std::vector<uint8_t>>& records, uint16_t mask) {
    std::vector<uint8_t> file;
    std::vector<uint8_t> block;
    uint32_t fill = 0, count = 0, last = 0;
    int32_t prev = -1;
    auto open = [&] {
        block.assign(BLOCK_SIZE, 0);
        // Records begin behind a 28-byte block header, and -1 marks a record with no predecessor.
        // Every running value starts over, because offsets count from the start of their own
        // block.
        fill = 28, count = 0, last = 0, prev = -1;
    };
    auto close = [&] {
        std::memcpy(block.data(), "KAV_BLCK", 8);
        // The count has a single byte in the header, which is why 255 records is the most a block
        // can take.
        block[12] = uint8_t(count);
        // This is the offset at which the last record starts, not the end of the data: with two
        // 8,424-byte records it is 28 + 8,424 = 8,452.
        StoreLE32(block.data() + 16, last);
        StoreLE16(block.data() + 22, mask);
        file.insert(file.end(), block.begin(), block.end());
    };
    open();
    for (const auto& r : records) {
        // A record that ends exactly at the block's end still fits. With 8,424-byte records,
        // fifteen fill the block to 28 + 15 * 8,424 = 126,388 bytes, and a sixteenth would need
        // 134,812.
        if (fill + r.size() > BLOCK_SIZE || count == 255) {
            close();
            open();
        }
        std::memcpy(block.data() + fill, r.data(), r.size());
        // Patched after the copy, because the field lies inside the record, 28 bytes in, and the
        // copy would overwrite it. The first record of a block gets 0xFFFFFFFF.
        StoreLE32(block.data() + fill + 28, uint32_t(prev));
        prev = int32_t(fill);
        last = fill;
        fill += uint32_t(r.size());
        ++count;
    }
    // No records give an empty vector, not a block with a count of zero.
    if (count) close();
    return file;
}

// A simulated unit, a download into a fresh folder and the sink it reports to.
struct DownloadRig {
    CSimServer sim;
    CTempFolder dir;
    CFakeDownloadSink sink;
    // Borrowed: dl owns the storage, so the pointer is good only until dl is reset. Tests use it
    // to set the free space or a failing write before they start the download.
    CTestDownloadStorage* storage = nullptr;
    std::unique_ptr<CRemoteDownload> dl;

    DownloadRig() {
        auto s = std::make_unique<CTestDownloadStorage>();
        storage = s.get();
        RemoteDownloadTimings t;
        // Pauses of 5 ms keep the retry tests short. Other values here are relied on by tests: the
        // five attempts fix the request counts of the reconnect test, and the 5-second receive
        // timeout lies well above the 1.5 seconds a Stop may take.
        t.nRetryPauseMs = 5;
        t.nStreamPauseMs = 5;
        t.nMaxAttempts = 5;
        t.nReceiveTimeoutMs = 5000;
        dl = std::make_unique<CRemoteDownload>(sink, std::move(s), t);
    }
    ~DownloadRig() {
        // The download goes first, while the unit it talks to and the sink it reports to still
        // exist.
        dl.reset();
        sim.Stop();
    }

    // One unit from config lines; empty-band fields unless it asks otherwise.
    CSimUnit& Start(const std::string& lines) {
        std::string err;
        // EXPECT and not ASSERT: a failed ASSERT returns without a value, which a function
        // returning a reference cannot do. The returned unit belongs to sim and must not be used
        // after the rig is gone.
        EXPECT_TRUE(sim.LoadConfigText("[unit]\nvideo = empty\n" + lines, err)) << err;
        EXPECT_TRUE(sim.Start(err)) << err;
        return sim.Unit(0);
    }
    static size_t Count(const CSimUnit& u, const std::string& prefix) {
        // With position 0, rfind can match only at the very start, so this is a prefix test.
        // Requests that were refused or repeated are in the log too, so the count can exceed the
        // number of stored records.
        return u.CountLog([&](const SimLogEntry& e) { return e.strQuery.rfind(prefix, 0) == 0; });
    }

    // Bit 0 of the mask is channel 1, so the default 0x0003 asks for channels 1 and 2. The time
    // texts keep their closing colon, which IsDownloadTimeText insists on.
    RemoteDownloadParams Params(const CSimUnit& u, uint16_t mask = 0x0003, const char* end = kEnd5s) {
        RemoteDownloadParams p;
        p.strBaseUrl = "http://" + UnitComboText(u.Host(), u.Port());
        p.strStartText = kStart;
        p.strEndText = end;
        p.wChannelMask = mask;
        p.strFolder = dir.Path();
        return p;
    }

    // True means only that the download started and reported an end within 30 seconds. A refused
    // or failed download returns true as well, so callers must check Result and the last status.
    // Stop is called even after a normal end, before anyone reads the results.
    bool RunDownload(const RemoteDownloadParams& p) {
        if (!dl->Start(p)) return false;
        bool ended = WaitUntil([&] { return sink.m_nEnded.load() > 0; }, 30000ms);
        dl->Stop();
        return ended;
    }

    std::vector<uint8_t> File(const std::string& name) {
        std::vector<uint8_t> bytes;
        // The outcome of the read is not checked here. Callers notice a missing file through their
        // size or byte comparison, or ask FileExists.
        ReadWholeFile(dir.File(name), bytes, 256u << 20);
        return bytes;
    }

    // The file plays in the block-file player: every record is drawn.
    size_t PlayedFrames(const std::string& path) {
        // Declared before the reader, which gets its address: locals are destroyed in reverse
        // order, so the owner outlives the reader.
        CFakeOwner owner;
        owner.m_nPlayState = PLAY_FORWARD;
        owner.m_Screen.Show(16, {{0, 0}, {1, 1}, {2, 2}, {3, 3}});
        std::vector<uint8_t> bytes;
        ReadWholeFile(path, bytes, 256u << 20);
        MultiReader reader(path, &owner, false, 1610, int64_t(bytes.size()));
        EXPECT_TRUE(reader.StartFile1610Playback(-1));
        // Playback runs on a worker, so the drawn frames are counted only after that worker has
        // ended.
        EXPECT_TRUE(WaitUntil([&] { return !reader.IsWorkerRunning(); }));
        EXPECT_TRUE(owner.Messages().empty());
        return owner.m_Screen.Count();
    }

    static std::vector<std::vector<uint8_t>> Without(std::vector<std::vector<uint8_t>> v, std::vector<size_t> drop) {
        // The indexes in drop must be ascending and inside v. Erasing from the highest down keeps
        // the lower ones valid: for {1, 3}, removing 3 first leaves record 1 in its place.
        for (auto it = drop.rbegin(); it != drop.rend(); ++it) v.erase(v.begin() + long(*it));
        return v;
    }
};

// GoogleTest builds a new fixture for each TEST_F, so each test gets its own simulator, folder and
// sink. The rig is a separate base so that a test can also create several of them itself, one per
// table row.
struct DownloadFixture : ::testing::Test, DownloadRig {};

// Both time texts without their closing colon, joined by an underscore. A unit configured with
// standard = 1 ends in .603 instead.
const char* kName5s = "20050101093000_20050101093004.602";

}  // namespace

TEST_F(DownloadFixture, OneBlockIsByteExactAndTheExchangeIsAsTheUnitExpects) {
    CSimUnit& u = Start("model = 1610\n");
    ASSERT_TRUE(RunDownload(Params(u)));
    EXPECT_EQ(dl->Result(), DownloadEnd::Done);
    EXPECT_EQ(sink.LastStatus(), IDS_RD_DONE);
    EXPECT_EQ(sink.m_nProgress.load(), 10);

    auto served = SimDownloadServed(u);
    // Both ends of the range count: seconds 0 to 4 are five, and two channels make ten records.
    ASSERT_EQ(served.size(), 10u);  // 5 s of channels 1 and 2
    auto file = File(kName5s);
    ASSERT_EQ(file.size(), size_t(BLOCK_SIZE));
    EXPECT_EQ(file, ExpectedFile(served, 0x0003));
    EXPECT_EQ(PlayedFrames(dir.File(kName5s)), 10u);
    // The .part name must be gone once the file stands under its final name.
    EXPECT_FALSE(FileExists(dir.File(std::string(kName5s) + ".part")));

    std::vector<std::string> queries;
    // The connection numbers go into a set, so a size of 1 shows that no record request opened a
    // connection of its own.
    std::set<uint64_t> streamConnections;
    for (const auto& e : u.Log()) {
        EXPECT_FALSE(e.bCredentials) << e.strTarget;  // the download sends no ID or password
        queries.push_back(e.strQuery);
        if (e.strQuery.rfind("Channel", 0) == 0) {
            // 196611 is 0x30003: the mask 0x0003 with 0x30000 added to it.
            EXPECT_EQ(e.strQuery, "Channel196611Direct0Accel0");
            streamConnections.insert(e.nConnection);
        }
    }
    // ASSERT, because the next lines index into the list.
    ASSERT_GE(queries.size(), 4u);
    EXPECT_EQ(queries[0], "Connect");
    // The mask travels as sixteen characters with channel 1 at the left, so 0x0003 reads as two
    // ones followed by fourteen zeros.
    EXPECT_EQ(queries[1], "Backuptime20050101093000:20050101093004:0:1100000000000000");
    EXPECT_EQ(queries[2], "Get:D0");
    EXPECT_EQ(streamConnections.size(), 1u);  // one kept-alive connection
    EXPECT_EQ(queries.size(), 3u + 10u + 1u);  // ten records and the "-1"
}

TEST_F(DownloadFixture, RecordsThatDoNotFitStartTheNextBlock) {
    // 8,424-byte records: 15 fit a block, the 16th opens the second.
    CSimUnit& u = Start("download.audio = 8000\n");
    // From second 0 to second 9 there are ten seconds, which for two channels gives twenty
    // records: fifteen in the first block and five in the second.
    ASSERT_TRUE(RunDownload(Params(u, 0x0003, "20050101093009:")));
    auto served = SimDownloadServed(u);
    ASSERT_EQ(served.size(), 20u);
    auto file = File("20050101093000_20050101093009.602");
    ASSERT_EQ(file.size(), 2u * BLOCK_SIZE);
    EXPECT_EQ(file[12], 15);
    EXPECT_EQ(file[BLOCK_SIZE + 12], 5);
    // The first 28 skips the block header, the second leads to the previous-record field inside
    // the record. An offset into the first block would be meaningless here.
    EXPECT_EQ(LoadLE32(file.data() + BLOCK_SIZE + 28 + 28), 0xFFFFFFFFu);  // first of its block
    EXPECT_EQ(LoadLE16(file.data() + BLOCK_SIZE + 22), 0x0003);
    EXPECT_EQ(file, ExpectedFile(served, 0x0003));
    EXPECT_EQ(PlayedFrames(dir.File("20050101093000_20050101093009.602")), 20u);
}

TEST_F(DownloadFixture, MoreThan255SmallRecordsStartANewBlockAt255) {
    // The records are so small that the count limit closes the block, not its size: 300 records
    // split into 255 and 45.
    CSimUnit& u = Start("fault.download.tiny = 300\n");
    ASSERT_TRUE(RunDownload(Params(u)));
    auto file = File(kName5s);
    ASSERT_EQ(file.size(), 2u * BLOCK_SIZE);
    EXPECT_EQ(file[12], 255);
    EXPECT_EQ(file[BLOCK_SIZE + 12], 45);
    // Walking in either direction must reach all 255 records. This covers the highest value the
    // count byte can hold as well as the chain of previous-record offsets.
    EXPECT_EQ(WalkBlockForward(file.data(), BLOCK_SIZE, 1610, nullptr), 255);
    EXPECT_EQ(WalkBlockBackward(file.data(), BLOCK_SIZE, 1610, nullptr), 255);
    EXPECT_EQ(file, ExpectedFile(SimDownloadServed(u), 0x0003));
}

TEST_F(DownloadFixture, WatermarkedDownloadCarriesWwfdRecordsThatCheckAndPlay) {
    // Has to be set before the download starts. The records are then judged by tag and watermark
    // instead of against ExpectedFile, which copies the served bytes without marking them.
    sink.m_bWatermark = true;
    CSimUnit& u = Start("");
    ASSERT_TRUE(RunDownload(Params(u)));
    auto file = File(kName5s);
    ASSERT_EQ(file.size(), size_t(BLOCK_SIZE));
    // The file is exactly one block long, as asserted above, so its size can stand in for the
    // block size.
    int checked = WalkBlockForward(file.data(), file.size(), 1610, [&](const BlockRecord& r) {
        EXPECT_EQ(r.hdr.dwTag, TAG_WWFD);
        EXPECT_TRUE(CheckBlockRecordWatermark(r.hdr, r.pVideo, r.hdr.dwVideoSize));
        return true;
    });
    EXPECT_EQ(checked, 10);
    EXPECT_EQ(PlayedFrames(dir.File(kName5s)), 10u);  // the player restores and checks each field

    CFakeProofSink proofSink;
    CWatermarkProof proof(proofSink);
    ASSERT_TRUE(proof.Load(dir.File(kName5s)));
    // The proof runs in the background, so its lines and percentage are read only when it has
    // finished. Exactly one result line is allowed.
    ASSERT_TRUE(WaitUntil([&] { return !proof.IsRunning(); }));
    EXPECT_EQ(proofSink.Lines(), std::vector<std::string>{"Result: Watermark proved."});
    EXPECT_EQ(proofSink.m_nPercent.load(), 100);
}

// A plain TEST, because each row needs its own unit, folder and sink. Indexes in dropped count
// from 0 in the list of served records, so oversize_at = 2 pairs with {2}: the bad record is
// listed as served but must not reach the file, which leaves 9 of 10. The size 2147483648 arrives
// low byte first as 00 00 00 80; taken as a signed 32-bit number it would be negative and end as
// NoData.
TEST(RemoteDownload, FaultsEndWithTheirMessageAndKeepEveryWholeRecord) {
    struct Case {
        const char* name;
        const char* config;
        DownloadEnd end;
        int status;
        std::vector<size_t> dropped;  // served records the client must not store
        size_t stored;                // records in the file; 0: no file
        const char* fileName = kName5s;
    } cases[] = {
        {"-4 mid-stream asks the same record again", "fault.download.retry_at = 3\n", DownloadEnd::Done, IDS_RD_DONE, {}, 10},
        {"a video size above 65,536", "fault.download.oversize_at = 2\n", DownloadEnd::Done, IDS_RD_DONE, {2}, 9},
        {"a garbage tag", "fault.download.garbage_tag_at = 4\n", DownloadEnd::Done, IDS_RD_DONE, {4}, 9},
        {"a truncated body", "fault.download.truncate_at = 5\n", DownloadEnd::Done, IDS_RD_DONE, {5}, 9},
        {"an unknown code with a body", "fault.download.unknown_at = 1\n", DownloadEnd::Done, IDS_RD_DONE, {}, 10},
        {"-1 before the range's end", "fault.download.end_after = 4\n", DownloadEnd::Done, IDS_RD_DONE, {}, 4},
        {"every body cut short", "fault.match = Channel\nfault.close_mid_body = 1\n", DownloadEnd::NetworkFailed,
         IDS_RD_NETWORK_FAILED, {}, 0},
        {"backup range -4, then accepted", "fault.download.backup_answer = -4\n", DownloadEnd::Done, IDS_RD_DONE, {}, 10},
        {"backup range -6", "fault.download.backup_answer = -6\n", DownloadEnd::Refused, IDS_RD_CHECK_DVR, {}, 0},
        {"backup range -7", "fault.download.backup_answer = -7\n", DownloadEnd::Refused, IDS_RD_NO_DATA, {}, 0},
        {"backup range, another code", "fault.download.backup_answer = -9\n", DownloadEnd::Refused,
         IDS_RD_CANNOT_CONNECT, {}, 0},
        {"size 0", "fault.download.size = 0\n", DownloadEnd::NoData, IDS_RD_NO_DATA, {}, 0},
        {"a negative size", "fault.download.size_negative = 1\n", DownloadEnd::NoData, IDS_RD_NO_DATA, {}, 0},
        {"a size with byte 3 = 0x80 is positive", "fault.download.size = 2147483648\n", DownloadEnd::Done,
         IDS_RD_DONE, {}, 10},
        {"no size in the answer", "fault.download.size_form = none\n", DownloadEnd::NetworkFailed,
         IDS_RD_NETWORK_FAILED, {}, 0},
        {"the size at the fixed place", "fault.download.size_form = fixed\n", DownloadEnd::Done, IDS_RD_DONE, {}, 10},
        {"a PAL unit gives .603", "standard = 1\n", DownloadEnd::Done, IDS_RD_DONE, {}, 10,
         "20050101093000_20050101093004.603"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        DownloadRig rig;
        CSimUnit& u = rig.Start(c.config);
        // A failed ASSERT leaves the whole test, so the rows after it do not run; the EXPECT
        // checks below let the loop go on.
        ASSERT_TRUE(rig.RunDownload(rig.Params(u)));
        auto& dl = rig.dl;
        auto& sink = rig.sink;
        auto& dir = rig.dir;
        EXPECT_EQ(dl->Result(), c.end);
        EXPECT_EQ(sink.LastStatus(), c.status);
        // Looks at every status shown, not just the last: a download that fails must not have
        // announced success on the way.
        EXPECT_FALSE(sink.Showed(IDS_RD_DONE) && c.status != IDS_RD_DONE);
        auto file = rig.File(c.fileName);
        if (c.stored == 0) {
            EXPECT_FALSE(FileExists(dir.File(c.fileName)));
            // Without a stored record there must be no file at all, so there is nothing to compare
            // or play.
            continue;
        }
        auto kept = DownloadRig::Without(SimDownloadServed(u), c.dropped);
        // Checks the row itself: served records minus the dropped ones must give the stated number
        // before the file is compared.
        EXPECT_EQ(kept.size(), c.stored);
        EXPECT_EQ(file, ExpectedFile(kept, 0x0003));
        EXPECT_EQ(rig.PlayedFrames(dir.File(c.fileName)), c.stored);
    }
}

// The fault table checks the outcome of this fault; the request counts here show the way to it.
// The refused request is repeated for the same record after a new Connect, so it adds one Channel
// request but no record.
TEST_F(DownloadFixture, MinusFourMidStreamReconnectsAndAsksAgain) {
    CSimUnit& u = Start("fault.download.retry_at = 3\n");
    ASSERT_TRUE(RunDownload(Params(u)));
    EXPECT_EQ(Count(u, "Connect"), 2u);  // the first and the one after "-4"
    EXPECT_EQ(Count(u, "Channel"), 12u);  // ten records, the "-4" and the "-1"
}

TEST_F(DownloadFixture, AUnitThatOnlyAsksToReconnectIsGivenUpAfterPausedAttempts) {
    CSimUnit& u = Start("fault.download.reconnect_always = 1\n");
    auto t0 = std::chrono::steady_clock::now();
    ASSERT_TRUE(RunDownload(Params(u)));
    EXPECT_EQ(dl->Result(), DownloadEnd::NetworkFailed);
    EXPECT_EQ(sink.LastStatus(), IDS_RD_NETWORK_FAILED);
    EXPECT_EQ(Count(u, "Channel"), 5u);       // the test's bound of attempts
    EXPECT_EQ(Count(u, "Connect"), 1u + 5u);  // one after each "-4"
    // Five attempts have four gaps between them, so at least 4 * 5 = 20 ms must pass. There is
    // only a lower bound, so a slow machine cannot fail it.
    EXPECT_GE(std::chrono::steady_clock::now() - t0, 4 * 5ms);  // a pause between attempts
    EXPECT_FALSE(FileExists(dir.File(kName5s)));
}

TEST_F(DownloadFixture, StopDuringASlowReplyEndsAtOnceAndKeepsTheRecords) {
    CSimUnit& u = Start("");
    // Sixteen channels over an hour give far more records than can be fetched before the stall
    // below takes hold, so the download is still running when it is stopped.
    ASSERT_TRUE(dl->Start(Params(u, 0xFFFF, "20050101103000:")));
    ASSERT_TRUE(WaitUntil([&] { return dl->RecordsStored() >= 3; }));
    u.UpdateFaults([](SimFaults& f) {
        f.strMatch = "Channel";
        f.nStallMs = -1;
    });
    // Gives the download time to run into a held Channel reply, so that Stop has to break off a
    // wait.
    std::this_thread::sleep_for(100ms);
    auto t0 = std::chrono::steady_clock::now();
    EXPECT_EQ(dl->Stop(), IDS_RD_DONE);
    // The limit is far below the 5-second receive timeout, so a Stop that merely waited for the
    // timeout would fail here.
    EXPECT_LT(std::chrono::steady_clock::now() - t0, 1500ms);
    EXPECT_FALSE(dl->IsRunning());
    EXPECT_EQ(dl->Result(), DownloadEnd::Stopped);
    // Read after Stop, when the number no longer changes. The unit may have served a record that
    // was not stored any more, hence the check for at least as many and the cut to the stored
    // ones.
    const uint64_t stored = dl->RecordsStored();
    auto file = File("20050101093000_20050101103000.602");
    auto served = SimDownloadServed(u);
    ASSERT_GE(served.size(), stored);
    served.resize(stored);
    EXPECT_EQ(file, ExpectedFile(served, 0xFFFF));
    // Ends the stall before the rig's destructor stops the simulator.
    u.UpdateFaults([](SimFaults& f) { f.nStallMs = 0; });
}

TEST_F(DownloadFixture, StopWhileTheUnitHoldsTheConnectRequestIsAStop) {
    // The stall is in the config because the very first request must already be held; changing the
    // faults after the start could come too late.
    CSimUnit& u = Start("fault.match = nph-cgi-search?Connect\nfault.stall_ms = -1\n");
    ASSERT_TRUE(dl->Start(Params(u)));
    // Stop must come while the request is being held. The log entry proves that the request has
    // reached the unit.
    ASSERT_TRUE(u.WaitForLog([](const std::vector<SimLogEntry>& log) { return !log.empty(); }, 5000ms));
    auto t0 = std::chrono::steady_clock::now();
    EXPECT_EQ(dl->Stop(), IDS_RD_DONE);
    EXPECT_LT(std::chrono::steady_clock::now() - t0, 1500ms);
    EXPECT_EQ(dl->Result(), DownloadEnd::Stopped);
    // Breaking off the request makes it fail, but a failure caused by Stop must not be shown as a
    // network error, and the end must be reported exactly once.
    EXPECT_FALSE(sink.Showed(IDS_RD_NETWORK_FAILED));
    EXPECT_EQ(sink.m_nEnded.load(), 1);
    u.UpdateFaults([](SimFaults& f) { f.nStallMs = 0; });
}

TEST_F(DownloadFixture, LowFreeSpaceEndsAfterTheBlockAndKeepsTheOneBeingFilled) {
    // 99 MB free. The space has to be set before the download starts. The range could yield 61 * 2
    // = 122 records, so ending after 16 is the work of the space check.
    storage->m_nFree = uint64_t(99) << 20;
    CSimUnit& u = Start("download.audio = 8000\n");
    ASSERT_TRUE(RunDownload(Params(u, 0x0003, "20050101093100:")));
    EXPECT_EQ(dl->Result(), DownloadEnd::DiskLow);
    EXPECT_EQ(sink.LastStatus(), IDS_RD_DISK_LOW);
    EXPECT_EQ(dl->Stop(), IDS_RD_DISK_LOW);
    auto served = SimDownloadServed(u);
    ASSERT_EQ(served.size(), 16u);  // the 16th record made the first block go out
    // Two blocks are expected: the full one with 15 records and a second with only the sixteenth,
    // which was already received and must not be lost.
    EXPECT_EQ(File("20050101093000_20050101093100.602"), ExpectedFile(served, 0x0003));
}

TEST_F(DownloadFixture, AWriteThatFailsEndsAsAFullDiskWithTheWholeBlocksBefore) {
    // Writes count from 0, so the first block goes out and the second write fails. That is why the
    // expected file holds just the first 15 records.
    storage->m_nFailWriteAt = 1;
    CSimUnit& u = Start("download.audio = 8000\n");
    ASSERT_TRUE(RunDownload(Params(u, 0x0003, "20050101093100:")));
    EXPECT_EQ(dl->Result(), DownloadEnd::DiskLow);
    EXPECT_EQ(sink.LastStatus(), IDS_RD_DISK_LOW);
    auto served = SimDownloadServed(u);
    served.resize(15);
    EXPECT_EQ(File("20050101093000_20050101093100.602"), ExpectedFile(served, 0x0003));
}

TEST_F(DownloadFixture, AFileSizeLimitMidBlockLeavesOnlyWholeBlocks) {
    // The real storage against the system's own refusal (EFBIG), no root needed.
    storage->m_bRealFreeSpace = true;
    auto realFree = MakeFileDownloadStorage()->FreeBytes(dir.Path());
    if (!realFree || *realFree < (uint64_t(200) << 20)) GTEST_SKIP() << "less than 200 MB free here";
    struct rlimit old {};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old), 0);
    // Exceeding the limit raises SIGXFSZ, which by default ends the process. Ignored, it lets the
    // write fail with EFBIG instead, so it must be set before the limit is lowered.
    auto oldHandler = signal(SIGXFSZ, SIG_IGN);
    struct rlimit lim = old;
    // One and a half blocks: the second block hits the limit in its middle, and its first half
    // must not stay in the file. Only the soft limit is lowered, so it can be raised again without
    // privileges.
    lim.rlim_cur = BLOCK_SIZE + BLOCK_SIZE / 2;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &lim), 0);
    CSimUnit& u = Start("download.audio = 8000\n");
    // The result is kept and asserted only after the limit and the handler are restored. Both
    // apply to the whole process, and an early return would leave them changed for the tests that
    // follow.
    bool ran = RunDownload(Params(u, 0x0003, "20050101093100:"));
    setrlimit(RLIMIT_FSIZE, &old);
    signal(SIGXFSZ, oldHandler);
    ASSERT_TRUE(ran);
    EXPECT_EQ(dl->Result(), DownloadEnd::DiskLow);
    auto served = SimDownloadServed(u);
    served.resize(15);
    EXPECT_EQ(File("20050101093000_20050101093100.602"), ExpectedFile(served, 0x0003));
}

TEST_F(DownloadFixture, AFileThatCannotBeCreatedIsAnErrorNotBackupDone) {
    CSimUnit& u = Start("");
    auto p = Params(u);
    // A folder that is not created, so opening the output file fails.
    p.strFolder = dir.File("missing");
    ASSERT_TRUE(RunDownload(p));
    EXPECT_EQ(dl->Result(), DownloadEnd::FileError);
    auto st = sink.Statuses();
    ASSERT_FALSE(st.empty());
    EXPECT_EQ(st.back().first, IDS_ERROR_WRITING_FILE);
    EXPECT_EQ(st.back().second, dir.File("missing/20050101093000_20050101093004.602"));
    EXPECT_FALSE(sink.Showed(IDS_RD_DONE));
    EXPECT_EQ(dl->Stop(), IDS_ERROR_WRITING_FILE);
    // The file is opened before the first record is requested, so a failure there costs no
    // transfer.
    EXPECT_EQ(Count(u, "Channel"), 0u);
}

TEST_F(DownloadFixture, TheFileIsInUseWhileItIsWrittenAndFreeOnceItHasItsName) {
    CSimUnit& u = Start("");
    const std::string path = dir.File("20050101093000_20050101103000.602");
    // An older download of the same span is there: nobody may open it while it is being replaced.
    ASSERT_TRUE(WriteBytes(path, std::vector<uint8_t>(BLOCK_SIZE, 1)));
    ASSERT_TRUE(dl->Start(Params(u, 0xFFFF, "20050101103000:")));
    ASSERT_TRUE(WaitUntil([&] { return dl->RecordsStored() >= 3; }));
    u.UpdateFaults([](SimFaults& f) {
        f.strMatch = "Channel";
        f.nStallMs = -1;
    });
    // The lock is on the final name for as long as the download runs, although an older complete
    // file still has that name.
    EXPECT_TRUE(CFilesInUse::Instance().IsInUse(path));
    // What File > Open and the exports take before they read a recording.
    CFileInUseLock reader;
    // The same file spelled with an extra "/./": the lock must go by the file meant, not by the
    // text of the path.
    EXPECT_FALSE(reader.Acquire(dir.Path() + "/./20050101093000_20050101103000.602"));
    dl->Stop();
    EXPECT_FALSE(CFilesInUse::Instance().IsInUse(path));
    EXPECT_TRUE(reader.Acquire(path));
    // A stopped download also replaces the older file with the records it has.
    EXPECT_NE(File("20050101093000_20050101103000.602"), std::vector<uint8_t>(BLOCK_SIZE, 1));
    u.UpdateFaults([](SimFaults& f) { f.nStallMs = 0; });
}

TEST_F(DownloadFixture, AFileBeingPlayedIsNotReplaced) {
    CSimUnit& u = Start("");
    const std::string path = dir.File(kName5s);
    const std::vector<uint8_t> old(BLOCK_SIZE, 1);
    ASSERT_TRUE(WriteBytes(path, old));
    // Held until the end of the test body. The download has to find the file taken, leave its
    // bytes alone and give up before asking for any record.
    CFileInUseLock player(path);
    ASSERT_TRUE(RunDownload(Params(u)));
    EXPECT_EQ(dl->Result(), DownloadEnd::FileError);
    EXPECT_EQ(sink.LastStatus(), IDS_ERROR_WRITING_FILE);
    EXPECT_FALSE(sink.Showed(IDS_RD_DONE));
    EXPECT_EQ(File(kName5s), old);
    EXPECT_EQ(Count(u, "Channel"), 0u);
}

TEST_F(DownloadFixture, NoUnitAnsweringIsNetworkFailed) {
    // Built by hand, since Params needs a unit and none is started here.
    RemoteDownloadParams p;
    p.strBaseUrl = "http://127.0.0.1:" + std::to_string(UnusedLoopbackPort());
    p.strStartText = kStart;
    p.strEndText = kEnd5s;
    p.strFolder = dir.Path();
    ASSERT_TRUE(RunDownload(p));
    EXPECT_EQ(dl->Result(), DownloadEnd::NetworkFailed);
    EXPECT_EQ(sink.LastStatus(), IDS_RD_NETWORK_FAILED);
}

// The checksum is the low byte of the sum of the bytes before it: 0xD0 + 0x08 + 0x80 = 0x158, so
// 58 is accepted and 59 is not. The hex digits may be upper or lower case. An answer in neither
// form gives an empty text.
TEST(RemoteDownloadWire, SizeAnswerForms) {
    struct Case {
        const char* headers;
        const char* answer;
    } cases[] = {
        // As the setup Get: "OK", one separator, d0 08, 8 bytes, checksum.
        {"HTTP/1.1 200 OK\r\nRetString: OK d008000000800000000058\r\n\r\n", "0000008000000000"},
        {"HTTP/1.1 200 OK\r\nRetString: OK D008000000800000000058\r\n\r\n", "0000008000000000"},
        {"HTTP/1.1 200 OK\r\nRetString: OK d00800000080000000\r\n\r\n", ""},           // too short: and the fixed place holds no 16 digits
        {"HTTP/1.1 200 OK\r\nRetString: OK d008000000800000000059\r\n\r\n", ""},       // wrong checksum
        {"HTTP/1.1 200 OK\r\nRetString: OK D0:0102030405060708\r\n\r\n", "0102030405060708"},  // the fixed place
        {"HTTP/1.1 200 OK\r\nRetString: OK\r\n\r\n", ""},
        {"HTTP/1.1 200 OK\r\n\r\n", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(BackupSizeAnswer(c.headers), c.answer) << c.headers;
    // The eight bytes are a signed number, low byte first: 0x80 in the fourth byte is 2 to the
    // 31st, and fb followed by seven ff is -5.
    EXPECT_EQ(BackupSizeFromAnswer("0000008000000000"), int64_t(2147483648));
    EXPECT_EQ(BackupSizeFromAnswer("fbffffffffffffff"), -5);
}

TEST(RemoteDownloadWire, RequestTextsAndFileName) {
    // 262143 is 0x3FFFF, the full mask plus 0x30000.
    EXPECT_EQ(BackupStreamQuery(0xFFFF), "Channel262143Direct0Accel0");
    EXPECT_EQ(BackupStreamQuery(0x0003), "Channel196611Direct0Accel0");
    EXPECT_EQ(BackupTimeQuery(kStart, kEnd5s, true, 0x8001),
              "Backuptime20050101093000:20050101093004:1:1000000000000001");
    EXPECT_EQ(DownloadFileName("/d", kStart, kEnd5s, true), "/d/20050101093000_20050101093004.602");
    EXPECT_EQ(DownloadFileName("/d", kStart, kEnd5s, false), "/d/20050101093000_20050101093004.603");
    // The slash is the character just before '0', so it tests the lower edge of the digit check.
    // The next text has only digits but lacks the closing colon.
    EXPECT_FALSE(IsDownloadTimeText("2005010109300/:"));
    EXPECT_FALSE(IsDownloadTimeText("20050101093000"));
}

TEST(RemoteDownloadWire, RecordReaderRefusesWhatABlockCannotHold) {
    auto record = [](const char* tag, uint32_t video, uint32_t audio, size_t body) {
        // At least 72 bytes, so that the tag and both sizes can be written even for a smaller
        // body. Those 72 bytes come before the video and audio data: 72 + 100 + 10 = 182 is a
        // whole record.
        std::vector<uint8_t> b(std::max<size_t>(body, 72), 0);
        std::memcpy(b.data(), tag, 4);
        StoreLE32(b.data() + 8, video);
        StoreLE32(b.data() + 12, audio);
        return b;
    };
    struct Case {
        const char* name;
        std::vector<uint8_t> body;
        BackupRecordStatus status;
    } cases[] = {
        {"whole", record("WLFD", 100, 10, 182), BackupRecordStatus::Ok},
        {"extra bytes behind it", record("WLFD", 100, 10, 300), BackupRecordStatus::Ok},
        {"already watermarked", record("WWFD", 100, 0, 172), BackupRecordStatus::Ok},
        {"one byte short", record("WLFD", 100, 10, 181), BackupRecordStatus::Short},
        {"shorter than header and extension", std::vector<uint8_t>(71, 0), BackupRecordStatus::Short},
        {"garbage tag", record("JUNK", 100, 0, 172), BackupRecordStatus::BadTag},
        {"video above 65,536", record("WLFD", 65537, 0, 72 + 65537), BackupRecordStatus::Oversized},
        {"audio above 65,536", record("WLFD", 1, 65537, 72 + 65538), BackupRecordStatus::Oversized},
        {"both at 65,536 exceed an empty block", record("WLFD", 65536, 65536, 72 + 131072), BackupRecordStatus::Oversized},
        {"exactly an empty block", record("WLFD", 65536, 65536 - 100, 131044), BackupRecordStatus::Ok},
        {"sizes that wrap in 32 bits", record("WLFD", 0xFFFFFFF0u, 0x20, 200), BackupRecordStatus::Oversized},
    };
    // The largest record allowed is 131,044 bytes, which with the 28-byte block header makes
    // 131,072. The wrapping row matters because 0xFFFFFFF0 + 0x20 is 0x10 in 32 bits: 72 + 16 = 88
    // would seem to fit in the 200 bytes received. The 71 zero bytes must be reported as Short,
    // although their tag is wrong too.
    for (const auto& c : cases) {
        BackupRecord r;
        EXPECT_EQ(ReadBackupRecord(c.body.data(), c.body.size(), r), c.status) << c.name;
    }
}
