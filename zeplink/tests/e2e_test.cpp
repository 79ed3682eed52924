// The library through its C boundary against the demo host over 127.0.0.1:
// real login, real SQLite data, real files.

#include "zeplink/zeplink.h"

#include "demohost/server.h"
#include "hostlink/testing/testcerts.h"

#include "peer.h"

#include <gtest/gtest.h>
#include <unzip.h>

#include <chrono>
#include <cstring>
#include <optional>
#include <sys/stat.h>

using namespace zeplinktest;
namespace fs = std::filesystem;

namespace {

constexpr const char* kUser = "DEMO";
constexpr const char* kPassword = "s3cret";

class DemoHost : public ::testing::Test {
protected:
    void SetUp() override
    {
        ::setenv("LC_ALL", "C", 1);
        ASSERT_TRUE(demohost::addUser(data.path.string(), kUser, kPassword));
        demohost::Options o;
        o.dataFolder = data.path.string();
        server = std::make_unique<demohost::Server>(o);
        std::string why;
        ASSERT_TRUE(server->start(&why)) << why;
        port = std::to_string(server->port());
        zreptmp(pc.path.c_str());
    }
    void TearDown() override { server->stop(); }

    int open()
    {
        std::vector<char> err(32767, 0);
        unsigned char flag = 255;
        int sock = zinicom("127.0.0.1", port.c_str(), kUser, kPassword, &flag, err.data());
        EXPECT_GE(sock, 0) << err.data();
        EXPECT_EQ(flag, 1) << "the demo host scrambles";
        return sock;
    }
    // One extraction; returns the closing message.
    std::string extract(const std::string& sql, const std::string& params)
    {
        int sock = open();
        zquoi(sock, 10);
        zenvoi(sock, sql.c_str());
        zenvoi(sock, params.c_str());
        zsql(sock);
        return closing(sock);
    }
    std::string closing(int sock)
    {
        std::vector<char> text(32768, 0);
        int n = zrecoi(sock, text.data());
        ::close(sock);
        return n >= 0 ? std::string(text.data()) : "<perdu>";
    }

    TempFolder data{"host"};
    TempFolder pc{"pc"};
    std::unique_ptr<demohost::Server> server;
    std::string port;
};

const char* const kSql = "SELECT ID, NAME, BALANCE, CITY FROM customers WHERE ID IN (2, 3, 19) ORDER BY ID";

} // namespace

TEST_F(DemoHost, ExtractionInEveryTextType)
{
    struct Case {
        char type;
        std::string expected;
    } cases[] = {
        {'1', "\"ID\",\"NAME\",\"BALANCE\",\"CITY\"\r\n"
              "\"2\",\"Boulangerie Lef\xE8vre\",\"-230.40\",\"Lyon\"\r\n"
              "\"3\",\"Soci\xE9t\xE9 G\xE9n\xE9rale d'\xC9quipement\",\"0.00\",\"Marseille\"\r\n"
              "\"19\",\"Studio Zo\xE9\",\"-500.00\",\"Montpellier\"\r\n"},
        {'3', "ID\tNAME\tBALANCE\tCITY\r\n"
              "2\tBoulangerie Lef\xE8vre\t-230.40\tLyon\r\n"
              "3\tSoci\xE9t\xE9 G\xE9n\xE9rale d'\xC9quipement\t0.00\tMarseille\r\n"
              "19\tStudio Zo\xE9\t-500.00\tMontpellier\r\n"},
    };
    for (const auto& c : cases) {
        std::string out = pc / (std::string("clients") + c.type + ".txt");
        std::string end = extract(kSql, std::string{c.type, 'N', 'O'} + out);
        EXPECT_NE(end.find("3 ligne"), std::string::npos) << end;
        EXPECT_TRUE(readFile(out) == c.expected) << "type " << c.type << ":\n" << readFile(out);
    }

    // Fixed widths: ID as 10 characters, BALANCE (11 digits, 2 decimals) as 13.
    std::string out2 = pc / "fixe.txt";
    extract("SELECT ID, BALANCE FROM customers WHERE ID IN (9, 17) ORDER BY ID", "2NO" + out2);
    EXPECT_EQ(readFile(out2), "         9        -1.99\r\n"
                              "        17         0.01\r\n");
    std::string out4 = pc / "direct.dat";
    extract("SELECT ID, BALANCE FROM customers WHERE ID IN (9, 17) ORDER BY ID", "4NO" + out4);
    EXPECT_EQ(readFile(out4), "         9        -1.99        17         0.01");
    EXPECT_FALSE(fs::exists(pc / ("tmp" + std::to_string(::gettid()))));
}

