// The FTP client against a scripted peer: replies in every form and piece, error
// replies that leave the control connection usable, uploads over passive data
// connections, time-outs and connection failures with their texts.

#include "scriptedserver.h"

#include "utilities/setup/core/ftpclient.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

using setup::FtpClient;
using setup::FtpError;
using setup::FtpReply;
using setuptest::Peer;
using setuptest::ScriptedServer;

namespace fs = std::filesystem;

namespace {

constexpr int kShortTimeoutMs = 300;

// Greeting and login as most servers do them.
void welcome(Peer& p)
{
    p.send("220 Serveur prêt\r\n");
    p.expect("USER", "331 Mot de passe requis\r\n");
    p.expect("PASS", "230 Bienvenue\r\n");
}

void connectAndLogin(FtpClient& c, const ScriptedServer& s)
{
    ASSERT_TRUE(c.connect("127.0.0.1", s.port())) << c.errorText();
    ASSERT_TRUE(c.login("QSECOFR", "secret")) << c.errorText();
}

class FtpClientTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        dir_ = fs::temp_directory_path() / ("setup_ftp_" + std::to_string(::getpid()));
        fs::create_directories(dir_);
    }
    void TearDown() override { fs::remove_all(dir_); }
    std::string file(const std::string& name, const std::string& content)
    {
        fs::path p = dir_ / name;
        std::ofstream(p, std::ios::binary) << content;
        return p.string();
    }
    fs::path dir_;
};

TEST_F(FtpClientTest, ErrorRepliesLeaveTheControlConnectionUsable)
{
    struct Case {
        const char* name;
        std::string bytes;
        bool slowly;
        std::vector<std::string> lines;
    };
    const std::vector<Case> cases = {
        {"multi-line error, byte by byte",
         "550-Erreur sur CRTLIB LIB(ZEPLIB).\r\n550 La bibliothèque ZEPLIB existe déjà.\r\n", true,
         {"550-Erreur sur CRTLIB LIB(ZEPLIB).", "550 La bibliothèque ZEPLIB existe déjà."}},
        {"error split into two replies", "550 Erreur sur CRTSAVF.\r\n550 Objet MYSAVF existe déjà.\r\n", false,
         {"550 Erreur sur CRTSAVF.", "550 Objet MYSAVF existe déjà."}},
        {"one-line error", "500 Commande inconnue\r\n", false, {"500 Commande inconnue"}},
        {"multi-line success", "250-Commande exécutée\r\n250 Fin\r\n", true, {"250-Commande exécutée", "250 Fin"}},
    };
    ScriptedServer server([&](Peer& p) {
        welcome(p);
        for (const Case& c : cases) {
            p.line();
            c.slowly ? p.sendSlowly(c.bytes) : p.send(c.bytes);
            p.expect("NOOP", "200 NOOP effectué\r\n");
        }
        p.line();   // QUIT
        p.send("221 Au revoir\r\n");
    });
    FtpClient client;
    connectAndLogin(client, server);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FtpReply r;
        ASSERT_TRUE(client.command("RCMD CRTLIB LIB(ZEPLIB)", r)) << client.errorText();
        EXPECT_EQ(r.lines, c.lines);
        ASSERT_TRUE(client.command("NOOP", r)) << client.errorText();
        EXPECT_EQ(r.lines, std::vector<std::string>{"200 NOOP effectué"});
    }
    // A line end inside a command never reaches the server.
    FtpReply r;
    EXPECT_FALSE(client.command("NOOP\r\nDELE ZEPLIB/MYSAVF", r));
    EXPECT_EQ(client.error(), FtpError::BadCommand);
    client.quit();
    server.finish();
    const std::vector<std::string> expected = {"USER QSECOFR", "PASS secret",
        "RCMD CRTLIB LIB(ZEPLIB)", "NOOP", "RCMD CRTLIB LIB(ZEPLIB)", "NOOP",
        "RCMD CRTLIB LIB(ZEPLIB)", "NOOP", "RCMD CRTLIB LIB(ZEPLIB)", "NOOP", "QUIT"};
    EXPECT_EQ(server.received, expected);
}

