// The update list of --updates over 127.0.0.1: the terminal login of the host
// link takes what is missing or older, the library dialect still works on the
// same port, and nothing outside the list is ever sent.

#include "demohost/server.h"
#include "hostlink/codepage.h"
#include "hostlink/frames.h"
#include "hostlink/login.h"
#include "hostlink/socket.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace fs = std::filesystem;
using Bytes = std::vector<uint8_t>;

namespace {

constexpr const char* kUser = "OPERATEUR";
constexpr const char* kPassword = "motDePasse1";
constexpr time_t kTime = 1700000000;

void writeFile(const fs::path& p, const std::string& content, time_t when)
{
    fs::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary) << content;
    struct timespec ts[2] = {{when, 0}, {when, 0}};
    ::utimensat(AT_FDCWD, p.c_str(), ts, 0);
}

std::string readFile(const fs::path& p)
{
    std::ifstream in(p, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

struct NoUi : hostlink::TerminalLoginUi {
    std::vector<std::string> errors;
    void showAddress(const std::string&) override {}
    void setConnectEnabled(bool) override {}
    void showError(const std::string& t) override { errors.push_back(t); }
    void showDisplayName(const std::string&) override {}
};

class UpdateHostTest : public ::testing::TestWithParam<bool> {
protected:
    void SetUp() override
    {
        base = fs::temp_directory_path()
               / ("demohost-upd-" + std::to_string(::getpid()) + (GetParam() ? "-s" : "-c"));
        fs::remove_all(base);
        fs::create_directories(base / "data");
        ASSERT_TRUE(demohost::addUser((base / "data").string(), kUser, kPassword));
        updates = base / "updates";
        fs::create_directories(updates);
        demohost::Options o;
        o.dataFolder = (base / "data").string();
        o.scramble = GetParam();
        o.updateFolder = updates.string();
        // The user lets this host update the program.
        fs::create_directories(base / "config/zep");
        std::ofstream(base / "config/zep/tls.ini") << "[127.0.0.1]\nmaj=O\n";
        ::setenv("XDG_CONFIG_HOME", (base / "config").c_str(), 1);
        server = std::make_unique<demohost::Server>(o);
        std::string error;
        ASSERT_TRUE(server->start(&error)) << error;
    }
    void TearDown() override
    {
        server->stop();
        fs::remove_all(base);
    }

    fs::path base, updates;
    std::unique_ptr<demohost::Server> server;
};

TEST_P(UpdateHostTest, TerminalTakesWhatIsOlderAndLibraryStillLogsOn)
{
    const fs::path program = base / "prog";
    const std::string picture(40000, 'g'); // two frames
    writeFile(updates / "cl.sh", "new cl", kTime);
    writeFile(updates / "zexcel1.sh", "new x1", kTime);
    writeFile(updates / "interne/web.gif", picture, kTime);
    writeFile(updates / "..\\zep", "outside", kTime); // a name with a ".." part, as a host may list it
    writeFile(program / "cl.sh", "old cl", kTime - 1);
    writeFile(program / "zexcel1.sh", "old x1", kTime - 2);

    hostlink::TerminalLoginRequest req;
    req.host = "127.0.0.1";
    req.port = std::to_string(server->port());
    req.password = kPassword;
    req.user = kUser;
    req.displayName = "DSP01";
    req.updates = hostlink::TerminalLoginRequest::Updates::FromSettings;
    req.programFolder = program.string();
    req.programPath = (program / "zep").string();
    NoUi ui;
    hostlink::TerminalSession session;
    ASSERT_EQ(hostlink::terminalOpen(req, ui, session), hostlink::TerminalLoginResult::LoggedOn)
        << (ui.errors.empty() ? "" : ui.errors.front());
    EXPECT_EQ(session.deviceName, "DSP01");
    EXPECT_EQ(session.link.brouillage, GetParam() ? 1 : 0);
    session.link.conn.close();

    auto records = server->updateRecords();
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].requested, (std::vector<std::string>{"interne/web.gif", "zexcel1.sh"}));
    EXPECT_EQ(records[0].finalByte, 0);
    EXPECT_EQ(readFile(program / "cl.sh"), "old cl");
    EXPECT_EQ(readFile(program / "zexcel1.sh"), "new x1");
    EXPECT_EQ(readFile(program / "interne/web.gif"), picture);
    EXPECT_FALSE(fs::exists(program / "..\\zep"));
    EXPECT_FALSE(fs::exists(base / "zep"));
    EXPECT_FALSE(fs::exists(program / "zepmaj.dat"));

    // The library, which must never see a list, on the same port.
    hostlink::LinkState link;
    std::vector<char> err(hostlink::kMessageCapacity + 1, 0);
    uint8_t flag = 255;
    int s = hostlink::libraryOpen(link, "127.0.0.1", req.port.c_str(), kUser, kPassword, &flag, err.data());
    EXPECT_GE(s, 0) << err.data();
    EXPECT_EQ(flag, GetParam() ? 1 : 0);
    link.conn.close();
    EXPECT_EQ(server->updateRecords().size(), 1u);
}

