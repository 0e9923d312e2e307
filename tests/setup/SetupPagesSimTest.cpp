// The covert, camera, HDD, mail, backup and date/time pages against the
// simulator, on a 16- and a 9-channel unit: read, edit, Update, read back.
#include <gtest/gtest.h>

#include "setup/BackupSetupModel.h"
#include "setup/CameraSetupModel.h"
#include "setup/CovertSetupModel.h"
#include "setup/DateTimeSetupModel.h"
#include "setup/DisplaySetupModel.h"
#include "setup/HddSetupModel.h"
#include "setup/MailSetupModel.h"
#include "setup/RecordSetupModel.h"
#include "setup/RemoteSetupSession.h"
#include "setup/SetupDialogModel.h"
#include "setup/SetupHttpTransport.h"
#include "setup/SetupPageText.h"
#include "setup/SetupTransaction.h"
#include "setup/SystemInfoModel.h"
#include "setup/TelemetrySetupModel.h"
#include "tests/setup/SetupFakes.h"
#include "tools/dvrsim/SimServer.h"
#include "tools/dvrsim/SimSetupStore.h"

namespace {
// Runs once per unit model. Each test starts its own simulated unit and talks to it through the
// real transaction and HTTP transport, so nothing a test stores carries over to the next. Only the
// waits are replaced, by a recorder that does not sleep.
struct PagesSim : ::testing::TestWithParam<int> {
    CSimServer sim;
    CSimUnit* unit = nullptr;
    CFakeUnitTree tree;
    CSetupHttpTransport http;
    // Built from tree and http, so it has to be declared after both: members are initialised in
    // the order of their declaration.
    CSetupTransaction tx{tree, http};
    CRecordingWaits waits;

    int Model() const { return GetParam(); }
    void SetUp() override {
        SimUnitConfig cfg;
        cfg.strName = "Lobby";
        cfg.nModel = Model();
        cfg.strId = "admin";
        cfg.strPassword = "1234";
        unit = &sim.AddUnit(cfg);
        std::string err;
        ASSERT_TRUE(sim.Start(err)) << err;
        // The host and port are taken once the server has started. The log-in must match the one
        // given to the unit above, or its requests would not be accepted.
        tree.units[{0, 0}] = {"Lobby", unit->Host(), unit->Port(), "admin", "1234", Model(), 1};
    }
    void TearDown() override { sim.Stop(); }
    // The unit's own setup state, for checks that go past the pages: what it stores and which
    // frames it received.
    CSimSetupStore& Store() { return unit->State<CSimSetupStore>(); }

    template <class Page>
    void Connect(Page& page) {
        // Tests call this for the edited page and again for a second, empty one. Values found in
        // the second page can only have come from the unit.
        page.SetConnection(&tx, 0, 0, 15, Model(), "Lobby");
        page.SetWaits(&waits);
    }
    // Update as the dialog runs it, between the start and completion frames.
    bool Update(CSetupPageModel& page) {
        // The dialog is made anew for each call and holds just this page. Any message it shows
        // fails the test, even if the Update itself reports success.
        CSetupDialogModel dlg(tx, 0, 0, &waits);
        dlg.AddPage(&page);
        std::vector<int> shown;
        bool ok = dlg.Update(0, [&](int id, const std::string&) { shown.push_back(id); });
        EXPECT_TRUE(shown.empty());
        return ok;
    }
    // The Set frames the unit received, oldest first, with the dialog's start and completion
    // frames among them. Gets are left out, so a read before the Update does not disturb the list.
    std::vector<std::string> Sets() {
        std::vector<std::string> out;
        for (const auto& f : Store().Transcript())
            if (f.strKind == "Set") out.push_back(f.strData);
        return out;
    }
};
}  // namespace

TEST_P(PagesSim, CovertChannels) {
    CCovertSetupModel page;
    Connect(page);
    ASSERT_EQ(page.GetInfoDVR(), 1);
    EXPECT_EQ(page.m_wCovertMonitor, 0);
    // Sets a bit for each channel the unit has: nine bits, 0x01FF, on the 910 and all sixteen,
    // 0xFFFF, on the other. Channel index 1 for the web is bit 1, 0x0002.
    page.All(CCovertSetupModel::kMonitor);
    page.SetCovert(CCovertSetupModel::kWeb, 1, true);
    ASSERT_TRUE(Update(page));
    CCovertSetupModel back;
    Connect(back);
    ASSERT_EQ(back.GetInfoDVR(), 1);
    EXPECT_EQ(back.m_wCovertMonitor, Model() == 910 ? 0x01FF : 0xFFFF);
    EXPECT_EQ(back.m_wCovertWeb, 0x0002);
}

