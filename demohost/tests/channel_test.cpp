// The demo host's command channel over 127.0.0.1, served by the client's own
// command-channel reader: notes kept per screen (saved, collected, shown again,
// deleted), a document pushed from the IFS, an open dialog asked for, and
// channel connections that are not the session's refused.

#include "demohost/server.h"

#include "zep/core/channel/commandchannel.h"

#include "hostlink/codepage.h"
#include "hostlink/frames.h"
#include "hostlink/login.h"

#include <gtest/gtest.h>

#include <sys/socket.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <mutex>
#include <sstream>
#include <thread>

namespace fs = std::filesystem;
using Bytes = std::vector<uint8_t>;
using namespace std::chrono_literals;

namespace {

constexpr uint8_t kEnter = 0xF1;
constexpr uint8_t kF3 = 0x33;

struct QuietUi : hostlink::TerminalLoginUi {
    std::string error;
    void showAddress(const std::string&) override {}
    void setConnectEnabled(bool) override {}
    void showError(const std::string& text) override { error = text; }
    void showDisplayName(const std::string&) override {}
};

// The PC's notes and what the channel asked of it.
struct Windows : zep::core::CommandWindows {
    std::mutex mutex;
    std::vector<std::string> events;
    std::string noteRtf = "{\\rtf1\\ansi{\\fonttbl{\\f0\\fnil Arial;}}\\f0\\fs20 Rappeler \\b Dupont\\b0\\par}";