// A client that asks for anything but a listed file, or twice for one, is cut off.
TEST_P(UpdateHostTest, NothingOutsideTheListIsSent)
{
    fs::create_directories(base / "data/ifs");
    writeFile(base / "data/ifs/secret.txt", "secret", kTime);
    writeFile(updates / "zep", "new zep", kTime);
    for (const char* asked : {"../data/users", "../data/ifs/secret.txt", "zep"}) {
        hostlink::SocketRecord rec;
        ASSERT_EQ(hostlink::ouvresock(server->port(), "127.0.0.1", rec), 0);
        ASSERT_TRUE(hostlink::connectSocket(rec));
        timeval tv{30, 0};
        ::setsockopt(rec.conn.fd(), SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
        hostlink::LinkState link;
        link.conn = std::move(rec.conn);
        hostlink::MessageBuffer buf{};
        ASSERT_EQ(hostlink::rcvtrame(link.conn, buf.data(), 1, 0), 1);
        uint8_t cp[4];
        hostlink::putBE32(cp, 1252);
        hostlink::envtrame(link.conn, cp, 4, 0);
        ASSERT_EQ(hostlink::rcvtrame(link.conn, link.tabhote.data(), 256, 0), 256);
        hostlink::tabinverse(link.tabhote.data(), link.tabpc.data());
        in_addr a{};
        ::inet_pton(AF_INET, "127.0.0.1", &a);
        hostlink::envtrame(link.conn, reinterpret_cast<uint8_t*>(&a), 4, 0);
        uint8_t port[2] = {0x9C, 0x40}, graphical = 1;
        hostlink::envtrame(link.conn, port, 2, 0);
        hostlink::envtrame(link.conn, &graphical, 1, 0);
        uint8_t flagFrame[2] = {};
        ASSERT_EQ(hostlink::rcvtrame(link.conn, flagFrame, 2, 0), 2) << asked;
        link.brouillage = flagFrame[0];
        ASSERT_GT(link.receive(buf.data(), hostlink::kMessageCapacity), 2) << asked;

        auto ask = [&](const std::string& name) {
            Bytes b(name.begin(), name.end());
            hostlink::traduit(unsigned(b.size()), b.data(), link.tabpc.data());
            link.send(b.data(), int(b.size()));
            buf.fill(0);
            int n = link.receive(buf.data(), hostlink::kMessageCapacity);
            return n > 0 ? std::string(buf.begin(), buf.begin() + n) : std::string();
        };
        if (std::string(asked) == "zep")
            EXPECT_EQ(ask("zep"), "new zep"); // once is fine
        EXPECT_EQ(ask(asked), "") << asked;
        link.conn.close();
    }
    auto records = server->updateRecords();
    ASSERT_EQ(records.size(), 3u);
    for (const auto& r : records)
        EXPECT_EQ(r.finalByte, -1);
}

INSTANTIATE_TEST_SUITE_P(Scrambling, UpdateHostTest, ::testing::Values(true, false),
                         [](const auto& info) { return info.param ? "Scrambled" : "Clear"; });

} // namespace
