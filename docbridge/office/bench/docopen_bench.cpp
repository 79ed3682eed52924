// Time from a double-click on a letter or spreadsheet object to the filled
// document: docrun started as the terminal starts it, with the office still to
// start (cold) and with the office the terminal had made ready (officewarm) when
// the object was shown (warmed: the user took a moment to read the screen first).
//
//   build/bench/docopen_bench

#include "docbridge/office/officeprocess.h"
#include "testkit.h"

#include "common/shell.h"
#include "zep/core/graphics/objectactions.h"
#include "zep/core/graphics/objecttext.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sys/wait.h>
#include <thread>

namespace {

using zep::office::testkit::PrivateOffice;
using Clock = std::chrono::steady_clock;

PrivateOffice* office = nullptr;
std::map<std::string, double> means; // seconds, by case

zep::core::GraphicObject letter()
{
    zep::core::GraphicObject o;
    o.kind = std::string(zep::core::kKindWord);
    o.target = ZEP_BIN_DIR "/demofiles/lettre.ott";
    o.dataLines = {zep::core::wordLine("NOM", "Dupont et fils"), zep::core::wordLine("VILLE", "Lyon")};
    return o;
}

zep::core::GraphicObject spreadsheet()
{
    zep::core::GraphicObject o;
    o.kind = std::string(zep::core::kKindExcel);
    for (int r = 1; r <= 20; ++r)
        o.dataLines.push_back(zep::core::excelLine(
            {{"Label", "Article " + std::to_string(r)}, {"Value", std::to_string(r * 3)}, {"Value", "12"}}));
    return o;
}

// The processes of this office (its private pipe on their command line).
std::vector<pid_t> officeProcesses()
{
    const std::string mark = "pipe,name=" + office->settings().pipeName + ";";
    std::vector<pid_t> pids;
    for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
        std::ifstream in(entry.path() / "cmdline", std::ios::binary);
        std::string cmdline((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        if (cmdline.find(mark) != std::string::npos)
            pids.push_back(pid_t(std::atoi(entry.path().filename().c_str())));
    }
    return pids;
}

// No office left, not even one on its way out that a new start would wake up
// again: the one a library started belongs to no one here, the warm-up's is a
// child of ours. One that does not end is killed.
void stopOffice()
{
    zep::office::stopOffice(office->settings());
    auto deadline = Clock::now() + std::chrono::seconds(30);
    bool killed = false;
    for (;;) {
        while (waitpid(-1, nullptr, WNOHANG) > 0) {
        }
        std::vector<pid_t> left = officeProcesses();
        if (left.empty() || (killed && Clock::now() > deadline))
            return;
        if (!killed && Clock::now() > deadline) {
            for (pid_t p : left)
                ::kill(p, SIGKILL);
            killed = true;
            deadline = Clock::now() + std::chrono::seconds(5);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
}

// What the terminal starts when the object is shown, given the moment the user
// takes before the double-click to finish.
bool warmUp() { return zep::runAndWait({ZEP_BIN_DIR "/interne/officewarm"}) == 0; }

void doubleClick(benchmark::State& state, const zep::core::GraphicObject& o, bool warmed, const char* name)
{
    zep::core::ObjectAction action = zep::core::actionFor(o, ZEP_BIN_DIR);
    double total = 0;
    int runs = 0;
    for (auto _ : state) {
        state.PauseTiming();
        stopOffice();
        if (warmed && !warmUp()) {
            state.SkipWithError("the office did not start");
            break;
        }
        state.ResumeTiming();
        auto start = Clock::now();
        int rc = zep::runAndWait(action.argv);
        double seconds = std::chrono::duration<double>(Clock::now() - start).count();
        if (rc != 0) {
            state.SkipWithError("docrun failed");
            break;
        }
        state.SetIterationTime(seconds);
        total += seconds;
        ++runs;
        state.PauseTiming();
        office->reconnect();
        office->closeAll();
        state.ResumeTiming();
    }
    if (runs)
        means[name] = total / runs;
}

void LetterCold(benchmark::State& s) { doubleClick(s, letter(), false, "LetterCold"); }
void LetterWarmed(benchmark::State& s) { doubleClick(s, letter(), true, "LetterWarmed"); }
void SpreadsheetCold(benchmark::State& s) { doubleClick(s, spreadsheet(), false, "SpreadsheetCold"); }
void SpreadsheetWarmed(benchmark::State& s) { doubleClick(s, spreadsheet(), true, "SpreadsheetWarmed"); }

BENCHMARK(LetterCold)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(LetterWarmed)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(SpreadsheetCold)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(SpreadsheetWarmed)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    // A private headless office; its profile exists before the first start, as a user's does.
    PrivateOffice privateOffice("docopen");
    office = &privateOffice;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    for (const char* kind : {"Letter", "Spreadsheet"}) {
        std::string cold = std::string(kind) + "Cold", warmed = std::string(kind) + "Warmed";
        if (means.count(cold) && means.count(warmed))
            std::printf("%s: double-click to document %.2f s cold, %.2f s warmed (%.1fx faster)\n", kind,
                        means[cold], means[warmed], means[cold] / means[warmed]);
    }
    stopOffice();
    office = nullptr;
    return 0;
}
