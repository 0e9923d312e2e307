// A recording opened from the window's own File/Open, played with its
// transport buttons and sliders, and a still shown alone: the grabbed cells
// show the recorded pictures of the positions asked for.
#include <QAbstractButton>
#include <QDir>
#include <QImage>
#include <QTabWidget>
#include <QTest>

#include "addressbook/AddressBook.h"
#include "app/MyPellamApp.h"
#include "app/ui/AddressBookLink.h"
#include "app/ui/ImageSlider.h"
#include "app/ui/MainMenu.h"
#include "app/ui/MyPellamDlg.h"
#include "app/ui/RecordedLink.h"
#include "platform/CommandIds.h"
#include "platform/DataFiles.h"
#include "platform/StringTable.h"
#include "tests/app/ui/UiTestEnv.h"
#include "tests/app/ui/WindowTestGuard.h"
#include "tests/common/ScopedReset.h"
#include "tests/common/UseLanguage.h"
#include "tools/recgen/RecGen.h"
#include "uikit/CommandTable.h"
#include "uikit/UiText.h"
#include "video/WaveletEncoder.h"

namespace {
// Four blocks of six records give 24 pictures numbered block * 6 + k. A seek to 50 % should
// therefore reach block 2, records 12 to 17.
constexpr int kBlocks = 4;
constexpr int kRecordsPerBlock = 6;

// The main window with the accounts, the menu and the recorded link attached.
struct RecordedWindow {
    CWindowTestGuard guard;
    CSettingsStore settings{JoinPath(UiTestRoot(), "recorded.ini")};
    CMyPellamApp app{settings, ResourceDirectory()};
    CAddressBook book;
    CAddressBookLink accounts{book};
    CMainMenu menu{accounts, nullptr};
    CRecordedLink recorded;
    CMainDialogHooks hooks;
    // Declared after the application, the book and the links because it is built from them and
    // must be gone before they are.
    std::unique_ptr<CMyPellamDlg> dlg;
    std::vector<QString> boxes;
    std::vector<std::string> chosen;

