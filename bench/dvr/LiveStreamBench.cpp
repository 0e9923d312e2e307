// Fields per second that one stream client fetches from a simulated unit on
// loopback, beside an in-process libcurl loop on one reused handle and the
// curl program (which pays for its own start-up) over the same URLs, each
// iteration 1000 fields, interleaved in one run (bench/common/BenchRun.h).
//   build/bench/dvr/bench_dvr_live
#include <benchmark/benchmark.h>
#include <curl/curl.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <thread>

#include "bench/common/BenchRun.h"
#include "dvr/Downloader.h"
#include "tests/dvr/FakeScreen.h"
#include "tests/dvr/FakeStreamHost.h"
#include "tools/dvrsim/SimServer.h"

namespace {

// Shared by the stream client and both curl loops, so their times per iteration stand for the same
// amount of work.
constexpr int kFieldsPerIteration = 1000;

// A render thread's share of the work: taking the entries, every 5 ms.
class CQueueDrainer {
public:
    // The thread starts in the initialiser list and reads m_bRun at once, so m_bRun has to stay
    // declared ahead of m_Thread. The queue must outlive this object.
    explicit CQueueDrainer(FrameQueue& queue)
        : m_Thread([this, &queue] {
              FrameEntry e;
              while (m_bRun) {
                  {
                      // The queue is emptied in one go under its lock, which is released before
                      // the sleep so that fields can be queued meanwhile.
                      std::lock_guard<std::mutex> lock(queue.m_csFrameQueue);
                      while (queue.Take(e)) {
                      }
                  }
                  std::this_thread::sleep_for(std::chrono::milliseconds(5));
              }
          }) {}
    ~CQueueDrainer() { Stop(); }
    // Clears the flag and waits for the thread, which may first finish its 5 ms sleep. After a
    // join the thread is no longer joinable, so the destructor can call this again.
    void Stop() {
        m_bRun = false;
        if (m_Thread.joinable()) m_Thread.join();
    }

private:
    std::atomic<bool> m_bRun{true};
    std::thread m_Thread;
};

// Starts the simulator on first use and returns the same one afterwards. It is never deleted, so
// it lasts until the process ends. A failed configuration or start ends the program, as there
// would be nothing to measure.
CSimServer& Server() {
    static CSimServer* s = [] {
        auto* server = new CSimServer;
        std::string err;
        if (!server->LoadConfigText("[unit]\nname=Bench\nmodel=1610\n", err) || !server->Start(err)) {
            std::fprintf(stderr, "simulator: %s\n", err.c_str());
            std::exit(1);
        }
        return server;
    }();
    return *s;
}

// One client streams on across the iterations; an iteration only waits until the count of queued
// fields has grown by 1000. Connecting is part of the stream's life, not of each iteration.
void BM_StreamClientFields(benchmark::State& state) {
    CSimUnit& unit = Server().Unit(0);
    CFakeStreamHost host;
    CFakeScreen screen;
    FrameQueue queue;
    DownloaderUnit du;
    du.m_strName = "Bench";
    du.m_strHost = "127.0.0.1";
    du.m_nPort = unit.Port();
    du.m_nModelCode = 1610;
    CDownloader d(0, 0, du, host, queue, screen);
    CQueueDrainer render(queue);
    d.StartLive();
    uint64_t start = d.FieldsQueued();
    for (auto _ : state) {
        // Set from the current count, not from the last target, so an overshoot is not credited to
        // the next iteration: a wait that ends at 1003 gives a next target of 2003.
        uint64_t target = d.FieldsQueued() + kFieldsPerIteration;
        while (d.FieldsQueued() < target) std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    uint64_t fields = d.FieldsQueued() - start;
    // The client stops first, while the queue is still being drained.
    d.StopAndWait();
    render.Stop();
    state.SetItemsProcessed(static_cast<int64_t>(fields));
    state.counters["fields/s"] = benchmark::Counter(static_cast<double>(fields), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_StreamClientFields)->UseRealTime()->Unit(benchmark::kMillisecond);

// Sixteen slots at once, one unit each, every channel shown.
void BM_SixteenClients(benchmark::State& state) {
    // The library enters this function more than once, for its trial runs and repetitions, so the
    // sixteen units are set up only the first time.
    static CSimServer* server = [] {
        auto* s = new CSimServer;
        std::string text, err;
        // Empty-band fields: sixteen units encoding pictures would take the machine.
        for (int i = 0; i < 16; ++i) text += "[unit]\nmodel=1610\nvideo=empty\n";
        if (!s->LoadConfigText(text, err) || !s->Start(err)) {
            std::fprintf(stderr, "simulator: %s\n", err.c_str());
            std::exit(1);
        }
        return s;
    }();
    CFakeStreamHost host;
    CFakeScreen screen;
    FrameQueue queue;
    std::vector<std::unique_ptr<CDownloader>> clients;
    for (int i = 0; i < 16; ++i) {
        DownloaderUnit du;
        du.m_strHost = "127.0.0.1";
        // Slot i talks to unit i on that unit's own port.
        du.m_nPort = server->Unit(static_cast<size_t>(i)).Port();
        clients.push_back(std::make_unique<CDownloader>(0, i, du, host, queue, screen));
    }
    CQueueDrainer render(queue);
    // Adds up the clients' counters one after another while they run, so the sum is not a snapshot
    // of one instant.
    auto total = [&] {
        uint64_t n = 0;
        for (auto& c : clients) n += c->FieldsQueued();
        return n;
    };
    for (auto& c : clients) c->StartLive();
    uint64_t start = total();
    for (auto _ : state) {
        // 4000 fields are 250 a slot on average, but only the sum counts: faster slots can make up
        // for a slower one.
        uint64_t target = total() + 4000;
        while (total() < target) std::this_thread::sleep_for(std::chrono::microseconds(500));
    }
    uint64_t fields = total() - start;
    for (auto& c : clients) c->StopAndWait();
    render.Stop();
    state.SetItemsProcessed(static_cast<int64_t>(fields));
    state.counters["fields/s"] = benchmark::Counter(static_cast<double>(fields), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_SixteenClients)->UseRealTime()->Unit(benchmark::kMillisecond);

// The same requests from the curl program, one connection for all.
void BM_CurlLoop(benchmark::State& state) {
    CSimUnit& unit = Server().Unit(0);
    const int kUrls = kFieldsPerIteration;
    // The process id keeps benchmarks running at the same time from sharing a file.
    std::string config = "/tmp/dvr_bench_curl_" + std::to_string(::getpid()) + ".conf";
    {
        std::ofstream out(config);
        // The channels take turns: 1000 = 62 x 16 + 8, so channels 0 to 7 are asked 63 times and 8
        // to 15 62 times.
        for (int i = 0; i < kUrls; ++i)
            out << "url = \"http://127.0.0.1:" << unit.Port() << "/cgi-bin/live-cgi?Ch:" << (i % 16)
                << "\"\noutput = \"/dev/null\"\n";
    }
    // The proxy is switched off for all hosts, so a proxy set in the environment cannot come
    // between curl and the loopback unit.
    std::string cmd = "curl -s --noproxy '*' -K " + config;
    int64_t fields = 0;
    for (auto _ : state) {
        if (std::system(cmd.c_str()) != 0) {
            state.SkipWithError("curl failed");
            break;
        }
        fields += kUrls;
    }
    std::remove(config.c_str());
    state.SetItemsProcessed(fields);
    state.counters["fields/s"] = benchmark::Counter(static_cast<double>(fields), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_CurlLoop)->UseRealTime()->Unit(benchmark::kMillisecond);

// Returning the full size tells libcurl that the data was taken; a smaller number would fail the
// transfer. Without a callback the fields would go to stdout.
size_t Discard(char*, size_t size, size_t n, void*) {
    return size * n;
}

// The same requests through libcurl in this process, one easy handle (and so
// one connection) for all.
void BM_CurlHandleLoop(benchmark::State& state) {
    CSimUnit& unit = Server().Unit(0);
    CURL* h = curl_easy_init();
    curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, Discard);
    curl_easy_setopt(h, CURLOPT_NOPROXY, "*");
    std::vector<std::string> urls;
    for (int i = 0; i < 16; ++i)
        urls.push_back("http://127.0.0.1:" + std::to_string(unit.Port()) + "/cgi-bin/live-cgi?Ch:" + std::to_string(i));
    int64_t fields = 0;
    for (auto _ : state) {
        for (int i = 0; i < kFieldsPerIteration; ++i) {
            // Only the URL changes between requests; the handle keeps its other options and its
            // open connection.
            curl_easy_setopt(h, CURLOPT_URL, urls[static_cast<size_t>(i % 16)].c_str());
            if (curl_easy_perform(h) != CURLE_OK) {
                state.SkipWithError("request failed");
                break;
            }
        }
        fields += kFieldsPerIteration;
    }
    curl_easy_cleanup(h);
    state.SetItemsProcessed(fields);
    state.counters["fields/s"] = benchmark::Counter(static_cast<double>(fields), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_CurlHandleLoop)->UseRealTime()->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    Server();  // started before the timing
    // Compared by wall time, since the work lies in other threads and, for curl, in another
    // process. Each benchmark runs for at least 0.5 s unless the command line says otherwise.
    return bench::Run(argc, argv, [](const bench::CMedianReporter& r) {
        r.Speed("BM_StreamClientFields", "BM_CurlHandleLoop", true);
        r.Speed("BM_StreamClientFields", "BM_CurlLoop", true);
    }, "0.5");
}
