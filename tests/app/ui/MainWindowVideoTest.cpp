// The main window's own video parts together: a simulated unit's fields come in
// through a stream slot of the main dialog, its render thread decodes them with
// the dialog's decoder and draws them into the window's video screen.
#include <QImage>
#include <atomic>
#include <chrono>
#include <thread>

#include "app/MyPellamApp.h"
#include "uikit/MessageBox.h"
#include "app/ui/MyPellamDlg.h"
#include "platform/DataFiles.h"
#include "platform/ProcessGlobals.h"
#include "tests/app/ui/UiTestEnv.h"
#include "tests/app/ui/WindowTestGuard.h"
#include "tests/dvr/SimFixture.h"
#include "tools/recgen/RecGen.h"
#include "video/WaveletEncoder.h"

using namespace std::chrono_literals;

namespace {

// An empty-band field decodes to grey 130.
constexpr QRgb kDecodedGrey = 0x828282u;

struct MainWindowVideo : SimFixture {
    MainWindowVideo() {
        UiApp();
        SetMessageBoxHandler([this](const QString& t, MessageIcon i) {
            m_Boxes.push_back(t);
            m_Icons.push_back(i);
        });
    }
    CWindowTestGuard m_Guard;
    std::vector<QString> m_Boxes;
    std::vector<MessageIcon> m_Icons;
};

// Centre of a cell of the 4 x 4 grid, in the main window's coordinates.
QPoint CellCentre(CMyPellamDlg& dlg, int ch) {
    const CellRect r = dlg.VideoScreen().GetCellRect(4, ch / 4, ch % 4);
    return dlg.VideoScreen().mapTo(&dlg, QPoint((r.left + r.right) / 2, (r.top + r.bottom) / 2));
}

TEST_F(MainWindowVideo, LiveFieldsReachTheWindowPicture) {
    CSimUnit& unit = Start("[unit]\nmodel=1610\nstandard=1\ntitle.2=Door\n");
    CSettingsStore settings(JoinPath(UiTestRoot(), "video.ini"));
    CMyPellamApp app(settings, ResourceDirectory());
    auto dlg = std::make_unique<CMyPellamDlg>(app);
    ASSERT_TRUE(dlg->OnInitDialog());
    dlg->show();
    // The start-up login runs (and is cancelled: no Login dialog is set).
    ASSERT_TRUE(WaitUntil([&] { return dlg->StartupLoginCount() == 1; }));
    EXPECT_EQ(dlg->Screen()->objectName(), "screen1115");
    EXPECT_EQ(dlg->VideoScreen().GetDivision(), 16);

    // What the live connect leaves: one 16-channel unit of the live site.
    dlg->m_Model.m_nChannelCapacity = 9;
    dlg->Live().SetLiveUnit(0, LiveUnitView{true, 0xFFFF, 1610}, 0);
    dlg->Live().SetLiveUnitCount(1);
    dlg->m_nViewMode = VIEW_LIVE;
    dlg->m_bConnected = true;
    dlg->VideoScreen().InitScreen(0, 0);
    ASSERT_EQ(dlg->Live().StartCodecThread(), 1);
    EXPECT_EQ(dlg->Live().StartCodecThread(), 0) << "one render thread at a time";
    DownloaderUnit du;
    du.m_strName = "Yard unit";
    du.m_strHost = "127.0.0.1";
    du.m_nPort = unit.Port();
    du.m_nModelCode = 1610;
    du.m_nVideoStandard = 1;
    CDownloader* client = dlg->Live().OpenLiveSlot(0, 0, du);
    ASSERT_NE(client, nullptr);
    EXPECT_EQ(dlg->Live().GetDownloader(0), client);

    // Every cell of the window shows its decoded field.
    QImage img;
    int nGrey = 0;
    WaitUntil(
        [&] {
            img = dlg->grab().toImage();
            nGrey = 0;
            for (int ch = 0; ch < 16; ++ch) nGrey += (img.pixel(CellCentre(*dlg, ch)) & 0xFFFFFFu) == kDecodedGrey;
            return nGrey == 16;
        },
        15000);
    const std::string png = JoinPath(QDVR_TEST_OUTPUT_DIR, "main-window-live.png");
    EXPECT_TRUE(img.save(QString::fromStdString(png)));
    EXPECT_EQ(nGrey, 16) << png;
    EXPECT_GT(dlg->Live().CodecThread().CellsDrawn(), 16u);
    // The frame lock of the queue is the dialog's own.
    EXPECT_EQ(&dlg->Live().GetFrameQueue().m_csFrameQueue, &dlg->Live().FrameLock());

    // Closing during a live view: the render thread and the stream client
    // are stopped and joined, in bounded time, before anything is freed.
    const auto t0 = std::chrono::steady_clock::now();
    dlg->close();
    dlg->Live().KillCodecThread();
    EXPECT_EQ(dlg->GetChannelCapacity(), 16);
    dlg.reset();
    EXPECT_LT(std::chrono::steady_clock::now() - t0, 8s);
}

TEST_F(MainWindowVideo, EngineMessagesArePostedToTheWindow) {
    CSettingsStore settings(JoinPath(UiTestRoot(), "messages.ini"));
    CMyPellamApp app(settings, ResourceDirectory());
    CMyPellamDlg dlg(app);
    ASSERT_TRUE(dlg.OnInitDialog());
    ASSERT_TRUE(WaitUntil([&] { return dlg.StartupLoginCount() == 1; }));
    m_Boxes.clear();
    m_Icons.clear();

    // A worker asks and goes on at once; the box comes on the window's thread.
    IPlaybackOwner& owner = dlg.Playback();
    std::thread([&] {
        owner.ShowMessageBox(IDS_CANNOT_PLAY_MEDIA, MessageIcon::Exclamation, std::string());
        owner.ShowMessageBox(IDS_ERROR_WRITING_FILE, MessageIcon::Stop, "/tmp/%s.602");
    }).join();
    EXPECT_TRUE(m_Boxes.empty());
    ASSERT_TRUE(WaitUntil([&] { return m_Boxes.size() == 2; }));
    EXPECT_EQ(m_Boxes[0], "Can not play the media file.");
    // The file name is shown as it is, even when it looks like a format.
    EXPECT_EQ(m_Boxes[1], "Error writing to a file /tmp/%s.602.");
    EXPECT_EQ(m_Icons[1], MessageIcon::Stop);

    // The engine's slider position is kept in range; without an engine the
    // delete only resets the flags.
    owner.SetPositionSlider(140);
    EXPECT_EQ(dlg.Playback().GetPositionSlider(), 100);
    dlg.m_nPlayState = PLAY_FORWARD;
    dlg.m_bJobRunning = true;
    dlg.Playback().DeleteReader();
    EXPECT_EQ(dlg.m_nPlayState.load(), PLAY_STOPPED);
    EXPECT_FALSE(dlg.m_bJobRunning.load());
    EXPECT_EQ(dlg.Playback().Reader(), nullptr);
    dlg.close();
}

TEST_F(MainWindowVideo, RecordingPlaysIntoTheWindowAndGoesWithIt) {
    // Four channels of one block file, each a flat colour, decoded once here
    // for the colour the screen must show.
    const uint32_t colours[4] = {0x00C03020, 0x0020A040, 0x003040C0, 0x00B0B030};
    CBlockFileBuilder builder(1610);
    QRgb expected[4];
    {
        CWaveletCodec codec;
        std::vector<uint32_t> pic(WAVELET_OUTPUT_VALUES);
        for (int ch = 0; ch < 4; ++ch) {
            std::vector<uint32_t> rgb(720 * 243, colours[ch]);
            GenRecord r;
            r.nChannel = uint8_t(ch);
            r.video = CWaveletEncoder::EncodeRgb(rgb.data(), false, 64);
            ASSERT_EQ(codec.DecodeField(r.video.data(), int(r.video.size()), pic.data(), 0, 1610, 1), WAVELET_OK);
            expected[ch] = pic[118 * 704 + 352] & 0xFFFFFFu;
            ASSERT_TRUE(builder.Add(r));
        }
    }
    const std::vector<uint8_t> file = builder.Finish();
    const std::string path = JoinPath(UiTestRoot(), "four.602");
    ASSERT_TRUE(WriteFileAtomic(path, file));

    CSettingsStore settings(JoinPath(UiTestRoot(), "playback.ini"));
    CMyPellamApp app(settings, ResourceDirectory());
    auto dlg = std::make_unique<CMyPellamDlg>(app);
    ASSERT_TRUE(dlg->OnInitDialog());
    dlg->show();
    ASSERT_TRUE(WaitUntil([&] { return dlg->StartupLoginCount() == 1; }));

    // What opening a local recording leaves.
    CVideoScreen& screen = dlg->VideoScreen();
    dlg->Playback().SetReader(std::make_unique<MultiReader>(path, &dlg->Playback(), false, 1610, int64_t(file.size())));
    ASSERT_NE(dlg->Playback().Reader(), nullptr);
    dlg->m_nViewMode = VIEW_LOCAL_FILE;
    dlg->m_nPlayState = PLAY_FORWARD;
    dlg->m_bAutoRepeat = false;  // played once, then the engine stops
    screen.SetImageFormat(1610, 0);
    screen.SetDivision(4, 1);
    screen.InitPlaybackScreen(0);
    ASSERT_TRUE(dlg->Playback().Reader()->StartFile1610Playback(-1));
    ASSERT_TRUE(WaitUntil([&] { return !dlg->Playback().Reader()->IsWorkerRunning(); }, 15000));
    EXPECT_TRUE(m_Boxes.empty());

    QImage img = dlg->grab().toImage();
    const std::string png = JoinPath(QDVR_TEST_OUTPUT_DIR, "main-window-playback.png");
    EXPECT_TRUE(img.save(QString::fromStdString(png)));
    for (int ch = 0; ch < 4; ++ch) {
        const CellRect r = screen.GetCellRect(2, ch / 2, ch % 2);
        const QRgb got = img.pixel(screen.mapTo(dlg.get(), QPoint((r.left + r.right) / 2, (r.top + r.bottom) / 2)));
        EXPECT_LE(std::abs(qRed(got) - qRed(expected[ch])) + std::abs(qGreen(got) - qGreen(expected[ch])) +
                      std::abs(qBlue(got) - qBlue(expected[ch])),
                  9)
            << "channel " << ch << " in " << png;
    }

    // The engine is deleted with the dialog, before its members go.
    dlg->close();
    dlg.reset();
}

}  // namespace
