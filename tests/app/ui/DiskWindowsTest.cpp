// The raw-disk windows on recgen images: Analyze Hard Disk Drives, HDD
// Analysis with its chart, log playback into the main window, the analysis
// and the conversion with their progress windows.
#include <gtest/gtest.h>

#include <QAccessible>
#include <QCheckBox>
#include <QComboBox>
#include <QImage>
#include <QLayout>
#include <QMenu>
#include <QPushButton>
#include <QTimer>
#include <filesystem>
#include <memory>

#include "app/MyPellamApp.h"
#include "app/ui/DiskLink.h"
#include "app/ui/MyPellamDlg.h"
#include "app/ui/ProgressDlg.h"
#include "platform/DataFiles.h"
#include "platform/LanguageFile.h"
#include "platform/Settings.h"
#include "recorded/DiskConvert.h"
#include "recorded/DvrDisks.h"
#include "recorded/HddChart.h"
#include "recorded/ui/AnalyzeDrivesDlg.h"
#include "recorded/ui/HddAnalysisDlg.h"
#include "recorded/ui/HddChartCtrl.h"
#include "tests/app/ui/UiTestEnv.h"
#include "tests/app/ui/WindowTestGuard.h"
#include "tests/common/UseLanguage.h"
#include "tools/recgen/RawDiskImage.h"
#include "tools/recgen/RecGen.h"

