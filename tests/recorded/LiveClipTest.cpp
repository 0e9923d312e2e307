// Live recording of saved channels into clip files through the clip writer:
// the name, the which byte, safe unit names, the roll-over at 40,000 records,
// an existing file left whole, and a clip recorded from a simulated unit read
// back with the clip index and the fields the unit served; the same for the
// saved channels of a remote playback, whose clip then plays.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <functional>

#include "dvr/LiveSlots.h"
#include "platform/DataFiles.h"
#include "recorded/ClipFile.h"
#include "recorded/LiveClipRecorder.h"
#include "tests/dvr/EventTestSink.h"
#include "tests/dvr/FakeScreen.h"
#include "tests/dvr/SimFixture.h"
#include "tests/recorded/ClipIndexOfBytes.h"
#include "tests/recorded/PlaybackFakes.h"
#include "tools/dvrsim/SimField.h"
#include "tools/dvrsim/SimRegistry.h"

namespace {
std::string TempDir() {
    // mkdtemp writes the name over the X's, so this must be a writable array and not a pointer to
    // a literal.
    char t[] = "/tmp/qdvr-liveclip-XXXXXX";
    return mkdtemp(t);
}
// A file that cannot be opened gives an empty vector, not an error, so callers check the content.
std::vector<uint8_t> ReadAll(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    return std::vector<uint8_t>((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
}
}  // namespace

TEST(LiveClip, NamesAndWhichBytes) {
    // Slashes, backslashes and colons turn into underscores, and so does a leading dot, so
    // "../etc" becomes "_._etc". A name that is empty or just ".." is replaced by "Unit".
    const std::pair<const char*, const char*> names[] = {
        {"Gate", "Gate"}, {"../etc/passwd", "_._etc_passwd"}, {"a/b\\c:d", "a_b_c_d"}, {"", "Unit"}, {"..", "Unit"},
        {".hidden", "_hidden"}};
    for (auto [in, out] : names) EXPECT_EQ(CLiveClipRecorder::SafeUnitName(in), out) << in;
    // Long names are cut to 64 characters.
    EXPECT_EQ(CLiveClipRecorder::SafeUnitName(std::string(100, 'x')).size(), 64u);
    struct Case {
        int ch, sub;
        uint16_t save;
        // Bit 0 stands for channel ch and bit 1 for the second channel, given as 128 plus its
        // number. With ch 2 and sub 133, mask 0x0024 has bits 2 and 5 set and gives 3; 0x0020 has
        // bit 5 alone and gives 2. A sub equal to ch brings no second channel.
        int which;
    } cases[] = {{2, 2, 0x0004, 1}, {2, 128 + 5, 0x0024, 3}, {2, 128 + 5, 0x0004, 1}, {2, 128 + 5, 0x0020, 2},
                 {2, 128 + 5, 0, 0}};
    for (const Case& c : cases) EXPECT_EQ(CLiveClipRecorder::LiveWhich(c.ch, c.sub, c.save), c.which) << c.sub;
}

TEST(LiveClip, AnExistingFileIsNeverTruncatedAndFullClipsRollOver) {
    const std::string dir = TempDir();
    CMainDialogState state;
    state.SetFullPath(dir);
    // The two callbacks supply the save mask and the model code; mask 1 saves channel 0.
    CLiveClipRecorder rec(state, [](int) { return 1; }, [](int) { return 1610; });
    std::vector<std::string> errors;
    rec.SetWriteErrorHandler([&](const std::string& p) { errors.push_back(p); });
    // The file with number 00 is there before the recorder starts, so the recorder must go on to
    // 01.
    const std::string first = dir + "/Gate_20240131_235958(00).602";
    { std::ofstream(first) << "keep"; }
    ASSERT_TRUE(rec.OpenClip(0, 0, 0, "Gate"));
    // The day is the fourth value, as the expected name with 20240131 shows. OpenClip got no time,
    // so the first field written settles the name.
    const RecordTime t{2024, 1, 0, 31, 23, 59, 58, 0};
    std::vector<uint8_t> field;
    MakeEmptyField(0, field);
    // One field past the limit: file 01 fills up, and the last field opens 02 with a single
    // record.
    for (uint32_t i = 0; i < CLIP_MAX_RECORDS + 1; ++i) rec.WriteClipField(0, 0, 0, field.data(), uint32_t(field.size()), 1, t);
    EXPECT_EQ(rec.ClipPath(0), dir + "/Gate_20240131_235958(02).602");
    EXPECT_EQ(rec.ClipRecords(0), 1u);
    rec.CloseClip(0);
    EXPECT_EQ(ReadAll(first), std::vector<uint8_t>({'k', 'e', 'e', 'p'}));
    ClipIndex idx;
    ASSERT_TRUE(ReadClipIndexOfBytes(ReadAll(dir + "/Gate_20240131_235958(01).602"), idx));
    EXPECT_EQ(idx.nCount, CLIP_MAX_RECORDS);
    ASSERT_TRUE(ReadClipIndexOfBytes(ReadAll(dir + "/Gate_20240131_235958(02).602"), idx));
    EXPECT_EQ(idx.nCount, 1u);
    EXPECT_TRUE(errors.empty());
    std::filesystem::remove_all(dir);
}

TEST_F(SimFixture, LiveClipHoldsTheSavedChannelsTheUnitServed) {
    CSimUnit& u = Start("[unit]\nname=Gate\n");
    const std::string dir = TempDir();
    CMainDialogState state;
    state.SetFullPath(dir);
    state.m_bHasWindow = true;
    state.SetViewMode(VIEW_LIVE);
    state.m_bConnected = true;
    CFakeScreen screen;
    // The decoder stub returns 1 without drawing, since the test looks at the recorded fields and
    // not at pictures.
    CLiveSlots live{state, screen, [](const uint8_t*, int, uint32_t*, int, int) { return 1; }};
    CLiveClipRecorder rec(state, [&](int s) { return live.GetSaveMask(0, s); }, [](int) { return 1610; });
    live.SetClipSink(&rec);
    // Save mask 0x0005 has bits 0 and 2 set, so records of channels 0 and 2 alone may appear
    // below.
    live.SetLiveUnit(0, LiveUnitView{true, 0xFFFF, 1610}, 0x0005);
    live.SetLiveUnitCount(1);
    DownloaderUnit du;
    du.m_strName = "Gate";
    du.m_strHost = "127.0.0.1";
    du.m_nPort = u.Port();
    ASSERT_NE(live.OpenLiveSlot(0, 0, du), nullptr);
    ASSERT_TRUE(WaitUntil([&] { return rec.ClipRecords(0) >= 8; }));
    // Closing the slot first keeps the file from growing while it is read; more than 8 records may
    // have arrived by then.
    live.CloseStreamSlot(0);
    const std::string path = rec.ClipPath(0);
    EXPECT_EQ(path.rfind(dir + "/Gate_", 0), 0u) << path;
    EXPECT_EQ(path.substr(path.size() - 8), "(00).602");

    const std::vector<uint8_t> bytes = ReadAll(path);
    ClipIndex idx;
    ASSERT_TRUE(ReadClipIndexOfBytes(bytes, idx));
    EXPECT_EQ(idx.wWatermarkType, CLIP_INTEGRITY_TABLE);
    EXPECT_GE(idx.nCount, 8u);
    // The unit was started without a video setting and serves these two fields, even or odd, so
    // each record must match one of them byte for byte.
    std::vector<uint8_t> even, odd;
    MakeEmptyField(0, even);
    MakeEmptyField(1, odd);
    for (uint32_t i = 0; i < idx.nCount; ++i) {
        ClipRecordHeader h;
        ASSERT_TRUE(ClipRecordHeader::Read(bytes.data() + idx.positions[i], 32, h));
        ASSERT_TRUE(ClipRecordFits(idx, i, h));
        EXPECT_TRUE(h.nChannel == 0 || h.nChannel == 2) << int(h.nChannel);
        EXPECT_EQ(h.nWhich, 1);
        // The field's bytes follow straight after the 32-byte record header.
        const std::vector<uint8_t> data(bytes.begin() + idx.positions[i] + 32,
                                        bytes.begin() + idx.positions[i] + 32 + h.dwDataSize);
        EXPECT_TRUE(data == even || data == odd) << i;
    }
    std::filesystem::remove_all(dir);
}

namespace {
// A remote playback of unit "Gate" from 2024-01-31 23:59:59 with the given
// masks, through the same slots and recorder the window uses; ends the
// session once the unit has served enough fields.
struct PlaybackRun {
    // Members are built in this order: the slots take the state and the screen, and the recorder's
    // callback reads the slots.
    std::string dir = TempDir();
    CMainDialogState state;
    CFakeScreen screen;
    CLiveSlots live{state, screen, [](const uint8_t*, int, uint32_t*, int, int) { return 1; }};
    // Gives 0 as the model, so the 1610 that a test expects in the clip has to come from the
    // state's model.
    CLiveClipRecorder rec{state, [this](int s) { return live.GetSaveMask(0, s); }, [](int) { return 0; }};

    PlaybackRun() {
        state.SetFullPath(dir);
        state.m_bHasWindow = true;
        state.m_bConnected = true;
        state.SetViewMode(VIEW_REMOTE_PLAYBACK);
        state.m_nRemotePlayState = REMOTE_PLAY_FORWARD;
        live.SetClipSink(&rec);
    }
    ~PlaybackRun() { std::filesystem::remove_all(dir); }
    void Run(CSimUnit& u, uint16_t view, uint16_t save, const std::function<bool()>& enough) {
        state.m_wViewMask = view;
        state.m_wSaveMask = save;
        SearchStreamUnit su;
        su.strHost = "127.0.0.1";
        su.nPort = u.Port();
        su.strName = "Gate";
        CSearchStream* s = live.OpenPlaybackSlot(su, {2024, 1, 31, 23, 59, 59}, false);
        // A failed ASSERT leaves just this function, so callers wrap Run in
        // ASSERT_NO_FATAL_FAILURE to stop as well.
        ASSERT_NE(s, nullptr);
        ASSERT_TRUE(WaitUntil(enough));
        live.CloseStreamSlot(0);
    }
};
}  // namespace

TEST_F(SimFixture, RemotePlaybackSavesTheMaskedChannelIntoAClipThatPlays) {
    CSimUnit& u = Start("[unit]\nname=Gate\nvideo = picture\n");
    PlaybackRun run;
    // Every channel shown, channel 2 saved: the unit sends the channels in
    // turn, so each saved field is one second of its recording after the last.
    run.state.m_Model.m_nModelCode = 1610;
    ASSERT_NO_FATAL_FAILURE(run.Run(u, 0xFFFF, 0x0004, [&] { return run.rec.ClipRecords(0) >= 4; }));
    const std::string path = run.rec.ClipPath(0);
    EXPECT_EQ(path, run.dir + "/Gate_20240131_235959(00).602");

    const std::vector<uint8_t> bytes = ReadAll(path);
    ClipIndex idx;
    ASSERT_TRUE(ReadClipIndexOfBytes(bytes, idx));
    ASSERT_GE(idx.nCount, 4u);
    EXPECT_EQ(idx.wModelCode, 1610);
    std::tm tm{};
    tm.tm_year = 2024 - 1900, tm.tm_mon = 0, tm.tm_mday = 31, tm.tm_hour = 23, tm.tm_min = 59, tm.tm_sec = 59;
    // Lets mktime work out whether daylight saving applies.
    tm.tm_isdst = -1;
    const std::time_t asked = std::mktime(&tm);
    for (uint32_t i = 0; i < idx.nCount; ++i) {
        SCOPED_TRACE(i);
        ClipRecordHeader h;
        ASSERT_TRUE(ClipRecordHeader::Read(bytes.data() + idx.positions[i], 32, h));
        ASSERT_TRUE(ClipRecordFits(idx, i, h));
        EXPECT_EQ(h.nChannel, 2);
        EXPECT_EQ(h.nWhich, 1);
        // The picture the unit recorded for that second of channel 2.
        const std::time_t t = asked + i;
        // The conversion carries over the month's end: record 0 is 31 January 23:59:59 and record
        // 1 is 1 February 00:00:00.
        std::tm want{};
        localtime_r(&t, &want);
        EXPECT_EQ(h.wYear, want.tm_year + 1900);
        EXPECT_EQ(h.wDay, want.tm_mday);
        EXPECT_EQ(h.wHour, want.tm_hour);
        EXPECT_EQ(h.wMinute, want.tm_min);
        EXPECT_EQ(h.wSecond, want.tm_sec);
        // Asks the simulator's own field maker for the same channel, second and unit name, which
        // gives the bytes to compare with.
        SimFieldRequest fr;
        fr.nChannel = 2;
        fr.tTime = t;
        fr.strUnitName = "Gate";
        std::vector<uint8_t> served;
        CSimRegistry::Get().FieldMaker()(fr, served);
        const std::vector<uint8_t> data(bytes.begin() + idx.positions[i] + 32,
                                        bytes.begin() + idx.positions[i] + 32 + h.dwDataSize);
        EXPECT_TRUE(data == served);
    }

    // The clip player shows every indexed record at its recording time.
    CFakeOwner owner;
    owner.m_nPlayState = PLAY_FORWARD;
    owner.m_Screen.Show(16, {{2, 0}});
    MultiReader reader(path, &owner, false, 0, int64_t(bytes.size()));
    ASSERT_TRUE(reader.StartClipFilePlayback(-1));
    // The worker ends by itself once the file is played through; then the count below must equal
    // the number of indexed records.
    ASSERT_TRUE(WaitUntil([&] { return !reader.IsWorkerRunning(); }));
    EXPECT_TRUE(owner.Messages().empty());
    EXPECT_EQ(owner.m_Screen.Count(), idx.nCount);
}

TEST_F(SimFixture, RemotePlaybackWithoutSaveWritesNothing) {
    CSimUnit& u = Start("[unit]\nname=Gate\n");
    PlaybackRun run;
    // With save mask 0 the record count would never rise, so the wait watches the fields queued by
    // the stream.
    ASSERT_NO_FATAL_FAILURE(run.Run(u, 0xFFFF, 0, [&] { return run.live.GetSearchStream()->FieldsQueued() >= 20; }));
    EXPECT_TRUE(run.rec.ClipPath(0).empty());
    EXPECT_TRUE(std::filesystem::is_empty(run.dir));
}
