// Remote Download and Watermark Proof through their windows: a download from
// a simulated unit (loopback) that ends with "Backup done ...", the file it
// wrote played and then proved, and the dialogs' own rules.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QTimeEdit>
#include <QTimer>

#include "addressbook/AddressBook.h"
#include "addressbook/UserRec.h"
#include "app/MyPellamApp.h"
#include "app/ui/AddressBookLink.h"
#include "app/ui/MainMenu.h"
#include "app/ui/MyPellamDlg.h"
#include "app/ui/ProofFrameView.h"
#include "app/ui/RecordedDialogsLink.h"
#include "app/ui/WatermarkDlg.h"
#include "platform/ByteIO.h"
#include "platform/DataFiles.h"
#include "recorded/RecordFormat.h"
#include "recorded/ui/RemoteDownloadDlg.h"
#include "tests/app/ui/UiTestEnv.h"
#include "tests/app/ui/WindowTestGuard.h"
#include "tests/common/LoopbackPort.h"
#include "tests/common/TestApplication.h"
#include "tests/common/UseLanguage.h"
#include "tests/recorded/DownloadFakes.h"
#include "tests/recorded/PlaybackFakes.h"
#include "tools/dvrsim/SimServer.h"
#include "uikit/CommandTable.h"
#include "uikit/MessageBox.h"

using namespace std::chrono_literals;

namespace {

// Start and end of the range as year to second, joined by an underscore. It has to agree with the
// 09:30:00 to 09:30:04 range that the tests pick.
constexpr const char* kFileName = "20050101093000_20050101093004.602";

// The event loop runs while it waits (the recorded tests' own WaitUntil only sleeps).
bool UiWait(const std::function<bool()>& done, int limitMs = 15000) { return WaitUntil(done, limitMs); }

// Message boxes are taken, never shown.
struct Boxes {
    std::vector<QString> texts;
    Boxes() {
        // The handler holds this object's address, so a Boxes must stay where it was built for as
        // long as a box can be raised.
        SetMessageBoxHandler([this](const QString& t, MessageIcon) { texts.push_back(t); });
    }
    // Puts an empty handler back; otherwise a later box would write into a destroyed vector.
    ~Boxes() { SetMessageBoxHandler({}); }
    QString Last() const { return texts.empty() ? QString() : texts.back(); }
};

// The start goes in before the end because the dialog moves an end that lies before the start.
// With the end time set last, the pickers finish on the values asked for.
void SetRange(CRemoteDownloadDlg& d, QDateTime start, QDateTime end) {
    d.StartDate()->setDate(start.date());
    d.StartTime()->setTime(start.time());
    d.EndDate()->setDate(end.date());
    d.EndTime()->setTime(end.time());
}

// Every record is drawn by the block-file player.
size_t PlayedFrames(const std::string& path) {
    CFakeOwner owner;
    owner.m_nPlayState = PLAY_FORWARD;
    owner.m_Screen.Show(16, {{0, 0}, {1, 1}, {2, 2}, {3, 3}});
    std::vector<uint8_t> bytes;
    ReadWholeFile(path, bytes, 16u << 20);
    // The file was read only to learn its size, which the reader takes as its last argument.
    MultiReader reader(path, &owner, false, 1610, int64_t(bytes.size()));
    EXPECT_TRUE(reader.StartFile1610Playback(-1));
    // The drawn pictures are counted only after the worker has ended, so the number can no longer
    // change.
    EXPECT_TRUE(UiWait([&] { return !reader.IsWorkerRunning(); }));
    EXPECT_TRUE(owner.Messages().empty());
    return owner.m_Screen.Count();
}

std::vector<QString> ListLines(const CWatermarkDlg& d) {
    std::vector<QString> out;
    for (int i = 0; i < d.Lines()->count(); ++i) out.push_back(d.Lines()->item(i)->text());
    return out;
}

// Loads path into the proof window, presses Continue whenever it is offered
// and waits for Load to come back.
void Prove(CWatermarkDlg& d, const std::string& path, int* continues = nullptr) {
    // Replaces the file dialog, so the click on Load goes straight to this path.
    d.SetFileChooser([path](QWidget*) { return path; });
    d.LoadButton()->click();
    // The predicate does work as well as testing: the proof halts at a finding until Continue is
    // pressed, so each poll presses it if it is enabled. A timeout is a fatal failure that leaves
    // only this helper; the calling test goes on with its own checks.
    ASSERT_TRUE(UiWait([&] {
        if (d.ContinueButton()->isEnabled()) {
            if (continues) ++*continues;
            d.ContinueButton()->click();
        }
        return !d.Proof().IsRunning() && d.LoadButton()->isEnabled();
    }));
}

void GrabWindow(QWidget& w, const std::string& name) {
    QDir dir(QStringLiteral(QDVR_GRAB_DIR));
    dir.mkpath(".");
    // Lets pending layout and paint events run first, so the picture shows the window's current
    // state.
    QApplication::processEvents();
    EXPECT_TRUE(w.grab().save(dir.filePath(QString::fromStdString(name + ".png"))));
}

}  // namespace

