// The session without windows against a scripted host on a socketpair: the
// dispatch of every message type, keep-alive, the trace file, a lost connection,
// closing, the second connection and the inbound record frames.

#include "zep/session/commandchannel.h"
#include "zep/session/handlers.h"
#include "zep/session/session.h"

#include "hostlink/frames.h"
#include "hostlink/protocol.h"

#include <gtest/gtest.h>

#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <sstream>
#include <thread>
#include <tuple>

namespace zep::session {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using Bytes = std::vector<uint8_t>;
using core::StatusPanel;

struct RecordingDisplay : core::TerminalDisplay {
    std::map<StatusPanel, std::string> status;
    std::vector<bool> locks;
    std::vector<bool> waiting; // message-waiting light, each change
    int redraws = 0;

    void statusText(StatusPanel panel, std::string_view text) override { status[panel] = std::string(text); }
    void keyboardLocked(bool locked) override { locks.push_back(locked); }
    void showMessageWaiting(bool on) override { waiting.push_back(on); }
    void redrawAll(bool) override { ++redraws; }
};

struct RecordingEvents : SessionEvents {
    int lost = 0;
    void connectionLost() override { ++lost; }
};

// Counts the messages of a type the test keeps for itself: sending one and
// waiting for the count tells that everything before it was handled.
struct Marker : MessageHandler {
    int* seen;
    explicit Marker(int* s) : seen(s) {}
    bool handle(Session&, std::span<uint8_t>) override { return ++*seen, true; }
};
constexpr uint8_t kTypeMarker = 0x7E;

// A reader of its own frames, as a graphical message's: it reads `frames` frames,
// answering each with its length, and says whether the connection held.
struct FrameReader : MessageHandler {
    int frames;
    std::vector<Bytes>* read;
    FrameReader(int n, std::vector<Bytes>* r) : frames(n), read(r) {}
    bool handle(Session& s, std::span<uint8_t>) override
    {
        for (int k = 0; k < frames; ++k) {
            int n = s.link().receive(s.buffer().data(), hostlink::kMessageCapacity);
            if (n <= 0)
                return false;
            read->emplace_back(s.buffer().begin(), s.buffer().begin() + n);
            uint8_t answer = uint8_t(n);
            s.link().send(&answer, 1);
        }
        return true;
    }
};

// CLEAR UNIT, one input field (5,10) length 3, the cursor there, READ MDT FIELDS.
const Bytes kEntryForm = {0x04, 0x40, 0x04, 0x11, 0x00, 0x08, 0x11, 0x05, 0x09, 0x1D, 0x40, 0x00, 0x24,
                          0x00, 0x03, 0x13, 0x05, 0x0A, 0x04, 0x52, 0x00, 0x00};
// A line of text and no read.
const Bytes kNoRead = {0x04, 0x11, 0x00, 0x00, 0x11, 0x02, 0x02, 0xC9, 0xD5, 0xC6, 0xD6};

class SessionTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        dir = fs::temp_directory_path()
              / ("zepsession_" + std::to_string(::getpid()) + "_"
                 + ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir);
        fs::create_directories(dir / "config" / "zep");
        options.traceFolder = dir.string();
        options.sessionFolders = {dir.string(), {"run"}};
        ::setenv("XDG_CONFIG_HOME", (dir / "config").c_str(), 1);
    }
    void settings(const std::string& text) { std::ofstream(dir / "config" / "zep" / "tls.ini") << text; }
    std::string settings()
    {
        std::ifstream in(dir / "config" / "zep" / "tls.ini");
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    void stop()
    {
        session.reset();
        host.close();
        commandHost.close();
    }
    void TearDown() override
    {
        session.reset();
        host.close();
        commandHost.close();
        fs::remove_all(dir);
    }

    // Logs on over a socketpair (and a second one for the command channel when
    // idsession is set); setup runs before the session starts.
    void start(const std::function<void(Session&)>& setup = {})
    {
        int sv[2];
        ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM, 0, sv), 0);
        host = hostlink::Connection(sv[1]);
        hostlink::TerminalSession login;
        login.link.conn = hostlink::Connection(sv[0]);
        login.link.brouillage = scrambled;
        for (int k = 0; k < 256; ++k)
            login.link.tabhote[k] = login.link.tabpc[k] = uint8_t(k);
        login.hostText = "localhost";
        login.portText = "4400";
        login.deviceName = "DSP01";
        login.idsession = idsession;
        if (!idsession.empty()) {
            ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM, 0, sv), 0);
            login.command = hostlink::Connection(sv[0]);
            commandHost = hostlink::Connection(sv[1]);
        }
        session = std::make_unique<Session>(std::move(login), options, display, events, handover);
        session->setHandler(kTypeMarker, std::make_unique<Marker>(&markers));
        if (setup)
            setup(*session);
        session->start();
        ASSERT_TRUE(serve([&] { return session->running(); }));
    }
    bool serve(const std::function<bool()>& done, std::chrono::milliseconds ms = 5000ms)
    {
        return handover.serveUntil(done, ms);
    }
    void hostSends(uint8_t type, std::initializer_list<Bytes> frames = {})
    {
        ASSERT_EQ(hostlink::envtrame(host, &type, 1, scrambled), 0);
        for (Bytes f : frames)
            ASSERT_EQ(hostlink::envtrame(host, f.data(), int(f.size()), scrambled), 0);
    }
    // Sends a marker and serves until it has been handled.
    void sync()
    {
        int before = markers;
        hostSends(kTypeMarker);
        ASSERT_TRUE(serve([&] { return markers > before; }));
    }
    // The next frame from the client within ms, served meanwhile; nullopt when none.
    std::optional<Bytes> clientFrame(std::chrono::milliseconds ms = 5000ms)
    {
        bool ready = serve([&] {
            pollfd p{host.fd(), POLLIN, 0};
            return ::poll(&p, 1, 0) == 1;
        }, ms);
        if (!ready)
            return std::nullopt;
        Bytes buf(hostlink::kMessageCapacity);
        int n = hostlink::rcvtrame(host, buf.data(), int(buf.size()), scrambled);
        if (n <= 0)
            return std::nullopt;
        buf.resize(std::size_t(n));
        return buf;
    }
    std::string traceText()
    {
        std::ifstream in(dir / "localhost_4400_DSP01.txt", std::ios::binary);
        std::stringstream ss;
        ss << in.rdbuf();
        return ss.str();
    }
    core::Terminal& term() { return session->terminal(); }

    fs::path dir;
    SessionOptions options;
    uint8_t scrambled = 0;
    std::string idsession;
    hostlink::Connection host, commandHost;
    int markers = 0;
    RecordingDisplay display;
    RecordingEvents events;
    QueueHandover handover;
    std::unique_ptr<Session> session;
};