TEST_F(DemoHost, ZonedSmallintAndZipResult)
{
    std::string out = pc / "commandes.csv";
    std::string end = extract("SELECT ID, QTY, LINES, AMOUNT FROM orders WHERE ID IN (1004, 1006) ORDER BY ID",
                              "1OO" + out);
    EXPECT_NE(end.find("2 ligne"), std::string::npos) << end;
    EXPECT_FALSE(fs::exists(out));
    unzFile z = unzOpen64((pc / "commandes.zip").c_str());
    ASSERT_NE(z, nullptr);
    char name[64];
    unz_file_info64 info;
    ASSERT_EQ(unzGetCurrentFileInfo64(z, &info, name, sizeof name, nullptr, 0, nullptr, 0), UNZ_OK);
    EXPECT_STREQ(name, "commandes.csv");
    std::string content(info.uncompressed_size, '\0');
    unzOpenCurrentFile(z);
    unzReadCurrentFile(z, content.data(), unsigned(content.size()));
    unzCloseCurrentFile(z);
    EXPECT_EQ(unzGoToNextFile(z), UNZ_END_OF_LIST_OF_FILE);
    unzClose(z);
    EXPECT_EQ(content, "\"ID\",\"QTY\",\"LINES\",\"AMOUNT\"\r\n"
                       "\"1004\",\"1\",\"1\",\"-45.00\"\r\n"
                       "\"1006\",\"99999\",\"7\",\"999.99\"\r\n");
}

TEST_F(DemoHost, RefusedQueryIsAOneBytePreparation)
{
    std::string out = pc / "rien.csv";
    std::string end = extract("SELECT NOPE FROM nowhere", "1NO" + out);
    EXPECT_FALSE(end.empty());
    EXPECT_NE(end, "<perdu>");
    EXPECT_FALSE(fs::exists(out));
    EXPECT_FALSE(fs::exists(pc / ("tmp" + std::to_string(::gettid()))));
}

TEST_F(DemoHost, LostConnectionInTheMiddleOfRows)
{
    std::string out = pc / "gros.txt";
    std::thread stopper([&] {
        auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        std::error_code ec;
        while (std::chrono::steady_clock::now() < until && !(fs::exists(out, ec) && fs::file_size(out, ec) > 200000))
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        server->stop();
    });
    std::string end = extract("WITH RECURSIVE n(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM n WHERE x < 3000000) "
                              "SELECT x, 'ligne' FROM n",
                              "3NN" + out);
    stopper.join();
    EXPECT_EQ(end, "<perdu>") << "no closing message after a lost connection";
    std::string partial = readFile(out);
    EXPECT_GT(partial.size(), 200000u);
    EXPECT_LT(partial.size(), 3000000u * 8);
    EXPECT_EQ(partial.substr(partial.size() - 2), "\r\n") << "rows are written whole";
}

TEST_F(DemoHost, DownloadWithAndWithoutTranslationAfterAnUploadOfOneFullBlock)
{
    // 32,767 bytes: one full block, then one empty block.
    std::string text;
    while (text.size() < 32767)
        text += "Ligne \xE9t\xE9 " + std::to_string(text.size()) + "\r\n";
    text.resize(32767);
    writeFile(pc / "envoi.txt", text);

    int sock = open();
    zquoi(sock, 50);
    zenvoi(sock, "/docs/envoi.txt");
    zficas(sock, (pc / "envoi.txt").c_str(), 'O');
    std::string end = closing(sock);
    EXPECT_NE(end.find("32767 octets"), std::string::npos) << end;
    ASSERT_EQ(fs::file_size(data.path / "ifs/docs/envoi.txt"), 32767u);
    const std::string hostBytes = readFile(data.path / "ifs/docs/envoi.txt");
    EXPECT_TRUE(hostBytes != text) << "stored in EBCDIC";

    struct Case {
        char translate;
        const std::string& expected;
    } cases[] = {{'O', text}, {'N', hostBytes}};
    for (const auto& c : cases) {
        std::string out = pc / (std::string("retour") + c.translate + ".txt");
        sock = open();
        zquoi(sock, 20);
        zenvoi(sock, "/docs/envoi.txt");
        zenvoi(sock, (std::string{'N', c.translate} + out).c_str());
        zficpc(sock);
        end = closing(sock);
        EXPECT_NE(end.find("32767 octets"), std::string::npos) << end;
        EXPECT_TRUE(readFile(out) == c.expected) << "translation " << c.translate;
    }
}

