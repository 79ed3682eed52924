// The installer end to end against a real FTP server (pyftpdlib with the host's RCMD
// verb): the shipped script, failing commands with and without a monitor, failed
// connections, and the SST call.

#include "fixture.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>

using namespace setuptest;

namespace {

// A port of 127.0.0.1 where nobody listens.
int freePort()
{
    int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof a;
    ::bind(fd, reinterpret_cast<sockaddr*>(&a), len);
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
    ::close(fd);
    return ntohs(a.sin_port);
}

const std::string kPlaceholder = std::string(ZEP_SOURCE_DIR) + "/utilities/setup/placeholder.svf";

class SetupE2E : public SetupFixture {
protected:
    void startPeer(const std::vector<std::string>& fails = {})
    {
        peer = std::make_unique<FtpPeer>(dir_ / "host", dir_ / "ftp.log", fails);
        ASSERT_NE(peer->port, 0) << "ftpserver.py did not start: " << readFile(dir_ / "ftp.log.err");
    }
    void fill(const QString& library = {})
    {
        window->hote->setText(QStringLiteral("127.0.0.1"));
        window->port->setText(QString::number(peer->port));
        if (!library.isEmpty())
            window->bib->setText(library);
        window->user->setText(QStringLiteral("QSECOFR"));
        window->pwd->setText(QStringLiteral("secret"));
    }
    // Every line the server received, the password hidden by the server.
    std::vector<std::string> received() { return readLines(dir_ / "ftp.log"); }
    std::vector<std::string> remoteCommands()
    {
        std::vector<std::string> out;
        for (const std::string& l : received())
            if (l.rfind("rcmd ", 0) == 0)
                out.push_back(l);
        return out;
    }
    void expectDone()
    {
        ASSERT_EQ(messages.size(), 1u);
        EXPECT_EQ(messages[0].caption, window->windowTitle());
        EXPECT_EQ(messages[0].text, QStringLiteral(" Installation Terminée "));
        EXPECT_FALSE(window->isVisible());
        EXPECT_TRUE(leftovers().empty());
    }

