// The live road end to end: a simulated unit serves fields, the stream client
// queues them, the render thread decodes and draws them into the screen.
#include <gtest/gtest.h>

#include <QApplication>
#include <array>
#include <atomic>
#include <chrono>
#include <memory>
#include <thread>

#include "tests/video/ScreenLayOut.h"
#include "dvr/Downloader.h"
#include "tests/dvr/SimFixture.h"
#include "video/CodecThread.h"
#include "video/WaveletCodec.h"
#include "video/ui/VideoScreen.h"
#include "tests/common/TestApplication.h"

using namespace std::chrono_literals;

namespace {

// The main dialog as the stream client and the render thread see it.
class Dialog : public CLiveStreamHost, public CRenderHost {
public:
    uint16_t GetViewMask(int, int) const override { return 0xFFFF; }
    uint16_t GetSaveMask(int, int) const override { return 0; }
    bool IsFetchingImages() const override { return false; }
    bool HasMainWindow() const override { return true; }
    bool IsConnected() const override { return m_bConnected.load(); }
    void ClearConnected() override { m_bConnected = false; }
    ViewMode GetViewMode() const override { return VIEW_LIVE; }
    PlayState GetPlayState() const override { return PLAY_STOPPED; }
    CRenderSource* GetStreamSlot(int n) const override { return m_pSlots[n]; }
    uint16_t GetLiveViewMask(int) const override { return 0xFFFF; }
    int GetVideoStandard() const override { return 0; }
    int GetModelCode() const override { return 1610; }
    uint16_t GetViewMask() const override { return 0xFFFF; }
    // Atomic because IsConnected and ClearConnected may be called from the client and the render
    // thread while the test runs, without a lock.
    std::atomic<bool> m_bConnected{true};
    // Plain pointers: the render thread is already running when the test fills and empties slot 0,
    // so both writes are made while holding m_csFrameQueue.
    std::array<CRenderSource*, 16> m_pSlots{};
};

bool IsGreen(QRgb c) {
    return qGreen(c) > 150 && qRed(c) < 60 && qBlue(c) < 60;
}

struct LiveRoad : SimFixture {
    LiveRoad() { App(); }
};

TEST_F(LiveRoad, ServedFieldsReachTheirCells) {
    // The status key counts from 0: status.5 belongs to the cell at row 1, column 1 (5 = 1 * 4 +
    // 1), which the label check below calls channel 6.
    CSimUnit& u = Start("[unit]\nmodel=1610\nstandard=1\ntitle.2=Door\nstatus.5=2\n");
    FakeScreenOwner owner;
    owner.m_Units = {{true, 0xFFFF, 1610}};
    CVideoScreen screen;
    LayOut(screen, owner, 800, 16 + 600, 16);

    Dialog dlg;
    FrameQueue queue;
    CWaveletCodec codec;
    // Declared after dlg, queue and codec, so it is destroyed before them even when a failed
    // assertion leaves the test early.
    CCodecThread render(dlg, queue, screen, MakeCodecDecoder(codec));
    ASSERT_EQ(render.StartCodecThread(), 1);

    DownloaderUnit du;
    du.m_strName = "Front door unit";
    du.m_strHost = "127.0.0.1";
    du.m_nPort = u.Port();
    du.m_nModelCode = 1610;
    du.m_nVideoStandard = 1;
    auto client = std::make_unique<CDownloader>(0, 0, du, dlg, queue, screen);
    {
        std::lock_guard<std::mutex> lock(queue.m_csFrameQueue);
        dlg.m_pSlots[0] = client.get();
    }
    ASSERT_EQ(client->StartLive(), 1);

    // The simulator's fields are all-empty: grey 130 once decoded.
    auto centre = [&](const QImage& img, int ch) {
        // Channel index 6 gives row 1, column 2. The alpha byte is masked off so that colours
        // compare as plain RGB.
        const CellRect r = screen.GetCellRect(4, ch / 4, ch % 4);
        return img.pixel((r.left + r.right) / 2, (r.top + r.bottom) / 2) & 0xFFFFFFu;
    };
    QImage img;
    bool bAll = false;
    // Fields arrive in their own time, so a fresh copy is polled up to 1000 times, 10 ms apart,
    // until the 16 centres are grey. img keeps the last copy for the label check and the saved
    // picture.
    for (int i = 0; i < 1000 && !bAll; ++i) {
        std::this_thread::sleep_for(10ms);
        img = screen.CopyScreenImage();
        bAll = true;
        for (int ch = 0; ch < 16; ++ch) bAll = bAll && centre(img, ch) == 0x828282u;
    }
    EXPECT_TRUE(bAll);
    const CellRect r5 = screen.GetCellRect(4, 1, 1);
    // The area searched is 43 columns by 14 rows near the cell's top left corner. A few green
    // pixels are enough, since the glyph shapes depend on the fonts installed.
    int green = 0;
    for (int y = r5.top + 15; y < r5.top + 29; ++y)
        for (int x = r5.left + 7; x < r5.left + 50; ++x) green += IsGreen(img.pixel(x, y));
    EXPECT_GT(green, 5) << "channel 6 shows its Alarm label";
    const char* dir = std::getenv("QDVR_BINARY_DIR");
    img.save(QString::fromLatin1(dir ? dir : ".") + "/screen_live_road.png");

    // Closing: stop the client, empty its slot under the frame lock, then
    // stop the render thread; all within bounded time.
    const auto t0 = std::chrono::steady_clock::now();
    client->Stop();
    client->CloseHandles();
    {
        // The render thread still runs here, so the slot has to be empty before client.reset()
        // frees the object it points to.
        std::lock_guard<std::mutex> lock(queue.m_csFrameQueue);
        dlg.m_pSlots[0] = nullptr;
    }
    client.reset();
    render.KillCodecThread();
    EXPECT_LT(std::chrono::steady_clock::now() - t0, 10s);
    // Sixteen draws would fill each cell once, so a higher count means that at least one cell was
    // drawn again.
    EXPECT_GT(render.CellsDrawn(), 16u);
}

}  // namespace
