// The demo host as a network server: bounds on connections, logins, password
// guessing and queries, the trace file, and where it may listen.

#include "demohost/server.h"
#include "demohost/users.h"
#include "common/text.h"
#include "hostlink/codepage.h"
#include "hostlink/frames.h"
#include "hostlink/login.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

namespace fs = std::filesystem;
using Bytes = std::vector<uint8_t>;
using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

namespace {

constexpr const char* kUser = "TESTEUR";
constexpr const char* kPassword = "Secret-42";

class NetworkTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        base = fs::temp_directory_path() / ("demohost-net-" + std::to_string(::getpid()));
        fs::create_directories(base);
        ASSERT_TRUE(demohost::addUser(base.string(), kUser, kPassword));
    }
    static void TearDownTestSuite() { fs::remove_all(base); }
    void TearDown() override
    {
        for (int fd : clients)
            ::close(fd);
        if (server)
            server->stop();
    }

    demohost::Options options()
    {
        demohost::Options o;
        o.dataFolder = base.string();
        o.tracePath = (base / "trace.txt").string();
        return o;
    }
    void start(const demohost::Options& o)
    {
        server = std::make_unique<demohost::Server>(o);
        std::string error;
        ASSERT_TRUE(server->start(&error)) << error;
        port = std::to_string(server->port());
    }
    // A client that connects from the given loopback address and then says nothing.
    int connectFrom(const char* from)
    {
        int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        ::inet_pton(AF_INET, from, &a.sin_addr);
        EXPECT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a), 0) << from;
        a.sin_port = htons(uint16_t(server->port()));
        ::inet_pton(AF_INET, "127.0.0.1", &a.sin_addr);
        EXPECT_EQ(::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a), 0) << from;
        clients.push_back(fd);
        return fd;
    }
    // The ready byte the server sends first: 0 taken, 1 refused; -1 nothing within 5 s.
    static int readyByte(int fd)
    {
        uint8_t frame[5];
        std::size_t got = 0;
        while (got < sizeof frame) {
            pollfd p{fd, POLLIN, 0};
            if (::poll(&p, 1, 5000) != 1)
                return -1;
            ssize_t r = ::recv(fd, frame + got, sizeof frame - got, 0);
            if (r <= 0)
                return -1;
            got += std::size_t(r);
        }
        return hostlink::getBE32(frame) == 1 ? frame[4] : -1;
    }
    // True when the server closes the connection within the time.
    static bool closedWithin(int fd, std::chrono::milliseconds limit)
    {
        auto end = Clock::now() + limit;
        char buf[256];
        while (Clock::now() < end) {
            pollfd p{fd, POLLIN, 0};
            if (::poll(&p, 1, 50) == 1) {
                ssize_t r = ::recv(fd, buf, sizeof buf, MSG_DONTWAIT);
                if (r == 0 || (r < 0 && errno == ECONNRESET))
                    return true;
            }
        }
        return false;
    }
    int login(hostlink::LinkState& link, const char* user, const char* password, std::string* error = nullptr)
    {
        std::vector<char> err(hostlink::kMessageCapacity + 1, 0);
        uint8_t flag = 255;
        int s = hostlink::libraryOpen(link, "127.0.0.1", port.c_str(), user, password, &flag, err.data());
        if (error)
            *error = zep::cp1252ToUtf8(err.data());
        return s;
    }
    static void sendText(const hostlink::LinkState& link, const std::string& utf8)
    {
        std::string t = zep::utf8ToCp1252(utf8);
        Bytes b(t.begin(), t.end());
        hostlink::traduit(unsigned(b.size()), b.data(), link.tabpc.data());
        ASSERT_EQ(link.send(b.data(), int(b.size())), 0);
    }
    static void sendOp(const hostlink::LinkState& link, uint16_t op)
    {
        uint8_t b[2];
        hostlink::putBE16(b, op);
        ASSERT_EQ(hostlink::envtrame(link.conn, b, 2, 0), 0);
    }
    static Bytes receive(const hostlink::LinkState& link)
    {
        hostlink::MessageBuffer buf{};
        int n = link.receive(buf.data(), int(buf.size()));
        return n > 0 ? Bytes(buf.begin(), buf.begin() + n) : Bytes{};
    }
    static std::string receiveText(const hostlink::LinkState& link)
    {
        Bytes b = receive(link);
        hostlink::traduit(unsigned(b.size()), b.data(), link.tabhote.data());
        return zep::cp1252ToUtf8(std::string(b.begin(), b.end()));
    }
    // Runs one query; the closing text, or the refusal text after a one-byte preparation.
    std::string query(const std::string& sql)
    {
        hostlink::LinkState link;
        if (login(link, kUser, kPassword) < 0)
            return "pas de connexion";
        sendOp(link, 10);
        sendText(link, sql);
        sendText(link, "3NN/tmp/requete.txt");
        Bytes prep = receive(link);
        std::string answer = prep.size() == 1 ? receiveText(link) : "préparée";
        link.conn.close();
        return answer;
    }
    static std::string trace()
    {
        std::ifstream in(base / "trace.txt");
        std::stringstream ss;
        ss << in.rdbuf();
        return ss.str();
    }

    static inline fs::path base;
    std::unique_ptr<demohost::Server> server;
    std::string port;
    std::vector<int> clients;
};