    RecordedWindow() {
        SetMessageBoxHandler([this](const QString& t, MessageIcon) { boxes.push_back(t); });
        hooks.pAccounts = &accounts;
        dlg = std::make_unique<CMyPellamDlg>(app, hooks);
        accounts.Attach(*dlg);
        dlg->SetLoginDialog([](CMyPellamDlg&) { return false; });
        menu.Attach(*dlg);
        // Takes the menu's entry points, so the menu is attached first; both come before
        // OnInitDialog.
        recorded.Attach(*dlg, menu.EntryPoints());
        recorded.SetFileChooser([this](QWidget*) { return chosen; });
        EXPECT_TRUE(dlg->OnInitDialog());
        dlg->resize(1026, 744);
        dlg->show();
        // The startup login runs from the event loop and is declined. Waiting for it here keeps it
        // from interfering with the session set by hand below.
        EXPECT_TRUE(WaitUntil([&] { return dlg->StartupLoginCount() == 1; }));
        book.m_bLoggedIn = book.m_bAdminLoggedIn = true;
        book.m_strUserName = "admin";
        // All bits set: every permission is granted.
        book.m_nClientPermission = -1;
    }
    ~RecordedWindow() {
        // The dialog is closed and deleted while the links and the book it refers to still exist.
        dlg->close();
        dlg.reset();
    }
    bool Run(int id) { return dlg->Commands()->Execute(id); }
    void Click(int id) {
        auto* b = qobject_cast<QAbstractButton*>(dlg->Control(id));
        ASSERT_NE(b, nullptr) << id;
        b->click();
    }
    // A press and release on a slider at a position of its range.
    void Slide(CImageSlider* s, int pos) {
        // PosToPixel turns the slider position into the x of the click, so the test follows the
        // same path as a user's mouse.
        const QPoint at(s->Geometry().PosToPixel(pos), s->height() / 2);
        QTest::mouseClick(s, Qt::LeftButton, {}, at);
        QApplication::processEvents();
    }
    // The centre of a cell: in the screen's off-screen picture while polling
    // (cheap), in a grab of the whole window when asked.
    QRgb CellPixel(int cell, bool grab = false) {
        CVideoScreen& screen = dlg->VideoScreen();
        const int n = CVideoScreen::CellsPerRow(screen.GetDivision());
        // Cells are numbered row by row: with 4 cells per row, cell 5 is row 1, column 1.
        const CellRect r = screen.GetCellRect(n, cell / n, cell % n);
        const QPoint centre((r.left + r.right) / 2, (r.top + r.bottom) / 2);
        if (!grab) return screen.CopyScreenImage().pixel(centre);
        QApplication::processEvents();
        // The centre is in the screen's own coordinates and has to be mapped into the window
        // before the grab is read.
        return dlg->grab().toImage().pixel(screen.mapTo(dlg.get(), centre));
    }
};

int Distance(QRgb a, QRgb b) {
    return std::abs(qRed(a) - qRed(b)) + std::abs(qGreen(a) - qGreen(b)) + std::abs(qBlue(a) - qBlue(b));
}

// The record (block * kRecordsPerBlock + k) whose decoded colour is nearest, or -1.
int NearestRecord(const std::vector<QRgb>& colours, QRgb got) {
    // A colour must be less than 24 away in total to count. The black of an empty cell is 220 away
    // from (40, 40, 140), so it gives -1 and not the nearest record.
    int best = -1, bestDistance = 24;
    for (size_t i = 0; i < colours.size(); ++i) {
        const int d = Distance(colours[i], got);
        if (d < bestDistance) {
            bestDistance = d;
            best = int(i);
        }
    }
    return best;
}

void SaveGrab(CMyPellamDlg& dlg, const std::string& name) {
    QDir grabs(QStringLiteral(QDVR_GRAB_DIR));
    grabs.mkpath(".");
    EXPECT_TRUE(dlg.grab().save(grabs.filePath(QString::fromStdString(name + ".png"))));
}
}  // namespace