TEST(RecordedDialogs, DownloadEndsWithBackupDoneAndItsFilePlaysAndProves) {
    App();
    UseLanguage("English");
    Boxes boxes;
    CSimServer sim;
    std::string err;
    ASSERT_TRUE(sim.LoadConfigText("[unit]\nvideo = empty\nmodel = 1610\n", err)) << err;
    ASSERT_TRUE(sim.Start(err)) << err;
    CSimUnit& u = sim.Unit(0);
    CTempFolder dir;

    CRemoteDownloadDlg::Owner owner;
    // Only the second entry is the simulator. The download can succeed only if the index chosen in
    // the combo box decides which unit is contacted.
    owner.units = {{"10.0.0.9", 80}, {u.Host(), u.Port()}};
    owner.strFolder = dir.Path();
    owner.watermarkOn = [] { return true; };
    CRemoteDownloadDlg d(owner);
    d.show();
    ASSERT_EQ(d.UnitCombo()->count(), 2);
    EXPECT_EQ(d.UnitCombo()->itemText(1).toStdString(), u.Host() + ":" + std::to_string(u.Port()));
    EXPECT_EQ(d.StatusText(), "Ready ...");
    EXPECT_FALSE(d.StopButton()->isEnabled());
    d.UnitCombo()->setCurrentIndex(1);
    // Channels 1 and 2 only.
    d.AllButton()->click();
    // The click above cleared all sixteen channels, so these two clicks set bits 0 and 1 and
    // nothing else: mask 0x0003.
    d.ChannelBox(0)->click();
    d.ChannelBox(1)->click();
    EXPECT_EQ(d.ChannelMask(), 0x0003);
    SetRange(d, QDateTime(QDate(2005, 1, 1), QTime(9, 30, 0)), QDateTime(QDate(2005, 1, 1), QTime(9, 30, 4)));
    d.StartButton()->click();
    EXPECT_TRUE(d.StopButton()->isEnabled());
    EXPECT_FALSE(d.StartButton()->isEnabled());
    // Box 5 is not part of the selection; it is locked all the same while a download runs.
    EXPECT_FALSE(d.ChannelBox(5)->isEnabled());
    EXPECT_TRUE(d.IsAnimating());
    ASSERT_TRUE(UiWait([&] { return d.StatusText() == "Backup done ..." && d.StartButton()->isEnabled(); }));
    EXPECT_FALSE(d.IsDownloading());
    EXPECT_FALSE(d.StopButton()->isEnabled());
    EXPECT_FALSE(d.IsAnimating());
    EXPECT_EQ(d.Progress()->value(), 10);
    GrabWindow(d, "remote-download-done-English");
    EXPECT_TRUE(boxes.texts.empty());

    // Without this flag the loop would also pass on a log that holds no Backuptime query at all.
    bool sawRange = false;
    for (const auto& e : u.Log()) {
        EXPECT_FALSE(e.bCredentials) << e.strTarget;
        if (e.strQuery.rfind("Backuptime", 0) == 0) {
            // The mask travels as sixteen digits with channel 0 leftmost, so 0x0003 becomes two
            // ones followed by fourteen zeros.
            EXPECT_EQ(e.strQuery, "Backuptime20050101093000:20050101093004:0:1100000000000000");
            sawRange = true;
        }
        if (e.strQuery.rfind("Channel", 0) == 0) {
            // The mask sits in both halves of one 32-bit number: 0x0003 * 65536 + 0x0003 = 196611.
            EXPECT_EQ(e.strQuery, "Channel196611Direct0Accel0");
        }
    }
    EXPECT_TRUE(sawRange);
    const std::string path = dir.File(kFileName);
    std::vector<uint8_t> file;
    ASSERT_TRUE(ReadWholeFile(path, file, 16u << 20));
    // Ten records do not fill a block, yet the file is one full block long: blocks are written at
    // their fixed size.
    ASSERT_EQ(file.size(), size_t(BLOCK_SIZE));
    EXPECT_EQ(PlayedFrames(path), 10u);  // five seconds of two channels

    // The same file in the proof window: proved at 100 %.
    CWatermarkDlg proof;
    proof.show();
    Prove(proof, path);
    EXPECT_EQ(ListLines(proof), std::vector<QString>{"Result: Watermark proved."});
    EXPECT_EQ(proof.Proof().Modified(), 0);
    EXPECT_TRUE(proof.Proof().ReachedEnd());
    EXPECT_FALSE(proof.View()->BackBuffer().isNull());
    GrabWindow(proof, "watermark-proved-English");

    // One altered byte of the second record's stored value: one "Modified:" line.
    FieldRecordHeader h0, h1;
    // The first record starts 28 bytes into the block. A record is 72 bytes, then its audio, then
    // its video, so the next one begins at 28 + 72 + audio + video. With no audio and 400 bytes of
    // video, for example, that would be offset 500.
    ASSERT_TRUE(FieldRecordHeader::Read(file.data() + 28, 28, 1610, h0));
    const size_t second = 28 + 72 + h0.dwAudioSize + h0.dwVideoSize;
    ASSERT_TRUE(FieldRecordHeader::Read(file.data() + second, 28, 1610, h1));
    // Skips the second record's fixed part and audio and lands on byte 3 of its video. The
    // exclusive-or flips one bit, so the byte differs whatever it held before.
    file[second + 72 + h1.dwAudioSize + 3] ^= 0x10;
    const std::string altered = dir.File("altered.602");
    // Written under another name, so the proved file stays as it was downloaded.
    ASSERT_TRUE(WriteFileAtomic(altered, file));
    int continues = 0;
    Prove(proof, altered, &continues);
    const auto lines = ListLines(proof);
    int modified = 0;
    // Each comparison adds 0 or 1, which counts the matching lines.
    for (const QString& l : lines) modified += l.startsWith("Modified: ");
    EXPECT_EQ(modified, 1);
    // Continue was offered once, for the single altered record, and the proof then ran on to the
    // end.
    EXPECT_EQ(continues, 1);
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.back(), "Result: There are 1 fields which has been modified or not proved.");
    EXPECT_EQ(proof.Proof().Modified(), 1);
    sim.Stop();
}