TEST_F(NetworkTest, ARealClientIsServedWhileSlowClientsHoldConnections)
{
    demohost::Options o = options();
    o.maxConnections = 310;
    o.maxPerAddress = 4;
    // Loopback addresses stand for 300 remote clients; no slot kept for recent logins.
    o.loopbackAsOne = false;
    o.recentShare = 0;
    start(o);
    // 300 clients from as many addresses connect and never go on.
    for (int i = 0; i < 300; ++i)
        connectFrom(("127.0." + std::to_string(1 + i / 200) + "." + std::to_string(1 + i % 200)).c_str());
    for (int i = 0; i < 300; i += 50)
        ASSERT_EQ(readyByte(clients[std::size_t(i)]), 0) << i;

    auto begin = Clock::now();
    hostlink::LinkState link;
    std::string error;
    ASSERT_GE(login(link, kUser, kPassword, &error), 0) << error;
    // Served one after the other, it would wait for the slow ones' 30 s deadline; the
    // bound leaves room for a loaded machine.
    EXPECT_LT(Clock::now() - begin, 10s) << "the real client waited behind the slow ones";
    link.conn.close();
    for (auto until = Clock::now() + 5s; server->connections() > 300 && Clock::now() < until;)
        std::this_thread::sleep_for(10ms);

    // Past the caps: in all, and from one address.
    for (int i = 0; i < 9; ++i)
        connectFrom("127.0.3.1");
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(readyByte(clients[300 + std::size_t(i)]), 0) << i;
    for (int i = 4; i < 9; ++i)
        EXPECT_EQ(readyByte(clients[300 + std::size_t(i)]), 1) << i << ": refused, more than 4 from one address";
    for (int i = 0; i < 6; ++i)
        connectFrom(("127.0.4." + std::to_string(1 + i)).c_str());
    int taken = 0, refused = 0;
    for (int i = 0; i < 6; ++i)
        (readyByte(clients[309 + std::size_t(i)]) == 0 ? taken : refused)++;
    EXPECT_EQ(taken, 6) << "304 open, 310 at most";
    connectFrom("127.0.5.1");
    EXPECT_EQ(readyByte(clients.back()), 1) << "the 311th is refused";
    EXPECT_LE(server->connections(), 310);
}

// Any local user may connect from every loopback address: they count as one.
// A user who logged in lately still gets in when the others are full.
TEST_F(NetworkTest, LoopbackIsOneAddressAndRecentLoginsKeepTheirShare)
{
    start(options());
    hostlink::LinkState link;
    std::string error;
    ASSERT_GE(login(link, kUser, kPassword, &error), 0) << error;
    link.conn.close();

    // Nine loopback addresses, 32 idle connections each.
    int taken = 0;
    for (int a = 2; a <= 10; ++a)
        for (int i = 0; i < 32; ++i)
            taken += readyByte(connectFrom(("127.0.0." + std::to_string(a)).c_str())) == 0;
    EXPECT_EQ(taken, 32) << "the loopback is one address";
    EXPECT_EQ(readyByte(connectFrom("127.0.0.11")), 1) << "a new loopback address is refused too";
    ASSERT_GE(login(link, kUser, kPassword, &error), 0) << "the user who logged in lately: " << error;
    link.conn.close();
    for (auto until = Clock::now() + 5s; server->connections() > 32 && Clock::now() < until;)
        std::this_thread::sleep_for(10ms);

    // Remote crowds leave the kept share to the addresses that logged in lately.
    for (int fd : std::exchange(clients, {}))
        ::close(fd);
    server->stop();
    demohost::Options o = options();
    o.maxConnections = 8;
    o.maxPerAddress = 4;
    o.recentShare = 2;
    o.loopbackAsOne = false;
    start(o);
    ASSERT_GE(login(link, kUser, kPassword, &error), 0) << error;
    link.conn.close();
    for (auto until = Clock::now() + 5s; server->connections() > 0 && Clock::now() < until;)
        std::this_thread::sleep_for(10ms);
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(readyByte(connectFrom(("127.0.1." + std::to_string(1 + i)).c_str())), 0) << i;
    EXPECT_EQ(readyByte(connectFrom("127.0.1.7")), 1) << "the last two slots are kept";
    ASSERT_GE(login(link, kUser, kPassword, &error), 0) << error;
    link.conn.close();
}

TEST_F(NetworkTest, ALoginMustBeOverByItsDeadline)
{
    demohost::Options o = options();
    o.loginDeadline = 2s;
    start(o);
    // A client that sends its code page a byte at a time, never quite stopping.
    int fd = connectFrom("127.0.0.1");
    ASSERT_EQ(readyByte(fd), 0);
    const uint8_t codePage[] = {0, 0, 0, 4, 0, 0, 4};
    auto begin = Clock::now();
    bool closed = false;
    for (uint8_t b : codePage) {
        ::send(fd, &b, 1, MSG_NOSIGNAL);
        if ((closed = closedWithin(fd, 500ms)))
            break;
    }
    closed = closed || closedWithin(fd, 3s);
    EXPECT_TRUE(closed);
    EXPECT_LT(Clock::now() - begin, 5s);
    EXPECT_NE(trace().find("ouverture de session trop longue"), std::string::npos);
}