namespace {

// Builds small raw-disk images in a per-process directory, opens the real main window on them and
// drives the disk commands as an operator would. A test writes its images, calls OpenWindow, and
// then works either through the disk link's commands or directly on the dialogs and the disk list.
// Modal steps are replaced by runner and ask callbacks, so a command returns to the test without
// waiting for a user. Analysis and playback run as jobs beside the window, which is why their
// results are polled with WaitUntil. The fixed start time makes generated file names predictable.
constexpr uint32_t kFirstTime = 1104571800;  // 2005-01-01 09:30:00

// Administrator logged in: every permission.
struct CAdminSession : ISessionState {
    bool bLoggedIn = true;
    // All bits set, so a test of a single permission bit succeeds. A test takes rights away by
    // assigning a smaller value; the next query sees it at once, since the getters read the fields
    // directly.
    int nPermission = -1;
    bool IsLoggedIn() const override { return bLoggedIn; }
    bool IsAdminLoggedIn() const override { return bLoggedIn; }
    std::string GetUserName() const override { return "admin"; }
    int GetClientPermission() const override { return bLoggedIn ? nPermission : 0; }
    int GetUnitPermission() const override { return -1; }
    int GetUserIndex() const override { return -1; }
    bool IsSiteAllowed(int) const override { return true; }
    // Listeners are dropped, so changing bLoggedIn or nPermission during a test notifies nobody.
    // Code that caches the rights instead of asking again would not notice the change.
    void AddSessionListener(ISessionListener*) override {}
    void RemoveSessionListener(ISessionListener*) override {}
};

// A disk of logs following each other from the data area, each block two
// records (channels 0 and 1) ten seconds apart; the image ends spare blocks
// after the last log.
std::vector<GenLogEntry> MakeDisk(const std::string& path, uint32_t id, const std::vector<int>& logBlocks,
                                  uint64_t spareBlocks = 4) {
    // Summed in 64 bits because the total goes into a byte size below. The image must cover the
    // data area, all log blocks and the spare blocks, and its size is fixed before the first log
    // is written.
    uint64_t total = 0;
    for (int b : logBlocks) total += uint64_t(b);
    CRawDiskImageBuilder img(path, (DATA_AREA_SECTOR + (total + spareBlocks) * SECTORS_PER_BLOCK) * RAW_SECTOR_SIZE);
    img.SetDiskId(id);
    std::vector<GenLogEntry> logs;
    uint64_t sector = DATA_AREA_SECTOR;
    uint32_t t = kFirstTime;
    for (size_t l = 0; l < logBlocks.size(); ++l) {
        std::vector<std::vector<GenRecord>> blocks(size_t(logBlocks[l]));
        for (size_t b = 0; b < blocks.size(); ++b) {
            for (int k = 0; k < 2; ++k) {
                GenRecord r;
                r.nChannel = uint8_t(k);
                r.wStatus = 1;
                r.dwSeconds = t;
                // The field id is formed from log, block and channel, so each record of the disk
                // carries its own picture id.
                r.video = MakeEmptyBandField(RawDiskFieldId(int(l), int(b), k), uint8_t(0x40 + k));
                blocks[b].push_back(r);
                t += 10;
            }
        }
        // Sector and time move on together. For {3, 5}, log 0 takes blocks 0 to 2 with six records
        // from kFirstTime to kFirstTime + 50; the next log then starts at block 3 and at
        // kFirstTime + 60 + 3600, so neither the sectors nor the times of two logs overlap.
        logs.push_back(img.WriteLog(sector, blocks));
        sector += blocks.size() * SECTORS_PER_BLOCK;
        t += 3600;
    }
    EXPECT_TRUE(img.Finish());
    return logs;
}

// Every button and combo box of a window has a name of its own for
// accessibility (a combo's is not merely its current line).
void ExpectNamedControls(QWidget* window) {
    std::vector<QWidget*> controls;
    for (QAbstractButton* b : window->findChildren<QAbstractButton*>()) controls.push_back(b);
    for (QComboBox* c : window->findChildren<QComboBox*>()) controls.push_back(c);
    for (QWidget* w : controls) {
        // isVisibleTo asks whether the control would show if the window did, so hidden controls
        // are skipped without depending on the window being on screen.
        if (!w->isVisibleTo(window)) continue;
        QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(w);
        // A fatal check in a helper returns from the helper only; the calling test carries on with
        // its next statement.
        ASSERT_NE(iface, nullptr);
        const QString name = iface->text(QAccessible::Name).trimmed();
        EXPECT_FALSE(name.isEmpty()) << w->objectName().toStdString();
        if (auto* combo = qobject_cast<QComboBox*>(w)) {
            EXPECT_NE(name, combo->currentText()) << "combo unnamed";
        }
    }
}

// The texts looked up since StartRecordingTextKeys are in English and Korean.
void ExpectKeysInBothTables() {
    CLanguageFile ko;
    std::string err;
    ASSERT_TRUE(ko.Load(JoinPath(ResourceDirectory(), "Korean.lng"), &err)) << err;
    for (const UiTextKey& k : RecordedTextKeys()) {
        // The cast gives both list elements the type const CLanguageFile*, without which the
        // braced list could not be deduced.
        for (const CLanguageFile* table : {&CStringTable::BuiltInEnglish(), static_cast<const CLanguageFile*>(&ko)}) {
            std::string s;
            // A string is found by its id alone, while menu and dialog texts need the id and the
            // key within that menu or dialog.
            const bool found = k.kind == UiTextKey::String ? table->FindString(k.id, s)
                               : k.kind == UiTextKey::Menu ? table->FindMenu(k.id, k.key, s)
                                                           : table->FindDialog(k.id, k.key, s);
            EXPECT_TRUE(found) << k.kind << " " << k.id << " key " << k.key;
        }
    }
}

// Fixture that owns the window, its link and the image directory. Member order matters: the app,
// settings and session are declared before the window that refers to them, so they are destroyed
// after it.
struct DiskWindows : ::testing::Test {
    DiskWindows() {
        UiApp();
        SetMessageBoxHandler([this](const QString& t, MessageIcon) { m_Boxes.push_back(t); });
        std::filesystem::create_directories(m_strDir);
        std::filesystem::create_directories(m_strDownloads);
        std::filesystem::create_directories(QDVR_GRAB_DIR);
    }
    ~DiskWindows() override {
        if (m_pDlg) {
            // Teardown goes from the inside out: the reader is deleted while window and link still
            // exist, then the window closes, the link goes before the window it is attached to,
            // and the images are removed last, when nothing should be reading them.
            m_pDlg->Playback().DeleteReader();
            m_pDlg->close();
        }
        m_pLink.reset();
        m_pDlg.reset();
        // With an error code remove_all reports failure instead of throwing, which must not happen
        // in a destructor.
        std::error_code ec;
        std::filesystem::remove_all(m_strDir, ec);
    }