TEST_F(DemoHost, TableUploadAcrossBlocksThenReadBack)
{
    std::string lines;
    for (int i = 1; i <= 5000; ++i)
        lines += std::to_string(i) + "\tClient n\xB0 " + std::to_string(i) + "\r\n";
    ASSERT_GT(lines.size(), 2u * 32767);
    writeFile(pc / "clients.txt", lines);

    int sock = open();
    zquoi(sock, 40);
    zenvoi(sock, "DEMO      CLIENTS   CLIENTS   0");
    zusql(sock, (pc / "clients.txt").c_str());
    std::string end = closing(sock);
    EXPECT_NE(end.find("5000 ligne"), std::string::npos) << end;

    std::string out = pc / "relu.txt";
    extract("SELECT COUNT(*), MIN(C2), MAX(CAST(C1 AS INTEGER)) FROM DEMO_CLIENTS_CLIENTS", "3NN" + out);
    EXPECT_EQ(readFile(out), "5000\tClient n\xB0 1\t5000\r\n");
}

TEST_F(DemoHost, TableUploadStoppedByAOneByteAnswer)
{
    std::string lines = "1\tun\n2\tdeux\n3\ttrois\tde trop\n4\tquatre\n";
    writeFile(pc / "faux.txt", lines);
    int sock = open();
    zquoi(sock, 40);
    zenvoi(sock, "DEMO      FAUX      FAUX      0");
    zusql(sock, (pc / "faux.txt").c_str());
    std::string end = closing(sock);
    EXPECT_NE(end.find("annul"), std::string::npos) << end;
}

TEST_F(DemoHost, RefusedLoginAndUnknownHost)
{
    std::vector<char> err(32767, 0);
    unsigned char flag = 255;
    EXPECT_EQ(zinicom("127.0.0.1", port.c_str(), kUser, "wrong", &flag, err.data()), -1);
    EXPECT_GT(std::strlen(err.data()), 0u);
    EXPECT_NE(std::string(err.data()).substr(0, 2), "OK");
    EXPECT_EQ(flag, 255);

    std::fill(err.begin(), err.end(), 0);
    EXPECT_EQ(zinicom("host.invalid", port.c_str(), kUser, kPassword, &flag, err.data()), -1);
    EXPECT_EQ(std::string(err.data()), "Impossible de se connecter \xE0 host.invalid sur le port " + port);
}

namespace {

// The demo host behind TLS; tls.ini in a configuration folder of the test and
// an authority of the test standing for the system store.
class TlsDemoHost : public DemoHost {
protected:
    void SetUp() override
    {
        DemoHost::SetUp();
        saved = {{"XDG_CONFIG_HOME", {}}, {"SSL_CERT_FILE", {}}};
        for (auto& [name, value] : saved)
            if (const char* v = std::getenv(name.c_str()))
                value = v;
        fs::create_directories(config.path / "zep");
        ::setenv("XDG_CONFIG_HOME", config.path.c_str(), 1);
        tlstest::writeText(config / "store.pem", authority.certificate());
        ::setenv("SSL_CERT_FILE", (config / "store.pem").c_str(), 1);
    }
    void TearDown() override
    {
        DemoHost::TearDown();
        ztls(nullptr, nullptr);
        for (auto& [name, value] : saved)
            if (value)
                ::setenv(name.c_str(), value->c_str(), 1);
            else
                ::unsetenv(name.c_str());
    }

    // Restarts the demo host with this certificate, tracing into trace.txt.
    void serve(const tlstest::Pem& pem)
    {
        server->stop();
        auto files = tlstest::write(pem, config.path.string(), "host" + std::to_string(++hosts));
        demohost::Options o;
        o.dataFolder = data.path.string();
        o.tlsCertificate = files.certificate;
        o.tlsKey = files.key;
        o.tracePath = config / ("trace" + std::to_string(hosts) + ".txt");
        server = std::make_unique<demohost::Server>(o);
        std::string why;
        ASSERT_TRUE(server->start(&why)) << why;
        port = std::to_string(server->port());
    }
    void settings(const std::string& text)
    {
        tlstest::writeText(config / "zep/tls.ini", text);
        ::chmod((config / "zep/tls.ini").c_str(), 0600);
    }
    std::string trace() { return readFile(config / ("trace" + std::to_string(hosts) + ".txt")); }
    static std::string pin(const tlstest::Pem& pem) { return hostlink::fingerprintText(tlstest::fingerprintOf(pem.certificate)); }