TEST_P(PagesSim, CameraTitlesAdjustAndAudio) {
    CCameraSetupModel page;
    Connect(page);
    ASSERT_EQ(page.GetInfoDVR(), 1);
    const int last = page.Channels() - 1;
    EXPECT_EQ(page.m_strTitle[last], "CAM" + std::to_string(last + 1));
    // Exactly 16 characters, the whole field of a title, so there is no room for a closing zero
    // and the read back must manage without one.
    page.SetTitle(last, "Back door 123456");
    // The slider counts from 0 while the hue is signed around a middle of 50, so position 0 is
    // stored as -50.
    page.SetHueSliderPos(last, 0);
    page.m_byBrightness[0] = 100;
    page.m_byAudioGain = 3;
    page.m_byAudioRate = 1;
    ASSERT_TRUE(Update(page));
    const auto sets = Sets();
    ASSERT_EQ(sets.size(), 5u);  // start, title, adjust, audio, completion
    EXPECT_EQ(sets[1].substr(0, 4), "60ff");
    // The length byte is ff on both units, but the data follows the channel count: 16 * 16 = 256
    // bytes, or 9 * 16 = 144. With code, length and checksum that is 518 or 294 digits.
    EXPECT_EQ(sets[1].size(), (3u + 16u * page.Channels()) * 2u);
    CCameraSetupModel back;
    Connect(back);
    ASSERT_EQ(back.GetInfoDVR(), 1);
    EXPECT_EQ(back.m_strTitle, page.m_strTitle);
    EXPECT_EQ(back.m_cHue[last], -50);
    EXPECT_EQ(back.m_byBrightness[0], 100);
    EXPECT_EQ(back.m_byAudioGain, 3);
    EXPECT_EQ(back.m_byAudioRate, 1);
}

TEST_P(PagesSim, HddOptionAndThresholds) {
    CHddSetupModel page;
    Connect(page);
    ASSERT_EQ(page.GetInfoDVR(), 1);
    // Kept from before the Update, to compare with the disks read back at the end.
    auto rows = page.Rows();
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[1].useId, IDS_HDD_EVENT_PART);
    EXPECT_EQ(rows[0].capacity.arg, "512.00");
    EXPECT_EQ(rows[0].free.arg, "384.00");
    EXPECT_EQ(rows[2].typeId, IDS_HDD_USB);
    page.m_nOverwrite = 0;
    page.m_byDiskFullPercent = 75;
    page.m_byEventFullPercent = 60;
    ASSERT_TRUE(Update(page));
    CHddSetupModel back;
    Connect(back);
    ASSERT_EQ(back.GetInfoDVR(), 1);
    EXPECT_EQ(back.m_nOverwrite, 0);
    EXPECT_EQ(back.m_byDiskFullPercent, 75);
    EXPECT_EQ(back.m_byEventFullPercent, 60);
    EXPECT_EQ(back.Rows(), rows);  // the disks are the unit's, not the page's
}

TEST_P(PagesSim, MailSettingsAndRecipients) {
    CMailSetupModel page;
    Connect(page);
    ASSERT_EQ(page.GetInfoDVR(), 1);
    ASSERT_EQ(page.m_Users.size(), 1u);
    EXPECT_EQ(page.m_Users[0].address, "guard@example.com");
    EXPECT_EQ(page.m_byEndMinItem, 5);
    page.SetServer("mail.example.net");
    page.m_wSmtpPort = 2000;
    page.SetEvent(CMailSetupModel::kNoEvent, true);
    page.m_byStartMinItem = 3;
    ASSERT_EQ(page.AddRecipient("Night", "night@example.com"), CMailSetupModel::Edit::Done);
    // Adding appends, so index 0 is still the recipient that was read and index 1 is the new one.
    ASSERT_EQ(page.ChangeRecipient(0, "Day", "day@example.com"), CMailSetupModel::Edit::Done);
    page.SetRecipientUse(0, false);
    ASSERT_TRUE(Update(page));
    CMailSetupModel back;
    Connect(back);
    ASSERT_EQ(back.GetInfoDVR(), 1);
    EXPECT_EQ(back.m_strSmtpServer, "mail.example.net");
    EXPECT_EQ(back.m_wSmtpPort, 2000);
    EXPECT_EQ(back.m_byEvents, page.m_byEvents);
    EXPECT_EQ(back.m_byStartMinItem, 3);
    EXPECT_EQ(back.m_Users, page.m_Users);

    // Deleting every recipient leaves none on the unit.
    back.DeleteRecipient(1);
    back.DeleteRecipient(0);
    ASSERT_TRUE(Update(back));
    // Looks at the unit's store itself, not at a page that was read back.
    EXPECT_TRUE(Store().MailUsers().empty());
}