    // The main window with the disk link; the scan sees the given images only.
    void OpenWindow(std::vector<std::string> images) {
        m_pApp = std::make_unique<CMyPellamApp>(m_Settings, ResourceDirectory());
        CMainDialogHooks hooks;
        hooks.pSession = &m_Session;
        m_pDlg = std::make_unique<CMyPellamDlg>(*m_pApp, hooks);
        m_pLink = std::make_unique<CDiskLink>(m_Settings, std::vector<std::string>());
        // The link is attached before OnInitDialog, and the startup login is awaited before a test
        // goes on, so commands meet a fully started window.
        m_pLink->Attach(*m_pDlg);
        ASSERT_TRUE(m_pDlg->OnInitDialog());
        m_pDlg->show();
        ASSERT_TRUE(WaitUntil([&] { return m_pDlg->StartupLoginCount() == 1; }));
        m_pDlg->SetFullPath(m_strDownloads);
        // The list is captured by value because the callback outlives this call. Each scan asks it
        // again, so a rescan finds the same images.
        Disks().SetCandidates([images] { return images; });
    }
    CDvrDisks& Disks() { return m_pDlg->Playback().Disks(); }
    std::string File(const std::string& name) const { return JoinPath(m_strDir, name); }

    // Three disks: the recgen demo disk (3 good logs, 1 corrupt entry), one of
    // two logs and one of one log.
    std::vector<std::string> ThreeDisks() {
        GenDiskScene scene;
        scene.nLogs = 3;
        scene.nBlocksPerLog = 4;
        scene.nGapBlocks = 4;
        scene.nRecordsPerBlock = 4;
        EXPECT_TRUE(WriteDemoDiskImage(File("demo.img"), scene));
        MakeDisk(File("second.img"), 2, {3, 5});
        MakeDisk(File("third.img"), 3, {2});
        return {File("demo.img"), File("second.img"), File("third.img")};
    }

