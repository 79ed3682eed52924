#include "hostlink/login.h"
#include "hostlink/codepage.h"
#include "hostlink/testing/testcerts.h"
#include "peer.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <optional>
#include <fstream>
#include <sstream>
#include <algorithm>
#include <fcntl.h>
#include <functional>
#include <unistd.h>
#include <sys/stat.h>

using namespace hostlink;
namespace fs = std::filesystem;

namespace {

// Host byte h is PC byte h + 1: a table that is not the identity, so a missed
// translation shows.
std::array<uint8_t, 256> hostTable()
{
    std::array<uint8_t, 256> t;
    for (int i = 0; i < 256; ++i)
        t[i] = uint8_t(i + 1);
    return t;
}

std::string toPc(std::vector<uint8_t> host)
{
    auto t = hostTable();
    std::string s;
    for (uint8_t b : host)
        s += char(t[b]);
    return s;
}

std::vector<uint8_t> toHost(const std::string& pc)
{
    std::vector<uint8_t> v;
    for (char c : pc)
        v.push_back(uint8_t(uint8_t(c) - 1));
    return v;
}

// The host side of one connection, frame by frame.
struct Host {
    Connection& fd;
    uint8_t scrambled = 0;

    std::vector<uint8_t> recv(uint8_t scr)
    {
        MessageBuffer buf{};
        int n = rcvtrame(fd, buf.data(), kMessageCapacity, scr);
        return n > 0 ? std::vector<uint8_t>(buf.begin(), buf.begin() + n) : std::vector<uint8_t>{};
    }
    std::vector<uint8_t> recv() { return recv(scrambled); }
    void send(std::vector<uint8_t> body, uint8_t scr) { envtrame(fd, body.data(), int(body.size()), scr); }
    void send(std::vector<uint8_t> body) { send(std::move(body), scrambled); }
    void sendText(const std::string& pc) { send(toHost(pc)); }

    // Ready byte, code page and table.
    void greet()
    {
        send({0}, 0);
        EXPECT_EQ(recv(0), (std::vector<uint8_t>{0, 0, 0x04, 0xE4}));
        auto t = hostTable();
        send(std::vector<uint8_t>(t.begin(), t.end()), 0);
    }
};

struct Seen {
    std::string password, user, display;
};

// Library dialect: flag, credentials, answer.
std::function<void(Connection&)> libraryHost(uint8_t flag, std::string answer, Seen* seen)
{
    return [=](Connection& fd) {
        Host h{fd};
        h.greet();
        h.send({flag}, 0);
        h.scrambled = flag;
        seen->password = toPc(h.recv(1));
        seen->user = toPc(h.recv(1));
        h.sendText(answer);
        uint8_t probe;
        ::recv(fd.fd(), &probe, 1, 0); // wait until the client is done
    };
}

struct RecordingUi : TerminalLoginUi {
    std::vector<std::string> events;
    void showAddress(const std::string& t) override { events.push_back("address " + t.substr(0, 17)); }
    void setConnectEnabled(bool e) override { events.push_back(e ? "bcon on" : "bcon off"); }
    void showError(const std::string& t) override { events.push_back("error " + t); }
    void showDisplayName(const std::string& t) override { events.push_back("display [" + t + "]"); }
    void showUpdateWindow(bool v) override { events.push_back(v ? "update shown" : "update hidden"); }
    void updatesFromPackageManager() override { events.push_back("package manager"); }
    void showDownload(bool v, const std::string& label, uint32_t) override
    {
        if (v)
            events.push_back("download " + fs::path(label).filename().string());
    }
    bool askConsent(const std::string& q) override
    {
        events.push_back(q.find("propose de mettre \xE0 jour") != std::string::npos ? "asked" : "asked " + q);
        return answer;
    }
    void updateRefused(const std::string& t) override { events.push_back("refused " + t); }
    bool answer = false;
};

std::string errText(const char* area) { return std::string(area); }

// The user's settings (tls.ini) of every case live in a folder of the test's own.
class TempSettings : public ::testing::Environment {
public:
    void SetUp() override
    {
        home_ = fs::temp_directory_path() / ("zep_login_home" + std::to_string(::getpid()));
        fs::create_directories(home_ / "zep");
        ::setenv("XDG_CONFIG_HOME", home_.c_str(), 1);
        ::setenv("XDG_CACHE_HOME", (home_ / "cache").c_str(), 1);
    }
    void TearDown() override { fs::remove_all(home_); }
    static void write(const std::string& text) { std::ofstream(fs::path(home_) / "zep" / "tls.ini") << text; }
    static std::string read()
    {
        std::ifstream in(fs::path(home_) / "zep" / "tls.ini");
        return std::string(std::istreambuf_iterator<char>(in), {});
    }

private:
    static inline fs::path home_;
};
[[maybe_unused]] auto* const kSettings = ::testing::AddGlobalTestEnvironment(new TempSettings);

} // namespace