// The page's Update does more than send a frame: it starts the job, then follows its state and
// reports each step to the progress object until the job is done. The recorded waits let this run
// without delay.
TEST_P(PagesSim, BackupJobIsWatchedToItsEnd) {
    class CProgress : public IBackupProgress {
    public:
        std::vector<int> texts;
        bool closed = false;
        void Open() override {}
        void Show(int id, int) override { texts.push_back(id); }
        void End(bool closeNow) override { closed = closeNow; }
        void Message(int) override {}
    } progress;
    CBackupSetupModel page;
    Connect(page);
    // The page keeps using this object during the Update, so it is declared before the page and
    // outlives it.
    page.SetProgress(&progress);
    ASSERT_EQ(page.GetInfoDVR(), 1);
    EXPECT_EQ(page.m_stBackupEnd, (SetupDateTime{2008, 3, 1, 11, 30, 0}));
    page.ClearChoices();
    page.SetChannel(0, true);
    // Index 8 is the ninth channel, the last one that both units have. With index 0 it makes the
    // mask 0x0101.
    page.SetChannel(8, true);
    page.m_nUseMark = 1;
    page.m_nBackupMedium = CBackupSetupModel::kUsbMemory;
    page.m_stBackupEnd.hour = 12;
    // Leaves only the frames of the Update in the transcript for the check of the Sets below.
    Store().ClearTranscript();
    ASSERT_TRUE(Update(page));
    EXPECT_EQ(progress.texts,
              (std::vector<int>{IDS_BACKUP_PREPARING, IDS_BACKUP_PROCESSING, IDS_BACKUP_PROCESSING, IDS_BACKUP_DONE}));
    EXPECT_TRUE(progress.closed);
    EXPECT_EQ(Store().BackupsStarted(), 1);
    // The page sends its own completion frame; the dialog adds none.
    EXPECT_EQ(Sets(), (std::vector<std::string>{"960096", page.JobFrame(), "980098"}));
    CBackupSetupModel back;
    Connect(back);
    ASSERT_EQ(back.GetInfoDVR(), 1);
    EXPECT_EQ(back.m_stBackupEnd, page.m_stBackupEnd);
    EXPECT_EQ(back.m_wChannelMask, 0x0101);
    EXPECT_EQ(back.m_nUseMark, 1);
}

TEST_P(PagesSim, DateTimeClockServerAndDaylightSaving) {
    auto now = std::chrono::steady_clock::time_point{} + std::chrono::hours(1);
    // The page takes the time from a function, and the lambda refers to now. Moving now forward
    // later in the test is all it takes to let time pass for the page.
    CDateTimeSetupModel page([&] { return now; });
    Connect(page);
    ASSERT_EQ(page.GetInfoDVR(), 1);
    EXPECT_EQ(page.m_nTimeZone, 13);
    page.SetDateTime({2010, 6, 15, 8, 30, 0});
    page.SetDateOrder(2);
    page.SetTimeServer("ntp.example.org");
    page.m_nPrivateServer = 1;
    page.m_nSyncInterval = 1440;
    page.m_stDstEnd = {2010, 10, 31, 3, 0, 0};
    // Sends the clock, the time server and the daylight saving times in one go. The time zone was
    // not edited and must come back as the 13 that was read.
    ASSERT_TRUE(Update(page));
    CDateTimeSetupModel back([&] { return now; });
    Connect(back);
    ASSERT_EQ(back.GetInfoDVR(), 1);
    EXPECT_EQ(back.m_stDateTime, (SetupDateTime{2010, 6, 15, 8, 30, 0}));
    EXPECT_EQ(back.m_nDateOrder, 2);
    EXPECT_EQ(back.m_strTimeServer, "ntp.example.org");
    EXPECT_EQ(back.m_nPrivateServer, 1);
    EXPECT_EQ(back.m_nSyncInterval, 1440u);
    EXPECT_EQ(back.m_nTimeZone, 13);
    EXPECT_EQ(back.m_stDstEnd, page.m_stDstEnd);

    // Two minutes on, another Update leaves the unit's clock alone.
    now += std::chrono::minutes(2);
    Store().ClearTranscript();
    ASSERT_TRUE(Update(page));
    // 90 is the code of the date and time frame. Were it sent again, the unit would be put back to
    // the time typed in for the first Update.
    for (const std::string& f : Sets()) EXPECT_NE(f.substr(0, 2), "90");
}

