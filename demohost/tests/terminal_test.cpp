// A terminal session over 127.0.0.1: the terminal login, the menu and the sign-on screen,
// malformed records, Attn around SAVE and RESTORE SCREEN.

#include "demohost/server.h"
#include "hostlink/codepage.h"
#include "hostlink/frames.h"
#include "hostlink/socket.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace fs = std::filesystem;
using Bytes = std::vector<uint8_t>;

namespace {

constexpr uint8_t kEnter = 0xF1;

class TerminalTest : public ::testing::TestWithParam<bool> {
protected:
    static void SetUpTestSuite()
    {
        base = fs::temp_directory_path() / ("demohost-term-" + std::to_string(::getpid()));
        fs::create_directories(base);
        ASSERT_TRUE(demohost::addUser(base.string(), "OPERATEUR", "motDePasse1"));
    }
    static void TearDownTestSuite() { fs::remove_all(base); }

    void SetUp() override
    {
        demohost::Options o;
        o.dataFolder = base.string();
        o.scramble = GetParam();
        o.tracePath = (base / "trace.txt").string();
        server = std::make_unique<demohost::Server>(o);
        std::string error;
        ASSERT_TRUE(server->start(&error)) << error;
        hostlink::SocketRecord rec;
        ASSERT_EQ(hostlink::ouvresock(server->port(), "127.0.0.1", rec), 0);
        ASSERT_TRUE(hostlink::connectSocket(rec));
        sock = std::move(rec.conn);
        timeval tv{30, 0}; // a broken exchange fails the test instead of hanging it
        setsockopt(sock.fd(), SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
    }
    void TearDown() override
    {
        sock.close();
        server->stop();
    }

    Bytes receive(uint8_t scrambled)
    {
        hostlink::MessageBuffer buf{};
        int n = hostlink::rcvtrame(sock, buf.data(), int(buf.size()), scrambled);
        return n > 0 ? Bytes(buf.begin(), buf.begin() + n) : Bytes{};
    }
    Bytes receive() { return receive(flag); }
    void send(Bytes b, uint8_t scrambled) { ASSERT_EQ(hostlink::envtrame(sock, b.data(), int(b.size()), scrambled), 0); }
    Bytes host(const std::string& ascii)
    {
        Bytes b(ascii.begin(), ascii.end());
        hostlink::traduit(unsigned(b.size()), b.data(), tabpc);
        return b;
    }
    std::string pc(Bytes b)
    {
        hostlink::traduit(unsigned(b.size()), b.data(), tabhote);
        return std::string(b.begin(), b.end());
    }

    // The terminal dialect up to the login answer.
    std::string login(const std::string& user, const std::string& password, const std::string& display,
                      const char* address = "127.0.0.1")
    {
        EXPECT_EQ(receive(0), Bytes{0});
        uint8_t cp[4];
        hostlink::putBE32(cp, 1252);
        send(Bytes(cp, cp + 4), 0);
        Bytes table = receive(0);
        EXPECT_EQ(table.size(), 256u);
        std::copy(table.begin(), table.end(), tabhote);
        hostlink::tabinverse(tabhote, tabpc);
        in_addr a{};
        inet_pton(AF_INET, address, &a);
        send(Bytes(reinterpret_cast<uint8_t*>(&a), reinterpret_cast<uint8_t*>(&a) + 4), 0);
        send({0x9C, 0x40}, 0);
        send({1}, 0);
        Bytes f = receive(0);
        EXPECT_EQ(f.size(), 1u);
        flag = f.empty() ? 0 : f[0];
        EXPECT_EQ(flag, GetParam() ? 1 : 0);
        send(host(password), 1);
        send(host(user), 1);
        send(host(display), 1);
        return pc(receive());
    }
    // Reads messages up to and including the next screen (type 0) or 0xFF.
    std::pair<uint8_t, Bytes> nextScreen()
    {
        for (;;) {
            Bytes type = receive();
            if (type.size() != 1)
                return {0xEE, {}};
            if (type[0] == 0xFF)
                return {0xFF, {}};
            Bytes body = receive();
            if (type[0] == 0)
                return {0, body};
        }
    }
    void sendRecord(const Bytes& rec)
    {
        send({0x00}, flag);
        send(rec, flag);
    }
    Bytes field(int row, int col, const std::string& text, std::size_t length)
    {
        Bytes b{0x11, uint8_t(row), uint8_t(col)};
        Bytes t = host(text);
        t.resize(length, 0x40);
        b.insert(b.end(), t.begin(), t.end());
        return b;
    }
    bool contains(const Bytes& hay, const std::string& ascii)
    {
        Bytes needle = host(ascii);
        return std::search(hay.begin(), hay.end(), needle.begin(), needle.end()) != hay.end();
    }
    std::string trace()
    {
        std::ifstream in(base / "trace.txt");
        std::stringstream ss;
        ss << in.rdbuf();
        return ss.str();
    }
    // From the menu: option 90, then the sign-on screen with the connection still open.
    void signOff()
    {
        Bytes rec{20, 15, kEnter};
        Bytes opt = field(20, 15, "90", 2);
        rec.insert(rec.end(), opt.begin(), opt.end());
        sendRecord(rec);
        auto [type, screen] = nextScreen();
        ASSERT_EQ(type, 0);
        EXPECT_TRUE(contains(screen, "Utilisateur"));
        EXPECT_TRUE(contains(screen, "Mot de passe"));
    }
    Bytes signOnRecord(const std::string& password)
    {
        Bytes rec{7, 53, kEnter};
        Bytes u = field(7, 53, "operateur", 10), p = field(8, 53, password, 20);
        rec.insert(rec.end(), u.begin(), u.end());
        rec.insert(rec.end(), p.begin(), p.end());
        return rec;
    }

    static inline fs::path base;
    std::unique_ptr<demohost::Server> server;
    hostlink::Connection sock;
    uint8_t flag = 0;
    uint8_t tabhote[256] = {}, tabpc[256] = {};
};

TEST_P(TerminalTest, LoginAssignsTheDeviceAndShowsTheMenuThenTheSignOnAfterSignOff)
{
    std::string answer = login("operateur", "motDePasse1", "ECRAN1");
    ASSERT_EQ(answer.size(), 58u) << answer;
    EXPECT_EQ(answer.substr(0, 12), "OKECRAN1    ");
    // The session identifier that opens its command channel: 26 letters and digits.
    const std::string id = answer.substr(12, 26);
    EXPECT_TRUE(std::all_of(id.begin(), id.end(), [](char c) { return std::isupper(c) || std::isdigit(c); })) << id;
    // The login authenticated the user: no second password.
    auto [type, menu] = nextScreen();
    ASSERT_EQ(type, 0);
    EXPECT_EQ(Bytes(menu.begin(), menu.begin() + 2), (Bytes{0x04, 0x40}));
    EXPECT_TRUE(contains(menu, "Bienvenue, OPERATEUR."));
    EXPECT_EQ(Bytes(menu.end() - 4, menu.end()), (Bytes{0x04, 0x52, 0x00, 0x08})); // READ MDT FIELDS
    signOff();
}

TEST_P(TerminalTest, AnAddressThatLooksLikeAScrambleHeaderStillMeansTerminal)
{
    // 10.1.5.2 reads as p0 10, p1 1, period 5, mode 2: the port frame that follows decides.
    std::string answer = login("operateur", "motDePasse1", "ecran2", "10.1.5.2");
    EXPECT_EQ(answer.substr(0, 12), "OKECRAN2    ");
}

TEST_P(TerminalTest, WrongPasswordGetsAFrenchAnswer)
{
    std::string answer = login("operateur", "faux", " ");
    EXPECT_EQ(answer, "Utilisateur ou mot de passe incorrect.");
}

TEST_P(TerminalTest, MalformedRecordsAreAnsweredWithUnlockAndTraced)
{
    ASSERT_EQ(login("OPERATEUR", "motDePasse1", " ").substr(0, 2), "OK");
    ASSERT_EQ(nextScreen().first, 0);
    signOff();
    const Bytes bad[] = {{}, {7}, {7, 53, 0x99}, {7, 53, kEnter, 0x11, 0x07}, {7, 53, kEnter, 0x11, 0x07, 0x35, 0xC1}};
    for (auto& rec : bad) {
        sendRecord(rec);
        EXPECT_EQ(nextScreen().first, 0xFF) << "record of " << rec.size() << " bytes";
    }
    EXPECT_NE(trace().find("touche AID inconnue 0x99"), std::string::npos);
    // Still serving: a wrong password shows the error line, a right one the menu.
    sendRecord(signOnRecord("pas bon"));
    auto [t1, err] = nextScreen();
    ASSERT_EQ(t1, 0);
    EXPECT_EQ(Bytes(err.begin(), err.begin() + 2), (Bytes{0x04, 0x21}));
    EXPECT_TRUE(contains(err, "0012"));
    EXPECT_EQ(nextScreen().first, 0xFF);
    sendRecord({24, 2, 0x03, 0x00, 0x12}); // Help in error
    auto [t2, help] = nextScreen();
    ASSERT_EQ(t2, 0);
    EXPECT_TRUE(contains(help, "0012 V"));
    EXPECT_EQ(nextScreen().first, 0xFF);
    sendRecord(signOnRecord("motDePasse1"));
    auto [t3, menu] = nextScreen();
    ASSERT_EQ(t3, 0);
    EXPECT_TRUE(contains(menu, "Menu principal"));
    EXPECT_EQ(trace().find("motDePasse1"), std::string::npos);
    EXPECT_EQ(server->inboundRecords().size(), std::size(bad) + 4);
}

TEST_P(TerminalTest, AttnSavesAndRestoresTheScreen)
{
    ASSERT_EQ(login("OPERATEUR", "motDePasse1", " ").substr(0, 2), "OK");
    ASSERT_EQ(nextScreen().first, 0);
    sendRecord({20, 15, 0xFF}); // Attn
    auto [t1, save] = nextScreen();
    ASSERT_EQ(t1, 0);
    EXPECT_EQ(save, (Bytes{0x04, 0x02}));
    Bytes image(48 + 1920 + 28, 0);
    image[0] = 1;
    image[2] = 1920 & 0xFF;
    image[3] = 1920 >> 8;
    image[4] = 24;
    image[6] = 80;
    image[100] = 0xC1;
    sendRecord(image);
    auto [t2, sysmenu] = nextScreen();
    ASSERT_EQ(t2, 0);
    EXPECT_TRUE(contains(sysmenu, "Menu Attention"));
    Bytes resume{20, 15, kEnter};
    Bytes opt = field(20, 15, "1", 2);
    resume.insert(resume.end(), opt.begin(), opt.end());
    sendRecord(resume);
    auto [t3, restore] = nextScreen();
    ASSERT_EQ(t3, 0);
    Bytes expected{0x04, 0x12};
    expected.insert(expected.end(), image.begin(), image.end());
    expected.insert(expected.end(), {0x04, 0x52, 0x00, 0x08});
    EXPECT_EQ(restore, expected);
}

INSTANTIATE_TEST_SUITE_P(Scrambling, TerminalTest, ::testing::Values(true, false),
                         [](const auto& info) { return info.param ? "brouille" : "clair"; });

} // namespace