    std::string m_strDir = JoinPath(UiTestRoot(), "disks-" + std::to_string(::getpid()));
    // Built from m_strDir, so it must stay declared after it. Lying inside that directory, it is
    // removed with it, and each test starts with no converted files.
    std::string m_strDownloads = JoinPath(m_strDir, "downloads");
    CWindowTestGuard m_Guard;
    CSettingsStore m_Settings{JoinPath(UiTestRoot(), "disks.ini")};
    CAdminSession m_Session;
    std::unique_ptr<CMyPellamApp> m_pApp;
    std::unique_ptr<CMyPellamDlg> m_pDlg;
    std::unique_ptr<CDiskLink> m_pLink;
    std::vector<QString> m_Boxes;
};

TEST_F(DiskWindows, NoDiskFoundTellsTheOperator) {
    OpenWindow({});
    int runs = 0;
    // The runner stands in for showing the dialog. Counting its calls proves that neither command
    // got as far as opening one.
    m_pLink->SetDialogRunner([&](QDialog&) { return ++runs, int(QDialog::Rejected); });
    m_pLink->OnAnalyzeHdd();
    m_pLink->OnViewBackupHdd();
    EXPECT_EQ(runs, 0);
    ASSERT_EQ(m_Boxes.size(), 2u);
    EXPECT_EQ(m_Boxes[0], LoadText(IDS_NO_HARD_DISKS));

    // Without the disk right nothing is scanned or shown.
    m_Boxes.clear();
    // The session still reports a logged-in administrator, so the permission value alone has to
    // stop the command. The list of boxes was cleared first, so a \"no disks\" message would show
    // that a scan took place.
    m_Session.nPermission = 1;
    m_pLink->OnAnalyzeHdd();
    EXPECT_TRUE(m_Boxes.empty());
}

TEST_F(DiskWindows, AnalyzeDrivesSelectsAsksAgainAndAnalyses) {
    OpenWindow(ThreeDisks());
    ASSERT_TRUE(Disks().ScanDvrDisks());
    ASSERT_EQ(Disks().GetDiskCount(), 3);
    EXPECT_EQ(Disks().GetDisk(0)->LogCount(), 3) << "the corrupt entry is refused";

    {
        CAnalyzeDrivesDlg dlg(Disks(), m_pDlg.get());
        ASSERT_TRUE(dlg.EnsureInitialised());
        for (int i = 0; i < 16; ++i) {
            // Boxes 0 to 2 belong to the three disks and start checked; the remaining thirteen
            // stay disabled, unchecked and with their default text.
            EXPECT_EQ(dlg.DriveBox(i)->isEnabled(), i < 3) << i;
            EXPECT_EQ(dlg.DriveBox(i)->isChecked(), i < 3) << i;
            if (i >= 3) {
                EXPECT_EQ(dlg.DriveBox(i)->text(), dlg.ControlText(CAnalyzeDrivesDlg::IDC_FIRST_DRIVE));
            }
        }
        EXPECT_TRUE(dlg.DriveBox(1)->text().startsWith("second.img   < Logs: 2, Total Size: 1 MB, Disk Usage: "))
            << dlg.DriveBox(1)->text().toStdString();
        EXPECT_TRUE(dlg.DriveBox(1)->text().endsWith("%>"));
        EXPECT_EQ(dlg.SelectionMask(), 0x0007);
        dlg.DriveBox(1)->click();
        // Bit i of the mask stands for drive box i: 0x0007 is disks 0, 1 and 2, and clearing bit 1
        // leaves 0x0005, disks 0 and 2.
        EXPECT_EQ(dlg.SelectionMask(), 0x0005);

        // Only disk 0 is in the index: the question names "1" alone.
        Disks().Index().AppendDiskNode(Disks().GetDisk(0)->DiskKey());
        std::vector<QString> asked;
        bool answer = false;
        // The comma expression records the question and then returns answer. As answer is captured
        // by reference, setting it to true later changes the reply without a new handler.
        dlg.SetAskHandler([&](const QString& t) { return asked.push_back(t), answer; });
        dlg.OnAnalyze();
        ASSERT_EQ(asked.size(), 1u);
        EXPECT_EQ(asked[0], FormatText(IDS_DRIVES_ANALYZED_ALREADY, "1"));
        EXPECT_EQ(dlg.result(), QDialog::Rejected) << "No keeps the dialog open";
        EXPECT_EQ(Disks().Index().DiskCount(), 1);
        answer = true;
        dlg.OnAnalyze();
        EXPECT_EQ(dlg.result(), QDialog::Accepted);
        EXPECT_EQ(Disks().Index().DiskCount(), 0) << "Yes removes disk 0's node";

        // Boxes 0 and 2 were the last ones checked, so these clicks empty the selection. The
        // result is reset by hand because the previous OnAnalyze left Accepted, which would hide
        // whether this call accepted.
        for (int i : {0, 2}) dlg.DriveBox(i)->click();
        dlg.setResult(QDialog::Rejected);
        dlg.OnAnalyze();
        EXPECT_EQ(dlg.result(), QDialog::Rejected);
        ASSERT_FALSE(m_Boxes.empty());
        EXPECT_EQ(m_Boxes.back(), LoadText(IDS_SELECT_DRIVES_TO_ANALYZE));
    }

    // From the command: disks 0 and 2 analysed into the index with the progress window.
    m_pLink->SetDialogRunner([](QDialog& d) {
        auto& dlg = dynamic_cast<CAnalyzeDrivesDlg&>(d);
        // The dialog is never executed here, so its controls have to be initialised explicitly
        // before a box is clicked. A new dialog starts with all three disks checked; one click on
        // box 1 leaves disks 0 and 2.
        dlg.EnsureInitialised();
        dlg.DriveBox(1)->click();
        dlg.OnAnalyze();
        return dlg.result();
    });
    m_pLink->OnAnalyzeHdd();
    ASSERT_NE(m_pLink->AnalysisProgress(), nullptr);
    EXPECT_EQ(m_pLink->AnalysisProgress()->windowTitle(), LoadText(IDS_ANALYZING_DRIVES));
    ASSERT_TRUE(WaitUntil([&] { return !m_pDlg->IsJobRunning() && m_pDlg->GetViewMode() == VIEW_NONE; }));
    // The job's reports are queued for the window's thread.
    QCoreApplication::sendPostedEvents();
    // The job can be over while its last reports still wait in the queue. They are delivered
    // first, so the checks below see the final caption and the hidden window.
    QCoreApplication::processEvents();
    ASSERT_TRUE(WaitUntil([&] { return !m_pLink->AnalysisProgress()->isVisible(); }));
    const auto nodes = Disks().Index().Snapshot();
    ASSERT_EQ(nodes.size(), 2u);
    EXPECT_EQ(nodes[0].nDiskKey, Disks().GetDisk(0)->DiskKey());
    EXPECT_EQ(nodes[0].logs.size(), 3u);
    EXPECT_EQ(nodes[1].nDiskKey, Disks().GetDisk(2)->DiskKey());
    // The caption keeps its last report: the second selected disk, log 1 of 1. Disk 1 was not
    // selected, so second.img has no node either.
    EXPECT_EQ(m_pLink->AnalysisProgress()->CaptionLabel()->text(), FormatText(IDS_ANALYZING_LOG, "third.img", 1, 1));
}

TEST_F(DiskWindows, ChartSelectsShowsTimesAndPlays) {
    OpenWindow(ThreeDisks());
    ASSERT_TRUE(Disks().ScanDvrDisks());
    for (const char* lang : {"English", "Korean"}) {
        UseLanguage(lang);
        // Recording starts after the language switch and before the dialogs are built, so the
        // texts they look up in this pass are the ones checked at its end.
        StartRecordingTextKeys();
        {
            CAnalyzeDrivesDlg drives(Disks(), m_pDlg.get());
            drives.show();
            ExpectNamedControls(&drives);
            const std::string png = JoinPath(QDVR_GRAB_DIR, std::string("analyze-drives-") + lang + ".png");
            EXPECT_TRUE(drives.grab().save(QString::fromStdString(png)));
        }
        CHddAnalysisDlg dlg(Disks(), m_pDlg.get());
        dlg.show();
        ASSERT_TRUE(dlg.IsInitialised());
        ExpectNamedControls(&dlg);
        CHddChartCtrl& chart = *dlg.Chart();
        EXPECT_EQ(dlg.RowLabel(1)->text(), "second.img");
        EXPECT_EQ(dlg.RowLabel(3)->text(), "----------");
        ASSERT_EQ(dlg.VolumeCombo()->count(), 3);
        EXPECT_TRUE(dlg.VolumeCombo()->itemText(2).endsWith("% > "));
        const HddLogEntry& first = *Disks().GetDisk(0)->Log(0);
        EXPECT_EQ(dlg.TimeLabel()->text().toStdString(), LogTimeRangeText(first.dwStartTime, first.dwEndTime));

        // Disk 0 has three logs: disk 1's first is light, its second dark.
        const QImage& pic = chart.Picture();
        // Samples the middle of a row's bar and masks off alpha. Near the left edge that hits a
        // disk's first log, near the right edge its last; for row 1 these are the 3-block and the
        // 5-block log.
        auto at = [&](int x, int row) { return pic.pixel(x, row * CHART_ROW_PITCH + CHART_BAR_HEIGHT / 2) & 0xFFFFFF; };
        EXPECT_EQ(at(2, 0), 0x5DF800u) << "the selected log";
        EXPECT_EQ(at(2, 1), 0x999999u);
        EXPECT_EQ(at(chart.width() - 3, 1), 0x555555u);
        EXPECT_EQ(at(2, 5), 0xDDDDDDu) << "a row without a disk";
        EXPECT_EQ(pic.pixel(2, CHART_BAR_HEIGHT + 3) & 0xFFFFFF, 0x002D6Bu) << "between the rows";

        // Choosing disk 2 in the combo shows its first log.
        dlg.VolumeCombo()->setCurrentIndex(2);
        EXPECT_EQ(chart.SelectedDisk(), 2);
        EXPECT_EQ(chart.SelectedLog(), 0);
        const HddLogEntry& third = *Disks().GetDisk(2)->Log(0);
        EXPECT_EQ(dlg.TimeLabel()->text().toStdString(), LogTimeRangeText(third.dwStartTime, third.dwEndTime));

        // A click on row 1's second segment: disk 1, log 1 in combo and time.
        const int x = chart.width() - 5, y = CHART_ROW_PITCH + 5;
        QTest::mouseClick(&chart, Qt::LeftButton, {}, QPoint(x, y));
        EXPECT_EQ(dlg.SelectedDisk(), 1);
        EXPECT_EQ(dlg.SelectedLog(), 1);
        EXPECT_EQ(dlg.VolumeCombo()->currentIndex(), 1);
        const HddLogEntry& e = *Disks().GetDisk(1)->Log(1);
        EXPECT_EQ(dlg.TimeLabel()->text().toStdString(), LogTimeRangeText(e.dwStartTime, e.dwEndTime));
        // Outside every segment nothing changes.
        QTest::mouseClick(&chart, Qt::LeftButton, {}, QPoint(x, CHART_ROW_PITCH - 3));
        // The click lies 3 pixels above row 1, in the gap below row 0's bar, so the selection made
        // by the previous click has to stay.
        EXPECT_EQ(dlg.SelectedDisk(), 1);

        const std::string png = JoinPath(QDVR_GRAB_DIR, std::string("hdd-analysis-") + lang + ".png");
        EXPECT_TRUE(dlg.grab().save(QString::fromStdString(png)));

        // Right click on disk 2's bar, then Play: the dialog ends with that log current.
        QStringList items;
        // Takes the place of the popup: it notes the entries offered and returns the first action
        // as the one chosen. It is not called when no menu is due, which leaves items empty for
        // the click on row 5.
        chart.SetPopupRunner([&](QMenu& menu, const QPoint&) {
            for (QAction* a : menu.actions()) items << a->text();
            return menu.actions().value(0);
        });
        chart.OnContextMenu(chart.mapToGlobal(QPoint(10, 5 * CHART_ROW_PITCH + 5)));
        EXPECT_TRUE(items.isEmpty()) << "no menu off the segments";
        chart.OnContextMenu(chart.mapToGlobal(QPoint(10, 2 * CHART_ROW_PITCH + 5)));
        EXPECT_EQ(items, QStringList{MenuText(CHddChartCtrl::kMenuId, ID_HDD_CHART_PLAY)});
        EXPECT_EQ(dlg.result(), QDialog::Accepted);
        EXPECT_EQ(Disks().GetCurrentDisk(), 2);
        EXPECT_EQ(Disks().GetCurrentDiskLog(), 0);
        ExpectKeysInBothTables();
    }
    UseLanguage("English");

    // Through the command the chosen log plays in the main window.
    m_pLink->SetDialogRunner([](QDialog& d) {
        auto& dlg = dynamic_cast<CHddAnalysisDlg&>(d);
        dlg.EnsureInitialised();
        // Indexes are zero-based: disk 1, log 1 is the second log of second.img, the same pair
        // that IsSameDiskLog checks after the command.
        dlg.Chart()->SelectLog(1, 1);
        dlg.Chart()->OnPlay();
        return dlg.result();
    });
    // Without repeat the log ends by itself and the worker stops, which the wait below relies on.
    m_pDlg->m_bAutoRepeat = false;
    m_pLink->OnViewBackupHdd();
    ASSERT_NE(m_pDlg->Playback().Reader(), nullptr);
    EXPECT_TRUE(Disks().IsSameDiskLog(1, 1));
    ASSERT_TRUE(WaitUntil([&] { return !m_pDlg->Playback().Reader()->IsWorkerRunning(); }));
    EXPECT_EQ(m_pDlg->GetViewMode(), VIEW_NONE) << "played to its end";
    EXPECT_EQ(m_pDlg->VideoScreen().GetDivision(), 16);
    EXPECT_TRUE(m_Boxes.empty());
}

TEST_F(DiskWindows, RescanDuringLogPlaybackKeepsItsReader) {
    MakeDisk(File("play.img"), 7, {40});
    OpenWindow({File("play.img")});
    ASSERT_TRUE(Disks().ScanDvrDisks());
    m_pDlg->m_bAutoRepeat = true;
    m_pDlg->m_nRemoteSpeed = -1;  // slow: still playing when the disks go
    ASSERT_TRUE(m_pLink->PlayDiskLog(0, 0, 1));
    EXPECT_EQ(m_pDlg->GetViewMode(), VIEW_RAW_DISK);
    EXPECT_EQ(m_pDlg->GetPlayState(), PLAY_FORWARD);
    // A weak pointer watches the reader without keeping it alive; a shared one here would make
    // both expired() checks meaningless.
    const std::weak_ptr<HddReader> played = Disks().GetDisk(0);
    ASSERT_TRUE(WaitUntil([&] { return m_pDlg->Playback().GetPositionSlider() > 0; }));

    m_pDlg->Playback().ReleaseDvrDisks();
    EXPECT_EQ(Disks().GetDiskCount(), 0);
    EXPECT_FALSE(played.expired()) << "the playing job still holds its disk";
    ASSERT_TRUE(Disks().ScanDvrDisks());
    // The old reader is still held by the job, so its address cannot have been reused and
    // differing pointers really mean two objects.
    EXPECT_NE(Disks().GetDisk(0), played.lock()) << "the rescan made a new reader";
    const int before = m_pDlg->Playback().GetPositionSlider();
    // Compares for a change, not an increase, because with repeat on the position may return to
    // the start between two polls.
    ASSERT_TRUE(WaitUntil([&] { return m_pDlg->Playback().GetPositionSlider() != before; }))
        << "playback reads on";
    EXPECT_TRUE(m_pDlg->Playback().Reader()->IsWorkerRunning());

    m_pDlg->Playback().DeleteReader();
    EXPECT_TRUE(played.expired()) << "the old reader goes with its job";
}

TEST_F(DiskWindows, ConversionWithProgressCancelReplaceAndErrors) {
    // Log 0 of 6 blocks, log 1 running past the end of the image.
    CRawDiskImageBuilder img(File("conv.img"), (DATA_AREA_SECTOR + 8 * SECTORS_PER_BLOCK) * RAW_SECTOR_SIZE);
    std::vector<std::vector<GenRecord>> blocks(6);
    for (size_t b = 0; b < blocks.size(); ++b) {
        GenRecord r;
        r.dwSeconds = kFirstTime + uint32_t(b);
        r.video = MakeEmptyBandField(uint32_t(b + 1));
        blocks[b] = {r, r};
    }
    img.WriteLog(DATA_AREA_SECTOR, blocks);
    GenLogEntry past;
    past.dwStartTime = kFirstTime + 100;
    past.dwEndTime = kFirstTime + 200;
    past.nStartSector = DATA_AREA_SECTOR + 4 * SECTORS_PER_BLOCK;
    past.nEndSector = DATA_AREA_SECTOR + 12 * SECTORS_PER_BLOCK;
    img.AddLogEntry(past);
    ASSERT_TRUE(img.Finish());
    OpenWindow({File("conv.img")});
    ASSERT_TRUE(Disks().ScanDvrDisks());
    int refreshed = 0;
    CDiskLink::MediaHooks hooks;
    hooks.updateMediaTab = [&] { ++refreshed; };
    m_pLink->SetMediaHooks(hooks);
    auto files = [&] {
        std::vector<std::string> v;
        for (const auto& e : std::filesystem::directory_iterator(m_strDownloads)) v.push_back(e.path().filename());
        // Directory iteration has no defined order, so the names are sorted before they are
        // compared with a list.
        std::sort(v.begin(), v.end());
        return v;
    };
    const std::string name = "HDD_20050101_093000(00).602";

    // Cancel from the progress window after the first block: no file.
    QTimer::singleShot(0, [this] {
        CProgressDlg* p = m_pLink->ConvertProgress();
        if (!p) return;
        EXPECT_EQ(p->windowTitle(), LoadText(IDS_BACKUP_HDD_CONVERT));
        EXPECT_EQ(p->StatusLabel()->text(), FormatText(IDS_PERCENT_TEXT, 16)) << "one block of six";
        p->layout()->activate();  // the text just set is laid out at the next pass
        EXPECT_TRUE(p->grab().save(QString::fromStdString(JoinPath(QDVR_GRAB_DIR, "convert-progress-English.png"))));
        p->CancelButton()->click();
    });
    m_pLink->ConvertHddToFile(0, 0);
    EXPECT_EQ(m_pLink->ConvertProgress(), nullptr);
    EXPECT_TRUE(files().empty());
    EXPECT_TRUE(m_Boxes.empty());
    EXPECT_EQ(refreshed, 0);

    // The whole log: its blocks and the trailer, the progress at the end.
    m_pLink->ConvertHddToFile(0, 0);
    ASSERT_EQ(files(), std::vector<std::string>{name});
    // Six blocks of 131072 bytes are 786432; with the 16-byte trailer the file has 786448.
    EXPECT_EQ(std::filesystem::file_size(JoinPath(m_strDownloads, name)), 6u * 131072 + 16);
    EXPECT_EQ(refreshed, 1);

    // The file is there: No to replacing leads to Save As with a free name.
    std::vector<std::string> proposed;
    // Answers No to the replace question alone and Yes to anything else, so the conversion is
    // pushed on to Save As and not stopped by another question.
    m_pLink->SetReplaceAsk([](const QString& t) { return t == LoadText(IDS_FILE_EXISTS_REPLACE) ? false : true; });
    m_pLink->SetSaveAs([&](const std::string& p, bool pal, std::string& chosen) {
        proposed.push_back(p);
        EXPECT_FALSE(pal);
        chosen = JoinPath(m_strDownloads, "mine.602");
        return true;
    });
    m_pLink->ConvertHddToFile(0, 0);
    ASSERT_EQ(proposed.size(), 1u);
    // Number (00) is taken by the first file, so (01) is proposed. The file is nevertheless
    // written under the name the callback puts in chosen.
    EXPECT_EQ(proposed[0], JoinPath(m_strDownloads, "HDD_20050101_093000(01).602"));
    EXPECT_EQ(files(), (std::vector<std::string>{name, "mine.602"}));
    // Save As cancelled: nothing done.
    m_pLink->SetSaveAs([](const std::string&, bool, std::string&) { return false; });
    m_pLink->ConvertHddToFile(0, 0);
    EXPECT_EQ(files().size(), 2u);
    EXPECT_TRUE(m_Boxes.empty());

    // A log that runs past the disk's end: the read error is told, no file is left.
    m_pLink->ConvertHddToFile(0, 1);
    ASSERT_EQ(m_Boxes.size(), 1u);
    EXPECT_EQ(m_Boxes[0], LoadText(IDS_FILE_NOT_FOUND_RELOAD));
    EXPECT_EQ(files().size(), 2u);
    // One refresh for the whole log and one for mine.602; the cancelled, declined and failed
    // conversions add none.
    EXPECT_EQ(refreshed, 2);
}

}  // namespace