TEST_P(PagesSim, DisplayScreensSequenceSpotAndTransparency) {
    CDisplaySetupModel page;
    Connect(page);
    ASSERT_EQ(page.GetInfoDVR(), 1);
    // The screens depend on the model, so the test takes the last one the unit has instead of a
    // fixed index.
    const int last = page.PresentScreens().back();
    page.SetTile(last, 1, page.Channels() - 1);
    // More than the interval can be: 600 comes back as 300.
    page.SetSeqInterval(600);
    page.All(CDisplaySetupModel::kSequence);
    page.m_bySpotMode = 1;
    // One past the last channel index, 9 or 16. The value travels in four bits, so 9 survives and
    // 16 comes back as 0.
    page.SetSpotInput(page.Channels());
    page.m_byMenuTransparency = 80;
    ASSERT_TRUE(Update(page));
    CDisplaySetupModel back;
    Connect(back);
    ASSERT_EQ(back.GetInfoDVR(), 1);
    EXPECT_EQ(back.m_byScreenTile, page.m_byScreenTile);
    EXPECT_EQ(back.m_wSeqInterval, 300);
    EXPECT_EQ(back.m_wSeqMask, page.m_wSeqMask);
    EXPECT_EQ(back.m_bySpotMode, 1);
    EXPECT_EQ(back.m_bySpotInput, Model() == 910 ? 9 : 0);  // 16 does not fit its nibble
    EXPECT_EQ(back.m_byMenuTransparency, 80);
}

TEST_P(PagesSim, RecordTimesMotionOutputsNamesAndBuzzer) {
    CRecordSetupModel page;
    Connect(page);
    ASSERT_EQ(page.GetInfoDVR(), 1);
    const int last = page.Channels() - 1;
    EXPECT_EQ(page.m_strAlarmName[last], "Alarm " + std::to_string(last + 1));
    page.m_byPreRecord = 10;
    page.m_byMotionSense[last] = 20;
    page.SetAreaMode(last, true);
    page.m_wAreaRows[2][15] = 0xBEEF;
    // Too large for one byte, so this also shows that the unit keeps the flag bit which carries
    // the 256.
    ASSERT_EQ(page.SetAlarmOffTime(3, 280), 0);
    // Input 8 is the first one in the high byte, so bit 0 of m_bySrcInputsHi is expected back.
    page.SetInput(1, 8, true);
    page.SetMotionItem(1, page.Channels());  // "All"
    page.SetAlarmName(0, "Front door");
    page.m_byBuzzerSeconds = 9;
    Store().ClearTranscript();
    ASSERT_TRUE(Update(page));
    EXPECT_EQ(Sets().back(), "980098");
    // The page commits its own changes with 1f001f first; the dialog's completion frame comes
    // after it.
    EXPECT_EQ(Sets()[Sets().size() - 2], "1f001f");
    CRecordSetupModel back;
    Connect(back);
    ASSERT_EQ(back.GetInfoDVR(), 1);
    EXPECT_EQ(back.m_byPreRecord, 10);
    EXPECT_EQ(back.m_byMotionSense, page.m_byMotionSense);
    EXPECT_EQ(back.m_byMotionMode, page.m_byMotionMode);
    // Compares the rows of all channels, so an area frame that landed on the wrong channel would
    // show as well.
    EXPECT_EQ(back.m_wAreaRows, page.m_wAreaRows);
    EXPECT_EQ(back.AlarmOffTime(3), 280u);
    EXPECT_EQ(back.m_bySrcInputsHi[1], 0x01);
    EXPECT_EQ(back.MotionItem(1), page.Channels());
    EXPECT_EQ(back.m_strAlarmName, page.m_strAlarmName);
    EXPECT_EQ(back.m_byBuzzerSeconds, 9);
}