    void record(std::string e)
    {
        std::lock_guard lock(mutex);
        events.push_back(std::move(e));
    }
    std::vector<std::string> take()
    {
        std::lock_guard lock(mutex);
        return std::exchange(events, {});
    }
    void createPostit(const std::string& name, const std::string& date, const std::string& rtf) override
    {
        record("create " + name + "|" + date + "|" + rtf);
    }
    void destroyPostits() override { record("destroy"); }
    void arrangePostits() override { record("arrange"); }
    std::optional<zep::core::PostitContent> postitContent(const std::string& name, const std::string& date) override
    {
        record("content " + name + "|" + date);
        return zep::core::PostitContent{0, noteRtf, false};
    }
    void postitHeld(int) override { record("held"); }
    void colourPostit(int, uint32_t) override {}
    std::optional<std::string> chooseFile() override
    {
        record("choose");
        return std::nullopt;
    }
    void repaint() override {}
};

struct Opened : zep::core::Desktop {
    std::mutex mutex;
    std::vector<std::string> targets;
    void open(const std::string& target) override
    {
        std::lock_guard lock(mutex);
        targets.push_back(target);
    }
    void openFile(const std::string& path) override { open(path); }
};

// The user lets the demo host run its commands.
struct Allowed : zep::core::CommandConsent {
    bool commandsAllowed() override { return true; }
};

class ChannelTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        dir = fs::temp_directory_path() / ("demohost-channel-" + std::to_string(::getpid()) + "_"
                                           + ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir);
        fs::create_directories(dir);
        ASSERT_TRUE(demohost::addUser(dir.string(), "OPERATEUR", "motDePasse1"));
        demohost::Options o;
        o.dataFolder = dir.string();
        o.tracePath = (dir / "trace.txt").string();
        server = std::make_unique<demohost::Server>(o);
        std::string error;
        ASSERT_TRUE(server->start(&error)) << error;
    }
    void TearDown() override
    {
        session.link.conn.shutdown();
        commandLink.conn.shutdown();
        if (reader.joinable())
            reader.join();
        session.link.conn.close();
        commandLink.conn.close();
        server->stop();
        fs::remove_all(dir);
    }

    // The terminal login and its command channel served by the reader.
    void logOn()
    {
        hostlink::TerminalLoginRequest req;
        req.host = "127.0.0.1";
        req.port = std::to_string(server->port());
        req.user = "OPERATEUR";
        req.password = "motDePasse1";
        req.displayName = "NOTES";
        req.programFolder = dir.string();
        req.programPath = (dir / "zep").string();
        QuietUi ui;
        ASSERT_EQ(hostlink::terminalOpen(req, ui, session), hostlink::TerminalLoginResult::LoggedOn) << ui.error;
        ASSERT_EQ(session.idsession.size(), 26u);
        ASSERT_TRUE(session.command.isOpen());
        timeval tv{30, 0};
        setsockopt(session.link.conn.fd(), SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
        static_cast<hostlink::LinkCode&>(commandLink) = session.link;
        commandLink.conn = std::move(session.command);
        folder = std::make_unique<zep::TemporaryFolder>(zep::PrivatePlace{dir.string(), {"pc"}}, "session-");
        ASSERT_GE(folder->fd(), 0);
        temp = folder->path();
        channel = std::make_unique<zep::core::CommandReader>(commandLink, *folder, windows, desktop, consent);
        reader = std::thread([this] { channel->run(); });
        // The login authenticated the user: the first screen is the menu.
        ASSERT_TRUE(nextScreen("Menu principal"));
    }

    static void append(Bytes& to, const Bytes& b) { to.insert(to.end(), b.begin(), b.end()); }
    Bytes host(const std::string& pc)
    {
        Bytes b(pc.begin(), pc.end());
        hostlink::traduit(unsigned(b.size()), b.data(), session.link.tabpc.data());
        return b;
    }
    Bytes field(int row, int col, const std::string& text, std::size_t n)
    {
        Bytes b{0x11, uint8_t(row), uint8_t(col)};
        Bytes t = host(text);
        t.resize(n, 0x40);
        append(b, t);
        return b;
    }
    void send(Bytes b) { ASSERT_EQ(session.link.send(b.data(), int(b.size())), 0); }
    void sendRecord(const Bytes& rec)
    {
        send({0x00});
        send(rec);
    }
    void option(const std::string& o)
    {
        Bytes rec{20, 15, kEnter};
        append(rec, field(20, 15, o, 2));
        sendRecord(rec);
    }
    // Reads host messages up to a screen holding text; false when none comes.
    bool nextScreen(const std::string& text)
    {
        hostlink::MessageBuffer buf{};
        for (;;) {
            int n = session.link.receive(buf.data(), 1);
            if (n != 1)
                return false;
            uint8_t type = buf[0];
            if (type == 0xFF)
                continue;
            n = session.link.receive(buf.data(), hostlink::kMessageCapacity);
            if (n <= 0)
                return false;
            Bytes needle = host(text);
            if (type == 0 && std::search(buf.begin(), buf.begin() + n, needle.begin(), needle.end()) != buf.begin() + n)
                return true;
        }
    }
    void postitRequest(const std::string& action, const std::string& screen, const std::string& name)
    {
        auto pad = [](std::string s, std::size_t n) {
            s.resize(n, ' ');
            return s;
        };
        send({0x01});
        send(host(pad("*POSTIT", 10) + pad(action, 10) + pad(screen, 10) + pad(name, 20) + "99/99/99"));
    }
    // The channel's events once count of them have come.
    std::vector<std::string> events(std::size_t count)
    {
        std::vector<std::string> got;
        auto deadline = std::chrono::steady_clock::now() + 10s;
        while (got.size() < count && std::chrono::steady_clock::now() < deadline) {
            auto more = windows.take();
            got.insert(got.end(), more.begin(), more.end());
            std::this_thread::sleep_for(5ms);
        }
        std::this_thread::sleep_for(50ms);
        auto more = windows.take();
        got.insert(got.end(), more.begin(), more.end());
        return got;
    }
    std::string trace()
    {
        std::ifstream in(dir / "trace.txt");
        std::stringstream ss;
        ss << in.rdbuf();
        return ss.str();
    }

    fs::path dir;
    std::unique_ptr<zep::TemporaryFolder> folder;
    Allowed consent;
    std::string temp;
    std::unique_ptr<demohost::Server> server;
    hostlink::TerminalSession session;
    hostlink::LinkState commandLink;
    Windows windows;
    Opened desktop;
    std::unique_ptr<zep::core::CommandReader> channel;
    std::thread reader;
};