TEST_F(NetworkTest, RepeatedWrongPasswordsAreSlowedAndUnknownUsersCostTheSame)
{
    start(options());
    std::vector<Clock::duration> took;
    for (int i = 0; i < 4; ++i) {
        hostlink::LinkState link;
        auto begin = Clock::now();
        EXPECT_EQ(login(link, kUser, "mauvais"), -1);
        took.push_back(Clock::now() - begin);
    }
    // Each attempt waits before it is verified: 200, 400, then 800 ms.
    EXPECT_GE(took[1], 200ms);
    EXPECT_GE(took[2], 400ms);
    EXPECT_GE(took[3], 800ms);

    // Users checked one by one through the file, as the server does.
    demohost::UserFile users((base / "users").string());
    auto time = [&](const char* user) {
        auto begin = Clock::now();
        EXPECT_FALSE(users.check(user, "mauvais"));
        return Clock::now() - begin;
    };
    Clock::duration known = time(kUser), unknown = time("INCONNU"), invalid = time("pas valable!");
    EXPECT_GT(unknown * 3, known) << "an unknown user is answered after the same work";
    EXPECT_GT(invalid * 3, known);
}

TEST_F(NetworkTest, ARunawayQueryStopsWhenItsClientLeavesOrItsTimeIsUp)
{
    demohost::Options o = options();
    o.queryDeadline = 1s;
    start(o);
    const std::string runaway = "WITH RECURSIVE n(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM n) SELECT count(*) FROM n";
    EXPECT_EQ(query(runaway), "Requête interrompue : plus de 1 s");

    server->stop();
    o.queryDeadline = 600s;
    start(o);
    hostlink::LinkState link;
    ASSERT_GE(login(link, kUser, kPassword), 0);
    sendOp(link, 10);
    sendText(link, runaway);
    sendText(link, "3NN/tmp/sans-fin.txt");
    std::this_thread::sleep_for(200ms);
    link.conn.close();
    auto begin = Clock::now();
    while (server->connections() > 0 && Clock::now() - begin < 5s)
        std::this_thread::sleep_for(20ms);
    EXPECT_EQ(server->connections(), 0) << "the query still runs for a client that left";
}

TEST_F(NetworkTest, QueriesCallOnlyAllowedFunctions)
{
    start(options());
    struct Case { const char* sql; const char* answer; };
    const Case cases[] = {
        {"SELECT upper(NAME), round(BALANCE, 1) FROM customers", "préparée"},
        {"SELECT fts3_tokenizer('simple')", "not authorized to use function: fts3_tokenizer"},
        {"SELECT load_extension('/tmp/x.so')", "not authorized to use function: load_extension"},
        {"SELECT zeroblob(100000000)", "not authorized to use function: zeroblob"},
        {"SELECT * FROM pragma_table_info('customers')", "not authorized"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(query(c.sql), c.answer) << c.sql;
}

TEST_F(NetworkTest, TraceIsPrivateAndMaskedUntilTheLoginIsComplete)
{
    fs::path path = base / "trace.txt";
    fs::remove(path);
    std::ofstream(path) << "";
    fs::permissions(path, fs::perms(0644));
    start(options());
    EXPECT_EQ(fs::status(path).permissions(), fs::perms(0600));
    hostlink::LinkState link;
    ASSERT_GE(login(link, kUser, kPassword), 0);
    sendOp(link, 10);
    link.conn.close();
    server->stop();
    std::string t = trace();
    std::size_t open = t.find(" connexion\n"), logged = t.find("dialecte bibliothèque");
    ASSERT_NE(logged, std::string::npos) << t;
    EXPECT_EQ(t.substr(open, logged - open).find("client=>serveur"), std::string::npos) << t;
    EXPECT_NE(t.find("client=>serveur", logged), std::string::npos) << "traced in full once logged on";

    // A link in place of the trace file is refused.
    fs::remove(path);
    fs::create_symlink(base / "elsewhere.txt", path);
    demohost::Server refused(options());
    std::string error;
    EXPECT_FALSE(refused.start(&error));
    EXPECT_NE(error.find("Fichier de trace refusé"), std::string::npos) << error;
    EXPECT_FALSE(fs::exists(base / "elsewhere.txt"));
    fs::remove(path);
}

TEST_F(NetworkTest, ListensOnlyOnTheLoopbackUnlessAllowed)
{
    demohost::Options o = options();
    o.bind = "0.0.0.0";
    demohost::Server closed(o);
    std::string error;
    EXPECT_FALSE(closed.start(&error));
    EXPECT_NE(error.find("--allow-remote"), std::string::npos) << error;
    o.allowRemote = true;
    demohost::Server open(o);
    EXPECT_TRUE(open.start(&error)) << error;
    open.stop();
}

} // namespace
