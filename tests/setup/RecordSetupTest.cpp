// The alarm and record page: its reads, its edits and the Update planner's
// transcripts with their retry budget.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "setup/RecordSetupModel.h"
#include "tests/setup/SetupFakes.h"

namespace {
// Each test gets a fresh owner, waits recorder and page. Read fills the owner's table with one
// complete unit and loads the page from it; after that a test edits the page and checks what
// reaches the owner. Tests that loop over cases assign a new page and clear the table themselves,
// because the fixture is built once per test, not once per case.
struct RecordFixture : ::testing::Test {
    CTableOwner owner;
    CRecordingWaits waits;
    CRecordSetupModel page;

    // A unit of the model with every block answered: times 5 and 10, each
    // channel's mode 0x10 | ch and sensitivity ch, area rows (ch << 8) | r,
    // outputs with flags 0x10 and time 30, names "In 1".."In 16", buzzer on for 7 s.
    void Read(int model) {
        page.SetConnection(&owner, 0, 0, 15, model, "Lobby");
        page.SetWaits(&waits);
        const int n = page.Channels(), rows = page.AreaRows();
        owner.gets["12"] = FrameOf(0x12, {5});
        owner.gets["13"] = FrameOf(0x13, {10});
        std::vector<uint8_t> param, area, out, src;
        for (int ch = 0; ch < n; ++ch) {
            param.push_back(static_cast<uint8_t>(0x10 | ch));
            param.push_back(static_cast<uint8_t>(ch));
            area.push_back(static_cast<uint8_t>(ch + 0xA0));
            for (int r = 0; r < rows; ++r) {
                area.push_back(static_cast<uint8_t>(ch));
                area.push_back(static_cast<uint8_t>(r));
            }
        }
        for (int o = 0; o < 4; ++o) {
            out.insert(out.end(), {0x10, 30});
            // One record per output: two bytes of input bits, the event bits, then a byte with two
            // channel items. In 0x21 the low nibble 1 is the video loss item and the high nibble 2
            // the motion item. Output o has just input o set, so output 2 holds 1 << 2.
            src.insert(src.end(), {static_cast<uint8_t>(1 << o), 0, 0x04, 0x21});
        }
        owner.gets["16"] = FrameOf(0x16, param);
        // The area data outgrows a length byte: 16 channels of 33 bytes make 528, or 0x210, so the
        // frame announces 0x10. The page has to read the block by channel count and row count, not
        // by that length.
        owner.gets["17"] = FrameOf(0x17, area, static_cast<int>(area.size() & 0xFF));
        owner.gets["20"] = FrameOf(0x20, out);
        owner.gets["21"] = FrameOf(0x21, src);
        std::vector<uint8_t> names1(128, 0), names2(128, 0);
        for (int i = 0; i < 16; ++i) {
            std::string t = "In " + std::to_string(i + 1);
            // Names sit in fields of 16 bytes, eight to a block. "In 9" (i = 8) starts the second
            // block at offset 0 and "In 16" ends it at offset 112; the rest of a field stays zero.
            std::copy(t.begin(), t.end(), (i < 8 ? names1 : names2).begin() + 16 * (i % 8));
        }
        owner.gets["74"] = FrameOf(0x74, names1);
        owner.gets["75"] = FrameOf(0x75, names2);
        owner.gets["7A"] = FrameOf(0x7A, {1, 7});
        ASSERT_EQ(page.GetInfoDVR(), 1);
        // Drops the Gets of the read, so that a test sees only the requests it causes itself.
        owner.sent.clear();
    }
    // Reduces each frame to its command code, the first two hex digits, which are lower case here.
    std::vector<std::string> Codes(const std::vector<std::string>& frames) {
        std::vector<std::string> out;
        for (const auto& f : frames) out.push_back(f.substr(0, 2));
        return out;
    }
};
// What an Update sends even when nothing was edited: four 0x21 frames, both name blocks and the
// buzzer. The closing 1f is not part of it; it follows only when a frame of the recording or
// motion steps went out.
const std::vector<std::string> kAlways{"21", "21", "21", "21", "74", "75", "7a"};
}  // namespace

