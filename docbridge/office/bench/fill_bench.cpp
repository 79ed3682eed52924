// Time from ExecuteXMLDocument to a filled document, with LibreOffice already
// running (warm) and with LibreOffice to start (cold), for the word-processor
// and spreadsheet libraries. The "process" cases run one call in a new process,
// as docrun does, so they include loading the library and the UNO runtime.
//
//   build/bench/office_fill_bench [--benchmark_filter=Warm]

#include "docbridge/docrun/export.h"
#include "docbridge/office/officeprocess.h"
#include "testkit.h"

#include "common/text.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <csignal>
#include <dlfcn.h>
#include <fstream>
#include <memory>
#include <spawn.h>
#include <sstream>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char** environ;

namespace {

using zep::office::testkit::PrivateOffice;

constexpr const char* kWordLibrary = ZEP_BIN_DIR "/interne/lib_VantaWord.so";
constexpr const char* kExcelLibrary = ZEP_BIN_DIR "/interne/lib_VantaExcel.so";

PrivateOffice* office = nullptr;
std::string wordXml;
std::string excelXml;

ExecuteXMLDocumentFn load(const char* path)
{
    void* lib = dlopen(path, RTLD_NOW | RTLD_LOCAL);
    if (!lib)
        return nullptr;
    return reinterpret_cast<ExecuteXMLDocumentFn>(dlsym(lib, kExecuteXMLDocumentName));
}

// The documents the terminal writes: a letter of twelve variables, a sheet of twenty rows.
void makeDocuments()
{
    std::vector<std::pair<std::string, std::string>> fields;
    for (int i = 1; i <= 12; ++i)
        fields.emplace_back("Champ" + std::to_string(i), "?");
    std::string tpl = office->folder() + "/lettre.ott";
    office->makeWriterFile(tpl, fields);
    wordXml = "<?xml version = \"1.0\" encoding = \"ISO-8859-1\"?><Word Visible=\"True\"><?NewDocument Template=\"" +
              tpl + "\"?>";
    for (const auto& f : fields)
        wordXml += "<Variable Name=\"" + f.first + "\">valeur é " + f.first + "</Variable>";
    wordXml = zep::utf8ToCp1252(wordXml + "</Word>");

    excelXml = "<?xml version=\"1.0\"?><Excel><?AddDocument ?>";
    for (int r = 1; r <= 20; ++r)
        excelXml += "<Data><Label>Article " + std::to_string(r) + "</Label><Value>" + std::to_string(r * 3) +
                    "</Value><Value>12.50</Value><CODE>X</CODE></Data>";
    excelXml += "</Excel>";
}

// Children of this process, from /proc.
std::vector<pid_t> children()
{
    std::vector<pid_t> pids;
    std::ifstream in("/proc/self/task/" + std::to_string(getpid()) + "/children");
    for (pid_t p; in >> p;)
        pids.push_back(p);
    return pids;
}

// Ends the office and waits for it: every office here is a child of this process
// (the first one started by the fixture, the others by the library), in a session
// of its own. One that hangs on its way out is killed.
bool stopAndReap()
{
    zep::office::stopOffice(office->settings());
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    bool killed = false;
    for (;;) {
        pid_t r = waitpid(-1, nullptr, WNOHANG);
        if (r < 0)
            return !killed; // no child left
        if (r > 0)
            continue;
        if (std::chrono::steady_clock::now() >= deadline) {
            if (killed)
                return false;
            for (pid_t p : children())
                ::kill(-p, SIGKILL);
            killed = true;
            deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
}

void runCall(benchmark::State& state, const char* library, const std::string& xml, bool cold)
{
    ExecuteXMLDocumentFn execute = load(library);
    if (!execute) {
        state.SkipWithError("library not found");
        return;
    }
    for (auto _ : state) {
        if (cold && !stopAndReap()) {
            state.SkipWithError("the office did not end");
            break;
        }
        auto start = std::chrono::steady_clock::now();
        int rc = execute(xml.c_str());
        auto end = std::chrono::steady_clock::now();
        if (rc != 0) {
            state.SkipWithError("ExecuteXMLDocument returned -1");
            break;
        }
        state.SetIterationTime(std::chrono::duration<double>(end - start).count());
        state.PauseTiming();
        if (cold)
            office->reconnect();
        office->closeAll();
        state.ResumeTiming();
    }
}

// One call in a new process of this program (see main).
void runProcess(benchmark::State& state, const char* library, const std::string& xml)
{
    std::string xmlFile = office->folder() + "/doc.xml";
    std::ofstream(xmlFile, std::ios::binary) << xml;
    std::string self = "/proc/self/exe";
    for (auto _ : state) {
        std::vector<std::string> args{self, "--one-call", library, xmlFile};
        std::vector<char*> argv;
        for (auto& a : args)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        auto start = std::chrono::steady_clock::now();
        pid_t pid = -1;
        int status = -1;
        if (posix_spawn(&pid, self.c_str(), nullptr, nullptr, argv.data(), environ) == 0)
            waitpid(pid, &status, 0);
        auto end = std::chrono::steady_clock::now();
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
            state.SkipWithError("the call failed");
            break;
        }
        state.SetIterationTime(std::chrono::duration<double>(end - start).count());
        state.PauseTiming();
        office->closeAll();
        state.ResumeTiming();
    }
}

void WordWarm(benchmark::State& s) { runCall(s, kWordLibrary, wordXml, false); }
void ExcelWarm(benchmark::State& s) { runCall(s, kExcelLibrary, excelXml, false); }
void WordWarmNewProcess(benchmark::State& s) { runProcess(s, kWordLibrary, wordXml); }
void ExcelWarmNewProcess(benchmark::State& s) { runProcess(s, kExcelLibrary, excelXml); }
void WordCold(benchmark::State& s) { runCall(s, kWordLibrary, wordXml, true); }
void ExcelCold(benchmark::State& s) { runCall(s, kExcelLibrary, excelXml, true); }

BENCHMARK(WordWarm)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(ExcelWarm)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(WordWarmNewProcess)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(ExcelWarmNewProcess)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(WordCold)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(ExcelCold)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

int oneCall(const char* library, const char* xmlFile)
{
    ExecuteXMLDocumentFn execute = load(library);
    std::ifstream in(xmlFile, std::ios::binary);
    std::stringstream xml;
    xml << in.rdbuf();
    return execute && execute(xml.str().c_str()) == 0 ? 0 : 1;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc == 4 && std::string(argv[1]) == "--one-call")
        return oneCall(argv[2], argv[3]);
    benchmark::Initialize(&argc, argv);
    // A private headless office; its profile exists before the cold starts, as a user's does.
    PrivateOffice privateOffice("bench");
    office = &privateOffice;
    makeDocuments();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // After the cold cases the office running is the library's child, not the fixture's.
    stopAndReap();
    office = nullptr;
    return 0;
}
