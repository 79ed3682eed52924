// The server over 127.0.0.1, driven by the host link's own client code.

#include "demohost/server.h"
#include "common/text.h"
#include "hostlink/codepage.h"
#include "hostlink/frames.h"
#include "hostlink/login.h"
#include "hostlink/socket.h"

#include <gtest/gtest.h>

#include <sys/socket.h>

#include <chrono>
#include <thread>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace fs = std::filesystem;
using Bytes = std::vector<uint8_t>;

namespace {

constexpr const char* kUser = "TESTEUR";
constexpr const char* kPassword = "Secret-42";

class ServerTest : public ::testing::TestWithParam<bool> {
protected:
    static void SetUpTestSuite()
    {
        base = fs::temp_directory_path() / ("demohost-test-" + std::to_string(::getpid()));
        fs::create_directories(base);
        ASSERT_TRUE(demohost::addUser(base.string(), kUser, kPassword));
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
        port = std::to_string(server->port());
    }
    void TearDown() override { server->stop(); }

    // Library login through hostlink; -1 with the host's text in error.
    int open(hostlink::LinkState& link, const char* user, const char* password, std::string* error = nullptr)
    {
        std::vector<char> err(hostlink::kMessageCapacity + 1, 0);
        uint8_t flag = 255;
        int s = hostlink::libraryOpen(link, "127.0.0.1", port.c_str(), user, password, &flag, err.data());
        if (error)
            *error = zep::cp1252ToUtf8(err.data());
        if (s >= 0)
            EXPECT_EQ(flag, GetParam() ? 1 : 0);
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
        ASSERT_EQ(hostlink::envtrame(link.conn, b, 2, 0), 0); // never scrambled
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
    // The number of the last connection in the trace.
    int lastConnection() const
    {
        std::string t = trace();
        std::size_t at = t.rfind(" connexion\n");
        std::size_t hash = at == std::string::npos ? std::string::npos : t.rfind('#', at);
        return hash == std::string::npos ? 0 : std::atoi(t.c_str() + hash + 1);
    }
    std::string trace() const
    {
        std::ifstream in(base / "trace.txt");
        std::stringstream ss;
        ss << in.rdbuf();
        return ss.str();
    }

    static inline fs::path base;
    std::unique_ptr<demohost::Server> server;
    std::string port;
};

TEST_P(ServerTest, WrongPasswordIsRefusedWithAFrenchText)
{
    hostlink::LinkState link;
    std::string error;
    EXPECT_EQ(open(link, kUser, "mauvais", &error), -1);
    EXPECT_EQ(error, "Utilisateur ou mot de passe incorrect.");
    EXPECT_EQ(open(link, "INCONNU", kPassword, &error), -1);
    EXPECT_EQ(error, "Utilisateur ou mot de passe incorrect.");
    EXPECT_EQ(trace().find(kPassword), std::string::npos) << "a password reached the trace";
}

TEST_P(ServerTest, FourLetterPasswordIsNotTakenForATerminalAddress)
{
    ASSERT_TRUE(demohost::addUser(base.string(), "COURT", "abcd"));
    hostlink::LinkState link;
    std::string error;
    EXPECT_GE(open(link, "COURT", "abcd", &error), 0) << error;
}

TEST_P(ServerTest, SqlExtractionEncodesColumnsAsAHost)
{
    hostlink::LinkState link;
    ASSERT_GE(open(link, "testeur", kPassword), 0);
    sendOp(link, 10);
    sendText(link, "SELECT c.ID, NAME, CITY, BALANCE, QTY, LINES FROM customers c JOIN orders o ON o.CUSTOMER = c.ID "
                   "WHERE o.ID = 1002");
    sendText(link, "1NO/tmp/sortie.csv");
    EXPECT_EQ(receiveText(link), "1ON/tmp/sortie.csv"); // header letter before the ZIP letter
    sendText(link, "OK");
    ASSERT_EQ(receive(link).size(), 2u);
    Bytes desc = receive(link);
    ASSERT_EQ(desc.size(), 8u + 6 * 37);
    EXPECT_EQ(hostlink::getBE32(desc.data() + 4), 6u);
    struct Col {
        uint8_t type;
        int length, digits, decimals;
    } cols[] = {{0xC2, 4, 0, 0}, {0xC3, 30, 0, 0}, {0xE5, 32, 0, 0}, {0xD7, 6, 11, 2}, {0xE9, 5, 5, 0}, {0xC2, 2, 0, 0}};
    for (int i = 0; i < 6; ++i) {
        const uint8_t* d = desc.data() + 8 + 37 * i;
        EXPECT_EQ(d[0], cols[i].type) << i;
        EXPECT_EQ(hostlink::getBE16(d + 1), cols[i].length) << i;
        EXPECT_EQ(hostlink::getBE16(d + 3), cols[i].digits) << i;
        EXPECT_EQ(hostlink::getBE16(d + 5), cols[i].decimals) << i;
    }
    ASSERT_EQ(receive(link).size(), 2u);
    Bytes rows = receive(link);
    ASSERT_EQ(rows.size(), 8u + 4 + 30 + 32 + 6 + 5 + 2);
    EXPECT_EQ(hostlink::getBE32(rows.data()), 1u);
    const uint8_t* r = rows.data() + 8;
    EXPECT_EQ(Bytes(r, r + 4), (Bytes{0, 0, 0, 2}));
    Bytes name(r + 4, r + 34);
    hostlink::traduit(30, name.data(), link.tabhote.data());
    EXPECT_EQ(zep::cp1252ToUtf8(std::string(name.begin(), name.end())), "Boulangerie Lefèvre           ");
    EXPECT_EQ(Bytes(r + 34, r + 36), (Bytes{0x00, 0x04})); // VARCHAR(30): "Lyon"
    EXPECT_EQ(Bytes(r + 66, r + 72), (Bytes{0x00, 0x00, 0x00, 0x23, 0x04, 0x0D})); // -230.40
    EXPECT_EQ(Bytes(r + 72, r + 77), (Bytes{0xF0, 0xF0, 0xF0, 0xF0, 0xF2}));
    EXPECT_EQ(Bytes(r + 77, r + 79), (Bytes{0x00, 0x01}));
    Bytes end = receive(link);
    EXPECT_EQ(end, (Bytes{0, 0}));
    sendText(link, "OK");
    EXPECT_EQ(receiveText(link), "Extraction terminée : 1 ligne(s)");
}

TEST_P(ServerTest, BadSqlIsAnsweredWithTheDatabaseText)
{
    hostlink::LinkState link;
    ASSERT_GE(open(link, kUser, kPassword), 0);
    sendOp(link, 10);
    sendText(link, "SELECT nope FROM customers");
    sendText(link, "3NN/tmp/x.txt");
    EXPECT_EQ(receive(link).size(), 1u);
    EXPECT_EQ(receiveText(link), "no such column: nope");

    hostlink::LinkState again;
    ASSERT_GE(open(again, kUser, kPassword), 0);
    sendOp(again, 10);
    sendText(again, "DELETE FROM customers");
    sendText(again, "3NN/tmp/x.txt");
    EXPECT_EQ(receive(again).size(), 1u);
    EXPECT_EQ(receiveText(again), "Seule une requête SELECT peut être extraite");
}

TEST_P(ServerTest, PathEscapeIsRefused)
{
    hostlink::LinkState link;
    ASSERT_GE(open(link, kUser, kPassword), 0);
    sendOp(link, 20);
    sendText(link, "/../users");
    sendText(link, "NN/tmp/copie");
    EXPECT_EQ(receive(link).size(), 1u);
    EXPECT_EQ(receiveText(link), "Chemin refusé : /../users (\"..\" interdit)");

    hostlink::LinkState up;
    ASSERT_GE(open(up, kUser, kPassword), 0);
    sendOp(up, 50);
    sendText(up, "/home/../../demo.sqlite");
    EXPECT_EQ(receive(up).size(), 1u);
    EXPECT_NE(receiveText(up).find("Chemin refusé"), std::string::npos);
}

TEST_P(ServerTest, UploadThenDownloadGivesTheSameBytes)
{
    Bytes content(40000);
    for (std::size_t i = 0; i < content.size(); ++i)
        content[i] = uint8_t(i * 7);
    {
        hostlink::LinkState link;
        ASSERT_GE(open(link, kUser, kPassword), 0);
        sendOp(link, 50);
        sendText(link, "/qsys.lib/demo.lib/sauve.file");
        EXPECT_EQ(receiveText(link), "OK");
        uint8_t size[4];
        hostlink::putBE32(size, uint32_t(content.size()));
        ASSERT_EQ(link.send(size, 4), 0);
        Bytes first(content.begin(), content.begin() + 32767), rest(content.begin() + 32767, content.end());
        ASSERT_EQ(link.send(first.data(), int(first.size())), 0);
        ASSERT_EQ(link.send(rest.data(), int(rest.size())), 0);
        EXPECT_EQ(receiveText(link), "Transfert terminé : 40000 octets écrits dans /qsys.lib/DEMO.lib/SAUVE.file");
    }
    hostlink::LinkState link;
    ASSERT_GE(open(link, kUser, kPassword), 0);
    sendOp(link, 20);
    sendText(link, "/QSYS.LIB/DEMO.LIB/SAUVE.FILE");
    sendText(link, "ON/tmp/sauve.savf");
    EXPECT_EQ(receiveText(link), "NO/tmp/sauve.savf");
    sendText(link, "OK");
    Bytes got;
    for (;;) {
        Bytes ann = receive(link);
        ASSERT_EQ(ann.size(), 2u);
        if (hostlink::getBE16(ann.data()) == 0)
            break;
        Bytes block = receive(link);
        ASSERT_LE(block.size(), 32767u);
        got.insert(got.end(), block.begin(), block.end());
    }
    EXPECT_EQ(got, content);
    sendText(link, "OK");
    EXPECT_EQ(receiveText(link), "Transfert terminé : 40000 octets");
}

TEST_P(ServerTest, TableUploadAddsAndReplacesInOneTransaction)
{
    auto upload = [&](const std::string& lines, char option) {
        hostlink::LinkState link;
        EXPECT_GE(open(link, kUser, kPassword), 0);
        sendOp(link, 40);
        sendText(link, std::string("DEMO      ARTICLES            ") + option);
        EXPECT_EQ(receiveText(link), "OK");
        sendText(link, lines);
        Bytes answer = receive(link);
        if (answer.size() > 1) {
            // The end message repeats the answer's first byte.
            hostlink::traduit(1, answer.data(), link.tabhote.data());
            EXPECT_EQ(hostlink::envtrame(link.conn, answer.data(), 1, link.brouillage), 0);
        }
        return receiveText(link);
    };
    EXPECT_EQ(upload("A1\tVis à bois\t0,10\r\nA2\tÉcrou \"M8\"\t0,05", '0'),
              "2 ligne(s) remplacent le contenu de DEMO_ARTICLES_ARTICLES");
    EXPECT_EQ(upload("A3\tRondelle\t0,01", '1'), "1 ligne(s) ajoutée(s) à DEMO_ARTICLES_ARTICLES");
    // A bad line cancels the whole load; the table keeps its rows.
    EXPECT_NE(upload("A4\tBoulon\t0,20\nA5\tmanque une zone", '0').find("Chargement annulé"), std::string::npos);
    hostlink::LinkState link;
    ASSERT_GE(open(link, kUser, kPassword), 0);
    sendOp(link, 10);
    sendText(link, "SELECT count(*) FROM DEMO_ARTICLES_ARTICLES WHERE C2 LIKE '%\"M8\"%' OR C1 = 'A3'");
    sendText(link, "3NN/tmp/n.txt");
    receive(link);
    sendText(link, "OK");
    receive(link);
    Bytes desc = receive(link);
    receive(link);
    Bytes rows = receive(link);
    ASSERT_EQ(desc[8], 0xD7); // an undeclared integer goes out packed
    EXPECT_EQ(rows.back(), 0x2F);
}

TEST_P(ServerTest, GarbageEndsOnlyItsOwnConnection)
{
    const std::vector<Bytes> junk = {
        {0x00, 0x00, 0x00, 0x04, 0x00, 0x00, 0x04, 0xE4, 0xFF, 0xFF, 0xFF, 0xFF},  // code page, then a huge length
        {0x00, 0x00, 0x00, 0x03, 0x01, 0x02, 0x03},                              // code page of 3 bytes
        {0x00, 0x00, 0x00, 0x04, 0x00, 0x00, 0x04, 0xE4, 0x00, 0x00, 0x00, 0x06,
         0x00, 0x00, 0x00, 0x00, 0x41, 0x42, 0x43, 0x44, 0x45, 0x46},            // password with header 00 00 00 00
    };
    for (const auto& j : junk) {
        hostlink::SocketRecord rec;
        ASSERT_EQ(hostlink::ouvresock(server->port(), "127.0.0.1", rec), 0);
        ASSERT_TRUE(hostlink::connectSocket(rec));
        ASSERT_EQ(::send(rec.conn.fd(), j.data(), j.size(), MSG_NOSIGNAL), ssize_t(j.size()));
        ::shutdown(rec.conn.fd(), SHUT_WR);
        char buf[512];
        while (::recv(rec.conn.fd(), buf, sizeof buf, 0) > 0) {
        }
        rec.conn.close();
    }
    std::string t = trace();
    EXPECT_NE(t.find("trame de 4294967295 octets"), std::string::npos) << t;
    EXPECT_NE(t.find("code page sur 3 octets"), std::string::npos);
    EXPECT_NE(t.find("en-tête de brouillage invalide"), std::string::npos);
    hostlink::LinkState link;
    EXPECT_GE(open(link, kUser, kPassword), 0);
}

TEST_P(ServerTest, StopInterruptsARunningQuery)
{
    hostlink::LinkState link;
    ASSERT_GE(open(link, kUser, kPassword), 0);
    sendOp(link, 10);
    sendText(link, "WITH RECURSIVE n(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM n) SELECT count(*) FROM n");
    sendText(link, "3NN/tmp/sans-fin.txt");
    // Once the parameters are in, the query runs.
    std::size_t before = std::string::npos;
    for (int i = 0; i < 3000 && before == std::string::npos; ++i) {
        std::string t = trace();
        std::size_t at = t.rfind("#" + std::to_string(lastConnection()) + " client=>serveur");
        if (at != std::string::npos && t.find("(paramètres de sortie)", at) != std::string::npos)
            before = at;
        else
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ASSERT_NE(before, std::string::npos);
    server->stop(); // would wait for ever on the query otherwise
    hostlink::MessageBuffer buf{};
    while (link.receive(buf.data(), int(buf.size())) > 0) {
    }
}

INSTANTIATE_TEST_SUITE_P(Scrambling, ServerTest, ::testing::Values(true, false),
                         [](const auto& info) { return info.param ? "brouille" : "clair"; });

} // namespace
