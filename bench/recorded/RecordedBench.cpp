// Block scanning against cat and a plain pread loop, and the integrity value
// against a plain read of the same bytes, over one generated 256 MiB block
// file, interleaved in one run (bench/common/BenchRun.h).
//   recorded_bench [--benchmark_...]      (QDVR_BENCH_FILE: where to put the file)
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "bench/common/BenchRun.h"
#include "recorded/AlignedBlock.h"
#include "recorded/RecordFormat.h"
#include "recorded/WatermarkValue.h"
#include "tools/recgen/RecGen.h"

namespace {
constexpr int64_t FILE_BYTES = 256ll << 20;

const std::string& BenchFile() {
    static std::string path = [] {
        const char* env = std::getenv("QDVR_BENCH_FILE");
        std::string p = env && *env ? env : (std::filesystem::temp_directory_path() / "qdvr-bench-256m.602").string();
        std::error_code ec;
        if (std::filesystem::file_size(p, ec) == uint64_t(FILE_BYTES)) return p;
        FILE* f = std::fopen(p.c_str(), "wb");
        if (!f) {
            std::perror(p.c_str());
            std::exit(1);
        }
        CBlockFileBuilder b(DVR_TYPE_1610, f);
        // Fields of about 8 KB, 16 channels, some audio: 15 records a block.
        std::vector<uint8_t> audio(400, 0x80);
        uint32_t id = 1;
        for (int64_t blk = 0; blk < FILE_BYTES / BLOCK_SIZE; ++blk) {
            for (int k = 0; k < 15; ++k) {
                GenRecord r;
                r.nChannel = uint8_t(id % 16);
                r.video = MakeEmptyBandField(id++);
                r.video.resize(8000, 0x5A);
                r.audio = audio;
                b.Add(r);
            }
            b.EndBlock();
        }
        b.Finish();
        if (std::fclose(f) != 0 || b.Failed()) {
            std::fprintf(stderr, "could not write %s\n", p.c_str());
            std::exit(1);
        }
        return p;
    }();
    return path;
}

// Reads every block into buf and walks every record, as playback does,
// without decoding.
template <class Buffer>
void ScanBlocks(benchmark::State& state, Buffer& block, bool bWalk) {
    const std::string& path = BenchFile();
    int64_t records = 0;
    for (auto _ : state) {
        int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0) {
            state.SkipWithError("open failed");
            return;
        }
        ::posix_fadvise(fd, 0, 0, POSIX_FADV_SEQUENTIAL);
        for (int64_t off = 0; off < FILE_BYTES; off += BLOCK_SIZE) {
            ssize_t n = ::pread(fd, block.data(), BLOCK_SIZE, off);
            if (n <= 0) break;
            if (bWalk)
                records += WalkBlockForward(block.data(), size_t(n), DVR_TYPE_1610, [](const BlockRecord& r) {
                    benchmark::DoNotOptimize(r.pVideo);
                    return true;
                });
            else
                benchmark::DoNotOptimize(block.data()[n - 1]);
        }
        ::close(fd);
    }
    state.SetBytesProcessed(state.iterations() * FILE_BYTES);
    state.counters["page_offset"] = double(reinterpret_cast<uintptr_t>(block.data()) % 4096);
    if (bWalk) state.counters["records"] = benchmark::Counter(double(records), benchmark::Counter::kAvgIterations);
}

// Into a page-aligned block, as the playback engine reads.
void BM_BlockScan(benchmark::State& state) {
    CAlignedBlock block(BLOCK_SIZE);
    ScanBlocks(state, block, true);
}
BENCHMARK(BM_BlockScan)->Unit(benchmark::kMillisecond)->UseRealTime();

// Into a heap vector, as the engine read before.
void BM_BlockScanHeapBuffer(benchmark::State& state) {
    std::vector<uint8_t> block(BLOCK_SIZE);
    ScanBlocks(state, block, true);
}
BENCHMARK(BM_BlockScanHeapBuffer)->Unit(benchmark::kMillisecond)->UseRealTime();

// The reads alone: a plain pread loop into the aligned block.
void BM_PreadLoop(benchmark::State& state) {
    CAlignedBlock block(BLOCK_SIZE);
    ScanBlocks(state, block, false);
}
BENCHMARK(BM_PreadLoop)->Unit(benchmark::kMillisecond)->UseRealTime();

// The same file through `cat FILE > /dev/null` (a process start included).
void BM_Cat(benchmark::State& state) {
    const std::string cmd = "cat '" + BenchFile() + "' > /dev/null";
    for (auto _ : state) {
        if (std::system(cmd.c_str()) != 0) {
            state.SkipWithError("cat failed");
            return;
        }
    }
    state.SetBytesProcessed(state.iterations() * FILE_BYTES);
}
BENCHMARK(BM_Cat)->Unit(benchmark::kMillisecond)->UseRealTime();

const uint8_t* MappedFile() {
    static const uint8_t* s_pData = [] {
        const uint8_t* p = nullptr;
        int fd = ::open(BenchFile().c_str(), O_RDONLY | O_CLOEXEC);
        if (fd >= 0) {
            void* m = ::mmap(nullptr, size_t(FILE_BYTES), PROT_READ, MAP_PRIVATE | MAP_POPULATE, fd, 0);
            if (m != MAP_FAILED) p = static_cast<const uint8_t*>(m);
            ::close(fd);
        }
        return p;
    }();
    return s_pData;
}

// The integrity value of every block: the running CRC and the nibble expansion.
void BM_IntegrityValue(benchmark::State& state) {
    const uint8_t* data = MappedFile();
    if (!data) {
        state.SkipWithError("mmap failed");
        return;
    }
    for (auto _ : state) {
        uint64_t acc = 0;
        for (int64_t off = 0; off < FILE_BYTES; off += BLOCK_SIZE)
            acc ^= ExpandNibbles(Crc32Update(data + off, BLOCK_SIZE, true));
        benchmark::DoNotOptimize(acc);
    }
    state.SetBytesProcessed(state.iterations() * FILE_BYTES);
}
BENCHMARK(BM_IntegrityValue)->Unit(benchmark::kMillisecond)->UseRealTime();

// A plain read of the same bytes: every 64-bit word of each block summed.
void BM_PlainRead(benchmark::State& state) {
    const uint8_t* data = MappedFile();
    if (!data) {
        state.SkipWithError("mmap failed");
        return;
    }
    for (auto _ : state) {
        uint64_t acc = 0;
        for (int64_t off = 0; off < FILE_BYTES; off += BLOCK_SIZE) {
            uint64_t sum = 0;
            for (size_t k = 0; k < BLOCK_SIZE; k += 8) {
                uint64_t v;
                std::memcpy(&v, data + off + int64_t(k), 8);
                sum += v;
            }
            acc ^= sum;
        }
        benchmark::DoNotOptimize(acc);
    }
    state.SetBytesProcessed(state.iterations() * FILE_BYTES);
}
BENCHMARK(BM_PlainRead)->Unit(benchmark::kMillisecond)->UseRealTime();
}  // namespace

int main(int argc, char** argv) {
    BenchFile();  // made before the timing starts
    return bench::Run(
        argc, argv,
        [](const bench::CMedianReporter& r) {
            r.Speed("BM_BlockScan", "BM_Cat", true);
            r.Speed("BM_BlockScanHeapBuffer", "BM_Cat", true);
            r.Speed("BM_BlockScan", "BM_PreadLoop", true);
            r.Speed("BM_BlockScan", "BM_BlockScanHeapBuffer", true);
            r.Speed("BM_IntegrityValue", "BM_PlainRead", true);
        },
        "0.2");
}
