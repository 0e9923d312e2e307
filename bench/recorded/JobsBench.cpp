// The motion search against a decode-only pass over the same recgen file (the
// same records of the searched channel decoded for the detector, nothing else),
// and the AVI export, uncompressed and Motion JPEG, in frames per second.
// The jobs run on the engine's worker, so every case is timed in CPU time of
// the whole process (the machine may be shared); the ratios are printed at the end.
//   recorded_jobs_bench [--benchmark_...]
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <ctime>
#include <cstdio>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/DataFiles.h"
#include "platform/Messages.h"
#include "recorded/AviExport.h"
#include "recorded/MotionSearch.h"
#include "recorded/MultiReader.h"
#include "tests/recorded/FakeJobOwner.h"
#include "tools/recgen/MotionScene.h"
#include "video/WaveletCodec.h"

namespace {
// Times a bare decode pass, the motion search and the AVI export over generated recordings, and
// compares them by CPU time. File and ExportFile each write their recording on first use and hand
// out the same description afterwards. The benchmarks give a CBenchOwner to the engine, wait for
// its worker to end and report the CPU seconds used as manual time. RatioReporter collects those
// times by benchmark name and prints the ratios once all runs are over, so a change to a name or
// to the timing options must be matched in its lookups.
MotionSceneSpec Spec() {
    MotionSceneSpec s;
    s.nSeconds = 60;
    s.nFirstMoving = 20;
    s.nLastMoving = 24;
    return s;
}

struct BenchFile {
    std::string path;
    int64_t size = 0;
    int fields = 0;  // records of channel 0
};

const BenchFile& File() {
    // The static is initialised once, on the first call. A failed write ends the process, so
    // callers can use the path and size unchecked.
    static const BenchFile f = [] {
        BenchFile b;
        b.path = (std::filesystem::temp_directory_path() / "qdvr-bench-motion.602").string();
        std::vector<GenPlacement> where;
        std::vector<uint8_t> bytes = MakeMotionSceneBlockFile(Spec(), &where);
        if (bytes.empty() || !WriteBytes(b.path, bytes)) {
            std::fprintf(stderr, "could not write %s\n", b.path.c_str());
            std::exit(1);
        }
        b.size = int64_t(bytes.size());
        // One placement is returned for each generated record, which makes this the item count for
        // the decode pass and the search.
        b.fields = int(where.size());
        return b;
    }();
    return f;
}

class CBenchOwner : public CFakeJobOwner<> {
public:
    int DecodeField(uint8_t* f, int n, uint32_t* out, bool pal, int model, int mode) override {
        // The codec lock is held for the whole decode, so calls from the benchmark thread and from
        // an engine worker cannot overlap in the codec.
        std::lock_guard<std::mutex> lock(CodecMutex());
        return m_Codec.DecodeField(f, n, out, pal ? 1 : 0, model, mode);
    }

