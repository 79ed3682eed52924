// The script reader and the installation walk over a recording FTP session: what is
// sent, in which order, what the user sees and is asked.

#include "utilities/setup/core/install.h"
#include "utilities/setup/core/script.h"

#include "common/text.h"

#include <gtest/gtest.h>

#include <deque>
#include <map>

using setup::FtpReply;
using setup::InstallEnd;

namespace {

// Answers each command by the first rule whose text it contains (250 otherwise).
class RecordingFtp : public setup::FtpCommands {
public:
    std::vector<std::pair<std::string, std::string>> rules;   // text, reply
    std::vector<std::string> sent;                             // commands and "STOR local -> remote"
    bool breakOnCommand = false;
    std::string text;

    bool command(std::string_view line, FtpReply& reply) override
    {
        sent.emplace_back(line);
        if (breakOnCommand && line != "TYPE I") {
            text = "Connexion perdue avec le serveur FTP";
            return false;
        }
        reply = {250, {"250 Commande exécutée"}};
        for (const auto& [part, answer] : rules) {
            if (line.find(part) != std::string_view::npos) {
                reply = {std::stoi(answer.substr(0, 3)), {}};
                for (std::size_t at = 0; at < answer.size();) {
                    std::size_t nl = answer.find('\n', at);
                    reply.lines.push_back(answer.substr(at, nl - at));
                    at = nl == std::string::npos ? answer.size() : nl + 1;
                }
                break;
            }
        }
        return true;
    }
    bool checked(std::string_view line) override
    {
        FtpReply r;
        if (!command(line, r))
            return false;
        text = zep::cp1252ToUtf8(r.text());
        return !r.failed();
    }
    bool binary() override { return checked("TYPE I"); }
    bool store(const std::string& local, const std::string& remote) override
    {
        sent.push_back("STOR " + local + " -> " + remote);
        return true;
    }
    const std::string& errorText() const override { return text; }
};

class RecordingView : public setup::InstallView {
public:
    std::vector<std::string> statuses, questions;
    std::deque<bool> answers;
    void status(const std::string& t) override { statuses.push_back(t); }
    bool ask(const std::string& t) override
    {
        questions.push_back(t);
        bool a = answers.empty() ? true : answers.front();
        if (!answers.empty())
            answers.pop_front();
        return a;
    }
};

const char* const kShipped =
    "Installation du serveur Zep\r\n"
    "ZEPLIB\r\n"
    "commande: rcmd crtlib lib(&lib) text('Interface Graphique')\r\n"
    "monmsg\r\n"
    "commande: rcmd crtsavf file(&lib/mysavf)\r\n"
    "upload: zep_instal.svf /mysavf\r\n"
    "commande: rcmd RSTOBJ OBJ(install) OBJTYPE(*PGM) SAVLIB(ZEP_INSTAL) DEV(*SAVF) SAVF(&LIB/MYSAVF) rstlib(&lib)\r\n"
    "commande: rcmd call &lib/install\r\n";

struct Played {
    RecordingFtp ftp;
    RecordingView view;
    setup::InstallResult result;
};

Played play(const std::string& script, std::vector<std::pair<std::string, std::string>> rules = {},
         std::deque<bool> answers = {}, std::string sstUser = {}, std::string sstPassword = {})
{
    Played r;
    r.ftp.rules = std::move(rules);
    r.view.answers = std::move(answers);
    setup::Script s = setup::readScript(script);
    setup::InstallParams p{"ZEPLIB", "/tmp/zepsetup-test", std::move(sstUser), std::move(sstPassword)};
    r.result = setup::runInstallation(s.lines, p, r.ftp, r.view);
    return r;
}

TEST(ScriptTest, HeaderLinesAndLines)
{
    struct Case {
        const char* name;
        std::string text;
        bool sst;
        std::string caption, library;
        std::vector<std::string> lines;
    };
    const std::vector<Case> cases = {
        {"plain", "Titre\r\nZEPLIB\r\n  commande: rcmd x  \r\nFIN", false, "Titre", "ZEPLIB", {"commande: rcmd x", "FIN"}},
        {"strsst in any case", " StrSst \nTitre\nBIB\nfin\n", true, "Titre", "BIB", {"fin"}},
        {"strsst elsewhere is a caption", "Titre\nstrsst\n", false, "Titre", "strsst", {}},
        {"short", "Titre", false, "Titre", "", {}},
        {"empty", "", false, "", "", {}},
        {"long line cut", "T\nL\n" + std::string(1200, 'x') + "\n", false, "T", "L", {std::string(1000, 'x')}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        setup::Script s = setup::readScript(c.text);
        EXPECT_EQ(s.sst, c.sst);
        EXPECT_EQ(s.caption, c.caption);
        EXPECT_EQ(s.library, c.library);
        EXPECT_EQ(s.lines, c.lines);
    }
}

TEST(ScriptTest, LibraryReplacedInAnyCase)
{
    EXPECT_EQ(setup::replaceLibrary("rcmd call &Lib/install", "ZEPLIB"), "rcmd call ZEPLIB/install");
    EXPECT_EQ(setup::replaceLibrary("&lib&LIB &lIb/&li", "B&LIB"), "B&LIBB&LIB B&LIB/&li");
    EXPECT_EQ(setup::sstCall("ZEPLIB", "QSRV", "p'a"), "rcmd call ZEPLIB/calsysm (QSRV 'p''a')");
}

TEST(InstallTest, ShippedScriptPlaysInOrder)
{
    Played r = play(kShipped, {{"crtlib", "550-Erreur sur CRTLIB\n550 ZEPLIB existe déjà."}});
    EXPECT_EQ(r.result.end, InstallEnd::Done);
    const std::vector<std::string> expected = {
        "TYPE I",
        "rcmd crtlib lib(ZEPLIB) text('Interface Graphique')",
        "rcmd crtsavf file(ZEPLIB/mysavf)",
        "STOR /tmp/zepsetup-test/zep_instal.svf -> ZEPLIB/mysavf",
        "rcmd RSTOBJ OBJ(install) OBJTYPE(*PGM) SAVLIB(ZEP_INSTAL) DEV(*SAVF) SAVF(ZEPLIB/MYSAVF) rstlib(ZEPLIB)",
        "rcmd call ZEPLIB/install",
    };
    EXPECT_EQ(r.ftp.sent, expected);
    EXPECT_TRUE(r.view.questions.empty());
    EXPECT_EQ(r.view.statuses.front(), "Installation en cours ....");
    EXPECT_EQ(r.view.statuses.back(), "rcmd call ZEPLIB/install");
}

TEST(InstallTest, FailedCommandsFollowTheirMonitor)
{
    struct Case {
        const char* name;
        std::string body;
        std::deque<bool> answers;
        InstallEnd end;
        std::vector<std::string> sent;   // after TYPE I
        std::size_t questions;
    };
    const std::vector<Case> cases = {
        {"label jumps forward", "commande: rcmd A\nmonmsg suite\ncommande: rcmd B\nSUITE\ncommande: rcmd C\n", {},
         InstallEnd::Done, {"rcmd A", "rcmd C"}, 0},
        {"label naming no later line goes on", "commande: rcmd A\nMONMSG absent\ncommande: rcmd C\nABSENT2\n", {},
         InstallEnd::Done, {"rcmd A", "rcmd C"}, 0},
        {"label is not searched backwards", "ARRIERE\ncommande: rcmd A\nmonmsg arriere\ncommande: rcmd C\n", {},
         InstallEnd::Done, {"rcmd A", "rcmd C"}, 0},
        {"bare monmsg goes on", "commande: rcmd A\nmonmsg\ncommande: rcmd C\n", {}, InstallEnd::Done, {"rcmd A", "rcmd C"}, 0},
        {"unmonitored, yes", "commande: rcmd A\ncommande: rcmd C\n", {true}, InstallEnd::Done, {"rcmd A", "rcmd C"}, 1},
        {"unmonitored, no", "commande: rcmd A\ncommande: rcmd C\n", {false}, InstallEnd::Stopped, {"rcmd A"}, 1},
        {"comment between command and monmsg", "commande: rcmd A\n// note\nmonmsg\ncommande: rcmd C\n", {true},
         InstallEnd::Done, {"rcmd A", "rcmd C"}, 1},
        {"fin and comments", "-- rien\ncommande: rcmd C\nfin\ncommande: rcmd A\n", {}, InstallEnd::Done, {"rcmd C"}, 0},
        {"unknown lines ignored", "COMMANDE rcmd A\ncommande:rcmd A\nbonjour\ncommande: rcmd C\n", {}, InstallEnd::Done,
         {"rcmd C"}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Played r = play("T\nL\n" + c.body, {{"rcmd A", "550-Erreur sur A\n550 D\xE9tail de A"}, {"rcmd B", "450 B occupé"},
                                         {"rcmd C", "150 Action en cours"}}, c.answers);
        EXPECT_EQ(r.result.end, c.end);
        std::vector<std::string> sent(r.ftp.sent.begin() + 1, r.ftp.sent.end());
        EXPECT_EQ(sent, c.sent);
        ASSERT_EQ(r.view.questions.size(), c.questions);
        if (c.questions) {
            EXPECT_EQ(r.view.questions[0], "550-Erreur sur A\n550 Détail de A\n\n Continuer ???");
        }
    }
}

TEST(InstallTest, UploadNamesAndFailures)
{
    Played ok = play("T\nL\nupload: svf\nupload:   a.b   /x y  \n");
    EXPECT_EQ(ok.result.end, InstallEnd::Done);
    EXPECT_EQ(ok.ftp.sent[1], "STOR /tmp/zepsetup-test/svf -> ZEPLIB");
    EXPECT_EQ(ok.ftp.sent[2], "STOR /tmp/zepsetup-test/a.b -> ZEPLIB/x y");
    EXPECT_EQ(ok.view.statuses[2], "/tmp/zepsetup-test/a.b -> ZEPLIB/x y");

    for (const char* bad : {"upload: ../etc/passwd /x", "upload: sub/f /x", "upload: .. /x", "upload:"}) {
        Played r = play(std::string("T\nL\n") + bad + "\ncommande: rcmd C\n");
        EXPECT_EQ(r.result.end, InstallEnd::Failed) << bad;
        EXPECT_EQ(r.ftp.sent.size(), 1u) << bad;
    }
}

TEST(InstallTest, TransportFailureStopsTheRun)
{
    Played r;
    r.ftp.breakOnCommand = true;
    setup::Script s = setup::readScript("T\nL\ncommande: rcmd A\nmonmsg\n");
    r.result = setup::runInstallation(s.lines, {"ZEPLIB", "/tmp", "", ""}, r.ftp, r.view);
    EXPECT_EQ(r.result.end, InstallEnd::Failed);
    EXPECT_EQ(r.result.error, "Connexion perdue avec le serveur FTP");
}

TEST(InstallTest, SstCallNeverShowsThePassword)
{
    const std::string password = "s'cret";
    Played ok = play("T\nL\ncommande: rcmd A\nmonmsg\n", {}, {}, "QSRV", password);
    EXPECT_EQ(ok.result.end, InstallEnd::Done);
    EXPECT_EQ(ok.ftp.sent.back(), "rcmd call ZEPLIB/calsysm (QSRV 's''cret')");
    EXPECT_EQ(ok.view.statuses.back(), "rcmd call ZEPLIB/calsysm");
    for (const std::string& s : ok.view.statuses)
        EXPECT_EQ(s.find("cret"), std::string::npos) << s;

    // A server that repeats the command in its error reply.
    Played failed = play("T\nL\n", {{"calsysm", "550 Commande rcmd call ZEPLIB/calsysm (QSRV 's''cret') en \xE9" "chec"}}, {},
                      "QSRV", password);
    EXPECT_EQ(failed.result.end, InstallEnd::Failed);
    EXPECT_EQ(failed.result.error, "550 Commande rcmd call ZEPLIB/calsysm (QSRV '****') en échec");

    Played none = play("T\nL\ncommande: rcmd C\n");
    EXPECT_EQ(none.ftp.sent.back(), "rcmd C");
}

} // namespace
