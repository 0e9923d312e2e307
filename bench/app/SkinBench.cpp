// What the skin costs the video: the render thread of a 64-pane live grid (4
// units of 16 channels) fed at full rate by four producer threads, once into
// a bare screen (BM_RenderThread64, as bench/screen has it) and once into the
// screen shown alone, and once into the screen of the shown, skinned main
// window; in both the event loop runs meanwhile
// (repaint timer, panels, toolbar, tab strip). Both screens have the same
// size; each repetition draws the same number of fields, so the ratio of
// the wall-time medians is the ratio of fields per second.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDir>
#include <QEventLoop>
#include <QTemporaryDir>
#include <QTimer>
#include <atomic>
#include <chrono>
#include <cstring>
#include <memory>
#include <thread>
#include <vector>

#include "app/MyPellamApp.h"
#include "app/ui/MyPellamDlg.h"
#include "bench/common/BenchRun.h"
#include "platform/DataFiles.h"
#include "tests/video/FakeRenderHost.h"
#include "tests/video/FakeScreenOwner.h"
#include "uikit/MessageBox.h"
#include "video/CodecThread.h"
#include "video/WaveletCodec.h"
#include "video/WaveletEncoder.h"
#include "video/ui/VideoScreen.h"

namespace {

constexpr int kUnits = 4;
constexpr int kLiveQuantiser = 2048;
constexpr uint64_t kFieldsPerRun = 3000;

class BenchSource : public FieldSource {
public:
    explicit BenchSource(int nUnit) {
        m_nSlot = nUnit;
        m_strTitlePrefix = "Camera ";
        for (int ch = 0; ch < 16; ++ch) {
            const std::vector<uint32_t> pic =
                MakeWaveletTestPicture(WAVELET_PAL_HEIGHT, static_cast<uint32_t>(nUnit * 16 + ch + 1));
            m_Fields[ch] = CWaveletEncoder::EncodeRgb(pic.data(), true, kLiveQuantiser);
        }
    }
};

struct Feed {
    Feed() {
        owner.m_Units.assign(kUnits, {true, 0xFFFF, 1610});
        for (int u = 0; u < kUnits; ++u) {
            sources.push_back(std::make_unique<BenchSource>(u));
            host.m_pSlots[u] = sources.back().get();
        }
    }
    FakeScreenOwner owner;
    std::vector<std::unique_ptr<BenchSource>> sources;
    FakeRenderHost host;
    FrameQueue queue;
    CWaveletCodec codec;
};

Feed& TheFeed() {
    static Feed* f = new Feed;
    return *f;
}

struct Window {
    Window() {
        qputenv("XDG_CONFIG_HOME", QDir(dir.path()).filePath("config").toLocal8Bit());
        qputenv("XDG_DATA_HOME", QDir(dir.path()).filePath("data").toLocal8Bit());
        SetMessageBoxHandler([](const QString&, MessageIcon) {});
        CMyPellamDlg::SetStartupWaitMs(0);
        settings = std::make_unique<CSettingsStore>(QDir(dir.path()).filePath("bench.ini").toStdString());
        app = std::make_unique<CMyPellamApp>(*settings, ResourceDirectory());
        dlg = std::make_unique<CMyPellamDlg>(*app);
        dlg->OnInitDialog();
        dlg->resize(1600, 1000);
        dlg->show();
        for (int i = 0; i < 20; ++i) QApplication::processEvents();
        bare.resize(dlg->Screen()->size());
        shown.resize(dlg->Screen()->size());
        shown.show();
        for (int i = 0; i < 20; ++i) QApplication::processEvents();
    }
    QTemporaryDir dir;
    std::unique_ptr<CSettingsStore> settings;
    std::unique_ptr<CMyPellamApp> app;
    std::unique_ptr<CMyPellamDlg> dlg;
    CVideoScreen bare;   // never shown: nothing paints it
    CVideoScreen shown;  // a top-level window of its own, painted, no skin
};

Window& TheWindow() {
    static Window* w = new Window;
    return *w;
}

void Prepare(CVideoScreen& screen, Feed& f) {
    screen.SetOwnerDialog(&f.owner);
    screen.InitMemoryDC(0);
    screen.SetDivision(64, 0);
    screen.InitScreen(0, 0);
}

// Feeds the screen until kFieldsPerRun fields are drawn; the main thread
// runs the event loop when the window is in the run.
void RunFeed(benchmark::State& state, CVideoScreen& screen, bool pumpWindow) {
    Feed& g = TheFeed();
    Prepare(screen, g);
    std::vector<std::vector<std::vector<uint8_t>>> sent(kUnits);
    for (int u = 0; u < kUnits; ++u)
        for (int ch = 0; ch < 16; ++ch) sent[u].push_back(g.sources[u]->m_Fields[ch]);
    for (auto _ : state) {
        g.host.m_bConnected = true;
        CCodecThread render(g.host, g.queue, screen, MakeCodecDecoder(g.codec));
        render.StartCodecThread();
        std::atomic<bool> stop{false};
        std::vector<std::thread> producers;
        for (int u = 0; u < kUnits; ++u)
            producers.emplace_back([&, u] {
                int ch = 0;
                while (!stop) {
                    {
                        std::lock_guard<std::mutex> lock(g.queue.m_csFrameQueue);
                        std::vector<uint8_t>& buf = g.sources[u]->m_Fields[ch];
                        std::memcpy(buf.data(), sent[u][ch].data(), buf.size());
                        if (g.queue.Count() < 48) g.queue.Push(u, ch);
                    }
                    ch = (ch + 1) % 16;
                    std::this_thread::sleep_for(std::chrono::microseconds(200));
                }
            });
        const auto t0 = std::chrono::steady_clock::now();
        const uint64_t start = render.CellsDrawn();
        if (pumpWindow) {
            // The window's own event loop, idle between its events as in the program.
            QEventLoop loop;
            QTimer check;
            QObject::connect(&check, &QTimer::timeout, [&] {
                if (render.CellsDrawn() - start >= kFieldsPerRun) loop.quit();
            });
            check.start(1);
            loop.exec();
        } else {
            while (render.CellsDrawn() - start < kFieldsPerRun)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        const double secs = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        stop = true;
        for (auto& p : producers) p.join();
        render.KillCodecThread();
        state.SetIterationTime(secs);
        state.counters["fields/s"] = static_cast<double>(kFieldsPerRun) / secs;
    }
}

void BM_RenderThread64(benchmark::State& state) {
    RunFeed(state, TheWindow().bare, false);
}
BENCHMARK(BM_RenderThread64)->UseManualTime()->Iterations(1);

void BM_RenderThread64ShownScreen(benchmark::State& state) {
    RunFeed(state, TheWindow().shown, true);
}
BENCHMARK(BM_RenderThread64ShownScreen)->UseManualTime()->Iterations(1);

void BM_RenderThread64InSkinnedWindow(benchmark::State& state) {
    RunFeed(state, TheWindow().dlg->VideoScreen(), true);
}
BENCHMARK(BM_RenderThread64InSkinnedWindow)->UseManualTime()->Iterations(1);

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    int qargc = 1;
    char name[] = "skin_bench";
    char* qargv[] = {name, nullptr};
    QApplication app(qargc, qargv);
    TheWindow();
    return bench::Run(argc, argv, [](const bench::CMedianReporter& r) {
        // Bare time / window time = window fields/s / bare fields/s (at least 0.95 wanted).
        r.Ratio("BM_RenderThread64", "BM_RenderThread64InSkinnedWindow", true,
                "= skinned window fields/s over bare screen fields/s");
        r.Ratio("BM_RenderThread64ShownScreen", "BM_RenderThread64InSkinnedWindow", true,
                "= skinned window fields/s over the same screen shown alone");
        r.Ratio("BM_RenderThread64", "BM_RenderThread64ShownScreen", true,
                "= screen shown alone fields/s over bare screen fields/s");
    });
}
