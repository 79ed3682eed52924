// Screens a second against the demo host: through zepscript (Enter, wait screen,
// screen json, each command answered before the next is sent, then the same three
// written at once as a script file would give them) next to the same loop driven
// through zep's core and session in this process. Rounds alternate so that both
// see the same load; the best round of each counts.
//
//     build/bench/bench_zepscript [screens per round] [rounds]

#include "../tests/scriptprocess.h"

#include "demohost/server.h"
#include "hostlink/login.h"
#include "hostlink/protocol.h"
#include "zep/script/screentext.h"
#include "zep/session/handlers.h"
#include "zep/session/session.h"

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

constexpr const char* kUser = "BENCH";
constexpr const char* kPassword = "banc-d-essai";

// zep's core and session, as the window drives them, without the window.
class InProcess : private zep::session::SessionEvents {
public:
    explicit InProcess(int port)
    {
        hostlink::TerminalLoginRequest req;
        req.host = "127.0.0.1";
        req.port = std::to_string(port);
        req.user = kUser;
        req.password = kPassword;
        req.graphical = false;
        struct Ui : hostlink::TerminalLoginUi {
            void showAddress(const std::string&) override {}
            void setConnectEnabled(bool) override {}
            void showError(const std::string& t) override { std::fprintf(stderr, "login: %s\n", t.c_str()); }
            void showDisplayName(const std::string&) override {}
        } ui;
        hostlink::TerminalSession login;
        if (hostlink::terminalOpen(req, ui, login) != hostlink::TerminalLoginResult::LoggedOn)
            return;
        zep::session::SessionEvents& events = *this;
        session_ = std::make_unique<zep::session::Session>(std::move(login), zep::session::SessionOptions{}, display_, events,
                                                           handover_);
        session_->setHandler(hostlink::kTypeScreen, std::make_unique<Counting>(screens_));
        session_->start();
    }
    ~InProcess()
    {
        if (session_)
            session_->close();
        handover_.serve();
    }
    bool ok() const { return session_ != nullptr; }

    // The next screen that takes input.
    bool nextScreen()
    {
        const long mark = seen_;
        zep::core::Terminal& t = session_->terminal();
        bool done = handover_.serveUntil(
            [&] {
                return screens_ > mark && t.session.keyboardUnlocked && t.session.readMode != zep::core::ReadMode::None;
            },
            10s);
        seen_ = screens_;
        return done;
    }
    void enter() { session_->terminal().sendAid(zep::core::kButtonEnter); }
    std::size_t json() { return zep::script::screenJson(session_->terminal(), zep::script::Keyboard::Unlocked).size(); }
    void typeOption(char c)
    {
        session_->terminal().typeChar(uint8_t(c));
    }

private:
    struct Counting : zep::session::ScreenMessage {
        long& count;
        explicit Counting(long& c) : count(c) {}
        bool handle(zep::session::Session& s, std::span<uint8_t> frame) override
        {
            bool kept = ScreenMessage::handle(s, frame);
            ++count;
            return kept;
        }
    };
    zep::core::TerminalDisplay display_;
    zep::session::QueueHandover handover_;
    std::unique_ptr<zep::session::Session> session_;
    long screens_ = 0;
    long seen_ = 0;
};

double screensPerSecond(int screens, Clock::duration d)
{
    return screens / std::chrono::duration<double>(d).count();
}

// In-process: the menu, option 1, then Enter on the list `screens` times.
double runInProcess(int port, int screens)
{
    InProcess s(port);
    if (!s.ok() || !s.nextScreen())
        return 0;
    s.typeOption('1');
    s.enter();
    if (!s.nextScreen())
        return 0;
    std::size_t bytes = 0;
    auto start = Clock::now();
    for (int i = 0; i < screens; ++i) {
        s.enter();
        if (!s.nextScreen())
            return 0;
        bytes += s.json();
    }
    auto took = Clock::now() - start;
    return bytes ? screensPerSecond(screens, took) : 0;
}

// Through the program; batched: the three commands of a screen written at once.
double runZepscript(int port, int screens, bool batched)
{
    zepscripttest::ScriptProcess p(std::string(ZEP_BIN_DIR) + "/zepscript",
                                   {"--host", "127.0.0.1", "--port", std::to_string(port), "--user", kUser},
                                   {std::string("ZEP_PASSWORD=") + kPassword});
    for (const char* c : {"connect", "wait screen", "field 1 1", "key enter", "wait screen"}) {
        auto a = p.run(c);
        if (!a || !a->ok)
            return 0;
    }
    auto start = Clock::now();
    for (int i = 0; i < screens; ++i) {
        if (batched) {
            p.send("key enter\nwait screen\nscreen json");
            for (int k = 0; k < 3; ++k)
                if (auto a = p.read(); !a || !a->ok)
                    return 0;
        } else {
            for (const char* c : {"key enter", "wait screen", "screen json"})
                if (auto a = p.run(c); !a || !a->ok)
                    return 0;
        }
    }
    auto took = Clock::now() - start;
    p.finish();
    return screensPerSecond(screens, took);
}

} // namespace

int main(int argc, char** argv)
{
    int screens = argc > 1 ? std::max(10, std::atoi(argv[1])) : 1000;
    int rounds = argc > 2 ? std::max(1, std::atoi(argv[2])) : 3;

    fs::path dir = fs::temp_directory_path() / ("bench_zepscript_" + std::to_string(::getpid()));
    fs::create_directories(dir);
    demohost::addUser(dir.string(), kUser, kPassword);
    demohost::Options options;
    options.dataFolder = dir.string();
    demohost::Server server(options);
    std::string error;
    if (!server.start(&error)) {
        std::fprintf(stderr, "demohost: %s\n", error.c_str());
        return 1;
    }

    double inProcess = 0, oneByOne = 0, batched = 0;
    std::vector<double> ratiosOne, ratiosBatched; // each round's, against that round's in-process figure
    for (int r = 0; r < rounds; ++r) {
        double a = runInProcess(server.port(), screens);
        double b = runZepscript(server.port(), screens, false);
        double c = runZepscript(server.port(), screens, true);
        std::printf("round %d: in-process %.0f screens/s, zepscript %.0f (one command at a time), %.0f (batched)\n",
                    r + 1, a, b, c);
        inProcess = std::max(inProcess, a);
        oneByOne = std::max(oneByOne, b);
        batched = std::max(batched, c);
        if (a > 0) {
            ratiosOne.push_back(b / a);
            ratiosBatched.push_back(c / a);
        }
    }
    auto median = [](std::vector<double> v) {
        std::sort(v.begin(), v.end());
        return v.empty() ? 0.0 : v[v.size() / 2];
    };
    server.stop();
    fs::remove_all(dir);
    if (inProcess <= 0 || oneByOne <= 0 || batched <= 0) {
        std::fprintf(stderr, "a loop failed\n");
        return 1;
    }
    std::printf("best of %d rounds of %d screens (Enter, wait screen, screen json):\n", rounds, screens);
    std::printf("  zep's core in-process         %8.0f screens/s\n", inProcess);
    std::printf("  zepscript, one command a time %8.0f screens/s  ratio %.2f\n", oneByOne, oneByOne / inProcess);
    std::printf("  zepscript, batched            %8.0f screens/s  ratio %.2f\n", batched, batched / inProcess);
    std::printf("median of the rounds' ratios: %.2f one command at a time, %.2f batched\n", median(ratiosOne),
                median(ratiosBatched));
    std::printf("goal: zepscript within 20 %% of the in-process loop (ratio >= 0.80)\n");
    return 0;
}