TEST(LibraryLogin, ScrambledCredentialsEvenWithFlagZero)
{
    for (uint8_t flag : {uint8_t(0), uint8_t(1)}) {
        Seen seen;
        ScriptedPeer peer(libraryHost(flag, "OK", &seen));
        LinkState link;
        uint8_t outFlag = 9;
        std::vector<char> err(kMessageCapacity + 1, 0);
        int sock = libraryOpen(link, "127.0.0.1", peer.portText().c_str(), "JEAN", "s\xE9same", &outFlag, err.data());
        ASSERT_GE(sock, 0) << errText(err.data());
        EXPECT_EQ(outFlag, flag);
        EXPECT_EQ(link.brouillage, flag);
        link.conn.close();
        EXPECT_EQ(seen.password, "s\xE9same");
        EXPECT_EQ(seen.user, "JEAN");
    }
}

TEST(LibraryLogin, FailureRows)
{
    // Answer refused: the text comes back as the host sent it.
    {
        Seen seen;
        ScriptedPeer peer(libraryHost(1, "Mot de passe incorrect", &seen));
        LinkState link;
        uint8_t flag = 0;
        std::vector<char> err(kMessageCapacity + 1, 0);
        EXPECT_EQ(libraryOpen(link, "127.0.0.1", peer.portText().c_str(), "U", "P", &flag, err.data()), -1);
        EXPECT_EQ(errText(err.data()), "Mot de passe incorrect");
        EXPECT_FALSE(link.conn.isOpen());
    }
    // Nobody listening.
    {
        int port;
        { ScriptedPeer peer([](Connection&) {}, 0); port = peer.port(); }
        LinkState link;
        std::vector<char> err(kMessageCapacity + 1, 0);
        EXPECT_EQ(libraryOpen(link, "127.0.0.1", std::to_string(port).c_str(), "U", "P", nullptr, err.data()), -1);
        EXPECT_EQ(errText(err.data()),
                  "Impossible de se connecter \xE0 127.0.0.1 sur le port " + std::to_string(port));
    }
    // Not a port.
    {
        LinkState link;
        std::vector<char> err(kMessageCapacity + 1, 0);
        EXPECT_EQ(libraryOpen(link, "127.0.0.1", "40x0", "U", "P", nullptr, err.data()), -1);
        EXPECT_NE(errText(err.data()).find("port"), std::string::npos);
    }
    // Ready byte not 0, and a peer that closes before the flag frame.
    for (int variant = 0; variant < 2; ++variant) {
        ScriptedPeer peer([variant](Connection& fd) {
            Host h{fd};
            if (variant == 0) {
                h.send({1}, 0);
                uint8_t probe;
                ::recv(fd.fd(), &probe, 1, 0);
            } else {
                h.greet(); // then hang up before the flag frame
            }
        });
        LinkState link;
        std::vector<char> err(kMessageCapacity + 1, 0);
        EXPECT_EQ(libraryOpen(link, "127.0.0.1", peer.portText().c_str(), "U", "P", nullptr, err.data()), -1);
        EXPECT_FALSE(link.conn.isOpen()) << variant; // closed, not left half-open
    }
}

TEST(LoginAnswer, FieldsTakenOnlyWhenReached)
{
    struct Case { std::string body; std::string device, session, title; };
    const std::string device = "DSP01     ";
    const std::string session = "SESSION42                 ";
    const std::string title = "Ma Soci\xE9t\xE9          ";
    const Case cases[] = {
        {"OK", "", "", ""},
        {"OKDSP", "DSP", "", ""},
        {"OK" + device + session.substr(0, 25), "DSP01", "", ""},   // 37 bytes
        {"OK" + device + session, "DSP01", "SESSION42", ""},         // 38 bytes
        {"OK" + device + session + title.substr(0, 19), "DSP01", "SESSION42", ""},  // 57
        {"OK" + device + session + title, "DSP01", "SESSION42", "Ma Soci\xE9t\xE9"}, // 58
    };
    for (const Case& c : cases) {
        LoginAnswer a = parseLoginAnswer(reinterpret_cast<const uint8_t*>(c.body.data()), int(c.body.size()));
        EXPECT_TRUE(a.ok);
        EXPECT_EQ(a.deviceName, c.device) << c.body.size();
        EXPECT_EQ(a.idsession, c.session) << c.body.size();
        EXPECT_EQ(a.titleLabel, c.title) << c.body.size();
    }
}

TEST(TerminalLogin, DisplayNameRules)
{
    EXPECT_EQ(displayNameToSend(""), " ");
    EXPECT_EQ(displayNameToSend("   "), " ");
    EXPECT_EQ(displayNameToSend("  dsp\xE9" "01 "), "DSP\xC9" "01");
}

