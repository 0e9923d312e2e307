// The whole live road at the demo's load: four simulated 16-channel units
// paced to about 30 fields/s a channel (1920 fields/s in all), served by the
// dvrsim program, connected as one site through the live connection
// controller, streamed by the stream clients, decoded by the render thread
// and drawn into an offscreen video screen. Reports fields drawn against
// fields served, the time from a reply's end on its stream thread to its
// cell being drawn (p50, p99), and the CPU of the client and the simulator.
//   QT_QPA_PLATFORM=offscreen build/bench/live/bench_live_road
#include <benchmark/benchmark.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QApplication>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <sstream>
#include <thread>
#include <vector>

#include "dvr/LiveConnect.h"
#include "platform/Settings.h"
#include "video/WaveletCodec.h"
#include "video/ui/VideoScreen.h"

namespace {
using Clock = std::chrono::steady_clock;
constexpr int kUnits = 4;
// Unit i listens on kBasePort + i, here 18690 to 18693. The simulator's configuration and the
// address book both derive their ports from it, so these must be free.
constexpr int kBasePort = 18690;

// CPU time a process has used so far, user and system, from its /proc stat line; 0 when that
// cannot be read. The values are clock ticks: 250 ticks at 100 a second give 2.5 s.
double ProcessCpuSeconds(pid_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    std::string s((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The program name stands in parentheses and may itself hold blanks or parentheses, so the
    // fields are counted from the last closing one.
    size_t p = s.rfind(')');
    if (p == std::string::npos) return 0;
    std::istringstream rest(s.substr(p + 2));
    std::string f;
    long long utime = 0, stime = 0;
    // The first word after the name is field 3; fields 14 and 15 are the user and system ticks.
    for (int i = 3; i <= 15 && rest >> f; ++i) {
        if (i == 14) utime = std::stoll(f);
        if (i == 15) stime = std::stoll(f);
    }
    return double(utime + stime) / double(sysconf(_SC_CLK_TCK));
}

// Covers all threads of this process, stream and render threads included, but not the running
// simulator, which is measured through ProcessCpuSeconds.
double SelfCpuSeconds() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return double(u.ru_utime.tv_sec + u.ru_stime.tv_sec) + double(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

// The screen, noting when each cell is drawn.
class CTimedScreen : public CVideoScreen {
public:
    void DrawLiveFrame(int nSlot, int nChannel, const RecordTime& time, int nStatus, const std::string& strUnitName,
                       int bDual, int bRight, const std::string& strTitle, const uint32_t* pPicture) override {
        // Drawn before the clock is read, so the latency includes the drawing itself. The lock is
        // taken only afterwards, so stream threads do not wait for a draw.
        CVideoScreen::DrawLiveFrame(nSlot, nChannel, time, nStatus, strUnitName, bDual, bRight, strTitle, pPicture);
        const auto now = Clock::now();
        std::lock_guard<std::mutex> lock(m_cs);
        if (nSlot < 0 || nSlot >= kUnits || nChannel < 0 || nChannel > 15) return;
        auto& t = m_Replied[size_t(nSlot * 16 + nChannel)];
        // A zero time means no reply has been noted since the cell's last draw. Such a draw is
        // counted but gives no latency.
        if (t.time_since_epoch().count() != 0) {
            m_Latency.push_back(std::chrono::duration<double, std::milli>(now - t).count());
            // Cleared so that one reply gives at most one sample.
            t = {};
        }
        ++m_nDrawn;
        ++m_CellDraws[size_t(nSlot * 16 + nChannel)];
    }
    // The end of a reply on its stream thread (after its field was queued).
    void Replied(int nSlot, int nChannel) {
        // Called on the stream threads while the render thread draws. A second reply before the
        // draw overwrites the first, so the latency runs from the newest reply; both count as
        // served.
        std::lock_guard<std::mutex> lock(m_cs);
        if (nSlot >= 0 && nSlot < kUnits && nChannel >= 0 && nChannel < 16)
            m_Replied[size_t(nSlot * 16 + nChannel)] = Clock::now();
        ++m_nServed;
    }
    // Guards all the members below, which the stream threads, the render thread and the
    // benchmark's own thread share.
    std::mutex m_cs;
    // One entry a cell, at slot x 16 + channel: slot 2, channel 5 is entry 37 of 64.
    std::vector<Clock::time_point> m_Replied = std::vector<Clock::time_point>(kUnits * 16);
    std::vector<double> m_Latency;
    std::vector<uint64_t> m_CellDraws = std::vector<uint64_t>(kUnits * 16);
    uint64_t m_nDrawn = 0, m_nServed = 0;
};

// Every channel saved, so the stream thread reports each reply's end.
class CReplyProbe : public ILiveClipSink {
public:
    // Writes nothing to disk: clips are accepted and their fields only passed on as reply times,
    // so saving adds little to the measured CPU.
    explicit CReplyProbe(CTimedScreen& s) : m_Screen(s) {}
    bool OpenClip(int, int, int, const std::string&) override { return true; }
    void WriteClipField(int nSlot, int nChannel, int, const uint8_t*, uint32_t, uint8_t, const RecordTime&) override {
        m_Screen.Replied(nSlot, nChannel);
    }
    void CloseClip(int) override {}
    CTimedScreen& m_Screen;
};

// Passes the screen calls on to the video screen and answers a login question with a refusal, so
// the run never stops to wait for a user.
struct NoDialogs : ILiveConnectView {
    CVideoScreen& screen;
    explicit NoDialogs(CVideoScreen& s) : screen(s) {}
    void SetDivision(int n) override { screen.SetDivision(n, 1); }
    void InitScreen(int u, int c) override { screen.InitScreen(u, c); }
    void RefreshScreen() override { screen.RefreshScreen(); }
    bool AskUnitLogin(const std::string&, std::string&, std::string&) override { return false; }
    void ShowUnitMessage(uint32_t, const std::string&) override {}
};

// Starts the simulator as a child process, builds a site of its four units, connects it, and
// compares counters read before and after a five-second window. The simulator being a separate
// process lets its CPU be told apart from the client's.
void BM_LiveRoad64(benchmark::State& st) {
    const std::string dir = "/tmp/qdvr-bench-live-" + std::to_string(getpid());
    std::filesystem::create_directories(dir);
    const std::string config = dir + "/units.conf";
    {
        std::ofstream f(config);
        // 16 channels x 30 fields/s = one field each 2 ms per unit.
        for (int i = 0; i < kUnits; ++i)
            f << "[unit]\nname = Tower " << i << "\nport = " << kBasePort + i << "\nfield_interval_ms = 2\n";
    }
    pid_t sim = fork();
    if (sim == 0) {
        freopen("/dev/null", "w", stdout);
        execl(QDVR_DVRSIM_PATH, "dvrsim", "--config", config.c_str(), static_cast<char*>(nullptr));
        // Reached only when the program could not be started. _exit leaves without running the
        // parent's exit handlers or flushing its copied buffers.
        _exit(127);
    }
    // Time for the simulator to open its ports before the client connects.
    std::this_thread::sleep_for(std::chrono::milliseconds(500));

    CSettingsStore settings(dir + "/s.ini");
    CAddressBook book(dir, settings);
    book.m_strUserName = "admin";
    ConnSite site;
    site.name = "Tower";
    for (int i = 0; i < kUnits; ++i) {
        UnitInfo info;
        info.address = "127.0.0.1";
        info.port = kBasePort + i;
        info.unitId = "admin";
        info.unitPassword = "1234";
        // Each unit is entered twice, with the same host and port: here with its login, and below
        // as a member of the site.
        book.m_UnitRecArray.push_back(info);
        ConnUnit u;
        u.name = "Tower " + std::to_string(i);
        u.host = "127.0.0.1";
        u.port = kBasePort + i;
        // Sixteen set bits, one for each channel, so that CReplyProbe hears of all of them.
        u.saveMask = 0xFFFF;
        site.units.push_back(u);
    }
    book.m_ConnSiteArray.push_back(site);

    CMainDialogState state;
    state.m_bHasWindow = true;
    CTimedScreen screen;
    screen.resize(1280, 976);
    CWaveletCodec codec;
    CLiveSlots live(state, screen, MakeCodecDecoder(codec));
    CReplyProbe probe(screen);
    live.SetClipSink(&probe);
    NoDialogs view(screen);
    CLiveConnect connect(state, live, book, view);
    // Answers the screen's questions from the live state and slots. Focus and date type are fixed
    // and selections ignored, as nobody operates this screen.
    struct Owner : CScreenOwner {
        CMainDialogState& s;
        CLiveSlots& l;
        Owner(CMainDialogState& s_, CLiveSlots& l_) : s(s_), l(l_) {}
        bool HasMainWindow() const override { return true; }
        ViewMode GetViewMode() const override { return s.GetViewMode(); }
        PlayState GetPlayState() const override { return s.GetPlayState(); }
        bool IsConnected() const override { return s.IsConnected(); }
        bool IsFetchingImages() const override { return false; }
        uint16_t GetViewMask() const override { return s.GetViewMask(); }
        int GetModelCode() const override { return s.GetModelCode(); }
        int GetDateType() const override { return 0; }
        int GetChannelCapacity() const override { return s.GetChannelCapacity(); }
        int GetFocusUnit() const override { return 0; }
        int GetFocusChannel() const override { return 0; }
        void SetFocus(int, int) override {}
        void SetSelectedUnit(int) override {}
        void SetSelectedChannel(int) override {}
        int GetLiveUnitCount() const override { return l.GetLiveUnitCount(); }
        LiveUnitView GetLiveUnit(int u) const override { return l.GetLiveUnit(u); }
    } owner(state, live);
    screen.SetOwnerDialog(&owner);
    screen.InitMemoryDC(0);

    for (auto _ : st) {
        connect.ConnectSiteLive(0, false);
        std::this_thread::sleep_for(std::chrono::seconds(1));  // settle
        {
            // Drops what was counted while connecting, so the figures cover only the steady
            // stream. Reply times already noted stay, and a field on its way is still timed.
            std::lock_guard<std::mutex> lock(screen.m_cs);
            screen.m_Latency.clear();
            std::fill(screen.m_CellDraws.begin(), screen.m_CellDraws.end(), 0);
            screen.m_nDrawn = screen.m_nServed = 0;
        }
        auto queueCounts = [&] {
            // The queue's counters are read under the frame lock because the stream and render
            // threads are still running.
            std::lock_guard<std::mutex> lock(live.FrameLock());
            return std::pair<uint64_t, uint64_t>(live.GetFrameQueue().Merged(), live.GetFrameQueue().Dropped());
        };
        // These counters run on from the start of the connection, so only their difference over
        // the window is reported.
        const auto q0 = queueCounts();
        const uint64_t decoded0 = live.CodecThread().FieldsDecoded();
        const double cpu0 = SelfCpuSeconds(), sim0 = ProcessCpuSeconds(sim);
        const auto t0 = Clock::now();
        std::this_thread::sleep_for(std::chrono::seconds(5));
        // Measured rather than taken as 5 s, as a sleep can last longer than asked.
        const double secs = std::chrono::duration<double>(Clock::now() - t0).count();
        const double cpu = SelfCpuSeconds() - cpu0, simCpu = ProcessCpuSeconds(sim) - sim0;
        const auto q1 = queueCounts();
        const uint64_t decoded = live.CodecThread().FieldsDecoded() - decoded0;
        std::vector<double> lat;
        uint64_t drawn, served, fewest;
        {
            // Copied under the lock and sorted later, so the render thread is held up only
            // briefly.
            std::lock_guard<std::mutex> lock(screen.m_cs);
            lat = screen.m_Latency;
            fewest = *std::min_element(screen.m_CellDraws.begin(), screen.m_CellDraws.end());
            drawn = screen.m_nDrawn;
            served = screen.m_nServed;
        }
        // Closed after the last reading, so the shutdown does not enter the figures.
        connect.CloseAllLiveStreams();
        std::sort(lat.begin(), lat.end());
        // Picks from the sorted list by a rounded-down index: with 9600 samples p99 is entry 9503
        // (0.99 x 9599 = 9503.01). No samples give 0.
        auto pct = [&](double p) { return lat.empty() ? 0.0 : lat[size_t(p * double(lat.size() - 1))]; };
        const double rate = double(served) / secs;
        st.counters["served_per_s"] = rate;
        st.counters["drawn_over_served"] = served ? double(drawn) / double(served) : 0;
        st.counters["latency_p50_ms"] = pct(0.50);
        st.counters["latency_p99_ms"] = pct(0.99);
        // Cores used for each 1000 fields/s: 2.5 CPU seconds in 5 s are 0.5 cores, and at 1920
        // fields/s that gives 0.5 / 1.92 = 0.26.
        st.counters["client_cpu_per_1000_fields_s"] = rate > 0 ? (cpu / secs) / (rate / 1000.0) : 0;
        st.counters["client_cores"] = cpu / secs;
        st.counters["sim_cores"] = simCpu / secs;
        // Where undrawn fields went: replaced in their buffer before the render
        // thread came to them, or given up to a full queue.
        st.counters["merged_over_served"] = served ? double(q1.first - q0.first) / double(served) : 0;
        st.counters["dropped_over_served"] = served ? double(q1.second - q0.second) / double(served) : 0;
        // A starved cell shows here (each cell is served about 30 a second).
        st.counters["fewest_cell_draws_per_s"] = double(fewest) / secs;
        // Set beside drawn_over_served, this tells fields lost before decoding from those decoded
        // but not drawn.
        st.counters["decoded_over_served"] = served ? double(decoded) / double(served) : 0;
    }
    kill(sim, SIGTERM);
    // Waits for the simulator to end, which also clears its process entry, before its directory is
    // removed.
    waitpid(sim, nullptr, 0);
    std::filesystem::remove_all(dir);
}
// One iteration is enough, as it holds its own five-second window; a further one would overwrite
// the counters. Wall time is used because this thread mostly sleeps.
BENCHMARK(BM_LiveRoad64)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();
}  // namespace

int main(int argc, char** argv) {
    // Must exist before the benchmark creates its screen, as Qt allows no widget without it.
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