    std::unique_ptr<FtpPeer> peer;
};

TEST_F(SetupE2E, ShippedScriptInstallsAndARerunAsksAboutTheSaveFile)
{
    startPeer();
    ASSERT_TRUE(open());
    fill(QStringLiteral("ZEPLIB"));
    window->goClick();
    expectDone();
    const std::vector<std::string> expected = {
        "USER QSECOFR",
        "PASS ****",
        "TYPE I",
        "rcmd crtlib lib(ZEPLIB) text('Interface Graphique')",
        "rcmd crtsavf file(ZEPLIB/mysavf)",
        "TYPE I",
        "EPSV",
        "STOR ZEPLIB/mysavf",
        "rcmd RSTOBJ OBJ(install) OBJTYPE(*PGM) SAVLIB(ZEP_INSTAL) DEV(*SAVF) SAVF(ZEPLIB/MYSAVF) rstlib(ZEPLIB)",
        "rcmd call ZEPLIB/install",
        "QUIT",
    };
    EXPECT_EQ(received(), expected);
    // Byte for byte: the stand-in has CR LF line ends, which a text-mode upload would change.
    EXPECT_EQ(readFile(dir_ / "host/ZEPLIB/mysavf"), readFile(kPlaceholder));

    // Again: the library exists (monitored), the save file too (asked; the user goes on).
    const std::size_t before = received().size();
    answers = {true};
    ASSERT_TRUE(open());
    fill(QStringLiteral("ZEPLIB"));
    window->goClick();
    ASSERT_EQ(questions.size(), 1u);
    EXPECT_EQ(questions[0].caption, QStringLiteral(" Erreur"));
    EXPECT_EQ(questions[0].text,
              QStringLiteral("550-Erreur sur la commande CRTSAVF.\n550 L'objet MYSAVF existe déjà.\n\n Continuer ???"));
    expectDone();
    std::vector<std::string> again = received();
    again.erase(again.begin(), again.begin() + std::ptrdiff_t(before));
    EXPECT_EQ(again, expected);
}

TEST_F(SetupE2E, NoAfterAFailedCommandEndsTheProgram)
{
    startPeer({"crtsavf"});
    ASSERT_TRUE(open());
    fill(QStringLiteral("ZEPLIB"));
    answers = {false};
    window->goClick();
    ASSERT_EQ(questions.size(), 1u);
    EXPECT_EQ(questions[0].text,
              QStringLiteral("550-Erreur sur la commande CRTSAVF.\n550 Echec demandé par le test.\n\n Continuer ???"));
    EXPECT_TRUE(messages.empty());
    EXPECT_FALSE(window->isVisible());
    EXPECT_TRUE(leftovers().empty());
    const std::vector<std::string> expected = {"USER QSECOFR", "PASS ****", "TYPE I",
        "rcmd crtlib lib(ZEPLIB) text('Interface Graphique')", "rcmd crtsavf file(ZEPLIB/mysavf)", "QUIT"};
    EXPECT_EQ(received(), expected);
}

TEST_F(SetupE2E, MonitoredFailureJumpsToItsLabel)
{
    startPeer({"dltobj", "jamais"});
    QString zip = zipArchive("essai.zip", {{"monscript.txt",
        "Essai\r\nLIBX\r\n"
        "commande: rcmd crtlib lib(&lib)\r\nmonmsg\r\n"
        "commande: rcmd dltobj obj(&lib/ancien)\r\nmonmsg SUITE\r\n"
        "commande: rcmd jamais envoyée\r\n"
        "suite\r\n"
        "commande: rcmd call &Lib/install\r\n"}});
    ASSERT_TRUE(open(zip));
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Essai"));
    EXPECT_EQ(window->bib->text(), QStringLiteral("LIBX"));
    fill();
    window->goClick();
    EXPECT_TRUE(questions.empty());
    expectDone();
    const std::vector<std::string> expected = {"rcmd crtlib lib(LIBX)", "rcmd dltobj obj(LIBX/ancien)",
                                               "rcmd call LIBX/install"};
    EXPECT_EQ(remoteCommands(), expected);
}

TEST_F(SetupE2E, FailedConnectionsLeaveOkEnabled)
{
    startPeer();
    int closedPort = freePort();
    struct Case {
        const char* name;
        int port;
        QString password;
        QString status;
    };
    const Case cases[] = {
        {"wrong password", peer->port, QStringLiteral("faux"), QStringLiteral("Echec Authentification ...")},
        {"nobody listens", closedPort, QStringLiteral("secret"), QStringLiteral("Connexion en cours ....Echec connexion ...")},
    };
    ASSERT_TRUE(open());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fill(QStringLiteral("ZEPLIB"));
        window->port->setText(QString::number(c.port));
        window->pwd->setText(c.password);
        window->goClick();
        EXPECT_EQ(window->sb->currentMessage(), c.status);
        EXPECT_TRUE(window->go->isEnabled());
        EXPECT_TRUE(window->isVisible());
        EXPECT_TRUE(messages.empty());
    }
    // "OK" again with the right password installs.
    fill(QStringLiteral("ZEPLIB"));
    window->goClick();
    expectDone();
}

TEST_F(SetupE2E, SstFieldsAndCallWithoutShowingThePassword)
{
    startPeer();
    QString zip = zipArchive("sst.zip", {{"MONSCRIPT.TXT", "strsst\r\nSST\r\nLIBS\r\ncommande: rcmd crtlib lib(&lib)\r\n"}});
    ASSERT_TRUE(open(zip));
    EXPECT_TRUE(window->usersst->isVisible());
    EXPECT_TRUE(window->pwdsst->isVisible());
    fill();
    window->usersst->setText(QStringLiteral(" QSRV "));
    window->pwdsst->setText(QStringLiteral("mot'passe"));
    window->goClick();
    expectDone();
    const std::vector<std::string> expected = {"rcmd crtlib lib(LIBS)", "rcmd call LIBS/calsysm (QSRV 'mot''passe')"};
    EXPECT_EQ(remoteCommands(), expected);
    EXPECT_NE(std::find(statuses.begin(), statuses.end(), QStringLiteral("rcmd call LIBS/calsysm")), statuses.end());
    for (const QString& s : statuses)
        EXPECT_FALSE(s.contains(QStringLiteral("passe"))) << s.toStdString();
}

} // namespace