namespace {

struct TerminalScript {
    uint8_t flag = 1;
    std::vector<uint8_t> flagFrame = {1};
    std::optional<std::vector<uint8_t>> list;
    std::string answer = "OK";
    // What the host saw.
    std::vector<uint8_t> address, port, graphical;
    std::optional<int> finalByte;
    std::vector<std::string> requested;
    Seen seen;
    std::string commandId;
    std::map<std::string, std::string> files; // host name -> content served
};

void runTerminalHost(Connection& fd, TerminalScript& s)
{
    Host h{fd};
    h.greet();
    s.address = h.recv(0);
    s.port = h.recv(0);
    s.graphical = h.recv(0);
    h.send(s.flagFrame, 0);
    h.scrambled = s.flag;
    if (s.list) {
        h.send(*s.list);
        if (s.list->size() > 1) {
            // Requests until the final byte (a 1-byte frame).
            for (;;) {
                std::vector<uint8_t> f = h.recv();
                if (f.size() == 1) {
                    s.finalByte = f[0];
                    break;
                }
                if (f.empty())
                    return;
                std::string name = toPc(f);
                s.requested.push_back(name);
                const std::string& content = s.files[name];
                h.send(std::vector<uint8_t>(content.begin(), content.end()));
            }
        }
    }
    s.seen.password = toPc(h.recv(1));
    s.seen.user = toPc(h.recv(1));
    s.seen.display = toPc(h.recv(1));
    h.sendText(s.answer);
}

std::vector<uint8_t> listEntry(const std::string& name, uint32_t size, uint32_t time)
{
    std::vector<uint8_t> e(10);
    putBE16(e.data(), uint16_t(name.size()));
    putBE32(e.data() + 2, size);
    putBE32(e.data() + 6, time);
    std::vector<uint8_t> host = toHost(name);
    e.insert(e.end(), host.begin(), host.end());
    return e;
}

TerminalLoginRequest request(int port, const std::string& folder,
                             TerminalLoginRequest::Updates updates = TerminalLoginRequest::Updates::Never)
{
    TerminalLoginRequest r;
    r.updates = updates;
    r.host = "127.0.0.1";
    r.port = std::to_string(port);
    r.password = "secret";
    r.user = "MARIE";
    r.displayName = " ecran1 ";
    r.graphical = true;
    r.programFolder = folder;
    r.programPath = folder + "/zep";
    return r;
}

} // namespace

TEST(Login, HostTableThatIsNotOneToOneIsRefusedInBothDialects)
{
    std::vector<uint8_t> identity(256);
    for (int i = 0; i < 256; ++i)
        identity[i] = uint8_t(i);
    std::vector<uint8_t> dotToNul = identity;
    dotToNul[0x4B] = 0x00; // two host bytes become a zero
    std::vector<uint8_t> dotDot = identity;
    dotDot['/'] = '.';     // a separator becomes a dot
    std::vector<uint8_t> shortTable(identity.begin(), identity.begin() + 255);
    for (const auto& table : {dotToNul, dotDot, shortTable}) {
        auto host = [&table](Connection& fd) {
            Host h{fd};
            h.send({0}, 0);
            h.recv(0);
            h.send(table, 0);
            uint8_t probe;
            ::recv(fd.fd(), &probe, 1, 0); // until the client hangs up
        };
        {
            ScriptedPeer peer(host);
            LinkState link;
            std::vector<char> err(kMessageCapacity + 1, 0);
            EXPECT_EQ(libraryOpen(link, "127.0.0.1", peer.portText().c_str(), "U", "P", nullptr, err.data()), -1);
            EXPECT_EQ(errText(err.data()), kBadTableText) << table.size();
            EXPECT_FALSE(link.conn.isOpen());
        }
        {
            ScriptedPeer peer(host);
            RecordingUi ui;
            TerminalSession out;
            EXPECT_EQ(terminalOpen(request(peer.port(), "/tmp"), ui, out), TerminalLoginResult::Failed);
            EXPECT_EQ(ui.events, (std::vector<std::string>{"address 127.0.0.1 /Port: ", "bcon off",
                                                           std::string("error ") + kBadTableText, "bcon on"}));
            EXPECT_FALSE(out.link.conn.isOpen());
        }
    }
}