TEST(RecordedEndToEnd, OpenPlaySeekPauseStepFromTheWindow) {
    UiApp();
    // Channel 0 of a type-1610 block file: each record a flat colour of its
    // own, with its time one second after the one before.
    CBlockFileBuilder builder(1610);
    std::vector<QRgb> colours;
    CWaveletCodec codec;
    std::vector<uint32_t> pic(WAVELET_OUTPUT_VALUES);
    for (int b = 0; b < kBlocks; ++b) {
        for (int k = 0; k < kRecordsPerBlock; ++k) {
            const int i = b * kRecordsPerBlock + k;
            // Red tells the record within the block and green tells the block. Record 13 is k = 1
            // of block 2: red 40 + 36 = 76, green 40 + 100 = 140, blue 140.
            const uint32_t rgb = uint32_t((40 + (i % 6) * 36) << 16 | (40 + (i / 6) * 50) << 8 | 140);
            std::vector<uint32_t> flat(720 * 243, rgb);
            GenRecord r;
            r.dwSeconds = 1136350000u + uint32_t(i);
            r.video = CWaveletEncoder::EncodeRgb(flat.data(), false, 64);
            // The codec does not return exactly the colour put in, so the expected colour is taken
            // from a decoded picture.
            ASSERT_EQ(codec.DecodeField(r.video.data(), int(r.video.size()), pic.data(), 0, 1610, 1), WAVELET_OK);
            // Row 118, column 352 of a picture 704 wide, about its middle; the mask drops the top
            // byte.
            colours.push_back(pic[118 * 704 + 352] & 0xFFFFFFu);
            ASSERT_TRUE(builder.Add(r));
        }
        builder.EndBlock();
    }
    const std::string path = JoinPath(UiTestRoot(), "transport.602");
    ASSERT_TRUE(WriteFileAtomic(path, builder.Finish()));

    RecordedWindow w;
    CMyPellamDlg& dlg = *w.dlg;
    // Playing starts over after the last record, so the slow steps below cannot run out of
    // pictures.
    dlg.m_bAutoRepeat = true;
    // Several files chosen: nothing opens.
    w.chosen = {path, path};
    ASSERT_TRUE(w.Run(ID_FILE_OPEN));
    EXPECT_EQ(dlg.Playback().Reader(), nullptr);

    // Slow enough to watch: 300 ms before each picture.
    w.dlg->TabSheet()->setCurrentIndex(2);
    w.Slide(dlg.SpeedSlider(), -3);
    EXPECT_EQ(dlg.m_nRemoteSpeed.load(), -3);
    w.chosen = {path};
    ASSERT_TRUE(w.Run(ID_TOOLBAR_OPEN));
    ASSERT_NE(dlg.Playback().Reader(), nullptr);
    EXPECT_EQ(dlg.GetViewMode(), VIEW_LOCAL_FILE);
    EXPECT_EQ(dlg.GetPlayState(), PLAY_FORWARD);
    EXPECT_TRUE(dlg.PositionSlider()->isEnabled());
    w.Click(ID_NEXT_RECORDING);
    EXPECT_EQ(dlg.GetPlayState(), PLAY_FORWARD);
    ASSERT_TRUE(WaitUntil([&] { return NearestRecord(colours, w.CellPixel(0)) >= 0; }, 10000));

    // Seek to 50 %: block 2 of 4 comes next.
    w.Slide(dlg.PositionSlider(), 50);
    // Kept outside the predicate for the failure message and as the reference for the pause check.
    int seen = -1;
    // At 300 ms a picture, block 2 lasts about 1.8 seconds, long enough for the polling to catch
    // one of its six records.
    ASSERT_TRUE(WaitUntil([&] {
        seen = NearestRecord(colours, w.CellPixel(0));
        return seen >= 2 * kRecordsPerBlock && seen < 3 * kRecordsPerBlock;
    }, 10000)) << "last seen " << seen;
    w.Click(ID_PAUSE);
    EXPECT_EQ(dlg.GetPlayState(), PLAY_PAUSED);
    // Longer than two pictures at this speed, so one already on its way can still arrive; hence
    // the allowance of two below.
    QTest::qWait(700);
    const int paused = NearestRecord(colours, w.CellPixel(0));
    EXPECT_GE(paused, 2 * kRecordsPerBlock);
    EXPECT_LE(paused, seen + 2) << "a paused recording stays on its picture";
    // A recording that was still running would have moved on by two pictures in this time.
    QTest::qWait(700);
    EXPECT_EQ(NearestRecord(colours, w.CellPixel(0)), paused);
    EXPECT_EQ(NearestRecord(colours, w.CellPixel(0, true)), paused) << "the window shows it";
    SaveGrab(dlg, "recorded-paused-English");

    // Step: play on until the next picture, pause again.
    w.Click(ID_NEXT_RECORDING);
    EXPECT_EQ(dlg.GetPlayState(), PLAY_FORWARD);
    int stepped = -1;
    ASSERT_TRUE(WaitUntil([&] { return (stepped = NearestRecord(colours, w.CellPixel(0))) != paused; }, 10000));
    w.Click(ID_PAUSE);
    // The remainder covers the repeat: after record 23 comes record 0.
    EXPECT_EQ(stepped, (paused + 1) % int(colours.size())) << "the next recorded picture";

    // Reverse, then stop: the engine stays, nothing plays.
    w.Click(ID_PREV_RECORDING);
    EXPECT_EQ(dlg.GetPlayState(), PLAY_REVERSE);
    w.Click(ID_STOP);
    EXPECT_EQ(dlg.GetPlayState(), PLAY_STOPPED);
    EXPECT_EQ(dlg.GetViewMode(), VIEW_NONE);
    EXPECT_FALSE(dlg.PositionSlider()->isEnabled());
    ASSERT_NE(dlg.Playback().Reader(), nullptr);
    EXPECT_FALSE(dlg.Playback().Reader()->IsWorkerRunning());
    EXPECT_TRUE(w.boxes.empty());
}