    TempFolder config{"config"};
    tlstest::Authority authority;
    std::vector<std::pair<std::string, std::optional<std::string>>> saved;
    int hosts = 0;
};

} // namespace

TEST_F(TlsDemoHost, ExtractionAndTransferThroughTls)
{
    const auto cert = tlstest::selfSigned({"127.0.0.1"});
    serve(cert);
    settings("[127.0.0.1:" + port + "]\ntls=O\nempreinte=" + pin(cert) + "\n");

    std::string out = pc / "clients.csv";
    std::string end = extract(kSql, "1NO" + out);
    EXPECT_NE(end.find("3 ligne"), std::string::npos) << end;
    EXPECT_NE(readFile(out).find("\"19\",\"Studio Zo\xE9\",\"-500.00\",\"Montpellier\""), std::string::npos);

    writeFile(pc / "envoi.txt", "Ligne \xE9t\xE9\r\n");
    int sock = open();
    zquoi(sock, 50);
    zenvoi(sock, "/docs/tls.txt");
    zficas(sock, (pc / "envoi.txt").c_str(), 'O');
    EXPECT_NE(closing(sock).find("11 octets"), std::string::npos);
    sock = open();
    zquoi(sock, 20);
    zenvoi(sock, "/docs/tls.txt");
    zenvoi(sock, ("NO" + pc / "retour.txt").c_str());
    zficpc(sock);
    EXPECT_NE(closing(sock).find("11 octets"), std::string::npos);
    EXPECT_EQ(readFile(pc / "retour.txt"), "Ligne \xE9t\xE9\r\n");
    EXPECT_NE(trace().find("TLS établi"), std::string::npos);
}

// Each refusal comes before the password leaves: the host sees no frame at all.
TEST_F(TlsDemoHost, HostNotProvenIsRefusedBeforeAnyCredential)
{
    const auto self = tlstest::selfSigned({"127.0.0.1"});
    struct Case {
        const char* what;
        tlstest::Pem cert;
        std::string iniKeys;                        // of the host's section of tls.ini
        std::optional<std::string> ownTls, ownPin;  // the caller's configuration (ztls)
        std::string error;
    } cases[] = {
        {"wrong pinned fingerprint", self, "tls=O\nempreinte=" + std::string(64, '7'), {}, {},
         "l'empreinte du certificat de l'h\xF4te n'est pas celle attendue"},
        {"expired certificate", authority.issue({"127.0.0.1"}, -30, -1), "tls=O", {}, {},
         "le certificat de l'h\xF4te a expir\xE9"},
        {"wrong host name", authority.issue({"autre.example"}), "tls=O", {}, {},
         "le certificat de l'h\xF4te n'est pas au nom de 127.0.0.1"},
        {"self-signed, not pinned", self, "tls=O", {}, {}, "autorit\xE9 inconnue"},
        {"the caller asks for TLS", self, "", std::string("O"), {}, "autorit\xE9 inconnue"},
        {"the caller's pin beside tls.ini's authority", self, "tls=O", {}, pin(self), "autorit\xE9 inconnue"},
    };
    for (const auto& c : cases) {
        serve(c.cert);
        settings("[127.0.0.1]\n" + c.iniKeys + "\n");
        ztls(c.ownTls ? c.ownTls->c_str() : nullptr, c.ownPin ? c.ownPin->c_str() : nullptr);
        std::vector<char> err(32767, 0);
        unsigned char flag = 255;
        EXPECT_EQ(zinicom("127.0.0.1", port.c_str(), kUser, kPassword, &flag, err.data()), -1) << c.what;
        EXPECT_EQ(std::string(err.data()).rfind("Connexion TLS \xE0 127.0.0.1 sur le port " + port + " refus\xE9" "e : ", 0),
                  0u) << c.what << ": " << err.data();
        EXPECT_NE(std::string(err.data()).find(c.error), std::string::npos) << c.what << ": " << err.data();
        EXPECT_EQ(flag, 255) << c.what;
        server->stop();
        const std::string t = trace();
        EXPECT_NE(t.find("TLS refusé"), std::string::npos) << c.what << "\n" << t;
        EXPECT_EQ(t.find("octets"), std::string::npos) << c.what << ": no frame either way\n" << t;
    }
}