TEST(TerminalLogin, FullHandshakeWithCommandChannel)
{
    TerminalScript s;
    s.answer = "OKDSP07     " + std::string("IDSESS0001") + std::string(16, ' ');
    std::vector<uint8_t> commandFrame;
    int connections = 0;
    RecordingUi ui;
    TerminalSession out;
    {
        ScriptedPeer peer([&](Connection& fd) {
            if (connections++ == 0) {
                runTerminalHost(fd, s);
            } else {
                Host h{fd};
                commandFrame = h.recv(1);
            }
        }, 2);
        ASSERT_EQ(terminalOpen(request(peer.port(), "/tmp"), ui, out), TerminalLoginResult::LoggedOn);
    }
    EXPECT_EQ(toPc(commandFrame), "IDSESS0001");
    EXPECT_EQ(s.address, (std::vector<uint8_t>{127, 0, 0, 1}));
    ASSERT_EQ(s.port.size(), 2u);
    EXPECT_EQ(getBE16(s.port.data()), out.localPort);
    EXPECT_EQ(s.graphical, (std::vector<uint8_t>{1}));
    EXPECT_EQ(s.seen.password, "secret");
    EXPECT_EQ(s.seen.user, "MARIE");
    EXPECT_EQ(s.seen.display, "ECRAN1");
    EXPECT_EQ(out.deviceName, "DSP07");
    EXPECT_EQ(out.idsession, "IDSESS0001");
    EXPECT_EQ(out.downloadFolder, std::string(std::getenv("XDG_CACHE_HOME")) + "/zep/127.0.0.1");
    EXPECT_EQ(ui.events, (std::vector<std::string>{"address 127.0.0.1 /Port: ", "bcon off", "display [ECRAN1]"}));
    out.link.conn.close();
    ASSERT_TRUE(out.command.isOpen());
    out.command.close();
}

TEST(TerminalLogin, FailureRows)
{
    // Answer refused.
    {
        TerminalScript s;
        s.answer = "Utilisateur inconnu";
        ScriptedPeer peer([&](Connection& fd) { runTerminalHost(fd, s); });
        RecordingUi ui;
        TerminalSession out;
        EXPECT_EQ(terminalOpen(request(peer.port(), "/tmp"), ui, out), TerminalLoginResult::Failed);
        EXPECT_EQ(ui.events.back(), "bcon on");
        EXPECT_EQ(ui.events[ui.events.size() - 2], "error Utilisateur inconnu");
        EXPECT_FALSE(out.link.conn.isOpen());
    }
    // Nobody listening: a box, the dialog untouched.
    {
        int port;
        { ScriptedPeer peer([](Connection&) {}, 0); port = peer.port(); }
        RecordingUi ui;
        TerminalSession out;
        EXPECT_EQ(terminalOpen(request(port, "/tmp"), ui, out), TerminalLoginResult::Failed);
        EXPECT_EQ(ui.events, (std::vector<std::string>{
            "error Impossible de se connecter \xE0 127.0.0.1 sur le port " + std::to_string(port)}));
    }
    // Table, flag or answer missing: bcon back on, nothing shown, socket closed.
    for (int stage = 0; stage < 3; ++stage) {
        ScriptedPeer peer([stage](Connection& fd) {
            Host h{fd};
            h.send({0}, 0);
            h.recv(0);
            if (stage >= 1) {
                auto t = hostTable();
                h.send(std::vector<uint8_t>(t.begin(), t.end()), 0);
                h.recv(0); h.recv(0); h.recv(0);
            }
            if (stage >= 2) {
                h.send({0}, 0);
                h.recv(1); h.recv(1); h.recv(1);
            }
        });
        RecordingUi ui;
        TerminalSession out;
        EXPECT_EQ(terminalOpen(request(peer.port(), "/tmp"), ui, out), TerminalLoginResult::Failed) << stage;
        EXPECT_EQ(ui.events.back(), "bcon on") << stage;
        EXPECT_FALSE(out.link.conn.isOpen()) << stage;
    }
}

