// The render path of a 64-pane live grid (4 units of 16 channels): take an
// entry, decode its field, scale it into its cell and draw title, unit name,
// label and date, on one render thread; beside it the decode alone and the
// drawing alone. 64 panes at 30 fields/s need 1920 fields/s.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <array>
#include <atomic>
#include <chrono>
#include <cstring>
#include <memory>
#include <thread>
#include <vector>

#include "tests/video/FakeRenderHost.h"
#include "tests/video/ScreenLayOut.h"
#include "video/CodecThread.h"
#include "video/PictureScaler.h"
#include "video/WaveletCodec.h"
#include "video/WaveletEncoder.h"
#include "video/ui/VideoScreen.h"

namespace {

constexpr int kUnits = 4;
constexpr int kLiveQuantiser = 2048;

class BenchSource : public FieldSource {
public:
    explicit BenchSource(int nUnit) {
        m_nSlot = nUnit;
        m_strTitlePrefix = "Camera ";
        // Each camera its own natural-looking picture, coded at a usual live
        // setting as a unit sends it.
        for (int ch = 0; ch < 16; ++ch) {
            const std::vector<uint32_t> pic = MakeWaveletTestPicture(WAVELET_PAL_HEIGHT, static_cast<uint32_t>(nUnit * 16 + ch + 1));
            m_Fields[ch] = CWaveletEncoder::EncodeRgb(pic.data(), true, kLiveQuantiser);
        }
    }
};

struct Grid {
    Grid() {
        owner.m_Units.assign(kUnits, {true, 0xFFFF, 1610});
        LayOut(screen, owner, 1920, 16 + 1064, 64);
        for (int u = 0; u < kUnits; ++u) {
            sources.push_back(std::make_unique<BenchSource>(u));
            host.m_pSlots[u] = sources.back().get();
        }
    }
    FakeScreenOwner owner;
    CVideoScreen screen;
    std::vector<std::unique_ptr<BenchSource>> sources;
    FakeRenderHost host;
    FrameQueue queue;
    CWaveletCodec codec;
};

Grid& TheGrid() {
    static Grid* g = new Grid;
    return *g;
}

void BM_DecodeOnly(benchmark::State& state) {
    Grid& g = TheGrid();
    std::vector<uint32_t> out(WAVELET_OUTPUT_VALUES);
    int i = 0;
    for (auto _ : state) {
        const auto& f = g.sources[(i / 16) % kUnits]->m_Fields[i % 16];
        std::lock_guard<std::mutex> lock(CodecMutex());
        if (g.codec.DecodeField(f.data(), static_cast<int>(f.size()), out.data(), 1, 1610, 1) != 1) {
            state.SkipWithError("decode failed");
            break;
        }
        ++i;
    }
    state.SetItemsProcessed(state.iterations());
    state.counters["fields/s"] =
        benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_DecodeOnly)->UseRealTime();

void BM_DrawOnly(benchmark::State& state) {
    Grid& g = TheGrid();
    std::vector<uint32_t> pic(WAVELET_OUTPUT_VALUES, 0x00406080);
    const RecordTime t{2024, 3, 0, 5, 7, 8, 9, 0};
    int i = 0;
    for (auto _ : state) {
        g.screen.SetImageFormat(1610, 1);
        g.screen.DrawLiveFrame((i / 16) % kUnits, i % 16, t, 0x01, "Unit", 0, 0, "Camera\r", pic.data());
        ++i;
    }
    state.counters["fields/s"] =
        benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_DrawOnly)->UseRealTime();

// The scaling alone: a decoded field into the cells of a 1920 x 1080 screen
// of n x n panes in turn (the picture part of BM_DrawOnly).
void ScaleCells(benchmark::State& state, int n) {
    std::vector<uint32_t> pic(WAVELET_OUTPUT_VALUES);
    for (size_t i = 0; i < pic.size(); ++i) pic[i] = static_cast<uint32_t>(i * 2654435761u) & 0xFFFFFFu;
    std::vector<uint32_t> screen(1920 * 1080);
    CPictureScaler scaler;
    const ScalePicture src{pic.data(), 704, 281, 704, true};
    const ScaleTarget dst{screen.data(), 1920, 1080, 1920};
    const int w = 1920 / n, h = 1064 / n;
    int i = 0;
    for (auto _ : state) {
        const int cell = i++ % (n * n);
        scaler.Scale(src, {0, 0, 684, 281}, dst, (cell % n) * w + 1, 16 + (cell / n) * h + 1, w - 2, h - 2);
        benchmark::ClobberMemory();
    }
    state.counters["cells/s"] =
        benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

void BM_ScaleCell64(benchmark::State& state) {
    ScaleCells(state, 8);
}
BENCHMARK(BM_ScaleCell64)->UseRealTime();

// A cell of a 4-pane screen, larger than the picture.
void BM_ScaleCell4(benchmark::State& state) {
    ScaleCells(state, 2);
}
BENCHMARK(BM_ScaleCell4)->UseRealTime();

// Take, decode, scale and draw, as the render thread does for every entry.
void BM_RenderPath64(benchmark::State& state) {
    Grid& g = TheGrid();
    CCodecThread render(g.host, g.queue, g.screen, MakeCodecDecoder(g.codec));
    int i = 0;
    for (auto _ : state) {
        FrameEntry e;
        {
            std::lock_guard<std::mutex> lock(g.queue.m_csFrameQueue);
            g.queue.Push((i / 16) % kUnits, i % 16);
            g.queue.Take(e);
        }
        if (render.RenderEntry(e) != 1) {
            state.SkipWithError("nothing drawn");
            break;
        }
        ++i;
    }
    state.counters["fields/s"] =
        benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_RenderPath64)->UseRealTime();

// The real render thread fed by four producer threads (one per unit), as the
// stream clients feed it: each copies its next field into the channel buffer
// and pushes the entry within one hold of the frame lock. Fields drawn per
// second of wall time, and how long a producer waited for the frame lock per
// field (mean and the slowest).
void BM_RenderThread64(benchmark::State& state) {
    Grid& g = TheGrid();
    std::vector<std::vector<std::vector<uint8_t>>> sent(kUnits);
    for (int u = 0; u < kUnits; ++u)
        for (int ch = 0; ch < 16; ++ch) sent[u].push_back(g.sources[u]->m_Fields[ch]);
    for (auto _ : state) {
        g.host.m_bConnected = true;
        CCodecThread render(g.host, g.queue, g.screen, MakeCodecDecoder(g.codec));
        render.StartCodecThread();
        std::atomic<bool> stop{false};
        std::atomic<int64_t> waitNs{0}, worstNs{0}, pushes{0};
        std::vector<std::thread> producers;
        for (int u = 0; u < kUnits; ++u)
            producers.emplace_back([&, u] {
                int ch = 0;
                while (!stop) {
                    const auto t0 = std::chrono::steady_clock::now();
                    {
                        std::lock_guard<std::mutex> lock(g.queue.m_csFrameQueue);
                        const int64_t ns = std::chrono::duration_cast<std::chrono::nanoseconds>(
                                               std::chrono::steady_clock::now() - t0)
                                               .count();
                        waitNs += ns;
                        for (int64_t w = worstNs.load(); ns > w && !worstNs.compare_exchange_weak(w, ns);) {
                        }
                        ++pushes;
                        std::vector<uint8_t>& buf = g.sources[u]->m_Fields[ch];
                        std::memcpy(buf.data(), sent[u][ch].data(), buf.size());
                        // Keep the ring fed but never full, so nothing is flushed.
                        if (g.queue.Count() < 48) g.queue.Push(u, ch);
                    }
                    ch = (ch + 1) % 16;
                    // A unit's fields arrive one reply at a time, not in a spin.
                    std::this_thread::sleep_for(std::chrono::microseconds(200));
                }
            });
        const auto t0 = std::chrono::steady_clock::now();
        std::this_thread::sleep_for(std::chrono::seconds(2));
        const uint64_t drawn = render.CellsDrawn();
        const double secs = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        stop = true;
        for (auto& p : producers) p.join();
        render.KillCodecThread();
        state.SetIterationTime(secs);
        state.counters["fields/s"] = static_cast<double>(drawn) / secs;
        state.counters["wait_us/field"] = pushes ? static_cast<double>(waitNs) / 1e3 / static_cast<double>(pushes) : 0;
        state.counters["worst_wait_us"] = static_cast<double>(worstNs) / 1e3;
    }
}
BENCHMARK(BM_RenderThread64)->UseManualTime()->Iterations(1);

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    int qargc = 1;
    char name[] = "screen_bench";
    char* qargv[] = {name, nullptr};
    QApplication app(qargc, qargv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