// A configuration is a file people hand over: it may not loosen what tls.ini
// asks. Refused before anything is sent, the host sees no connection at all.
TEST_F(TlsDemoHost, ACallerCannotLoosenTlsIni)
{
    const auto self = tlstest::selfSigned({"127.0.0.1"});
    serve(self);
    struct Case {
        const char* what;
        std::string section;
        std::optional<std::string> ownTls, ownPin;
        std::string error;
    } cases[] = {
        {"tls=N against tls=O", "[127.0.0.1]\ntls=O\nempreinte=" + pin(self), std::string("N"), {},
         "le fichier demande tls=N, mais tls.ini exige TLS"},
        {"tls=N against an entry for the name", "[localhost:" + port + "]\ntls=O\nempreinte=" + pin(self),
         std::string("N"), {}, "exige TLS"},
        {"another pin", "[127.0.0.1]\ntls=O\nempreinte=" + pin(self), {}, std::string(64, '7'),
         "une autre empreinte que tls.ini"},
    };
    for (const auto& c : cases) {
        settings(c.section + "\n");
        ztls(c.ownTls ? c.ownTls->c_str() : nullptr, c.ownPin ? c.ownPin->c_str() : nullptr);
        std::vector<char> err(32767, 0);
        unsigned char flag = 255;
        EXPECT_EQ(zinicom("127.0.0.1", port.c_str(), kUser, kPassword, &flag, err.data()), -1) << c.what;
        EXPECT_EQ(std::string(err.data()).rfind("R\xE9glage TLS refus\xE9 pour 127.0.0.1 : ", 0), 0u)
            << c.what << ": " << err.data();
        EXPECT_NE(std::string(err.data()).find(c.error), std::string::npos) << c.what << ": " << err.data();
    }
    // The same keys that tls.ini agrees with go through.
    settings("[127.0.0.1]\ntls=O\nempreinte=" + pin(self) + "\n");
    ztls("O", pin(self).c_str());
    std::vector<char> err(32767, 0);
    unsigned char flag = 255;
    int sock = zinicom("127.0.0.1", port.c_str(), kUser, kPassword, &flag, err.data());
    EXPECT_GE(sock, 0) << err.data();
    ::close(sock);
    server->stop();
    EXPECT_EQ(trace().find("TLS refus"), std::string::npos) << trace();
}

TEST_F(TlsDemoHost, PlainHostOnATlsProfileIsRefused)
{
    // The fixture's own host speaks plain TCP.
    settings("[127.0.0.1:" + port + "]\ntls=O\nempreinte=" + std::string(64, '7') + "\n");
    std::vector<char> err(32767, 0);
    unsigned char flag = 255;
    EXPECT_EQ(zinicom("127.0.0.1", port.c_str(), kUser, kPassword, &flag, err.data()), -1);
    EXPECT_NE(std::string(err.data()).find("l'h\xF4te ne r\xE9pond pas en TLS"), std::string::npos) << err.data();
}

// A caller closes its connection itself: a socket that takes the number next is
// plain, never read or written through the closed connection's TLS state.
TEST_F(TlsDemoHost, ClosedHandleNumberIsPlainAgain)
{
    const auto cert = tlstest::selfSigned({"127.0.0.1"});
    serve(cert);
    settings("[127.0.0.1:" + port + "]\ntls=O\nempreinte=" + pin(cert) + "\n");
    const int number = open();
    ASSERT_GE(number, 0);
    ::close(number);
    int sv[2];
    ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM, 0, sv), 0);
    ASSERT_EQ(sv[0], number) << "the number was not given again";
    EXPECT_EQ(zenvoi(number, "ABC"), 0);
    uint8_t head[4] = {};
    ASSERT_EQ(::recv(sv[1], head, sizeof head, MSG_WAITALL), 4);
    EXPECT_EQ(std::vector<uint8_t>(head, head + 4), (std::vector<uint8_t>{0, 0, 0, 3})) << "a plain frame";
    ::close(sv[0]);
    ::close(sv[1]);
}