// Both connections of a session go through TLS; a second connection that does
// not is left out rather than given the session identifier in the clear.
TEST(TerminalLogin, BothConnectionsThroughTls)
{
    fs::path folder = fs::temp_directory_path() / ("zep_tlslogin" + std::to_string(::getpid()));
    fs::create_directories(folder);
    const auto cert = tlstest::selfSigned({"127.0.0.1"});
    const auto files = tlstest::write(cert, folder.string(), "host");
    std::string why;
    auto tls = TlsServer::load(files.certificate, files.key, why);
    ASSERT_TRUE(tls) << why;

    for (bool commandThroughTls : {true, false}) {
        TerminalScript s;
        s.answer = "OKDSP07     " + std::string("IDSESS0001") + std::string(16, ' ');
        std::vector<uint8_t> commandFrame;
        int connections = 0;
        RecordingUi ui;
        TerminalSession out;
        {
            ScriptedPeer peer([&](Connection& fd) {
                const bool first = connections++ == 0;
                std::string error;
                if ((first || commandThroughTls)
                    && !tls->accept(fd, std::chrono::steady_clock::now() + std::chrono::seconds(10), error)) {
                    ADD_FAILURE() << error;
                    return;
                }
                if (first) {
                    runTerminalHost(fd, s);
                } else if (commandThroughTls) {
                    Host h{fd};
                    commandFrame = h.recv(1);
                } else {
                    // A plain host: what comes first is taken in and the line hung up.
                    uint8_t hello[4096];
                    ssize_t n = ::recv(fd.fd(), hello, sizeof hello, 0);
                    commandFrame.assign(hello, hello + std::max<ssize_t>(n, 0));
                }
            }, 2);
            TerminalLoginRequest req = request(peer.port(), "/tmp");
            req.tls = {std::string("O"), fingerprintText(tlstest::fingerprintOf(cert.certificate))};
            ASSERT_EQ(terminalOpen(req, ui, out), TerminalLoginResult::LoggedOn);
        }
        EXPECT_TRUE(out.tls);
        EXPECT_TRUE(out.link.conn.secured());
        EXPECT_EQ(s.seen.password, "secret");
        EXPECT_EQ(out.idsession, "IDSESS0001");
        if (commandThroughTls) {
            EXPECT_EQ(toPc(commandFrame), "IDSESS0001");
            EXPECT_TRUE(out.command.secured());
        } else {
            ASSERT_FALSE(commandFrame.empty());
            EXPECT_EQ(commandFrame[0], 0x16) << "a TLS handshake record, not the session identifier";
            EXPECT_FALSE(out.command.isOpen());
        }
        out.link.conn.close();
        out.command.close();
    }
    fs::remove_all(folder);
}

TEST(TerminalLogin, UpdateListOfOneByteIsIgnoredAndTerminatorAloneSendsZero)
{
    struct Case { std::vector<uint8_t> list; std::optional<int> finalByte; };
    const Case cases[] = {
        {{0}, std::nullopt},   // 1 byte: no walk, no final byte
        {{0, 0}, 0},           // the terminator alone: walk nothing, send 0
    };
    for (const Case& c : cases) {
        TerminalScript s;
        s.flagFrame = {1, 0};
        s.list = c.list;
        ScriptedPeer peer([&](Connection& fd) { runTerminalHost(fd, s); });
        RecordingUi ui;
        TerminalSession out;
        EXPECT_EQ(terminalOpen(request(peer.port(), "/tmp"), ui, out), TerminalLoginResult::LoggedOn);
        EXPECT_EQ(s.finalByte, c.finalByte) << c.list.size();
        EXPECT_EQ(s.seen.user, "MARIE");
        out.link.conn.close();
    }
}

TEST(TerminalLogin, UpdateDownloadsWhatIsMissingOrOlder)
{
    fs::path folder = fs::temp_directory_path() / ("zep_upd" + std::to_string(::getpid()));
    fs::remove_all(folder);
    fs::create_directories(folder);
    std::ofstream(folder / "cl.sh") << "old";
    std::ofstream(folder / "zexcel1.sh") << "old";
    fs::permissions(folder / "zexcel1.sh", fs::perms(0750));
    const uint32_t t = 1700000000;
    auto setTime = [](const fs::path& p, time_t when) {
        struct timespec ts[2] = {{when, 0}, {when, 0}};
        ::utimensat(AT_FDCWD, p.c_str(), ts, 0);
    };
    setTime(folder / "cl.sh", t - 1);      // 1 s older: kept
    setTime(folder / "zexcel1.sh", t - 2); // 2 s older: fetched

    TerminalScript s;
    s.flagFrame = {1, 0};
    std::vector<uint8_t> list;
    for (auto e : {listEntry("cl.sh", 3, t), listEntry("zexcel1.sh", 3, t), listEntry("../evil", 1, t),
                   listEntry("interne/web.gif", 40000, t), listEntry("zep", 4, t)})
        list.insert(list.end(), e.begin(), e.end());
    list.insert(list.end(), {0, 0});
    s.list = list;
    s.files["zexcel1.sh"] = "new";
    s.files["interne/web.gif"] = std::string(32767, 'z'); // the rest follows in a second frame
    s.files["zep"] = "ELF!";
    std::ofstream(folder / "zep") << "running";
    setTime(folder / "zep", t - 100);
    RecordingUi ui;
    TerminalSession out;
    {
        ScriptedPeer peer([&](Connection& fd) {
            Host h{fd};
            h.greet();
            h.recv(0); h.recv(0); h.recv(0);
            h.send(s.flagFrame, 0);
            h.scrambled = 1;
            h.send(*s.list);
            for (;;) {
                std::vector<uint8_t> f = h.recv();
                if (f.size() == 1) {
                    s.finalByte = f[0];
                    break;
                }
                if (f.empty())
                    return;
                std::string name = toPc(f);
                s.requested.push_back(name);
                const std::string& content = s.files[name];
                h.send(std::vector<uint8_t>(content.begin(), content.end()));
                if (name == "interne/web.gif")
                    h.send(std::vector<uint8_t>(40000 - 32767, 'y'));
            }
        });
        TempSettings::write("[127.0.0.1]\nmaj=O\n");
        EXPECT_EQ(terminalOpen(request(peer.port(), folder.string(), TerminalLoginRequest::Updates::FromSettings), ui,
                               out),
                  TerminalLoginResult::UpdateRestart);
    }
    EXPECT_EQ(s.requested, (std::vector<std::string>{"zexcel1.sh", "interne/web.gif", "zep"}));
    EXPECT_EQ(s.finalByte, 1);
    EXPECT_EQ(fs::file_size(folder / "interne/web.gif"), 40000u);
    EXPECT_EQ(fs::status(folder / "interne/web.gif").permissions(), fs::perms(0644));
    EXPECT_EQ(fs::status(folder / "zexcel1.sh").permissions(), fs::perms(0750)); // the file's own rights stay
    EXPECT_EQ(fs::file_size(folder / "zep_"), 4u); // the running program is written beside itself
    EXPECT_EQ(fs::file_size(folder / "zep"), 7u);  // the running copy is untouched
    std::ifstream older(folder / "zexcel1.sh");
    std::string content;
    older >> content;
    EXPECT_EQ(content, "new");
    struct stat st;
    ::stat((folder / "zexcel1.sh").c_str(), &st);
    EXPECT_EQ(st.st_mtime, time_t(t));
    EXPECT_TRUE(fs::exists(folder / kUpdateMarker)); // left for the restart helper
    EXPECT_FALSE(out.link.conn.isOpen());
    EXPECT_EQ(ui.events.front(), "address 127.0.0.1 /Port: ");
    fs::remove_all(folder);
}