TEST(RecordedDialogs, DownloadDialogRules) {
    App();
    UseLanguage("English");
    Boxes boxes;
    {
        // No unit: 41559 on opening, then Start asks for a destination.
        CRemoteDownloadDlg d(CRemoteDownloadDlg::Owner{});
        d.show();
        EXPECT_EQ(boxes.Last(), "Could not proccess remote backup.");
        EXPECT_EQ(d.UnitCombo()->count(), 0);
        d.StartButton()->click();
        EXPECT_EQ(boxes.Last(), "Please select destination.");
    }
    // A port with no listener makes the connection fail without any real unit.
    const int port = UnusedLoopbackPort();
    CRemoteDownloadDlg::Owner owner;
    owner.units = {{"127.0.0.1", port}};
    // Start checks for a destination before it gets to the channels. A folder name, even of a
    // folder that does not exist, gets past the first check so that the second can be seen.
    owner.strFolder = "/nonexistent";
    CRemoteDownloadDlg d(owner);
    d.show();
    // None clears every box and the mask; Start refuses; All sets them again.
    d.AllButton()->click();
    EXPECT_EQ(d.AllButton()->text(), "All");
    EXPECT_EQ(d.ChannelMask(), 0);
    for (int i = 0; i < 16; ++i) EXPECT_FALSE(d.ChannelBox(i)->isChecked()) << i;
    d.StartButton()->click();
    EXPECT_EQ(boxes.Last(), "Please select channels.");
    d.AllButton()->click();
    EXPECT_EQ(d.AllButton()->text(), "None");
    EXPECT_EQ(d.ChannelMask(), 0xFFFF);
    d.ChannelBox(15)->click();
    // Unticking one box removes only its own bit: 0xFFFF without bit 15 is 0x7FFF.
    EXPECT_EQ(d.ChannelMask(), 0x7FFF);

    // The pickers compare whole date-times.
    struct Case {
        const char* name;
        // The end expected in the pickers afterwards: the one asked for, or the start if the end
        // lay before it.
        QDateTime start, end, expectEnd;
    } cases[] = {
        {"23:00 to 01:00 of the next day stays two hours", QDateTime(QDate(2005, 1, 1), QTime(23, 0)),
         QDateTime(QDate(2005, 1, 2), QTime(1, 0)), QDateTime(QDate(2005, 1, 2), QTime(1, 0))},
        {"an end before the start snaps to it", QDateTime(QDate(2005, 1, 2), QTime(10, 0)),
         QDateTime(QDate(2005, 1, 2), QTime(9, 0)), QDateTime(QDate(2005, 1, 2), QTime(10, 0))},
        {"an earlier day snaps the time too", QDateTime(QDate(2005, 1, 2), QTime(10, 0)),
         QDateTime(QDate(2005, 1, 1), QTime(12, 0)), QDateTime(QDate(2005, 1, 2), QTime(10, 0))},
    };
    for (const auto& c : cases) {
        d.EndDate()->setDate(QDate(2030, 1, 1));  // out of the way while the start is set
        d.StartDate()->setDate(c.start.date());
        d.StartTime()->setTime(c.start.time());
        // The time goes in while the end date is still in 2030, so it cannot snap yet; setting the
        // date then brings the rule into play with both parts known. In the third case 1 January
        // 12:00 is before 2 January 10:00, so the date and the time both become the start's,
        // although 12:00 alone is later than 10:00.
        d.EndTime()->setTime(c.end.time());
        d.EndDate()->setDate(c.end.date());
        EXPECT_EQ(QDateTime(d.EndDate()->date(), d.EndTime()->time()), c.expectEnd) << c.name;
    }

    // Midnight is sent as 00:00:01; the event partition box is taken. Nobody
    // answers on the port: the worker ends with "Network failed ...".
    SetRange(d, QDateTime(QDate(2005, 1, 1), QTime(0, 0)), QDateTime(QDate(2005, 1, 2), QTime(0, 0)));
    d.EventPartitionBox()->setChecked(true);
    d.StartButton()->click();
    // The parameters are fixed during the click itself, so they can be read before the worker has
    // finished.
    EXPECT_EQ(d.LastParams().strStartText, "20050101000001:");
    EXPECT_EQ(d.LastParams().strEndText, "20050102000001:");
    EXPECT_TRUE(d.LastParams().bEventPartition);
    EXPECT_EQ(d.LastParams().strBaseUrl, "http://127.0.0.1:" + std::to_string(port));
    ASSERT_TRUE(UiWait([&] { return d.StartButton()->isEnabled(); })) << d.StatusText().toStdString();
    EXPECT_EQ(d.StatusText(), "Network failed ...");
}

