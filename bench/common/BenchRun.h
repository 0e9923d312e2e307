#pragma once
// Shared running of the benchmarks: repetitions interleaved at random in one
// run (so a load change on the shared machine hits every benchmark alike),
// medians, the machine's load before and after, and ratios of medians of
// benchmarks measured in that same run.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace bench {

inline std::string LoadAverage() {
    std::ifstream in("/proc/loadavg");
    std::string s;
    std::getline(in, s);
    return s.empty() ? "unknown" : s;
}

// Console output, keeping every median for the ratios.
class CMedianReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& r : runs) {
            if (r.run_type != Run::RT_Aggregate) continue;
            std::string name = r.run_name.str();
            // Looked up by the benchmark's own name, whatever its timing.
            for (const char* part : {"/real_time", "/manual_time", "/min_time:", "/iterations:"}) {
                const size_t at = name.find(part);
                if (at == std::string::npos) continue;
                const size_t end = name.find('/', at + 1);
                name.erase(at, end == std::string::npos ? std::string::npos : end - at);
            }
            if (r.aggregate_name == "median") {
                m_cpu[name] = r.GetAdjustedCPUTime();
                m_real[name] = r.GetAdjustedRealTime();
            }
        }
        ConsoleReporter::ReportRuns(runs);
    }
    bool Has(const std::string& name) const { return m_cpu.count(name) != 0; }
    double Cpu(const std::string& name) const { return m_cpu.at(name); }
    double Real(const std::string& name) const { return m_real.at(name); }

    // Prints a / b of the medians (CPU time, or wall time for work that waits
    // on other processes or the disk).
    void Ratio(const std::string& a, const std::string& b, bool bWallTime = false,
               const char* note = nullptr) const {
        if (!Has(a) || !Has(b)) return;
        const double ra = bWallTime ? Real(a) : Cpu(a), rb = bWallTime ? Real(b) : Cpu(b);
        std::printf("  %s / %s = %.3f (%s medians)%s%s\n", a.c_str(), b.c_str(), ra / rb,
                    bWallTime ? "wall" : "CPU", note ? "  " : "", note ? note : "");
    }

    // Prints how many times faster a is than b: b / a of the median times.
    void Speed(const std::string& a, const std::string& b, bool bWallTime = false) const {
        if (!Has(a) || !Has(b)) return;
        const double ra = bWallTime ? Real(a) : Cpu(a), rb = bWallTime ? Real(b) : Cpu(b);
        std::printf("  speed %s / speed %s = %.3fx (%s medians)\n", a.c_str(), b.c_str(), rb / ra,
                    bWallTime ? "wall" : "CPU");
    }

private:
    std::map<std::string, double> m_cpu, m_real;
};

// Runs the registered benchmarks; unless the caller chose otherwise, nine
// repetitions interleaved at random with only their aggregates shown.
// ratios(reporter) prints the ratios at the end.
inline int Run(int argc, char** argv, const std::function<void(const CMedianReporter&)>& ratios,
               const char* defaultMinTime = "0.1") {
    std::vector<std::string> args(argv, argv + argc);
    auto given = [&](const char* flag) {
        for (const std::string& a : args)
            if (a.rfind(flag, 0) == 0) return true;
        return false;
    };
    if (!given("--benchmark_repetitions")) args.push_back("--benchmark_repetitions=9");
    if (!given("--benchmark_enable_random_interleaving")) args.push_back("--benchmark_enable_random_interleaving=true");
    if (!given("--benchmark_display_aggregates_only")) args.push_back("--benchmark_display_aggregates_only=true");
    if (!given("--benchmark_min_time")) args.push_back(std::string("--benchmark_min_time=") + defaultMinTime);
    std::vector<char*> av;
    for (std::string& a : args) av.push_back(a.data());
    int ac = static_cast<int>(av.size());
    av.push_back(nullptr);
    benchmark::Initialize(&ac, av.data());
    std::printf("load before: %s\n", LoadAverage().c_str());
    CMedianReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    std::printf("load after: %s\n", LoadAverage().c_str());
    std::printf("ratios:\n");
    ratios(reporter);
    benchmark::Shutdown();
    return 0;
}

}  // namespace bench