TEST(TerminalLogin, UpdatesNeedTheUsersLeaveAndReachOnlyTheProgramsOwnFiles)
{
    fs::path base = fs::temp_directory_path() / ("zep_updleave" + std::to_string(::getpid()));
    fs::path folder = base / "prog", victim = base / "victim";
    const uint32_t t = 1700000000;
    auto entries = [&](std::vector<std::vector<uint8_t>> es) {
        std::vector<uint8_t> list;
        for (auto& e : es)
            list.insert(list.end(), e.begin(), e.end());
        list.insert(list.end(), {0, 0});
        return list;
    };
    auto read = [](const fs::path& p) {
        std::ifstream in(p);
        std::stringstream ss;
        ss << in.rdbuf();
        return ss.str();
    };
    using Updates = TerminalLoginRequest::Updates;
    const std::string refused = "refused L'h\xF4te 127.0.0.1 (port ";
    struct Case {
        const char* what;
        std::string settings;  // tls.ini before
        Updates updates;
        bool answer;           // the user's, when asked
        std::vector<std::string> events; // asked, refused (its start), update shown
        std::string settingsAfter; // a line tls.ini holds afterwards
        std::vector<std::string> requested;
        std::string library; // libzeplink.so afterwards
    };
    const Case cases[] = {
        {"nothing in tls.ini: refused and told", "", Updates::FromSettings, false, {refused}, "", {}, "old"},
        {"tls.ini says no: refused and told", "[127.0.0.1]\nmaj=N\n", Updates::FromSettings, false, {refused}, "",
         {}, "old"},
        {"a script: never", "[127.0.0.1]\nmaj=O\n", Updates::Never, false, {}, "", {}, "old"},
        {"the profile asks, the user says no", "", Updates::Ask, false, {"asked"}, "maj=N", {}, "old"},
        {"tls.ini's no is not asked again", "[localhost]\nmaj=N\n", Updates::Ask, true, {refused}, "", {}, "old"},
        {"the profile asks, the user says yes: only whole files of the program's own set", "", Updates::Ask, true,
         {"asked", "update shown"}, "maj=O", {"libzeplink.so", "zexcel1.sh"}, "host code"},
        {"tls.ini says yes, found by address", "[localhost]\nmaj=O\n", Updates::FromSettings, false,
         {"update shown"}, "", {"libzeplink.so", "zexcel1.sh"}, "host code"},
    };
    for (const Case& c : cases) {
        fs::remove_all(base);
        fs::create_directories(folder);
        fs::create_directories(victim);
        std::ofstream(victim / "cl.sh") << "victim";
        std::ofstream(victim / "web.gif") << "victim";
        std::ofstream(folder / "libzeplink.so") << "old";
        std::ofstream(folder / "zexcel1.sh") << "old";
        for (const char* name : {"libzeplink.so", "zexcel1.sh"}) {
            struct timespec old[2] = {{time_t(t) - 100, 0}, {time_t(t) - 100, 0}};
            ::utimensat(AT_FDCWD, (folder / name).c_str(), old, 0);
        }
        fs::create_symlink(victim / "cl.sh", folder / "cl.sh");
        fs::create_symlink(victim, folder / "interne");
        TempSettings::write(c.settings);

        TerminalScript s;
        s.flagFrame = {1, 0};
        s.list = entries({listEntry("libzeplink.so", 9, t), listEntry("evil.sh", 4, t), listEntry("cl.sh", 4, t),
                          listEntry("interne/web.gif", 4, t), listEntry("zexcel2.sh", kMaxUpdateSize + 1, t),
                          listEntry("zexcel1.sh", 3, t)});
        s.files["libzeplink.so"] = "host code";
        s.files["zexcel1.sh"] = "12345"; // more than announced: never put in place
        RecordingUi ui;
        ui.answer = c.answer;
        TerminalSession out;
        {
            ScriptedPeer peer([&](Connection& fd) { runTerminalHost(fd, s); });
            EXPECT_EQ(terminalOpen(request(peer.port(), folder.string(), c.updates), ui, out),
                      TerminalLoginResult::LoggedOn) << c.what;
        }
        out.link.conn.close();
        EXPECT_EQ(s.requested, c.requested) << c.what;
        EXPECT_EQ(s.finalByte, 0) << c.what;
        EXPECT_EQ(s.seen.user, "MARIE") << c.what << ": the stream stayed in step";
        std::vector<std::string> events;
        for (const std::string& e : ui.events)
            if (e == "asked" || e == "update shown")
                events.push_back(e);
            else if (e.rfind("refused ", 0) == 0)
                events.push_back(e.substr(0, refused.size()));
        EXPECT_EQ(events, c.events) << c.what;
        if (!c.settingsAfter.empty()) {
            EXPECT_NE(TempSettings::read().find(c.settingsAfter), std::string::npos) << c.what << TempSettings::read();
        }
        EXPECT_EQ(read(folder / "libzeplink.so"), c.library) << c.what;
        EXPECT_EQ(read(folder / "zexcel1.sh"), "old") << c.what;
        EXPECT_EQ(read(victim / "cl.sh"), "victim") << c.what;
        EXPECT_EQ(read(victim / "web.gif"), "victim") << c.what;
        EXPECT_TRUE(fs::is_symlink(folder / "cl.sh")) << c.what;
        EXPECT_FALSE(fs::exists(folder / kUpdateMarker)) << c.what;
        std::size_t entriesLeft = std::distance(fs::directory_iterator(folder), fs::directory_iterator());
        EXPECT_EQ(entriesLeft, 4u) << c.what << ": no temporary file left";
    }
    fs::remove_all(base);
}