namespace {
// The sheet with every page model.
struct FullDialog : IRemoteSetupDialog {
    std::vector<std::unique_ptr<CSetupPageModel>> pages;
    // Stands in for the time the dialog is open. It must be set before RunModal, as calling an
    // empty std::function throws.
    std::function<void(FullDialog&)> onRun;
    // The order of the pages is the order of the sheet: a page's place in the vector has to equal
    // its SheetIndex, which the test below checks.
    FullDialog(ISetupOwner& owner, const SetupUnitView& u) {
        pages.push_back(std::make_unique<CCameraSetupModel>());
        pages.push_back(std::make_unique<CRecordSetupModel>());
        pages.push_back(std::make_unique<CCovertSetupModel>());
        pages.push_back(std::make_unique<CDisplaySetupModel>());
        pages.push_back(std::make_unique<CHddSetupModel>());
        pages.push_back(std::make_unique<CMailSetupModel>());
        pages.push_back(std::make_unique<CSystemInfoModel>());
        pages.push_back(std::make_unique<CTelemetrySetupModel>());
        pages.push_back(std::make_unique<CDateTimeSetupModel>());
        pages.push_back(std::make_unique<CBackupSetupModel>());
        for (auto& p : pages) p->SetConnection(&owner, 0, 0, 15, u.modelCode, u.name);
    }
    // Hands out plain pointers; the dialog still owns the pages, so they are valid only as long as
    // it lives.
    std::vector<CSetupPageModel*> Pages() override {
        std::vector<CSetupPageModel*> out;
        for (auto& p : pages) out.push_back(p.get());
        return out;
    }
    void RunModal() override { onRun(*this); }
};
}  // namespace

// Runs a whole session: it logs in through the host, has the dialog made by the factory, reads
// every page, runs the dialog and closes the connection to the unit.
TEST_P(PagesSim, DialogOpensWithAllTenPages) {
    CAdminSetupHost host;
    CNoChannelStills stills;
    int runs = 0;
    CRemoteSetupSession session(host, tree, tx, stills, [&](ISetupOwner& owner, int, int, int, const SetupUnitView& u) {
        auto d = std::make_unique<FullDialog>(owner, u);
        // When this runs the pages have already been read, so the titles and recipients can be
        // checked without another request.
        d->onRun = [&](FullDialog& dlg) {
            ++runs;
            for (size_t i = 0; i < dlg.pages.size(); ++i) EXPECT_EQ(dlg.pages[i]->SheetIndex(), static_cast<int>(i));
            auto* cam = static_cast<CCameraSetupModel*>(dlg.pages[0].get());
            EXPECT_EQ(cam->m_strTitle[cam->Channels() - 1], Model() == 910 ? "CAM9" : "CAM16");
            EXPECT_EQ(static_cast<CMailSetupModel*>(dlg.pages[5].get())->m_Users.size(), 1u);
        };
        return d;
    });
    EXPECT_EQ(session.Run(0, 0), CRemoteSetupSession::Outcome::Shown);
    // Without this count the checks inside onRun could be skipped unnoticed, as they only run if
    // the dialog is really shown.
    EXPECT_EQ(runs, 1);
    EXPECT_TRUE(host.messages.empty());
    std::vector<std::string> gets;
    for (const auto& f : Store().Transcript())
        if (f.strKind == "Get") gets.push_back(f.strData);
    // The blocks come in page order: the camera page's three first, then the nine of the record
    // page, and the backup's 93 last. The list is the same for both models, and a block read twice
    // or out of turn breaks it.
    EXPECT_EQ(gets, (std::vector<std::string>{"60", "62",     "30", "12", "13", "16", "17", "20", "21",
                                              "74", "75",     "7A", "51", "64", "66", "68", "6A", "6C",
                                              "6E", "6F006F", "70", "72", "90", "91", "92", "93"}));
    EXPECT_FALSE(Store().SessionOpen());  // "Close" went out
}

// Runs each test above for a unit with 16 channels and one with 9.
INSTANTIATE_TEST_SUITE_P(SixteenAndNine, PagesSim, ::testing::Values(1610, 910));