TEST_F(RecordFixture, ReadsTheNineBlocksInOrder) {
    Read(1610);
    EXPECT_EQ(page.m_byPreRecord, 5);
    EXPECT_EQ(page.m_byPostRecordRead, 10);
    EXPECT_EQ(page.m_byMotionMode[15], 0x1F);
    EXPECT_TRUE(page.IsAreaMode(15));
    EXPECT_EQ(page.m_byMotionSense[3], 3);
    EXPECT_EQ(page.m_byAreaChannel[2], 0xA2);
    // Row words are high byte first: the bytes 0x02 and 0x0F of channel 2, row 15 give 0x020F.
    EXPECT_EQ(page.m_wAreaRows[2][15], 0x020F);
    EXPECT_EQ(page.AlarmOffTime(0), 30u);
    EXPECT_TRUE(page.Input(2, 2));
    EXPECT_EQ(page.VideoLossItem(0), 1);
    EXPECT_EQ(page.MotionItem(0), 2);
    EXPECT_EQ(page.m_strAlarmName[15], "In 16");
    EXPECT_EQ(page.m_nBuzzerOn, 1);
    EXPECT_EQ(page.m_byBuzzerSeconds, 7);

    // The first unanswered block ends the read.
    owner.gets.erase("20");
    // A second, untouched model shows that the blocks before the gap are kept: the motion part
    // counts as read, the alarm part does not, and 0x21 and later blocks are never asked for.
    CRecordSetupModel other;
    other.SetConnection(&owner, 0, 0, 15, 1610, "Lobby");
    EXPECT_EQ(other.GetInfoDVR(), 0);
    EXPECT_EQ(owner.sent, (std::vector<std::string>{"Get:12", "Get:13", "Get:16", "Get:17", "Get:20"}));
    EXPECT_TRUE(other.m_bMotionRead);
    EXPECT_FALSE(other.m_bAlarmRead);
}

// The length of a channel's area is one channel byte plus two bytes per row: 1 + 2 * 16 = 33, or 1
// + 2 * 12 = 25. The two 12-row models expect no area frames at all, even after every channel's
// area was edited.
TEST_F(RecordFixture, NineChannelAnd1600Layouts) {
    struct Case {
        int model;
        int channels, rows, length, senseMax;
        size_t areaFrames;  // after an edit of every channel's area
    } cases[] = {{1610, 16, 16, 33, 29, 16}, {910, 9, 16, 33, 29, 9}, {1600, 16, 12, 25, 9, 0}, {900, 9, 12, 25, 9, 0}};
    for (const Case& c : cases) {
        page = CRecordSetupModel();
        owner.gets.clear();
        Read(c.model);
        EXPECT_EQ(page.Channels(), c.channels) << c.model;
        EXPECT_EQ(page.AreaRows(), c.rows) << c.model;
        EXPECT_EQ(page.AreaLength(), c.length) << c.model;
        EXPECT_EQ(page.SensitivityMax(), c.senseMax) << c.model;
        // Rows past the unit's are not read: the last channel's last row.
        EXPECT_EQ(page.m_wAreaRows[c.channels - 1][c.rows - 1], ((c.channels - 1) << 8) | (c.rows - 1)) << c.model;
        if (c.channels == 9) {
            EXPECT_EQ(page.m_strAlarmName[8], "In 9");
            EXPECT_EQ(page.m_strAlarmName[9], "");  // only input 9 of 0x75
        }
        // Flips a bit in all 16 channels, also on a 9-channel unit. The 910 must still plan 9
        // frames, so edits past the unit's channels are ignored.
        for (int ch = 0; ch < 16; ++ch) page.m_wAreaRows[ch][0] ^= 1;
        size_t areas = 0;
        for (const auto& s : page.PlanUpdate())
            if (s.step == CRecordSetupModel::kMotionArea) {
                areas = s.frames.size();
                // The Set differs from the Get here: each channel goes out in its own frame, while
                // the read brings all channels in one block.
                EXPECT_EQ(s.frames[0].text.substr(0, 4), "1721");  // 33 data bytes
                EXPECT_EQ(s.frames[0].text.size(), (3u + 33u) * 2u);
            }
        EXPECT_EQ(areas, c.areaFrames) << c.model;
        // The 0x75 Set carries 128 bytes for 9 channels too.
        for (const auto& s : page.PlanUpdate()) {
            if (s.step == CRecordSetupModel::kNames9_16) {
                EXPECT_EQ(s.frames[0].text.size(), (3u + 128u) * 2u);
            }
        }
    }
}