TEST_F(SessionTest, EachMessageTypeReachesItsHandler)
{
    std::vector<Bytes> read;
    start([&](Session& s) {
        s.setHandler(hostlink::kTypeObjects, std::make_unique<GuiMessage>(std::make_unique<FrameReader>(2, &read)));
    });
    struct Case {
        const char* name;
        uint8_t type;
        std::vector<Bytes> frames;
        std::function<void()> check;
    };
    const Case cases[] = {
        {"screen with a read", hostlink::kTypeScreen, {kEntryForm}, [&] {
             EXPECT_TRUE(term().session.keyboardUnlocked);
             EXPECT_EQ(std::tuple(term().screen.state.cursorRow, term().screen.state.cursorCol), std::tuple(5, 10));
             EXPECT_EQ(display.redraws, 1);
         }},
        {"host text", hostlink::kTypeHostText, {Bytes{'D', 'S', 'P', '0', '1', ' ', ' ', ' ', ' ', ' ', 'M', 'E', 'N', 'U', ' ', ' ', ' ', ' ', ' ', ' ', 'x'}}, [&] {
             EXPECT_EQ(display.status[StatusPanel::Host], "DSP01     MENU      x");
             EXPECT_EQ(session->idecran(), "MENU      ");
         }},
        {"short host text", hostlink::kTypeHostText, {Bytes{'S', 'H', 'O', 'R', 'T'}}, [&] {
             EXPECT_EQ(display.status[StatusPanel::Host], "SHORT");
             EXPECT_EQ(session->idecran(), "");
         }},
        {"message waiting on", hostlink::kTypeIndicator, {{hostlink::kIndicatorOn}}, [&] {
             EXPECT_EQ(display.waiting, std::vector<bool>{true});
         }},
        {"indicator of another value", hostlink::kTypeIndicator, {{4}}, [&] {
             EXPECT_EQ(display.waiting.size(), 1u);
         }},
        {"message waiting off", hostlink::kTypeIndicator, {{hostlink::kIndicatorOff}}, [&] {
             EXPECT_EQ(display.waiting, (std::vector<bool>{true, false}));
         }},
        {"screen picture: locked meanwhile", hostlink::kTypeScreenPicture, {}, [&] {
             EXPECT_EQ(display.locks, (std::vector<bool>{true, false}));
             EXPECT_TRUE(term().session.keyboardUnlocked);
         }},
        {"session picture: locked meanwhile", hostlink::kTypeSessionPicture, {}, [&] {
             EXPECT_EQ(display.locks, (std::vector<bool>{true, false}));
         }},
        {"objects: the reader owns the socket", hostlink::kTypeObjects, {{1, 2, 3}, {4}}, [&] {
             EXPECT_EQ(read, (std::vector<Bytes>{{1, 2, 3}, {4}}));
             EXPECT_EQ(display.locks, (std::vector<bool>{true, false}));
         }},
        {"unknown type ignored", 0x06, {}, [&] { EXPECT_TRUE(display.locks.empty()); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        display.locks.clear();
        uint8_t type = c.type;
        ASSERT_EQ(hostlink::envtrame(host, &type, 1, scrambled), 0);
        for (Bytes f : c.frames) {
            ASSERT_EQ(hostlink::envtrame(host, f.data(), int(f.size()), scrambled), 0);
        }
        if (c.type == hostlink::kTypeObjects) { // the reader answers each frame
            for (const Bytes& f : c.frames)
                EXPECT_EQ(clientFrame(), Bytes{uint8_t(f.size())});
        }
        sync();
        c.check();
    }
}

TEST_F(SessionTest, UnlockKeepsAReadStillPending)
{
    start();
    hostSends(hostlink::kTypeScreen, {kEntryForm});
    sync();
    term().attn(); // the host turns Attn down with 0xFF
    EXPECT_EQ(clientFrame(), Bytes{hostlink::kTypeRecord});
    EXPECT_EQ(clientFrame(), (Bytes{5, 10, 0xFF}));
    ASSERT_FALSE(term().session.keyboardUnlocked);
    hostSends(hostlink::kTypeUnlock);
    ASSERT_TRUE(serve([&] { return term().session.keyboardUnlocked; }));
    EXPECT_EQ(term().session.readMode, core::ReadMode::MdtFields);
    term().sendAid(core::kButtonEnter);
    EXPECT_EQ(clientFrame(), Bytes{hostlink::kTypeRecord});
    EXPECT_EQ(clientFrame(), (Bytes{5, 10, core::kAidEnter}));
}

TEST_F(SessionTest, KeepAliveAfterAQuietIntervalAndAgainEachInterval)
{
    options.keepAliveMinutes = 1;
    options.log = true;
    start([](Session& s) {
        EXPECT_EQ(s.keepAlive().interval(), 60000ms);
        s.keepAlive().setInterval(200ms);
    });
    EXPECT_FALSE(session->keepAlive().active()) << "armed only by the host's messages";
    hostSends(hostlink::kTypeScreen, {kEntryForm});
    sync();
    auto armed = std::chrono::steady_clock::now();
    EXPECT_EQ(clientFrame(), Bytes{hostlink::kKeepAlive});
    EXPECT_GE(std::chrono::steady_clock::now() - armed, 190ms);
    EXPECT_EQ(clientFrame(), Bytes{hostlink::kKeepAlive});
    EXPECT_EQ(display.status[StatusPanel::KeepAlive].rfind("Dernier Keep Alive \xE0 ", 0), 0u)
        << display.status[StatusPanel::KeepAlive];
    session->close();
    EXPECT_TRUE(std::regex_search(traceText(), std::regex("\r\nKeep Alive Client=>Serveur \\d\\d:\\d\\d:\\d\\d 02\r\n")));
}

TEST_F(SessionTest, NoKeepAliveWhileTheClientWaitsOrAHandlerOwnsTheSocket)
{
    std::vector<Bytes> read;
    options.keepAliveMinutes = 1;
    start([&](Session& s) {
        s.keepAlive().setInterval(150ms);
        s.setHandler(hostlink::kTypeObjects, std::make_unique<GuiMessage>(std::make_unique<FrameReader>(1, &read)));
    });
    struct Case {
        const char* name;
        std::function<void()> act;
    };
    const Case cases[] = {
        {"Enter sent, the host not answered yet", [&] {
             term().sendAid(core::kButtonEnter);
             EXPECT_EQ(clientFrame(), Bytes{hostlink::kTypeRecord});
             EXPECT_EQ(clientFrame(), (Bytes{5, 10, core::kAidEnter}));
         }},
        {"a screen without a read", [&] {
             hostSends(hostlink::kTypeScreen, {kNoRead});
             sync();
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        hostSends(hostlink::kTypeScreen, {kEntryForm});
        sync();
        c.act();
        EXPECT_FALSE(clientFrame(600ms).has_value());
    }
    // The reader blocks the owner thread in its receive: its frame comes late, from
    // another thread; the first thing the client sends after it is the reader's answer.
    hostSends(hostlink::kTypeScreen, {kEntryForm});
    sync();
    hostSends(hostlink::kTypeObjects);
    std::thread late([&] {
        std::this_thread::sleep_for(600ms);
        uint8_t frame = 0xEE;
        hostlink::envtrame(host, &frame, 1, scrambled);
    });
    EXPECT_EQ(clientFrame(), Bytes{1});
    late.join();
    EXPECT_EQ(read, std::vector<Bytes>{{0xEE}});
    EXPECT_EQ(clientFrame(), Bytes{hostlink::kKeepAlive}) << "armed again after the message";
}

TEST_F(SessionTest, TraceFileHoldsBothDirections)
{
    options.log = true;
    start();
    hostSends(hostlink::kTypeScreen, {kEntryForm});
    hostSends(hostlink::kTypeHostText, {{'A', 'B'}});
    hostSends(hostlink::kTypeUnlock);
    sync();
    term().sendAid(core::kButtonEnter);
    clientFrame();
    clientFrame();
    session->close();

    std::string text = traceText();
    std::smatch m;
    ASSERT_TRUE(std::regex_search(text, m, std::regex("^\r\nServeur=>Client \\d\\d:\\d\\d:\\d\\d 00 (\\d+)\r\n")))
        << text.substr(0, 200);
    EXPECT_EQ(std::stoul(m[1]), kEntryForm.size());
    std::string first = m.suffix().str().substr(0, 48);
    EXPECT_EQ(first, " 04 40 04 11 00 08 11 05 09 1D 40 00 24 00 03 13");
    EXPECT_TRUE(std::regex_search(text, std::regex("\r\nServeur=>Client \\d\\d:\\d\\d:\\d\\d 05\r\n")));
    EXPECT_TRUE(std::regex_search(text, std::regex("\r\nServeur=>Client \\d\\d:\\d\\d:\\d\\d 7E\r\n")));
    EXPECT_TRUE(std::regex_search(text, std::regex("\r\nClient=>Serveur \\d\\d:\\d\\d:\\d\\d 00 3\r\n 05 0A F1 ")));
    EXPECT_EQ(text.find(" FF\r\n"), std::string::npos) << "0xFF is not traced";
}

// Closes the host's end at the moment named, and counts the reports.
TEST_F(SessionTest, LostConnectionIsReportedOnceWhereverItHappens)
{
    struct Case {
        const char* name;
        std::function<void()> before; // what the host sends before it closes
    };
    const Case cases[] = {
        {"idle", [] {}},
        {"between a type byte and its frame", [&] {
             uint8_t type = hostlink::kTypeScreen;
             hostlink::envtrame(host, &type, 1, 0);
         }},
        {"in the middle of a reader's frames", [&] {
             hostSends(hostlink::kTypeObjects, {{9}});
             ::shutdown(host.fd(), SHUT_WR); // the reader gets one of its two frames
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<Bytes> read;
        events.lost = 0;
        start([&](Session& s) {
            s.setHandler(hostlink::kTypeObjects, std::make_unique<GuiMessage>(std::make_unique<FrameReader>(2, &read)));
        });
        c.before();
        host.close();
        ASSERT_TRUE(serve([&] { return events.lost > 0; }));
        serve([] { return false; }, 300ms);
        EXPECT_EQ(events.lost, 1);
        EXPECT_FALSE(session->running());
        session.reset();
    }
}

TEST_F(SessionTest, CloseEndsTheThreadsWithoutAHang)
{
    struct Case {
        const char* name;
        std::function<void()> before;
    };
    const Case cases[] = {
        {"receive thread blocked on the socket", [] {}},
        {"a message handed over, the owner not serving", [&] {
             hostSends(hostlink::kTypeHostText, {{'A'}});
             std::this_thread::sleep_for(200ms);
         }},
        {"a keep-alive due, the owner not serving", [&] {
             session->keepAlive().setInterval(10ms);
             session->keepAlive().start();
             std::this_thread::sleep_for(200ms);
         }},
    };
    idsession = "S1";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        events.lost = 0;
        struct Idle : Channel {
            void serve(Session&, const hostlink::LinkState& link) override
            {
                uint8_t b[16];
                while (link.receive(b, sizeof b) > 0) {
                }
            }
        };
        start([](Session& s) { s.setChannel(std::make_unique<Idle>()); });
        c.before();
        auto t0 = std::chrono::steady_clock::now();
        session->close();
        EXPECT_LT(std::chrono::steady_clock::now() - t0, 2s);
        EXPECT_FALSE(session->running());
        serve([] { return false; }, 100ms);
        EXPECT_EQ(events.lost, 0) << "a close is not a lost connection";
        uint8_t b;
        EXPECT_EQ(::recv(host.fd(), &b, 1, 0), 0) << "the host sees the connection end";
        EXPECT_EQ(::recv(commandHost.fd(), &b, 1, 0), 0);
        session.reset();
        host.close();
        commandHost.close();
    }
}

TEST_F(SessionTest, SecondConnectionHasAThreadOfItsOwn)
{
    struct Collect : Channel {
        std::vector<Bytes>* got;
        bool* ended;
        Collect(std::vector<Bytes>* g, bool* e) : got(g), ended(e) {}
        void serve(Session& s, const hostlink::LinkState& link) override
        {
            Bytes buf(hostlink::kMessageCapacity);
            int n;
            while ((n = link.receive(buf.data(), int(buf.size()))) > 0)
                s.handover().runAndWait([&] { got->emplace_back(buf.begin(), buf.begin() + n); });
            s.handover().post([this] { *ended = true; });
        }
    };
    std::vector<Bytes> got;
    bool ended = false;
    idsession = "S1";
    scrambled = 1;
    start([&](Session& s) { s.setChannel(std::make_unique<Collect>(&got, &ended)); });
    for (Bytes f : {Bytes{'*', 'C', 'M', 'D'}, Bytes{'x', 'y'}})
        ASSERT_EQ(hostlink::envtrame(commandHost, f.data(), int(f.size()), 1), 0);
    ASSERT_TRUE(serve([&] { return got.size() == 2; }));
    EXPECT_EQ(got[1], (Bytes{'x', 'y'}));
    commandHost.close();
    ASSERT_TRUE(serve([&] { return ended; }));
    EXPECT_TRUE(session->running()) << "the terminal session goes on";
    hostSends(hostlink::kTypeScreen, {kEntryForm});
    sync();
    EXPECT_TRUE(term().session.keyboardUnlocked);
}

// The command channel's window work, each call noting the thread it ran on.
struct ThreadWindows : core::CommandWindows {
    std::vector<std::pair<std::string, std::thread::id>> calls;
    void note(std::string what) { calls.emplace_back(std::move(what), std::this_thread::get_id()); }
    void createPostit(const std::string& name, const std::string&, const std::string& rtf) override
    {
        note("create " + name + " " + rtf);
    }
    void destroyPostits() override { note("destroy"); }
    void arrangePostits() override { note("arrange"); }
    std::optional<core::PostitContent> postitContent(const std::string&, const std::string&) override
    {
        note("content");
        return core::PostitContent{0, "{\\rtf1 x}", false};
    }
    void postitHeld(int) override { note("held"); }
    void colourPostit(int, uint32_t) override { note("colour"); }
    std::optional<std::string> chooseFile() override { return std::nullopt; }
    void repaint() override { note("repaint"); }
    bool askUser(const std::string& question) override
    {
        note("ask " + question.substr(0, question.find('.')));
        return answer;
    }
    void showNotice(const std::string& text) override { note("notice " + text); }
    bool answer = false;
};

TEST_F(SessionTest, CommandChannelWindowWorkRunsOnTheOwnerThread)
{
    ThreadWindows windows;
    core::Desktop desktop;
    idsession = "S1";
    scrambled = 1;
    start([&](Session& s) { s.setChannel(std::make_unique<CommandChannel>(windows, desktop)); });
    auto command = [&](std::string text) {
        Bytes b(text.begin(), text.end());
        ASSERT_EQ(hostlink::envtrame(commandHost, b.data(), int(b.size()), 1), 0);
    };
    command("*POSTIT   AFFICHE             NOTE                99/99/99");
    command("contenu");
    command("*POSTIT   SAVE                NOTE                99/99/99");
    command("*POSTIT   AFFICHE             *LAST");
    ASSERT_TRUE(serve([&] { return windows.calls.size() == 4; }));
    std::vector<std::string> names;
    for (auto& [what, thread] : windows.calls) {
        names.push_back(what);
        EXPECT_EQ(thread, std::this_thread::get_id()) << what;
    }
    EXPECT_EQ(names, (std::vector<std::string>{"create NOTE contenu", "content", "held", "arrange"}));
    Bytes buf(64);
    EXPECT_EQ(hostlink::rcvtrame(commandHost, buf.data(), int(buf.size()), 1), 9);

    // A note's request goes on the session connection.
    ASSERT_EQ(sendPostitRequest(session->link(), core::postitRequest("SAVE", "CLIENTS", "NOTE", "99/99/99")), 0);
    EXPECT_EQ(clientFrame(), Bytes{hostlink::kTypePostitRequest});
    auto request = clientFrame();
    ASSERT_TRUE(request);
    EXPECT_EQ(std::string(request->begin(), request->end()),
              "*POSTIT   SAVE      CLIENTS   NOTE                99/99/99");
}

// A host runs commands on the PC only with the user's leave, kept in tls.ini:
// the profile's commandes=O asks once, a script or a profile without it never asks.
TEST_F(SessionTest, HostCommandsNeedTheUsersConsent)
{
    struct Case {
        const char* what;
        std::string settings; // tls.ini before
        bool ask;             // the profile's commandes=O
        bool answer;          // the user's
        bool ran;
        std::vector<std::string> calls; // besides the repaints
        std::string after;    // tls.ini afterwards holds this
    };
    const std::string notice = "notice L'h\xF4te localhost (port 4400) a demand\xE9 d'ex\xE9" "cuter une commande";
    const std::string question = "ask L'h\xF4te localhost (port 4400) demande \xE0 ex\xE9" "cuter des commandes sur ce poste";
    const Case cases[] = {
        {"nothing said, nothing asked", "", false, false, false, {notice}, ""},
        {"the user said no in tls.ini", "[localhost]\ncommandes=N\n", true, true, false, {notice}, ""},
        {"the profile asks: no", "", true, false, false, {question}, "[localhost:4400]\ncommandes=N"},
        {"the profile asks: yes", "", true, true, true, {question}, "[localhost:4400]\ncommandes=O"},
        {"tls.ini says yes for the address", "[127.0.0.1:4400]\ncommandes=O\n", false, false, true, {}, ""},
    };
    for (const Case& c : cases) {
        const fs::path ran = dir / "ran";
        fs::remove(ran);
        settings(c.settings);
        ThreadWindows windows;
        windows.answer = c.answer;
        core::Desktop desktop;
        idsession = "S1";
        start([&](Session& s) { s.setChannel(std::make_unique<CommandChannel>(windows, desktop, c.ask)); });
        auto command = [&](std::string text) {
            Bytes b(text.begin(), text.end());
            ASSERT_EQ(hostlink::envtrame(commandHost, b.data(), int(b.size()), 0), 0);
        };
        // Twice: the user is asked and told once a session.
        for (int i = 0; i < 2; ++i) {
            command("*CMD");
            command("SYSTEM touch '" + ran.string() + "'");
        }
        command("*POSTIT   AFFICHE             *LAST");
        ASSERT_TRUE(serve([&] { return !windows.calls.empty() && windows.calls.back().first == "arrange"; }))
            << c.what;
        std::vector<std::string> calls;
        for (auto& [what, thread] : windows.calls) {
            EXPECT_EQ(thread, std::this_thread::get_id()) << c.what << ": " << what;
            if (what != "repaint" && what != "arrange")
                calls.push_back(what.rfind("notice", 0) == 0 ? what.substr(0, notice.size()) : what);
        }
        EXPECT_EQ(calls, c.calls) << c.what;
        EXPECT_EQ(fs::exists(ran), c.ran) << c.what;
        EXPECT_NE(settings().find(c.after), std::string::npos) << c.what << ": " << settings();
        stop();
    }
}

TEST_F(SessionTest, CloseEndsTheCommandChannelWhileACommandRuns)
{
    ThreadWindows windows;
    core::Desktop desktop;
    settings("[localhost]\ncommandes=O\n");
    idsession = "S1";
    start([&](Session& s) { s.setChannel(std::make_unique<CommandChannel>(windows, desktop)); });
    for (std::string text : {"*CMD", "SYSTEM sleep 30"}) {
        Bytes b(text.begin(), text.end());
        ASSERT_EQ(hostlink::envtrame(commandHost, b.data(), int(b.size()), 0), 0);
    }
    std::this_thread::sleep_for(200ms);
    auto t0 = std::chrono::steady_clock::now();
    session->close();
    EXPECT_LT(std::chrono::steady_clock::now() - t0, 3s);
}

TEST(InboundRecord, TypeFrameThenRecordFrame)
{
    for (uint8_t scrambled : {0, 1}) {
        int sv[2];
        ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, sv), 0);
        hostlink::LinkState link;
        link.conn = hostlink::Connection(sv[0]);
        hostlink::Connection host(sv[1]);
        link.brouillage = scrambled;
        const uint8_t record[] = {5, 13, 0xF1, 0x11, 5, 10, 0xC1};
        ASSERT_EQ(sendInboundRecord(link, record), 0);
        uint8_t buf[64];
        ASSERT_EQ(hostlink::rcvtrame(host, buf, sizeof buf, scrambled), 1);
        EXPECT_EQ(buf[0], 0x00);
        ASSERT_EQ(hostlink::rcvtrame(host, buf, sizeof buf, scrambled), int(sizeof record));
        EXPECT_EQ(Bytes(buf, buf + sizeof record), Bytes(record, record + sizeof record));
    }
}

} // namespace
} // namespace zep::session