TEST(TerminalLogin, AProgramFolderTheUserMayNotUpdateIsAnsweredNoUpdate)
{
    fs::path folder = fs::temp_directory_path() / ("zep_updro" + std::to_string(::getpid()));
    const uint32_t t = 1700000000;
    struct Case {
        const char* what;
        std::function<bool(const fs::path&)> prepare; // false: not possible for this user
        std::vector<std::string> requested;
    };
    const Case cases[] = {
        {"a folder of ours that we may write", [](const fs::path&) { return true; }, {"zexcel1.sh"}},
        {"a read-only folder (an installed program)",
         [](const fs::path& f) {
             fs::permissions(f, fs::perms(0555));
             return true;
         },
         {}},
        {"another user's folder",
         [](const fs::path& f) { return ::geteuid() == 0 && ::chown(f.c_str(), 65534, 65534) == 0; }, {}},
    };
    for (const Case& c : cases) {
        fs::remove_all(folder);
        fs::create_directories(folder);
        std::ofstream(folder / "zexcel1.sh") << "old";
        struct timespec old[2] = {{time_t(t) - 100, 0}, {time_t(t) - 100, 0}};
        ::utimensat(AT_FDCWD, (folder / "zexcel1.sh").c_str(), old, 0);
        if (!c.prepare(folder))
            continue;

        TerminalScript s;
        s.flagFrame = {1, 0};
        s.list = listEntry("zexcel1.sh", 3, t);
        s.list->insert(s.list->end(), {0, 0});
        s.files["zexcel1.sh"] = "new";
        RecordingUi ui;
        TerminalSession out;
        TempSettings::write("[127.0.0.1]\nmaj=O\n");
        {
            ScriptedPeer peer([&](Connection& fd) { runTerminalHost(fd, s); });
            EXPECT_EQ(terminalOpen(request(peer.port(), folder.string(), TerminalLoginRequest::Updates::FromSettings),
                                   ui, out),
                      TerminalLoginResult::LoggedOn) << c.what;
        }
        out.link.conn.close();
        const bool updatable = !c.requested.empty();
        EXPECT_EQ(s.requested, c.requested) << c.what;
        EXPECT_EQ(s.finalByte, 0) << c.what;
        EXPECT_EQ(s.seen.user, "MARIE") << c.what << ": the stream stayed in step";
        EXPECT_EQ(std::count(ui.events.begin(), ui.events.end(), "package manager"), updatable ? 0 : 1) << c.what;
        EXPECT_EQ(std::count(ui.events.begin(), ui.events.end(), "update shown"), updatable ? 1 : 0) << c.what;
        std::ifstream in(folder / "zexcel1.sh");
        std::string content;
        in >> content;
        EXPECT_EQ(content, updatable ? "new" : "old") << c.what;
        EXPECT_FALSE(fs::exists(folder / kUpdateMarker)) << c.what;
        fs::permissions(folder, fs::perms(0755));
    }
    fs::remove_all(folder);
}

