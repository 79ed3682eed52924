// A full 27 x 132 screen of 1 800 input fields: interpreted, sorted and its display rebuilt;
// the hotspots of a screen full of key texts.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "zep/core/terminal/terminal.h"

namespace {

using namespace zep::core;

std::vector<uint8_t> fullScreen()
{
    std::vector<uint8_t> s = {0x04, 0x20, 0x00, 0x04, 0x11, 0x00, 0x00};
    // 1 764 fields of attribute + one character, then 36 of an attribute alone: 3 564 cells.
    int cell = 0;
    for (int k = 0; k < kMaxFields; ++k) {
        bool withData = k < 1764;
        s.insert(s.end(), {0x11, uint8_t(cell / kMaxCols + 1), uint8_t(cell % kMaxCols + 1), 0x1D, 0x40, 0x00,
                           0x24, 0x00, 0x01});
        if (withData)
            s.push_back(uint8_t(0xC1 + k % 9));
        cell += withData ? 2 : 1;
    }
    s.insert(s.end(), {0x04, 0x52, 0x00, 0x00});
    return s;
}

void BM_FullScreen(benchmark::State& state)
{
    TerminalDisplay display;
    TerminalTransport transport;
    Terminal t(display, transport);
    std::vector<uint8_t> msg = fullScreen();
    for (auto _ : state) {
        t.processScreenMessage(msg);
        benchmark::DoNotOptimize(t.screen.displayBuffer.data());
    }
    if (t.screen.state.fieldCount != kMaxFields)
        state.SkipWithError("field table not full");
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(msg.size()));
    state.counters["stream_bytes"] = double(msg.size());
}
BENCHMARK(BM_FullScreen)->Unit(benchmark::kMicrosecond);

// The hotspot finder over 27 x 132 cells of nothing but key texts, its worst case.
void BM_Hotspots(benchmark::State& state)
{
    const std::string pattern = "F3=Exit F12=Cancel  PF24=Fin  Entree=OK ";
    std::vector<uint8_t> cells(kMaxCells);
    for (std::size_t k = 0; k < cells.size(); ++k)
        cells[k] = uint8_t(pattern[k % pattern.size()]);
    std::size_t found = 0;
    for (auto _ : state) {
        found = findHotspots(cells, kMaxRows, kMaxCols).size();
        benchmark::DoNotOptimize(found);
    }
    state.counters["hotspots"] = double(found);
}
BENCHMARK(BM_Hotspots)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