TEST_F(FtpClientTest, UploadFallsBackToPasvAndConnectsToTheControlPeerOnly)
{
    std::string content;
    for (int i = 0; i < 200000; ++i)
        content += char(i * 7 % 256);   // CR, LF, NUL and 0xFF bytes among them
    const std::string local = file("ZEP_INSTAL.SVF", content);
    std::vector<std::string> uploads;
    ScriptedServer server([&](Peer& p) {
        welcome(p);
        for (int round = 0; round < 2; ++round) {
            p.expect("TYPE", "200 Type I\r\n");
            if (round == 0) {
                p.expect("EPSV", "500 EPSV non reconnu\r\n");
            }
            int port = p.passive();
            // An address elsewhere: the client must still connect to 127.0.0.1.
            p.expect("PASV", "227 Entering Passive Mode (10,9,8,7," + std::to_string(port / 256) + ","
                                 + std::to_string(port % 256) + ")\r\n");
            p.expect("STOR", "150 Ouverture de la connexion de données\r\n");
            uploads.push_back(p.receiveData());
            p.send("226 Transfert terminé\r\n");
        }
    });
    FtpClient client;
    connectAndLogin(client, server);
    ASSERT_TRUE(client.store(local, "ZEPLIB/mysavf")) << client.errorText();
    ASSERT_TRUE(client.store(local, "ZEPLIB/autre")) << client.errorText();
    server.finish();
    ASSERT_EQ(uploads.size(), 2u);
    EXPECT_TRUE(uploads[0] == content) << "first upload: " << uploads[0].size() << " bytes";
    EXPECT_TRUE(uploads[1] == content) << "second upload: " << uploads[1].size() << " bytes";
    const std::vector<std::string> expected = {"USER QSECOFR", "PASS secret",
        "TYPE I", "EPSV", "PASV", "STOR ZEPLIB/mysavf", "TYPE I", "PASV", "STOR ZEPLIB/autre"};
    EXPECT_EQ(server.received, expected);
}

TEST_F(FtpClientTest, UploadRefusedOrUnreadableGivesItsText)
{
    ScriptedServer server([&](Peer& p) {
        welcome(p);
        p.expect("TYPE", "200 Type I\r\n");
        int port = p.passive();
        p.expect("EPSV", "229 Entering Extended Passive Mode (|||" + std::to_string(port) + "|)\r\n");
        p.expect("STOR", "550-Fichier ZEPLIB/MYSAVF introuvable.\r\n550 Cr\xE9" "er d'abord le fichier.\r\n");
        p.expect("NOOP", "200 OK\r\n");
    });
    FtpClient client;
    connectAndLogin(client, server);
    EXPECT_FALSE(client.store((dir_ / "absent").string(), "ZEPLIB/mysavf"));
    EXPECT_EQ(client.error(), FtpError::LocalFile);
    EXPECT_EQ(client.errorText(), "Impossible de lire le fichier " + (dir_ / "absent").string());

    EXPECT_FALSE(client.store(file("f", "x"), "ZEPLIB/mysavf"));
    EXPECT_EQ(client.error(), FtpError::Refused);
    EXPECT_EQ(client.errorText(), "550-Fichier ZEPLIB/MYSAVF introuvable.\n550 Créer d'abord le fichier.");
    EXPECT_TRUE(client.checked("NOOP")) << client.errorText();
}

TEST_F(FtpClientTest, DataConnectionThatNeverComesTimesOut)
{
    int filler = -1;
    ScriptedServer server([&](Peer& p) {
        welcome(p);
        p.expect("TYPE", "200 Type I\r\n");
        // A full accept queue: the client's connection attempt is never answered.
        int port = p.passive(0);
        filler = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        a.sin_port = htons(uint16_t(port));
        ::connect(filler, reinterpret_cast<sockaddr*>(&a), sizeof a);
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        p.expect("EPSV", "229 Entering Extended Passive Mode (|||" + std::to_string(port) + "|)\r\n");
        p.expect("NOOP", "200 Toujours là\r\n");
    });
    FtpClient client(kShortTimeoutMs);
    connectAndLogin(client, server);
    EXPECT_FALSE(client.store(file("f", "données"), "ZEPLIB/mysavf"));
    EXPECT_EQ(client.error(), FtpError::DataConnection);
    EXPECT_EQ(client.errorText(), "Délai dépassé : la connexion de données avec le serveur FTP n'a pas abouti");
    // No STOR went out, so the control connection is still in step.
    EXPECT_TRUE(client.checked("NOOP")) << client.errorText();
    server.finish();
    ::close(filler);
}