TEST(TerminalLogin, ACutDownloadLeavesWholeFilesOnly)
{
    fs::path folder = fs::temp_directory_path() / ("zep_updcut" + std::to_string(::getpid()));
    const uint32_t t = 1700000000;
    auto read = [](const fs::path& p) {
        std::ifstream in(p);
        std::stringstream ss;
        ss << in.rdbuf();
        return ss.str();
    };
    struct Case {
        const char* what;
        std::vector<std::pair<std::string, uint32_t>> list; // name, announced size
        std::vector<std::string> served; // what goes out for each request; the connection drops after the last
        TerminalLoginResult result;
    };
    const Case cases[] = {
        {"cut in the middle of a file", {{"cl.sh", 10}, {"zexcel1.sh", 3}}, {"half"}, TerminalLoginResult::Failed},
        {"cut before an empty file's frame", {{"cl.sh", 0}, {"zexcel1.sh", 3}}, {""}, TerminalLoginResult::Failed},
        {"cut after the program came whole", {{"zep", 4}, {"cl.sh", 10}, {"zexcel1.sh", 3}}, {"ELF!", "half"},
         TerminalLoginResult::UpdateRestart},
    };
    for (const Case& c : cases) {
        fs::remove_all(folder);
        fs::create_directories(folder);
        for (const char* name : {"cl.sh", "zep", "zexcel1.sh"}) {
            std::ofstream(folder / name) << "old";
            struct timespec old[2] = {{time_t(t) - 100, 0}, {time_t(t) - 100, 0}};
            ::utimensat(AT_FDCWD, (folder / name).c_str(), old, 0);
        }
        std::vector<uint8_t> list;
        for (const auto& [name, size] : c.list) {
            auto e = listEntry(name, size, t);
            list.insert(list.end(), e.begin(), e.end());
        }
        list.insert(list.end(), {0, 0});
        std::vector<std::string> requested;
        RecordingUi ui;
        TerminalSession out;
        {
            ScriptedPeer peer([&](Connection& fd) {
                Host h{fd};
                h.greet();
                h.recv(0); h.recv(0); h.recv(0);
                h.send({1, 0}, 0);
                h.scrambled = 1;
                h.send(list);
                for (const std::string& content : c.served) {
                    requested.push_back(toPc(h.recv()));
                    if (!content.empty() || &content != &c.served.back())
                        h.send(std::vector<uint8_t>(content.begin(), content.end()));
                }
            });
            TempSettings::write("[127.0.0.1]\nmaj=O\n");
            EXPECT_EQ(terminalOpen(request(peer.port(), folder.string(), TerminalLoginRequest::Updates::FromSettings),
                                   ui, out),
                      c.result)
                << c.what;
        }
        EXPECT_EQ(std::count_if(ui.events.begin(), ui.events.end(),
                                [](const std::string& e) { return e.rfind("download ", 0) == 0; }),
                  long(c.served.size())) << c.what << ": the walk stops at the cut";
        EXPECT_EQ(read(folder / "cl.sh"), "old") << c.what;
        EXPECT_EQ(read(folder / "zexcel1.sh"), "old") << c.what;
        EXPECT_EQ(read(folder / "zep"), "old") << c.what << ": the running program is never written over";
        bool restart = c.result == TerminalLoginResult::UpdateRestart;
        EXPECT_EQ(fs::exists(folder / "zep_"), restart) << c.what;
        // Every file is the old one or the whole new one: only a pending swap keeps the marker.
        EXPECT_EQ(fs::exists(folder / kUpdateMarker), restart) << c.what;
        for (const auto& e : fs::directory_iterator(folder))
            EXPECT_NE(e.path().filename().string()[0], '.') << c.what << ": temporary file left";
    }
    fs::remove_all(folder);
}