    CWaveletCodec m_Codec;
};

// Sums the CPU time of all threads in the process, so the worker's effort counts and time spent
// asleep does not.
double ProcessCpuSeconds() {
    timespec t{};
    ::clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
}

// Polls until the worker has finished, then calls KillThread. The 5 ms sleeps keep the CPU cost of
// waiting small next to the job being timed.
void WaitJob(MultiReader& r) {
    while (r.IsWorkerRunning()) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    r.KillThread();
}

// Blocks until a search job posts its end, so the waiting costs no CPU time.
class CEndSink : public IMessageSink {
public:
    // Registers itself as the main dialog's sink for as long as it lives. It must therefore
    // outlive any reader whose worker may still post to it.
    CEndSink() { SetMainDialogSink(this); }
    ~CEndSink() override { SetMainDialogSink(nullptr); }
    void PostMessage(uint32_t msg, uintptr_t, intptr_t) override {
        // Other messages are dropped; the count rises for the end of a search alone.
        if (msg != WM_SEARCH_ENDED) return;
        std::lock_guard<std::mutex> lock(m_cs);
        ++m_nEnded;
        m_cv.notify_all();
    }
    void WaitFor(int count) {
        // The count is never reset, so callers pass a running total. Because the condition is
        // checked before sleeping, an end posted before this call is not missed.
        std::unique_lock<std::mutex> lock(m_cs);
        m_cv.wait(lock, [&] { return m_nEnded >= count; });
    }

private:
    std::mutex m_cs;
    std::condition_variable m_cv;
    int m_nEnded = 0;
};

// Every record of channel 0 decoded for the detector, as the search does, and nothing more.
void BM_DecodeOnlyPass(benchmark::State& state) {
    // Fetched ahead of the loop so that generating the file on first use is not timed.
    const BenchFile& f = File();
    CBenchOwner owner;
    std::vector<uint8_t> block(BLOCK_SIZE), field(MAX_FIELD_SIZE);
    std::vector<uint32_t> picture(WAVELET_OUTPUT_VALUES);
    for (auto _ : state) {
        const double t0 = ProcessCpuSeconds();
        int fd = ::open(f.path.c_str(), O_RDONLY | O_CLOEXEC);
        for (int64_t off = 0; off < f.size; off += BLOCK_SIZE) {
            // A short or failed read ends the pass.
            if (::pread(fd, block.data(), BLOCK_SIZE, off) != ssize_t(BLOCK_SIZE)) break;
            WalkBlockForward(block.data(), BLOCK_SIZE, DVR_TYPE_1610, [&](const BlockRecord& r) {
                if (r.hdr.nChannel != 0) return true;
                // DecodeField takes a writable pointer, so the video is copied out and the block
                // being walked stays as it was read.
                std::copy(r.pVideo, r.pVideo + r.hdr.dwVideoSize, field.begin());
                benchmark::DoNotOptimize(
                    owner.DecodeField(field.data(), int(r.hdr.dwVideoSize), picture.data(), false, 1610, 0));
                return true;
            });
        }
        ::close(fd);
        // The time covers opening, reading and walking the file as well as decoding.
        state.SetIterationTime(ProcessCpuSeconds() - t0);
    }
    state.SetItemsProcessed(state.iterations() * f.fields);
}
BENCHMARK(BM_DecodeOnlyPass)->Unit(benchmark::kMillisecond)->UseManualTime();

// The search job over the whole file, one area over the moving square.
void BM_MotionSearch(benchmark::State& state) {
    const BenchFile& f = File();
    CBenchOwner owner;
    const MotionSceneSpec s = Spec();
    // The area starts 8 before the square's corner and ends 200 and 72 after it, so it is 208 by
    // 80 wherever the square lies. The same Spec() made the file, which keeps the area on the
    // square; the 16 shifts both vertical edges.
    owner.m_Search.areas.push_back({s.nSquareX - 8, 16 + s.nSquareY - 8, s.nSquareX + 200, 16 + s.nSquareY + 72});
    int hits = 0, ended = 0;
    CEndSink sink;
    for (auto _ : state) {
        // The engine exists already when a search starts: the file is being played.
        auto reader = std::make_unique<MultiReader>(f.path, &owner, false, 1610, f.size);
        MultiReader& r = *reader;
        const double t0 = ProcessCpuSeconds();
        // Hits would otherwise add up over the passes, and the counter is meant to show those of
        // one search.
        owner.m_Search.ClearHits();
        owner.m_Search.bSearching = true;
        r.SaveSearchStart();
        if (!r.StartMotionSearch1610(1)) {
            state.SkipWithError("search did not start");
            return;
        }
        // Waits for this pass's own end message: the third pass waits until three have been
        // counted.
        sink.WaitFor(++ended);
        // Stops the worker before the hits are read below and before the reader is destroyed at
        // the end of the pass.
        r.KillThread();
        state.SetIterationTime(ProcessCpuSeconds() - t0);
        hits = owner.m_Search.HitCount();
    }
    state.SetItemsProcessed(state.iterations() * f.fields);
    state.counters["hits"] = hits;
}
BENCHMARK(BM_MotionSearch)->Unit(benchmark::kMillisecond)->UseManualTime();

// A shorter recording for the export, whose uncompressed movie is large.
const BenchFile& ExportFile() {
    static const BenchFile f = [] {
        BenchFile b;
        b.path = (std::filesystem::temp_directory_path() / "qdvr-bench-export.602").string();
        // Starts from the same scene and changes the length alone.
        MotionSceneSpec s = Spec();
        s.nSeconds = 4;
        std::vector<GenPlacement> where;
        std::vector<uint8_t> bytes = MakeMotionSceneBlockFile(s, &where);
        if (bytes.empty() || !WriteBytes(b.path, bytes)) std::exit(1);
        b.size = int64_t(bytes.size());
        b.fields = int(where.size());
        return b;
    }();
    return f;
}

// The export of channel 0 at 640 x 480, records every half second: items are
// the frames of the movie (14 of every 15 repeat the frame before).
void BM_AviExport(benchmark::State& state) {
    const BenchFile& f = ExportFile();
    CBenchOwner owner;
    const std::string avi = (std::filesystem::temp_directory_path() / "qdvr-bench-export.avi").string();
    for (auto _ : state) {
        AviExportParams p;
        p.strSourcePath = f.path;
        p.nOutWidth = 640;
        p.nOutHeight = 480;
        p.nSrcWidth = 704;
        p.nSrcHeight = 236;
        p.strAviName = "qdvr-bench-export.avi";
        p.strAviPath = avi;
        p.nSourceSize = f.size;
        p.codec = state.range(0) ? AviCodec::MotionJpeg : AviCodec::Uncompressed;
        // The engine is built before the clock is read, so its construction stays out of the
        // result, as in the search.
        MultiReader r(p, &owner);
        const double t0 = ProcessCpuSeconds();
        if (!r.StartAviExport()) {
            state.SkipWithError("export did not start");
            return;
        }
        WaitJob(r);
        state.SetIterationTime(ProcessCpuSeconds() - t0);
    }
    std::error_code ec;
    // Each pass writes to the same path, so this is the size of the last movie, read before it is
    // deleted.
    state.counters["avi_MB"] = double(std::filesystem::file_size(avi, ec)) / 1e6;
    std::filesystem::remove(avi, ec);
    // Each step from one field to the next spans 15 frames and the last field adds one: 8 fields
    // give 15 * 7 + 1 = 106 frames.
    const int frames = 15 * (f.fields - 1) + 1;
    state.SetItemsProcessed(state.iterations() * frames);
    // This counter kind multiplies the value by the iterations before dividing by the time, so the
    // fields of a single pass are given here.
    state.counters["fields_per_s"] = benchmark::Counter(double(f.fields), benchmark::Counter::kIsIterationInvariantRate);
}
// The argument name and the fixed iteration count become part of the benchmark's name, as in
// "BM_AviExport/mjpeg:1/iterations:3". Finalize looks the times up under exactly these names.
BENCHMARK(BM_AviExport)->ArgName("mjpeg")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);