TEST_F(FtpClientTest, SilenceOrAStopDropsTheConnection)
{
    struct Case {
        const char* name;
        bool stop;   // the tick asks to stop
        FtpError error;
        const char* text;
    };
    const Case cases[] = {
        {"silent server", false, FtpError::TimedOut, "Délai dépassé : le serveur FTP ne répond pas"},
        {"stopped by the window", true, FtpError::Interrupted, "Opération FTP interrompue"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScriptedServer server([&](Peer& p) {
            welcome(p);
            p.line();   // never answered
            p.line();   // waits for the client to go
        });
        FtpClient client(10000, c.stop ? 10000 : kShortTimeoutMs);
        connectAndLogin(client, server);
        int ticks = 0;
        client.setTick([&](std::uint64_t, std::uint64_t) { return !c.stop || ++ticks < 3; });
        FtpReply r;
        EXPECT_FALSE(client.command("RCMD CALL ZEPLIB/INSTALL", r));
        EXPECT_EQ(client.error(), c.error);
        EXPECT_EQ(client.errorText(), c.text);
        EXPECT_FALSE(client.connected());
        EXPECT_FALSE(client.command("NOOP", r));
        EXPECT_EQ(client.error(), FtpError::NotConnected);
    }
}

TEST_F(FtpClientTest, ConnectionFailuresHaveTheirTexts)
{
    int closedPort = 0;
    ::close(setuptest::listenLocal(1, closedPort));
    struct Case {
        const char* name;
        std::string host;
        std::string greeting;      // empty: nobody listens
        std::string afterPass;     // reply to PASS
        std::string password;
        FtpError error;
        std::string text;
    };
    const std::string tooLongLabel(64, 'a');
    const std::vector<Case> cases = {
        {"empty host", "  ", "", "", "secret", FtpError::InvalidHost, "Hôte invalide ..."},
        {"unknown host", tooLongLabel + ".invalid", "", "", "secret", FtpError::InvalidHost, "Hôte invalide ..."},
        {"nobody listens", "127.0.0.1", "", "", "secret", FtpError::ConnectionFailed, "Echec connexion ..."},
        {"server full", "127.0.0.1", "421 Trop de connexions\r\n", "", "secret", FtpError::ConnectionFailed,
         "Echec connexion ..."},
        {"wrong password", "127.0.0.1", "220 Prêt\r\n", "530 Connexion refusée\r\n", "faux",
         FtpError::AuthenticationFailed, "Echec Authentification ..."},
        {"no password", "127.0.0.1", "220 Prêt\r\n", "", "", FtpError::AuthenticationNeeded,
         "Profil ou mot de passe invalide ..."},
        {"accepted", "localhost", "120 Patientez\r\n220 Prêt\r\n", "230 Bienvenue\r\n", "secret", FtpError::None, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<ScriptedServer> server;
        int port = closedPort;
        if (!c.greeting.empty()) {
            server = std::make_unique<ScriptedServer>([&](Peer& p) {
                p.send(c.greeting);
                if (!c.afterPass.empty()) {
                    p.expect("USER", "331 Mot de passe requis\r\n");
                    p.expect("PASS", c.afterPass);
                }
                p.line();
            });
            port = server->port();
        }
        FtpClient client(2000);
        bool ok = client.connect(c.host, port) && client.login("QSECOFR", c.password);
        EXPECT_EQ(ok, c.error == FtpError::None);
        EXPECT_EQ(client.error(), c.error);
        EXPECT_EQ(client.errorText(), c.text);
        client.quit();
    }
}

} // namespace
