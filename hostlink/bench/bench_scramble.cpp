// brouille / debrouille on full message buffers, against memcpy of the same buffer.
#include "hostlink/frames.h"
#include "hostlink/scramble.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

using namespace hostlink;

namespace {

void BM_memcpy(benchmark::State& state)
{
    std::vector<uint8_t> src(kMessageCapacity, 0x5A), dst(kMessageCapacity);
    for (auto _ : state) {
        std::memcpy(dst.data(), src.data(), src.size());
        benchmark::DoNotOptimize(dst.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * kMessageCapacity);
}

void BM_brouille(benchmark::State& state)
{
    std::vector<uint8_t> buf(kMessageCapacity, 0x5A);
    ScrambleParams p{17, 91, uint8_t(state.range(0)), uint8_t(state.range(1))};
    for (auto _ : state) {
        brouilleWith(buf.data(), buf.size(), p);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * kMessageCapacity);
}

void BM_debrouille(benchmark::State& state)
{
    std::vector<uint8_t> buf(kMessageCapacity, 0x5A);
    for (auto _ : state) {
        debrouille(buf.data(), buf.size(), 17, 91, int8_t(state.range(0)), int8_t(state.range(1)));
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * kMessageCapacity);
}

// Period and mode: the shortest and longest periods, each mode.
void modes(benchmark::internal::Benchmark* b)
{
    for (int mode = 1; mode <= 3; ++mode)
        for (int period : {1, 7, 20})
            b->Args({period, mode});
}

BENCHMARK(BM_memcpy);
BENCHMARK(BM_brouille)->Apply(modes);
BENCHMARK(BM_debrouille)->Apply(modes);

// Prints MB/s and the ratio to memcpy after the usual table.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& r : runs) {
            auto it = r.counters.find("bytes_per_second");
            if (it != r.counters.end())
                rates_[r.benchmark_name()] = it->second.value;
        }
    }
    void Finalize() override
    {
        ConsoleReporter::Finalize();
        double base = rates_.count("BM_memcpy") ? rates_["BM_memcpy"] : 0;
        std::printf("\n%-28s %10s %12s %s\n", "benchmark", "MB/s", "vs memcpy", "goal >= 1000 MB/s");
        for (const auto& [name, rate] : rates_)
            std::printf("%-28s %10.0f %11.3fx %s\n", name.c_str(), rate / 1e6, base > 0 ? rate / base : 0,
                        name == "BM_memcpy" ? "" : (rate >= 1e9 ? "ok" : "BELOW GOAL"));
    }

private:
    std::map<std::string, double> rates_;
};

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
