// The disk scan, the log analysis and the log conversion of a 1 GiB sparse
// disk image, against cat of the same image (page cache warm for all). The
// image is made in the temporary folder and removed at the end.
//   disk_bench [--benchmark_...]
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "recorded/DiskConvert.h"
#include "recorded/DiskLog.h"
#include "recorded/HddIndex.h"
#include "recorded/HddReader.h"
#include "tools/recgen/RawDiskImage.h"

namespace {
// Builds a sparse disk image holding one large log, then times the operations on it. MakeImage
// leaves the folder, the image path and an opened disk in the three globals below, so it has to
// succeed before a benchmark runs. The scan works from the image path, the analysis and the
// conversion from the shared disk, and the two cat cases give the speed to compare with. The
// conversion and the copying cat write into the same folder, which main removes after releasing
// the disk.
constexpr uint64_t kImageBytes = 1ull << 30;
// One log over the whole data area; every 16th block holds records.
const uint64_t kLogBlocks = (kImageBytes / 512 - DATA_AREA_SECTOR) / SECTORS_PER_BLOCK;

std::string g_strDir;
std::string g_strImage;
std::shared_ptr<HddReader> g_pDisk;

// Stands in for the codec: the answer depends on the length and first byte alone, and no picture
// is written. The length is tested first, so an empty field is not read.
int FakeDecode(uint8_t* field, int bytes, uint32_t*, bool, int) {
    return bytes >= 8 && field[0] == 0xFF ? 1 : 6;
}

bool MakeImage() {
    // mkdtemp writes the final name over the X's, so this must be a writable array. g_strDir is
    // set after it succeeds, which lets main tell by an empty string that there is no folder to
    // remove.
    char tmpl[] = "/tmp/qdvr-disk-bench-XXXXXX";
    if (!::mkdtemp(tmpl)) return false;
    g_strDir = tmpl;
    g_strImage = g_strDir + "/disk.img";
    CRawDiskImageBuilder img(g_strImage, kImageBytes);
    std::vector<GenRecord> records;
    for (int k = 0; k < 15; ++k) {
        GenRecord r;
        r.nChannel = uint8_t(k % 16);
        // Channels 0, 4, 8 and 12 get the next channel as partner and status 0x11; the rest get -1
        // and status 1.
        r.nPartner = k % 4 == 0 ? (k + 1) % 16 : -1;
        r.wStatus = k % 4 == 0 ? 0x11 : 1;
        r.video = MakeEmptyBandField(uint32_t(k + 1));
        r.video.resize(8000, 0x5A);
        records.push_back(std::move(r));
    }
    for (uint64_t b = 0; b < kLogBlocks; b += 16) {
        // The 15 records of a block share one time, which follows the block index: block 32 is
        // stamped 1136350032. The log entry's end time therefore lies past the last record.
        for (auto& r : records) r.dwSeconds = 1136350000u + uint32_t(b);
        img.WriteBlock(DATA_AREA_SECTOR + b * SECTORS_PER_BLOCK, records);
    }
    img.AddLogEntry({1136350000u, 1136350000u + uint32_t(kLogBlocks), DATA_AREA_SECTOR,
                     DATA_AREA_SECTOR + kLogBlocks * SECTORS_PER_BLOCK});
    // The image has to be finished before it is probed, since the probe reads it back by path.
    if (!img.Finish()) return false;
    g_pDisk = ProbeDvrDisk(g_strImage, FakeDecode, nullptr);
    return g_pDisk != nullptr;
}

void SetBytes(benchmark::State& state, uint64_t bytes) {
    state.SetBytesProcessed(int64_t(state.iterations() * bytes));
}

void BM_CatToNull(benchmark::State& state) {
    const std::string cmd = "cat '" + g_strImage + "' > /dev/null";
    for (auto _ : state)
        if (std::system(cmd.c_str()) != 0) state.SkipWithError("cat failed");
    SetBytes(state, kImageBytes);
}

void BM_CatToFile(benchmark::State& state) {
    const std::string out = g_strDir + "/cat.out";
    const std::string cmd = "cat '" + g_strImage + "' > '" + out + "'";
    for (auto _ : state) {
        if (std::system(cmd.c_str()) != 0) state.SkipWithError("cat failed");
        state.PauseTiming();
        // Removed with the clock stopped, so each pass creates a new file and the deletion is not
        // timed.
        std::filesystem::remove(out);
        state.ResumeTiming();
    }
    SetBytes(state, kImageBytes);
}

void BM_ScanDisk(benchmark::State& state) {
    CDvrDiskSet disks;
    for (auto _ : state)
        if (!ScanDvrDisks({g_strImage}, FakeDecode, disks)) state.SkipWithError("scan refused the image");
}

void BM_AnalyseLog(benchmark::State& state) {
    for (auto _ : state) {
        // A new index for each pass, so no pass finds the results of the one before.
        CHddIndex index;
        AnalyseDiskLogs({g_pDisk}, 1, index, {}, nullptr);
        benchmark::DoNotOptimize(index.DiskCount());
    }
    // Counts the whole log at 131072 bytes a block, including the 15 of every 16 blocks that hold
    // no records.
    SetBytes(state, kLogBlocks * 131072);
}

void BM_ConvertLog(benchmark::State& state) {
    for (auto _ : state) {
        DiskConvertResult r = ConvertHddToFile(*g_pDisk, 0, 0, g_strDir, {});
        if (r.nStatus != DiskConvertResult::Done) state.SkipWithError(r.strError.c_str());
        state.PauseTiming();
        std::filesystem::remove(r.strPath);
        state.ResumeTiming();
    }
    SetBytes(state, kLogBlocks * 131072);
}
}  // namespace

// Wall time is needed here: cat runs in a child process, whose work does not show in this
// process's own CPU time.
BENCHMARK(BM_CatToNull)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2);
BENCHMARK(BM_CatToFile)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2);
BENCHMARK(BM_ScanDisk)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_AnalyseLog)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2);
BENCHMARK(BM_ConvertLog)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2);

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (!MakeImage()) {
        std::fprintf(stderr, "could not make the disk image in /tmp\n");
        if (!g_strDir.empty()) std::filesystem::remove_all(g_strDir);
        return 1;
    }
    // Warm the page cache for every contender.
    std::system(("cat '" + g_strImage + "' > /dev/null").c_str());
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // Drops the global reference to the disk before the folder with its image is deleted.
    g_pDisk.reset();
    std::error_code ec;
    std::filesystem::remove_all(g_strDir, ec);
    return 0;
}
