// The backup and date/time pages against a scripted owner.
#include <gtest/gtest.h>

#include <cctype>
#include <deque>

#include "setup/BackupSetupModel.h"
#include "setup/DateTimeSetupModel.h"
#include "setup/SetupDialogModel.h"
#include "setup/SetupPageText.h"
#include "tests/setup/SetupFakes.h"

namespace {
std::string Upper(std::string s) {
    for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

// Keeps what the progress window was asked to do, one line a call.
class CRecordingProgress : public IBackupProgress {
public:
    std::vector<std::string> calls;
    void Open() override { calls.push_back("open"); }
    void Show(int id, int percent) override { calls.push_back(std::to_string(id) + " " + std::to_string(percent)); }
    void End(bool closeNow) override { calls.push_back(closeNow ? "close" : "hold"); }
    void Message(int id) override { calls.push_back("message " + std::to_string(id)); }
};

// An owner whose 0x94 replies come from a list.
class CPollingOwner : public CTableOwner {
public:
    std::deque<std::string> polls;
    std::string SendCommand(int site, int unit, std::string_view path, std::string_view data) override {
        std::string r = CTableOwner::SendCommand(site, unit, path, data);
        if (data != "94") return r;
        if (polls.empty()) return {};
        r = polls.front();
        polls.pop_front();
        return r;
    }
};

std::string Status(int status, int percent) {
    return FrameOf(0x94, {static_cast<uint8_t>(status), static_cast<uint8_t>(percent)});
}
}  // namespace

TEST(BackupPage, ReadsTheRangeAndBuildsTheJob) {
    CTableOwner owner;
    CBackupSetupModel page;
    page.SetConnection(&owner, 0, 0, 15, 1610, "Lobby");
    owner.gets["93"] = Upper(FrameOf(0x93, {108, 3, 1, 10, 0, 108, 3, 1, 11, 30, 0x01, 0x01, 0x75}));
    ASSERT_EQ(page.GetInfoDVR(), 1);
    EXPECT_EQ(page.m_stBackupStart, (SetupDateTime{2008, 3, 1, 10, 0, 0}));
    EXPECT_EQ(page.m_stBackupEnd, (SetupDateTime{2008, 3, 1, 11, 30, 0}));
    EXPECT_EQ(page.m_wChannelMask, 0x0101);
    // Bits 1-3 of the options; the all bit and the medium of a reply are not used.
    EXPECT_EQ(page.m_nEventOnly, 0);
    EXPECT_EQ(page.m_nUseMark, 1);
    EXPECT_EQ(page.m_nAllChannels, 0);
    EXPECT_EQ(page.m_nBackupMedium, 0);

    page.ClearChoices();
    page.SetChannel(0, true);
    page.SetChannel(8, true);
    page.m_nBackupMedium = CBackupSetupModel::kUsbMemory;
    page.m_nUseMark = 1;
    page.m_nAllChannels = 1;
    EXPECT_EQ(page.OptionsByte(), 0x25);
    EXPECT_EQ(page.JobFrame(),
              Upper(FrameOf(0x93, {0x6C, 0x03, 0x01, 0x0A, 0x00, 0x6C, 0x03, 0x01, 0x0B, 0x1E, 0x01, 0x01, 0x25})));
    EXPECT_EQ(page.UpdateFrames().back(), "980098");

    // A checksum one off, or nothing, and the page cannot be read.
    std::string bad = owner.gets["93"];
    bad.back() = bad.back() == '0' ? '1' : '0';
    owner.gets["93"] = bad;
    EXPECT_EQ(page.GetInfoDVR(), 0);
    owner.gets.clear();
    EXPECT_EQ(page.GetInfoDVR(), 0);

    // A 9-channel unit: channels 10..16 stay off, also with "All" cleared.
    page.SetConnection(&owner, 0, 0, 15, 900, "Yard");
    page.m_nAllChannels = 0;
    page.ClearChoices();
    page.SetChannel(9, true);
    EXPECT_FALSE(page.ChannelEnabled(9));
    EXPECT_TRUE(page.ChannelEnabled(8));
    EXPECT_EQ(page.m_wChannelMask, 0);
}

TEST(BackupPage, WatchesTheJobToItsEnd) {
    const std::string kDone = std::to_string(IDS_BACKUP_DONE);
    struct Case {
        const char* what;
        std::vector<std::string> polls;
        std::vector<std::string> calls;
        std::vector<int> waits;
    } cases[] = {
        {"preparing, 40 %, 90 %, done",
         {Status(60, 0), Status(0, 40), Status(0, 90), Status(50, 0)},
         {"open", "41597 -1", "41578 40", "41578 90", "41596 100", "close"},
         {1000, 1000, 1000, 3000}},
        // An error stays in view until the operator closes it.
        {"disk full", {Status(3, 0)}, {"open", "41581 -1", "hold"}, {}},
        {"a status the table lacks", {Status(0, 10), Status(77, 0)}, {"open", "41578 10", "hold"}, {1000}},
        // Bad polls in between do not count once one is good.
        {"nine bad, then done",
         {"", "", "", "", "", "", "", "", "9402000097", Status(50, 0)},
         {"open", "41596 100", "close"},
         {1000, 1000, 1000, 1000, 1000, 1000, 1000, 1000, 1000, 3000}},
        // Ten in a row: the operator hears the state is unknown.
        {"ten bad polls",
         std::vector<std::string>(10, ""),
         {"open", std::to_string(IDS_BACKUP_STATE_UNKNOWN) + " -1", "hold"},
         std::vector<int>(9, 1000)},
    };
    for (const Case& c : cases) {
        CPollingOwner owner;
        CRecordingWaits waits;
        CRecordingProgress progress;
        CBackupSetupModel page;
        page.SetConnection(&owner, 0, 0, 15, 1610, "Lobby");
        page.SetWaits(&waits);
        page.SetProgress(&progress);
        page.m_stBackupStart = {2008, 3, 1, 10, 0, 0};
        page.m_stBackupEnd = {2008, 3, 1, 11, 30, 0};
        owner.polls.assign(c.polls.begin(), c.polls.end());
        EXPECT_EQ(page.OnUpdate(), 1) << c.what;
        EXPECT_EQ(progress.calls, c.calls) << c.what;
        EXPECT_EQ(waits.waits, c.waits) << c.what;
        EXPECT_EQ(owner.Sets(), page.UpdateFrames()) << c.what;
        EXPECT_EQ(waits.busyDepth, 0);
    }
}

TEST(BackupPage, RefusalsAndTheCdJob) {
    CTableOwner owner;
    CRecordingWaits waits;
    CRecordingProgress progress;
    CBackupSetupModel page;
    page.SetConnection(&owner, 0, 0, 15, 1610, "Lobby");
    page.SetWaits(&waits);
    page.SetProgress(&progress);
    page.m_stBackupStart = {2008, 3, 1, 10, 0, 0};
    page.m_stBackupEnd = page.m_stBackupStart;
    // End not after start: refused before the dialog's start frame.
    EXPECT_EQ(page.UpdateRefusal(), IDS_BACKUP_END_BEFORE_START);
    CSetupDialogModel dlg(owner, 0, 0, &waits);
    dlg.AddPage(&page);
    std::vector<int> shown;
    EXPECT_FALSE(dlg.Update(0, [&](int id, const std::string&) { shown.push_back(id); }));
    EXPECT_EQ(shown, std::vector<int>{IDS_BACKUP_END_BEFORE_START});
    EXPECT_TRUE(owner.sent.empty());
    page.m_stBackupEnd.minute = 1;
    EXPECT_EQ(page.UpdateRefusal(), 0);

    // CD work is not watched.
    page.m_nBackupMedium = CBackupSetupModel::kEraseCdRw;
    EXPECT_EQ(page.OnUpdate(), 1);
    EXPECT_EQ(progress.calls, std::vector<std::string>{"message " + std::to_string(IDS_BACKUP_CD_JOB)});
    // A refused job, or an unanswered start, fails the Update.
    owner.refuseSet = [](const std::string& f) { return f.rfind("93", 0) == 0; };
    owner.sent.clear();
    EXPECT_EQ(page.OnUpdate(), 0);
    EXPECT_EQ(owner.Sets().size(), 1u);
    owner.refuseSet = [](const std::string& f) { return f == "980098"; };
    EXPECT_EQ(page.OnUpdate(), 0);
}

namespace {
struct DateTimeFixture : ::testing::Test {
    CTableOwner owner;
    CRecordingWaits waits;
    std::chrono::steady_clock::time_point now = std::chrono::steady_clock::time_point{} + std::chrono::hours(1);
    CDateTimeSetupModel page{[this] { return now; }};
    void SetUp() override {
        page.SetConnection(&owner, 0, 0, 15, 1610, "Lobby");
        page.SetWaits(&waits);
        owner.gets["90"] = Upper(FrameOf(0x90, {108, 12, 31, 23, 59, 0, 1}));
        std::vector<uint8_t> ts{0x1D, 100, 13 << 3};  // server, clock adjust off, master box, slave, private
        std::string name = "time.example.org";
        for (size_t k = 0; k < 30; ++k) ts.push_back(k < name.size() ? static_cast<uint8_t>(name[k]) : 0);
        owner.gets["91"] = Upper(FrameOf(0x91, ts));
        owner.gets["92"] = Upper(FrameOf(0x92, {1, 108, 3, 30, 2, 0, 108, 10, 26, 3, 0}));
    }
};
}  // namespace

TEST_F(DateTimeFixture, ReadsAllThreeBlocks) {
    ASSERT_EQ(page.GetInfoDVR(), 1);
    EXPECT_EQ(owner.sent, (std::vector<std::string>{"Get:90", "Get:91", "Get:92"}));
    EXPECT_EQ(page.m_stDateTime, (SetupDateTime{2008, 12, 31, 23, 59, 0}));
    EXPECT_EQ(page.m_nDateOrder, 1);
    EXPECT_EQ(page.m_nUseTimeServer, 1);
    EXPECT_EQ(page.m_nUseClockAdjust, 0);
    EXPECT_EQ(page.m_nMaster, 1);
    EXPECT_EQ(page.m_nMasterSlave, 1);
    EXPECT_EQ(page.m_nPrivateServer, 1);
    EXPECT_EQ(page.m_nSyncInterval, 100u);
    EXPECT_EQ(page.m_nTimeZone, 13);
    EXPECT_EQ(page.m_strTimeServer, "time.example.org");
    EXPECT_EQ(page.m_nUseDst, 1);
    EXPECT_EQ(page.m_stDstEnd, (SetupDateTime{2008, 10, 26, 3, 0, 0}));
    // The clock shown runs on, over the year's end.
    now += std::chrono::seconds(61);
    EXPECT_EQ(page.ShownDateTime(), (SetupDateTime{2009, 1, 1, 0, 0, 1}));

    // A checksum one off in 0x90 stops the read before 91.
    std::string& r = owner.gets["90"];
    r.back() = r.back() == '0' ? '1' : '0';
    owner.sent.clear();
    EXPECT_EQ(page.GetInfoDVR(), 0);
    EXPECT_EQ(owner.sent, std::vector<std::string>{"Get:90"});
    owner.gets.erase("90");
    EXPECT_EQ(page.GetInfoDVR(), 0);
}

TEST_F(DateTimeFixture, UpdateSendsTheClockOnlyWhenChangedAndNeverSetsItBack) {
    ASSERT_EQ(page.GetInfoDVR(), 1);
    owner.sent.clear();
    // Untouched: only 91 and 92, upper case.
    EXPECT_EQ(page.OnUpdate(), 1);
    ASSERT_EQ(owner.Sets().size(), 2u);
    EXPECT_EQ(owner.Sets()[0].substr(0, 10), "91211D6468");
    EXPECT_EQ(owner.Sets()[1], Upper(FrameOf(0x92, {1, 108, 3, 30, 2, 0, 108, 10, 26, 3, 0})));

    page.SetDateTime({2009, 5, 1, 12, 0, 0});
    now += std::chrono::seconds(5);
    owner.sent.clear();
    waits.waits.clear();
    EXPECT_EQ(page.OnUpdate(), 1);
    ASSERT_EQ(owner.Sets().size(), 3u);
    EXPECT_EQ(owner.Sets()[0], Upper(FrameOf(0x90, {109, 5, 1, 12, 0, 5, 1})));
    EXPECT_EQ(waits.waits, (std::vector<int>{2000, 2000}));
    EXPECT_FALSE(page.m_bDateTimeChanged);

    // Two minutes later, a second Update leaves the clock alone, and what
    // the page shows has moved on.
    now += std::chrono::minutes(2);
    owner.sent.clear();
    EXPECT_EQ(page.OnUpdate(), 1);
    EXPECT_EQ(owner.Sets().size(), 2u);
    EXPECT_EQ(page.ShownDateTime(), (SetupDateTime{2009, 5, 1, 12, 2, 5}));
    // The date order is part of the clock's frame.
    page.SetDateOrder(2);
    EXPECT_EQ(page.UpdateFrames().size(), 3u);
    EXPECT_EQ(page.UpdateFrames()[0], Upper(FrameOf(0x90, {109, 5, 1, 12, 2, 5, 2})));

    // A refused clock frame fails the Update and keeps it marked.
    owner.refuseSet = [](const std::string& f) { return f.rfind("90", 0) == 0; };
    EXPECT_EQ(page.OnUpdate(), 0);
    EXPECT_TRUE(page.m_bDateTimeChanged);
}

TEST_F(DateTimeFixture, IntervalAndZoneBytes) {
    ASSERT_EQ(page.GetInfoDVR(), 1);
    struct Case {
        unsigned interval;
        int zone;
        unsigned sent;
        const char* bytes;
    } cases[] = {
        {1440, 13, 1440, "A06D"},  // 0x5A0: low byte A0, (13 << 3) | 5
        {100, 13, 100, "6468"},
        {2, 0, 3, "0300"},
        {5000, 30, 1440, "A0F5"},
    };
    for (const Case& c : cases) {
        page.m_nSyncInterval = c.interval;
        page.m_nTimeZone = c.zone;
        owner.sent.clear();
        EXPECT_EQ(page.OnUpdate(), 1);
        EXPECT_EQ(page.m_nSyncInterval, c.sent);  // clamped and shown so
        EXPECT_EQ(owner.Sets()[0].substr(6, 4), c.bytes) << c.interval;
    }
    // A double-byte server name goes byte for byte; 30 bytes at most.
    page.SetTimeServer("\xEC\x8B\x9C\xEA\xB0\x84");
    EXPECT_EQ(page.TimeServerFrame().substr(10, 12), "EC8B9CEAB084");
    page.SetTimeServer(std::string(40, 'a'));
    EXPECT_EQ(page.m_strTimeServer.size(), 30u);
    page.SetUseClockAdjust(true);
    EXPECT_EQ(page.m_nUseTimeServer, 0);
    page.SetUseTimeServer(true);
    EXPECT_EQ(page.m_nUseClockAdjust, 0);
}

TEST_F(DateTimeFixture, DaylightSavingPeriodTable) {
    struct Case {
        SetupDateTime start, end;
        bool refused;
    } cases[] = {
        {{2008, 3, 30, 2, 0}, {2008, 3, 30, 3, 0}, true},   {{2008, 3, 30, 2, 0}, {2008, 3, 30, 3, 1}, false},
        {{2008, 3, 30, 2, 0}, {2008, 3, 31, 1, 0}, false},  // another day: no hour check
        {{2008, 3, 30, 2, 30}, {2008, 3, 30, 2, 45}, true}, {{2008, 3, 30, 2, 0}, {2008, 3, 30, 4, 0}, false},
        {{2008, 3, 30, 2, 0}, {2008, 3, 29, 23, 0}, true},  {{2008, 3, 30, 2, 0}, {2008, 2, 30, 23, 0}, true},
        {{2008, 3, 30, 2, 0}, {2007, 12, 31, 23, 0}, true}, {{2008, 12, 30, 2, 0}, {2009, 1, 1, 0, 0}, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CDateTimeSetupModel::DstPeriodRefused(c.start, c.end), c.refused)
            << c.end.month << "/" << c.end.day << " " << c.end.hour << ":" << c.end.minute;

    // A refused period stops the Update before the dialog's start frame.
    ASSERT_EQ(page.GetInfoDVR(), 1);
    page.m_stDstStart = {2008, 3, 30, 2, 0};
    page.m_stDstEnd = {2008, 3, 30, 3, 0};
    CSetupDialogModel dlg(owner, 0, 0, &waits);
    dlg.AddPage(&page);
    owner.sent.clear();
    std::vector<int> shown;
    EXPECT_FALSE(dlg.Update(0, [&](int id, const std::string&) { shown.push_back(id); }));
    EXPECT_EQ(shown, std::vector<int>{IDS_DST_PERIOD_REFUSED});
    EXPECT_TRUE(owner.sent.empty());
}