// A console reporter that also remembers the time of each run by name, so that ratios between
// benchmarks can follow the normal table.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        // Runs without iterations are left out, so a skipped benchmark gives no ratio. A repeated
        // name overwrites the earlier time.
        for (const Run& r : runs)
            if (r.iterations > 0) m_times[r.benchmark_name()] = r.GetAdjustedRealTime();
        ConsoleReporter::ReportRuns(runs);
    }
    const double* Time(const std::string& name) const {
        // The median comes first, so a run with repetitions is judged by it and not by its last
        // repetition. The suffix with manual_time is the one the library adds for UseManualTime.
        for (const char* suffix : {"/manual_time_median", "/manual_time", "_median", ""}) {
            auto it = m_times.find(name + suffix);
            if (it != m_times.end()) return &it->second;
        }
        // Null means the benchmark was filtered out or failed, and Finalize then omits the line
        // that needs it.
        return nullptr;
    }
    void Finalize() override {
        ConsoleReporter::Finalize();
        const double* d = Time("BM_DecodeOnlyPass");
        const double* m = Time("BM_MotionSearch");
        // Both cases handle the same number of fields, so the speed ratio is the inverse of the
        // time ratio: 300 ms for decoding against 400 ms for searching prints 0.750.
        if (d && m) std::printf("motion search / decode-only pass = %.3f (fields per second, CPU time)\n", *d / *m);
        const double* u = Time("BM_AviExport/mjpeg:0/iterations:3");
        const double* j = Time("BM_AviExport/mjpeg:1/iterations:3");
        const double frames = 15 * (ExportFile().fields - 1) + 1;
        // Times are in milliseconds, the unit both cases were registered with, hence the 1e3: 106
        // frames in 530 ms are 200 frames/s.
        if (u && j)
            std::printf("AVI export at 640 x 480: uncompressed %.0f frames/s, Motion JPEG %.0f frames/s, "
                        "Motion JPEG / uncompressed = %.3f (frames per second, CPU time)\n",
                        frames / (*u / 1e3), frames / (*j / 1e3), *u / *j);
    }

private:
    std::map<std::string, double> m_times;
};
}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    std::error_code ec;
    // The error_code form does not throw, so a file that cannot be removed does not end the
    // program abnormally.
    std::filesystem::remove(File().path, ec);
    std::filesystem::remove(ExportFile().path, ec);
    return 0;
}