// Each case makes one kind of edit and lists the codes expected on the wire, in order. An output
// time adds 20 but no closing 1f; a recording time, a sensitivity or an area adds its own frame
// and the 1f.
TEST_F(RecordFixture, UpdateTranscripts) {
    struct Case {
        const char* what;
        std::function<void(CRecordSetupModel&)> edit;
        std::vector<std::string> codes;
    } cases[] = {
        {"no change", [](CRecordSetupModel&) {}, kAlways},
        {"an output time only",
         [](CRecordSetupModel& p) { EXPECT_EQ(p.SetAlarmOffTime(2, 60), 0); },
         {"20", "21", "21", "21", "21", "74", "75", "7a"}},
        {"a recording time",
         [](CRecordSetupModel& p) { p.m_byPostRecord = 20; },
         {"13", "21", "21", "21", "21", "74", "75", "7a", "1f"}},
        {"a sensitivity and an area",
         [](CRecordSetupModel& p) {
             p.m_byMotionSense[4] = 20;
             // Together with the line above this touches two channels in two different blocks, so
             // exactly one 16 and one 17 frame are due.
             p.m_wAreaRows[6][3] = 0xFFFF;
         },
         {"16", "17", "21", "21", "21", "21", "74", "75", "7a", "1f"}},
    };
    for (const Case& c : cases) {
        page = CRecordSetupModel();
        owner.gets.clear();
        Read(1610);
        c.edit(page);
        waits.waits.clear();
        // Taken before OnUpdate, since a successful Update renews read copies and a plan made
        // afterwards would be shorter.
        const auto planned = page.UpdateFrames();
        EXPECT_EQ(page.OnUpdate(), 1) << c.what;
        EXPECT_EQ(Codes(owner.Sets()), c.codes) << c.what;
        EXPECT_EQ(owner.Sets(), planned) << c.what;
        // An Update waits twice for a second, whatever was changed.
        EXPECT_EQ(waits.waits, (std::vector<int>{1000, 1000})) << c.what;
        if (c.codes.back() == "1f") {
            EXPECT_EQ(owner.Sets().back(), "1f001f");
        }
    }
}

// An Update compares the page with copies of what was read and renews most of those copies once
// the frames are accepted. The copy of the area rows is the exception, so an edited area is sent
// again by each later Update.
TEST_F(RecordFixture, ReadCopiesFollowTheSetsButTheAreaGoesAgain) {
    Read(1610);
    page.m_byPreRecord = 9;
    page.m_byMotionMode[1] = 0x01;
    page.m_wAreaRows[1][0] = 0x8001;
    // The setter returns 0 when it takes the value and a message id when it refuses it. 280 does
    // not fit a byte: 280 - 256 = 24 goes in the time byte and bit 7 of the flags stands for the
    // 256, turning 0x10 into 0x90.
    EXPECT_EQ(page.SetAlarmOffTime(0, 280), 0);
    ASSERT_EQ(page.OnUpdate(), 1);
    auto sets = owner.Sets();
    // 280 goes out as flags with bit 7 set and time byte 24.
    EXPECT_EQ(sets[3], FrameOf(0x20, {0x90, 24}));
    EXPECT_EQ(sets[0], FrameOf(0x12, {9}));
    EXPECT_EQ(sets[1], FrameOf(0x16, {0x01, 1}));  // no channel field
    // The channel byte goes back as it was read, 0xA1 and not 1, followed by the edited row
    // 0x8001, high byte first. The loop adds the 15 unedited rows.
    std::vector<uint8_t> area{0xA1, 0x80, 0x01};
    for (int r = 1; r < 16; ++r) area.insert(area.end(), {0x01, static_cast<uint8_t>(r)});
    EXPECT_EQ(sets[2], FrameOf(0x17, area));

    // A second Update: only the area again, with its commit.
    owner.sent.clear();
    ASSERT_EQ(page.OnUpdate(), 1);
    // The 12, 16 and 20 of the first Update are gone because their copies now match the page.
    EXPECT_EQ(Codes(owner.Sets()), (std::vector<std::string>{"17", "21", "21", "21", "21", "74", "75", "7a", "1f"}));
    // Back to 100: bit 7 cleared.
    EXPECT_EQ(page.SetAlarmOffTime(0, 100), 0);
    EXPECT_EQ(page.m_byOutFlags[0], 0x10);
    // A refused value changes nothing: the 100 set before is still there.
    EXPECT_EQ(page.SetAlarmOffTime(0, 301), IDS_ALARM_OFF_TOO_LONG);
    EXPECT_EQ(page.AlarmOffTime(0), 100u);
}