TEST(RecordedDialogs, EveryEndOfADownloadIsShownInTheStatus) {
    App();
    UseLanguage("English");
    Boxes boxes;
    struct Case {
        const char* name;
        const char* config;
        // What the fake storage reports as free: 1 << 40 is plenty, while 50 << 20 (50 MiB) is low
        // enough to end the download.
        uint64_t freeBytes;
        bool missingFolder;
        const char* status;  // "%s": the file's path
        bool file;
    } cases[] = {
        {"refused with -6", "fault.download.backup_answer = -6\n", uint64_t(1) << 40, false,
         "Can not proccess remote backup. Please check dvr status.", false},
        {"no data (-7)", "fault.download.backup_answer = -7\n", uint64_t(1) << 40, false, "Can not find data ...", false},
        {"disk low after the block", "", uint64_t(50) << 20, false, "Insufficient disk ...", true},
        {"a file that cannot be made", "", uint64_t(1) << 40, true, "Error writing to a file %s.", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CSimServer sim;
        std::string err;
        ASSERT_TRUE(sim.LoadConfigText(std::string("[unit]\nvideo = empty\n") + c.config, err)) << err;
        ASSERT_TRUE(sim.Start(err)) << err;
        CTempFolder dir;
        auto storage = std::make_unique<CTestDownloadStorage>();
        // Set before the storage is moved into the dialog, since this pointer is empty afterwards.
        storage->m_nFree = c.freeBytes;
        CRemoteDownloadDlg::Owner owner;
        owner.units = {{sim.Unit(0).Host(), sim.Unit(0).Port()}};
        // The subfolder is never created, so opening the output file inside it fails.
        owner.strFolder = c.missingFolder ? dir.File("missing") : dir.Path();
        CRemoteDownloadDlg d(owner, nullptr, std::move(storage));
        d.show();
        SetRange(d, QDateTime(QDate(2005, 1, 1), QTime(9, 30, 0)), QDateTime(QDate(2005, 1, 1), QTime(9, 30, 4)));
        d.StartButton()->click();
        // The re-enabled Start button is the sign common to all these endings; the texts differ.
        ASSERT_TRUE(UiWait([&] { return d.StartButton()->isEnabled(); }));
        const std::string path = owner.strFolder + "/" + kFileName;
        // The replacement changes only the write error's text; the other rows contain no %s.
        EXPECT_EQ(d.StatusText(), QString(c.status).replace("%s", QString::fromStdString(path)));
        // With little disk space the file still exists, because that ending comes after the first
        // block has been stored.
        EXPECT_EQ(FileExists(path), c.file);
        // Stop after the end keeps the end's own message.
        if (c.missingFolder) {
            // The ended download has disabled Stop, and click() does nothing on a disabled button.
            // Enabling it by hand lets the click reach the dialog.
            d.StopButton()->setEnabled(true);
            d.StopButton()->click();
            EXPECT_EQ(d.StatusText(), QString(c.status).replace("%s", QString::fromStdString(path)));
        }
        sim.Stop();
    }
    // These endings are reported in the status line alone, never in a box.
    EXPECT_TRUE(boxes.texts.empty());
}

// Runs the same held download twice, ended first by the Stop button and then by closing the
// window. Both must return promptly with the worker gone and the partly filled block on disk.
TEST(RecordedDialogs, StopAndCloseDuringADownloadJoinTheWorker) {
    App();
    UseLanguage("English");
    Boxes boxes;
    CSimServer sim;
    std::string err;
    ASSERT_TRUE(sim.LoadConfigText("[unit]\nvideo = empty\n", err)) << err;
    ASSERT_TRUE(sim.Start(err)) << err;
    CSimUnit& u = sim.Unit(0);
    CTempFolder dir;
    CRemoteDownloadDlg::Owner owner;
    owner.units = {{u.Host(), u.Port()}};
    owner.strFolder = dir.Path();
    for (int viaClose = 0; viaClose < 2; ++viaClose) {
        // Lifts the stall left by the previous round; otherwise the second download would never
        // get its first records.
        u.UpdateFaults([](SimFaults& f) { f.nStallMs = 0; });
        CRemoteDownloadDlg d(owner);
        d.show();
        // An hour: the unit is held mid-stream, as a slow one would be.
        SetRange(d, QDateTime(QDate(2005, 1, 1), QTime(9, 30)), QDateTime(QDate(2005, 1, 1), QTime(10, 30)));
        d.StartButton()->click();
        // Some records must be stored before the stall, or there would be no partly filled block
        // to check.
        ASSERT_TRUE(UiWait([&] { return d.Download().RecordsStored() >= 3; }));
        u.UpdateFaults([](SimFaults& f) {
            f.strMatch = "Channel";
            f.nStallMs = -1;
        });
        // Gives the worker time to run into the stall, so that the stop has to interrupt a held
        // transfer and not one that is still flowing.
        std::this_thread::sleep_for(50ms);
        const auto t0 = std::chrono::steady_clock::now();
        if (viaClose) {
            d.close();  // the close box
            EXPECT_FALSE(d.isVisible());
        } else {
            d.StopButton()->click();
            // The status reads the same as after a complete download; only Result() tells that
            // this one was stopped.
            EXPECT_EQ(d.StatusText(), "Backup done ...");
            EXPECT_TRUE(d.StartButton()->isEnabled());
            EXPECT_FALSE(d.StopButton()->isEnabled());
        }
        // The unit is still holding the stream, so a stop that waited for more data would overrun
        // this limit.
        EXPECT_LT(std::chrono::steady_clock::now() - t0, 1500ms);
        // Checked straight after the click or close with no event loop in between: the join
        // happens inside the call.
        EXPECT_FALSE(d.IsDownloading());
        EXPECT_EQ(d.Download().Result(), DownloadEnd::Stopped);
        // The block being filled was written.
        std::vector<uint8_t> file;
        // The name carries the range asked for, not the part received. Both rounds use the same
        // name, so the record sum below matches in the second round only if the file was started
        // afresh.
        ASSERT_TRUE(ReadWholeFile(dir.File("20050101093000_20050101103000.602"), file, 16u << 20));
        // Before the stall takes hold the download may have gone on into further blocks.
        ASSERT_GE(file.size(), size_t(BLOCK_SIZE));
        // A stopped download still leaves whole blocks, the last one padded to full size.
        EXPECT_EQ(file.size() % BLOCK_SIZE, 0u);
        uint64_t records = 0;
        // Byte 12 of each block holds its record count; one byte is enough while a block has fewer
        // than 256 records. The sum over the blocks must equal what the download says it stored.
        for (size_t b = 0; b + BLOCK_SIZE <= file.size(); b += BLOCK_SIZE) records += file[b + 12];
        EXPECT_EQ(records, d.Download().RecordsStored());
    }
    // Ends the stall before the simulator stops, so that no request is still being held.
    u.UpdateFaults([](SimFaults& f) { f.nStallMs = 0; });
    sim.Stop();
}

TEST(RecordedDialogs, GrabsInBothLanguages) {
    App();
    Boxes boxes;
    for (const char* lang : {"English", "Korean"}) {
        // The language is chosen before the dialogs are built, so that they are created with its
        // texts.
        UseLanguage(lang);
        CRemoteDownloadDlg::Owner owner;
        owner.units = {{"192.168.0.20", 80}, {"192.168.0.21", 8080}};
        CRemoteDownloadDlg d(owner);
        d.show();
        GrabWindow(d, std::string("remote-download-") + lang);
        CWatermarkDlg w;
        w.show();
        // A sample line, so that the list is not empty in the picture; no proof is run.
        w.AddLine("Modified: 2005/01/01-09:30:01 channel 2");
        QApplication::processEvents();
        GrabWindow(w, std::string("watermark-") + lang);
    }
    // The language outlives this test, so English is put back for the ones that follow.
    UseLanguage("English");
}

TEST(RecordedDialogs, CommandsOpenTheDialogsOnlyForTheirPermission) {
    UiApp();
    UseLanguage("English");
    Boxes boxes;
    CWindowTestGuard guard;
    CSettingsStore settings{JoinPath(UiTestRoot(), "recorded-commands.ini")};
    CMyPellamApp app{settings, ResourceDirectory()};
    CAddressBook book;
    CAddressBookLink accounts{book};
    CMainMenu menu{accounts, nullptr};
    CRecordedDialogsLink recorded{book};
    CMainDialogHooks hooks;
    hooks.pAccounts = &accounts;
    CMyPellamDlg dlg(app, hooks);
    accounts.Attach(dlg);
    // The login is declined without a window; the session is filled in by hand for each case
    // below.
    dlg.SetLoginDialog([](CMyPellamDlg&) { return false; });
    menu.Attach(dlg);
    // Needs the menu's entry points, so it comes after the menu's own Attach and before
    // OnInitDialog.
    recorded.Attach(dlg, menu.EntryPoints());
    dlg.OnInitDialog();
    // Added after the links are attached: the download dialog has to pick the units up from the
    // book when it opens. The second gets port 80 + 1 = 81.
    for (int k = 0; k < 2; ++k) {
        UnitInfo u;
        u.address = "192.168.0." + std::to_string(20 + k);
        u.port = 80 + k;
        book.m_UnitRecArray.push_back(u);
    }

    // Runs a command and reports the modal dialog it opened (closed at once).
    auto run = [&](int id) -> std::string {
        std::string seen;
        // Queued before the command because trigger() does not return while a modal dialog is
        // open. The timer fires inside that dialog's own event loop, notes what it sees and closes
        // it; without it the test would hang.
        QTimer::singleShot(20, [&] {
            if (auto* d = qobject_cast<CRemoteDownloadDlg*>(QApplication::activeModalWidget())) {
                seen = "download " + std::to_string(d->UnitCombo()->count()) + " " +
                       d->UnitCombo()->itemText(1).toStdString();
                EXPECT_EQ(d->parentWidget(), &dlg);
                d->reject();
            } else if (auto* p = qobject_cast<CWatermarkDlg*>(QApplication::activeModalWidget())) {
                seen = "proof";
                p->reject();
            }
        });
        // Brings the action's enabled state in line with the current permission; triggering a
        // disabled action does nothing and leaves the result empty.
        dlg.Commands()->Update(id);
        if (QAction* a = dlg.Commands()->Action(id)) a->trigger();
        // Always waits the full 60 ms. When no dialog opened, the 20 ms timer is still pending,
        // and it must fire before this call returns because it refers to the local string.
        UiWait([] { return false; }, 60);
        return seen;
    };
    struct Case {
        int permission;
        const char* download;
        const char* proof;
    } cases[] = {
        {CLIENT_PERM_DOWNLOAD, "download 2 192.168.0.21:81", ""},
        {CLIENT_PERM_PRINT, "", "proof"},
        {CLIENT_PERM_PLAYFILE | CLIENT_PERM_HDD, "", ""},
    };
    for (const auto& c : cases) {
        book.m_bLoggedIn = true;
        // With the administrator flag off, the permission bits are what the commands have to go
        // by.
        book.m_bAdminLoggedIn = false;
        book.m_strUserName = "operator";
        book.m_nClientPermission = c.permission;
        // The fields above are plain data, so the link has to be told that the session changed.
        accounts.OnSessionChanged();
        EXPECT_EQ(run(ID_REMOTE_DOWNLOAD), c.download) << c.permission;
        EXPECT_EQ(run(ID_WATERMARK_PROOFER), c.proof) << c.permission;
    }
    EXPECT_TRUE(boxes.texts.empty());
}