TEST(RecordedEndToEnd, StillShowsAloneAndATruncatedOneIsRefused) {
    UiApp();
    // Restores English however the test ends, including when an ASSERT leaves it early.
    CScopedReset language{[] { CStringTable::Current().UseEnglish(); }};
    // One flat picture in the left half of a two-channel PAL field.
    std::vector<uint32_t> flat(720 * 288, 0x00C04020u);
    const std::vector<uint8_t> field = CWaveletEncoder::EncodeRgb(flat.data(), true, 64);
    CWaveletCodec codec;
    std::vector<uint32_t> pic(WAVELET_OUTPUT_VALUES);
    ASSERT_EQ(codec.DecodeField(field.data(), int(field.size()), pic.data(), 1, 1610, 1), WAVELET_OK);
    // Row 140, column 176: the middle of the left half, which is 352 wide.
    const QRgb expected = pic[140 * 704 + 176] & 0xFFFFFFu;
    auto still = [](uint32_t flags, const std::vector<uint8_t>& f) {
        std::vector<uint8_t> bytes(4 + f.size());
        // A still begins with its flags, lowest byte first, so 0x0A010001 is stored as 01 00 01
        // 0A; the encoded field follows.
        for (int i = 0; i < 4; ++i) bytes[size_t(i)] = uint8_t(flags >> (8 * i));
        std::copy(f.begin(), f.end(), bytes.begin() + 4);
        return bytes;
    };
    const std::string good = JoinPath(UiTestRoot(), "door.601");
    const std::string cut = JoinPath(UiTestRoot(), "cut.601");
    ASSERT_TRUE(WriteFileAtomic(good, still(0x0A010001u, field)));
    // Keeps the four flag bytes but only six bytes of the field, too few to decode.
    ASSERT_TRUE(WriteFileAtomic(cut, still(0x0A010001u, std::vector<uint8_t>(field.begin(), field.begin() + 6))));

    for (std::string lang : {"English", "Korean"}) {
        SCOPED_TRACE(lang);
        UseLanguage(lang);
        // A new window for each language, so the list of boxes starts empty and exactly one is
        // expected below.
        RecordedWindow w;
        CMyPellamDlg& dlg = *w.dlg;
        w.chosen = {good};
        ASSERT_TRUE(w.Run(ID_FILE_OPEN));
        EXPECT_TRUE(w.recorded.Opener()->IsStillShown());
        EXPECT_EQ(dlg.Playback().Reader(), nullptr) << "no engine for a still";
        QApplication::processEvents();
        // The left half fills the whole screen below the strip.
        const QImage img = dlg.grab().toImage();
        const QWidget& screen = dlg.VideoScreen();
        // Skips the 16-pixel strip at the top: in a screen 516 high the middle is 16 + 250 = 266.
        const QPoint centre = screen.mapTo(&dlg, QPoint(screen.width() / 2, 16 + (screen.height() - 16) / 2));
        EXPECT_LE(Distance(img.pixel(centre), expected), 12);
        SaveGrab(dlg, "recorded-still-" + lang);

        // Closing first clears the good still, so the last check shows that the refused file put
        // nothing up.
        ASSERT_TRUE(w.Run(ID_FILE_CLOSE));
        EXPECT_FALSE(w.recorded.Opener()->IsStillShown());

        w.chosen = {cut};
        ASSERT_TRUE(w.Run(ID_FILE_OPEN));
        ASSERT_EQ(w.boxes.size(), 1u);
        // The text is looked up in the current language, so this also checks that the refusal is
        // translated.
        EXPECT_EQ(w.boxes[0], LoadText(IDS_CANNOT_DECODE_IMAGE));
        EXPECT_FALSE(w.recorded.Opener()->IsStillShown());
    }
}