// One failed Set is repeated, the second failure within the same step ends the Update. The budget
// belongs to the step, not to the frame, and starts anew with the next step. Without failures
// these edits need 10 Sets: two 16, four 21, 74, 75, 7a and 1f; two survived failures make it 12.
TEST_F(RecordFixture, RetryBudgetIsTwoFailuresPerStep) {
    struct Case {
        const char* what;
        std::vector<int> failAt;  // 0-based Set attempts that get no answer
        int result;
        size_t attempts;
    } cases[] = {
        // Channels 2 and 5 changed (frames 0, 1 of step 3): a failure on each ends it at channel 5.
        {"once for channel 2, once for channel 5", {0, 2}, 0, 3},
        {"twice for channel 2", {0, 1}, 0, 2},
        {"once in step 3, once in the first 0x21", {0, 3}, 1, 12},
        {"once in each name frame", {6, 8}, 1, 12},
    };
    for (const Case& c : cases) {
        page = CRecordSetupModel();
        owner.gets.clear();
        Read(1610);
        page.m_byMotionSense[1] = 9;
        // Indexes 1 and 4 are channels 2 and 5, so step 3 has two frames that share one budget.
        page.m_byMotionSense[4] = 9;
        int attempt = 0;
        std::vector<int> failAt = c.failAt;
        // Counts attempts, not frames, so a repeat uses up a number too: with {6, 8} attempt 6 is
        // the first 74, 7 its repeat and 8 the first 75. The lambda refers to locals of this round
        // and must be replaced before the next round sends a Set.
        owner.refuseSet = [&](const std::string&) {
            return std::find(failAt.begin(), failAt.end(), attempt++) != failAt.end();
        };
        waits.waits.clear();
        EXPECT_EQ(page.OnUpdate(), c.result) << c.what;
        // The owner notes a Set before it refuses it, so refused attempts are counted as well.
        EXPECT_EQ(owner.Sets().size(), c.attempts) << c.what;
        EXPECT_EQ(waits.waits.back(), 1000) << c.what;  // also before a failure returns
    }
}

// The setters work on bytes that hold several settings at once, so each check also shows that the
// neighbouring bits survive.
TEST_F(RecordFixture, EditsKeepWhatTheUnitOwns) {
    Read(910);
    // Full keeps rows 0 and 1 aside and clears them; Area brings them back.
    page.SetAreaMode(2, false);
    EXPECT_EQ(page.m_byMotionMode[2], 0x02);  // the low nibble stays
    EXPECT_EQ(page.m_wAreaRows[2][0], 0);
    EXPECT_EQ(page.m_wAreaRows[2][1], 0);
    EXPECT_EQ(page.m_wAreaRows[2][2], 0x0202);
    // This repeat matters: if it put the rows aside again, the cleared zeros would replace the
    // kept ones and the switch back to Area would restore nothing.
    page.SetAreaMode(2, false);  // already Full: nothing
    page.SetAreaMode(2, true);
    EXPECT_EQ(page.m_byMotionMode[2], 0x12);
    EXPECT_EQ(page.m_wAreaRows[2][1], 0x0201);

    // "All" is the item after the channels.
    page.SetVideoLossItem(0, 9);
    // "All" is held as bit 4 of the event byte, beside the 0x04 that was read. Choosing a single
    // channel clears that bit again and stores the item in the low nibble.
    EXPECT_EQ(page.m_bySrcEvents[0], 0x14);
    EXPECT_EQ(page.VideoLossItem(0), 9);
    page.SetVideoLossItem(0, 3);
    EXPECT_EQ(page.m_bySrcEvents[0], 0x04);
    EXPECT_EQ(page.m_bySrcChannels[0], 0x23);
    page.SetMotionItem(1, 8);
    // Item 8 goes into the high nibble; the video loss item 1 in the low nibble stays.
    EXPECT_EQ(page.m_bySrcChannels[1], 0x81);
    page.AllInputs(1, true);
    EXPECT_EQ(page.m_bySrcInputsHi[1], 0xFF);
    page.SetInput(1, 9, false);
    // Input 9 counts from 0, so it is bit 1 of the high byte: 0xFF without 0x02 is 0xFD.
    EXPECT_EQ(page.m_bySrcInputsHi[1], 0xFD);
    page.SetAutoOff(3, false);
    EXPECT_EQ(page.m_byOutFlags[3], 0x00);

    // Names: Korean text goes byte for byte, cut before a character that would not fit.
    page.SetAlarmName(0, "\xEB\xAC\xB8\xEB\xAC\xB8\xEB\xAC\xB8\xEB\xAC\xB8\xEB\xAC\xB8\xEB\xAC\xB8");  // 18 bytes
    // Six characters of three bytes need 18, more than the 16-byte field. Five take 15, and the
    // byte left over is sent as zero rather than as a third of a character.
    EXPECT_EQ(page.m_strAlarmName[0].size(), 15u);
    std::string names;
    for (const auto& s : page.PlanUpdate())
        if (s.step == CRecordSetupModel::kNames1_8) names = s.frames[0].text;
    EXPECT_EQ(names.size(), 262u);
    // Skips the four digits of code and length; 30 digits are the 15 bytes of the name.
    EXPECT_EQ(names.substr(4, 30), "ebacb8ebacb8ebacb8ebacb8ebacb8");
    EXPECT_EQ(names.substr(34, 2), "00");
}