namespace {

// One log over 2 GiB of mostly unwritten disk: an analysis of it takes a while.
std::string MakeBigDisk(const std::string& path) {
    // At 131072 bytes a block, 2 GiB makes 16384 blocks. The ull suffix keeps the shift from
    // overflowing a 32-bit int.
    const uint64_t blocks = (2ull << 30) / (SECTORS_PER_BLOCK * RAW_SECTOR_SIZE);
    CRawDiskImageBuilder img(path, (DATA_AREA_SECTOR + (blocks + 1) * SECTORS_PER_BLOCK) * RAW_SECTOR_SIZE);
    GenRecord r;
    r.video = MakeEmptyBandField(1);
    // Records are written for the first block only, while the explicit end sector stretches the
    // log over all 16384 blocks. The test gets a long analysis without having to write 2 GiB.
    img.WriteLog(DATA_AREA_SECTOR, {{r, r}}, DATA_AREA_SECTOR + blocks * SECTORS_PER_BLOCK);
    EXPECT_TRUE(img.Finish());
    return path;
}

TEST_F(DiskWindows, CancelInTheProgressWindowLeavesNoNode) {
    OpenWindow({MakeBigDisk(File("big.img"))});
    m_pLink->SetDialogRunner([](QDialog& d) {
        auto& dlg = dynamic_cast<CAnalyzeDrivesDlg&>(d);
        dlg.EnsureInitialised();
        dlg.OnAnalyze();
        return dlg.result();
    });
    m_pLink->OnAnalyzeHdd();
    CProgressDlg* progress = m_pLink->AnalysisProgress();
    ASSERT_NE(progress, nullptr);
    ASSERT_TRUE(WaitUntil([&] { return progress->isVisible(); }));
    EXPECT_TRUE(m_pDlg->IsJobRunning());
    progress->CancelButton()->click();
    // Checked without waiting: the click itself has to end the job before it returns. Events are
    // pumped only afterwards, so that reports queued before the cancel get their chance to reopen
    // the window.
    EXPECT_FALSE(m_pDlg->IsJobRunning());
    EXPECT_FALSE(m_pDlg->Playback().Reader()->IsAnalysisRunning());
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
    EXPECT_FALSE(progress->isVisible()) << "a late report does not show it again";
    EXPECT_EQ(Disks().Index().DiskCount(), 0) << "the first log was cancelled: its disk is gone too";
    EXPECT_EQ(m_pDlg->GetViewMode(), VIEW_NONE);
}

TEST_F(DiskWindows, FreeHddIndexEndsARunningAnalysisFirst) {
    OpenWindow({MakeBigDisk(File("big.img"))});
    ASSERT_TRUE(Disks().ScanDvrDisks());
    ASSERT_TRUE(Disks().StartHddAnalysis(0x0001, m_pLink.get()));
    // The disk's node appears while its log is still being read. Waiting for it makes sure that
    // FreeHddIndex has both a filled index and a running analysis to deal with.
    ASSERT_TRUE(WaitUntil([&] { return Disks().Index().DiskCount() == 1; }));
    ASSERT_TRUE(m_pDlg->Playback().Reader()->IsAnalysisRunning());
    // The analysis writes into the index, so it has to be stopped before the index is emptied;
    // otherwise a node could be added again after the clearing.
    m_pDlg->Playback().FreeHddIndex();
    EXPECT_EQ(m_pDlg->Playback().Reader(), nullptr);
    EXPECT_EQ(Disks().Index().DiskCount(), 0);
    EXPECT_FALSE(m_pDlg->IsJobRunning());
}

}  // namespace