TEST_F(ChannelTest, NotesAreKeptPerScreenAndComeBackWithIt)
{
    logOn();
    postitRequest("SAVE", "MENU", "RAPPEL");
    EXPECT_EQ(events(2), (std::vector<std::string>{"content RAPPEL|99/99/99", "held"}));

    option("1");
    ASSERT_TRUE(nextScreen("Liste des clients"));
    EXPECT_EQ(events(1), (std::vector<std::string>{"destroy"}));
    sendRecord({1, 1, kF3});
    ASSERT_TRUE(nextScreen("Menu principal"));
    EXPECT_EQ(events(3), (std::vector<std::string>{"destroy", "create RAPPEL|99/99/99|" + windows.noteRtf, "arrange"}));

    postitRequest("DELETE", "MENU", "RAPPEL");
    option("1");
    ASSERT_TRUE(nextScreen("Liste des clients"));
    sendRecord({1, 1, kF3});
    ASSERT_TRUE(nextScreen("Menu principal"));
    EXPECT_EQ(events(2), (std::vector<std::string>{"destroy", "destroy"}));
}

TEST_F(ChannelTest, MenuOptionsPushADocumentAndAskForOne)
{
    logOn();
    option("7");
    ASSERT_TRUE(nextScreen("Bienvenue.txt envoy"));
    std::ifstream in(fs::path(temp) / "Bienvenue.txt", std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    // windows-1252 on the PC.
    EXPECT_NE(text.str().find("Bienvenue sur l'h\xF4te de d\xE9monstration"), std::string::npos) << text.str();
    // Opened once the closing frame is read, which may come after the menu.
    auto opened = [&] {
        std::lock_guard lock(desktop.mutex);
        return desktop.targets;
    };
    for (int i = 0; i < 500 && opened().empty(); ++i)
        std::this_thread::sleep_for(10ms);
    EXPECT_EQ(opened(), std::vector<std::string>{temp + "/Bienvenue.txt"});
    option("8");
    ASSERT_TRUE(nextScreen("Choisissez le document"));
    EXPECT_EQ(events(1), std::vector<std::string>{"choose"});
}

TEST_F(ChannelTest, OnlyTheSessionItselfOpensItsChannel)
{
    logOn();
    auto connect = [&](std::string id) {
        hostlink::SocketRecord rec;
        EXPECT_EQ(hostlink::ouvresock(server->port(), "127.0.0.1", rec), 0);
        EXPECT_TRUE(hostlink::connectSocket(rec));
        uint8_t ready;
        EXPECT_EQ(hostlink::rcvtrame(rec.conn, &ready, 1, 0), 1);
        Bytes b = host(id);
        hostlink::envtrame(rec.conn, b.data(), int(b.size()), session.link.brouillage);
        timeval tv{10, 0};
        setsockopt(rec.conn.fd(), SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
        // The end of the connection, after whatever realigns the ready byte.
        uint8_t buf[16];
        ssize_t n;
        while ((n = ::recv(rec.conn.fd(), buf, sizeof buf, 0)) > 0) {
        }
        rec.conn.close();
        return n;
    };
    std::string wrong = session.idsession;
    wrong[0] = wrong[0] == 'A' ? 'B' : 'A';
    EXPECT_EQ(connect(wrong), 0) << "an unknown identifier is closed at once";
    EXPECT_EQ(connect(session.idsession), 0) << "the session has its channel already";
    std::string t = trace();
    EXPECT_NE(t.find("session inconnue"), std::string::npos);
    EXPECT_NE(t.find("en a d\xC3\xA9j\xC3\xA0 un"), std::string::npos);
    // The session's own channel still works.
    postitRequest("SAVE", "MENU", "NOTE");
    EXPECT_EQ(events(2), (std::vector<std::string>{"content NOTE|99/99/99", "held"})) << trace();
}

} // namespace
