// zepscript, the real program, against the demo host on 127.0.0.1: the README's
// examples as written, every error a script must see with its exit status, data
// entry down to the database, the graphical messages declined, the trace, and a
// thousand screens in flat memory.

#include "scriptprocess.h"

#include "demohost/server.h"
#include "hostlink/testing/testcerts.h"
#include "hostlink/tls.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <sys/socket.h>
#include <sys/stat.h>
#include <netinet/in.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <sstream>
#include <thread>

namespace zepscripttest {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

const std::string kProgram = std::string(ZEP_BIN_DIR) + "/zepscript";

std::string readFile(const fs::path& p)
{
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

std::vector<std::string> lines(const std::string& text)
{
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string l; std::getline(in, l);)
        out.push_back(l);
    return out;
}

// The fenced block that follows the marker line in the README.
std::string readmeBlock(const std::string& marker)
{
    std::string readme = readFile(fs::path(ZEP_SOURCE_DIR) / "zep/script/README.md");
    std::size_t at = readme.find("<!-- " + marker + " -->");
    if (at == std::string::npos)
        return {};
    std::size_t open = readme.find("```", at);
    std::size_t start = readme.find('\n', open) + 1;
    std::size_t close = readme.find("\n```", start);
    return readme.substr(start, close - start + 1);
}

std::string rtrim(std::string s)
{
    while (!s.empty() && s.back() == ' ')
        s.pop_back();
    return s;
}

// The first n characters of a UTF-8 text.
std::string firstChars(const std::string& s, std::size_t n)
{
    std::size_t chars = 0;
    for (std::size_t i = 0; i < s.size(); ++i)
        if ((uint8_t(s[i]) & 0xC0) != 0x80 && chars++ == n)
            return s.substr(0, i);
    return s;
}

class ZepscriptE2E : public ::testing::Test {
protected:
    static constexpr const char* kUser = "DEMO";
    static constexpr const char* kPassword = "Mot-de-passe-1";

    void SetUp() override
    {
        dir = fs::temp_directory_path()
            / ("zepscript_e2e_" + std::to_string(::getpid()) + "_"
               + ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir);
        fs::create_directories(dir / "data");
        ASSERT_TRUE(demohost::addUser((dir / "data").string(), kUser, kPassword));
        options.dataFolder = (dir / "data").string();
        options.demoFiles = std::string(ZEP_BIN_DIR) + "/demofiles";
        server = std::make_unique<demohost::Server>(options);
        std::string error;
        ASSERT_TRUE(server->start(&error)) << error;
    }
    void TearDown() override
    {
        if (server)
            server->stop();
        fs::remove_all(dir);
    }

    std::string port() const { return std::to_string(server->port()); }
    std::vector<std::string> hostArgs() const
    {
        return {"--host", "127.0.0.1", "--port", port(), "--user", kUser};
    }
    std::unique_ptr<ScriptProcess> start(std::vector<std::string> args = {},
                                         std::string password = kPassword)
    {
        auto all = hostArgs();
        all.insert(all.end(), args.begin(), args.end());
        auto p = std::make_unique<ScriptProcess>(
            kProgram, all,
            std::vector<std::string>{"ZEP_PASSWORD=" + password, "XDG_CACHE_HOME=" + (dir / "cache").string()});
        EXPECT_TRUE(p->started());
        return p;
    }
    // Rows of the demo database.
    std::vector<std::vector<std::string>> query(const std::string& sql)
    {
        std::vector<std::vector<std::string>> rows;
        sqlite3* db = nullptr;
        if (sqlite3_open_v2((dir / "data/demo.sqlite").c_str(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
            sqlite3_close(db);
            return rows;
        }
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v2(db, sql.c_str(), -1, &st, nullptr) == SQLITE_OK)
            while (sqlite3_step(st) == SQLITE_ROW) {
                std::vector<std::string> row;
                for (int i = 0; i < sqlite3_column_count(st); ++i) {
                    auto t = sqlite3_column_text(st, i);
                    row.emplace_back(t ? reinterpret_cast<const char*>(t) : "");
                }
                rows.push_back(row);
            }
        sqlite3_finalize(st);
        sqlite3_close(db);
        return rows;
    }
    // Runs each line and expects ok.
    void ok(ScriptProcess& p, std::initializer_list<const char*> commands)
    {
        for (const char* c : commands) {
            auto a = p.run(c);
            ASSERT_TRUE(a) << c << ": no answer";
            ASSERT_TRUE(a->ok) << c << ": " << a->error;
        }
    }

    fs::path dir;
    demohost::Options options;
    std::unique_ptr<demohost::Server> server;
};

TEST_F(ZepscriptE2E, ReadmeExampleRunsAsWrittenAndReadsTheDatabaseRow)
{
    std::string block = readmeBlock("demohost example");
    ASSERT_FALSE(block.empty());
    // The command line as written, on the test's port.
    std::smatch m;
    ASSERT_TRUE(std::regex_search(block, m, std::regex(R"(build/bin/zepscript ([^<\n]*)<<'EOF'\n([\s\S]*?)\nEOF\n)")));
    std::vector<std::string> args;
    std::istringstream words(m[1].str());
    for (std::string w; words >> w;)
        args.push_back(w);
    auto portAt = std::find(args.begin(), args.end(), "--port");
    ASSERT_NE(portAt, args.end());
    *(portAt + 1) = port();
    ScriptProcess p(kProgram, args, {"ZEP_PASSWORD=" + std::string(kPassword)});
    for (const std::string& l : lines(m[2].str()))
        p.send(l);
    ASSERT_EQ(p.finish(), 0) << p.output();

    auto answers = answersOf(p.output());
    std::vector<std::string> read;
    for (const Answer& a : answers) {
        EXPECT_TRUE(a.ok) << a.error;
        read.insert(read.end(), a.data.begin(), a.data.end());
    }
    ASSERT_EQ(read.size(), 1u) << p.output();
    // The first customer of the second page, as the database holds it.
    auto rows = query("SELECT ID, NAME, CITY, replace(printf('%.2f', BALANCE), '.', ',') FROM customers "
                      "ORDER BY ID LIMIT 1 OFFSET 12");
    ASSERT_EQ(rows.size(), 1u);
    std::regex columns(R"((\S+) +(.+?) {2,}(.+?) {2,}(\S+) *)");
    std::smatch c;
    ASSERT_TRUE(std::regex_match(read[0], c, columns)) << read[0];
    EXPECT_EQ(c[1].str(), rows[0][0]);
    EXPECT_EQ(c[2].str(), rows[0][1]);
    EXPECT_EQ(c[3].str(), rows[0][2]);
    EXPECT_EQ(c[4].str(), rows[0][3]);
    // And the README shows that same line.
    std::string readme = readFile(fs::path(ZEP_SOURCE_DIR) / "zep/script/README.md");
    EXPECT_NE(readme.find("    data: " + rtrim(read[0]) + "\n"), std::string::npos) << read[0];
}

TEST_F(ZepscriptE2E, PythonExampleListsEveryCustomer)
{
    if (!fs::exists("/usr/bin/python3"))
        GTEST_SKIP() << "no /usr/bin/python3";
    std::string code = readmeBlock("python example");
    ASSERT_FALSE(code.empty());
    code = std::regex_replace(code, std::regex("\"build/bin/zepscript\""), "\"" + kProgram + "\"");
    code = std::regex_replace(code, std::regex("\"4000\""), "\"" + port() + "\"");
    std::ofstream(dir / "example.py") << code;
    ScriptProcess p("/usr/bin/python3", {(dir / "example.py").string()},
                    {"ZEP_PASSWORD=" + std::string(kPassword)});
    ASSERT_EQ(p.finish(60s), 0) << p.output() << p.errors();

    std::vector<std::string> expected;
    for (const auto& r : query("SELECT ID, NAME, ifnull(CITY, '') FROM customers ORDER BY ID"))
        expected.push_back(r[0] + ";" + firstChars(r[1], 30) + ";" + firstChars(r[2], 20));
    ASSERT_GE(expected.size(), 25u);
    EXPECT_EQ(lines(p.output()), expected);
}

TEST_F(ZepscriptE2E, EachErrorHasItsTextAndExitStatus)
{
    // A port where nothing listens.
    int s = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof a;
    ::bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a);
    ::getsockname(s, reinterpret_cast<sockaddr*>(&a), &len);
    const std::string deadPort = std::to_string(ntohs(a.sin_port));
    ::close(s);

    struct Case {
        const char* name;
        std::vector<std::string> args; // besides the host's, before the -e commands
        std::vector<std::string> commands;
        std::string error; // of the last answer
        int status;
        const char* password = kPassword;
        std::size_t answers = 0; // 0: one per command
    };
    const std::string menu[] = {"connect", "wait screen"};
    auto after = [&](std::vector<std::string> more) {
        std::vector<std::string> c(std::begin(menu), std::end(menu));
        c.insert(c.end(), more.begin(), more.end());
        return c;
    };
    const Case cases[] = {
        {"keyboard held by the host", {}, after({"field 20 15 1", "key enter", "type 1"}),
         "Clavier verrouillé : entrée interdite, l'hôte n'a pas rendu la main (wait screen ou wait field d'abord)", 1},
        {"error line", {}, after({"field 20 15 99", "key enter", "wait screen"}),
         "Clavier verrouillé : ligne d'erreur affichée « 0001 Option incorrecte. » (key reset pour la retirer)", 1},
        {"input on the error line", {}, after({"field 20 15 99", "key enter", "wait field", "field 20 15 1"}),
         "Clavier verrouillé : ligne d'erreur affichée « 0001 Option incorrecte. » (key reset pour la retirer)", 1},
        {"numeric field", {}, after({"type 1A"}),
         "Caractère « A » refusé par la zone en ligne 20, colonne 15 (chiffres seulement)", 1},
        {"time-out", {}, after({"wait text absent 0.3"}), "Délai dépassé (0,3 s) : texte « absent » absent de l'écran",
         1},
        {"login refused", {}, {"connect"},
         "Ouverture de session refusée par l'hôte : Utilisateur ou mot de passe incorrect.", 1, "faux"},
        {"no connection", {"--port", deadPort}, {"connect"},
         "Impossible de se connecter à 127.0.0.1 sur le port " + deadPort, 1},
        {"not connected", {}, {"screen"}, "Pas de connexion à l'hôte : connect d'abord", 1},
        {"no password", {}, {"connect"}, "Mot de passe obligatoire : variable ZEP_PASSWORD ou --password-fd N", 1, ""},
        {"not a command", {}, after({"cliquer 3 4", "status"}), "", 2},
        {"stopped at the first failure", {"--stop-on-error"}, after({"type A", "status"}),
         "Caractère « A » refusé par la zone en ligne 20, colonne 15 (chiffres seulement)", 1, kPassword, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> args = c.args;
        for (const std::string& command : c.commands) {
            args.push_back("-e");
            args.push_back(command);
        }
        auto p = start(args, c.password);
        int status = p->finish();
        auto answers = answersOf(p->output());
        ASSERT_EQ(answers.size(), c.answers ? c.answers : c.commands.size()) << p->output();
        EXPECT_EQ(answers.back().error, c.error) << p->output();
        EXPECT_EQ(status, c.status) << p->output();
    }
}

TEST_F(ZepscriptE2E, CommandLineMistakesAreUsageErrors)
{
    struct Case {
        std::vector<std::string> args;
        const char* message;
    };
    const Case cases[] = {
        {{"--password", "secret"}, "zepscript : Le mot de passe ne se donne pas sur la ligne de commande"},
        {{"--password=secret"}, "zepscript : Le mot de passe ne se donne pas sur la ligne de commande"},
        {{"--colour"}, "zepscript : Option inconnue : --colour"},
        {{"--port"}, "zepscript : Valeur manquante après --port"},
        {{"absent.zep"}, "zepscript : Profil introuvable : absent.zep"},
        {{"--timeout", "0"}, "zepscript : Délai incorrect : 0"},
    };
    for (const Case& c : cases) {
        ScriptProcess p(kProgram, c.args, {});
        EXPECT_EQ(p.finish(), 2) << c.args[0];
        EXPECT_EQ(p.errors().rfind(c.message, 0), 0u) << p.errors();
        EXPECT_EQ(p.output(), "");
    }
}

TEST_F(ZepscriptE2E, VersionIsPrintedWithoutAConnection)
{
    ScriptProcess p(kProgram, {"--version"}, {});
    EXPECT_EQ(p.finish(), 0);
    EXPECT_TRUE(std::regex_match(p.output(), std::regex("zepscript [0-9]+\\.[0-9]+\\.[0-9]+\n"))) << p.output();
    EXPECT_EQ(p.errors(), "");
}

TEST_F(ZepscriptE2E, LostConnectionEndsWithStatusThree)
{
    auto p = start();
    ok(*p, {"connect", "wait screen"});
    server->stop();
    auto a = p->run("wait screen 10");
    ASSERT_TRUE(a);
    EXPECT_EQ(a->error, "Connexion perdue");
    a = p->run("status");
    ASSERT_TRUE(a && a->ok);
    EXPECT_EQ(a->data, std::vector<std::string>{"connection=down"});
    EXPECT_EQ(p->finish(), 3);
}

TEST_F(ZepscriptE2E, SessionIsServedWhileTheScriptIsQuietAndLinesAreBounded)
{
    auto p = start();
    ok(*p, {"connect", "wait screen", "field 1 5", "key enter"});
    // No command: the object page's file offers are answered while zepscript
    // waits for its next line (the host waits for each answer).
    auto deadline = std::chrono::steady_clock::now() + 10s;
    while (server->fetches().size() < 3 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(20ms);
    EXPECT_GE(server->fetches().size(), 3u);
    auto status = p->run("status");
    ASSERT_TRUE(status && status->ok);
    EXPECT_NE(status->data[0].find("screen-id=OBJETS"), std::string::npos) << status->data[0];

    // A line longer than the bound is refused whole; the next one runs.
    auto longLine = p->run("type \"" + std::string(200000, 'x') + "\"");
    ASSERT_TRUE(longLine);
    EXPECT_EQ(longLine->error, "Ligne trop longue (plus de 65536 octets)");
    ok(*p, {"status"});
    // The last line needs no line end.
    p->sendRaw("bonjour");
    EXPECT_EQ(p->finish(), 2);
    auto answers = answersOf(p->output());
    EXPECT_EQ(answers.back().error, "Commande inconnue « bonjour »");
}

TEST_F(ZepscriptE2E, PasswordFromADescriptorAndNeverLeftInTheEnvironment)
{
    // From descriptor 3, nothing in the environment.
    ScriptProcess fromFd(kProgram, [&] {
        auto a = hostArgs();
        a.insert(a.end(), {"--password-fd", "3", "-e", "connect", "-e", "wait screen", "-e", "status"});
        return a;
    }(), {}, 3, kPassword);
    EXPECT_EQ(fromFd.finish(), 0) << fromFd.output();

    // From the environment: gone from the process's own once read.
    auto p = start();
    ok(*p, {"connect", "wait screen"});
    std::string environ = readFile("/proc/" + std::to_string(p->pid()) + "/environ");
    EXPECT_EQ(environ.find(kPassword), std::string::npos);
    EXPECT_EQ(p->finish(), 0);
}

TEST_F(ZepscriptE2E, EntryFormFieldsFollowTheirRulesIntoTheDatabase)
{
    auto p = start();
    ok(*p, {"connect", "wait screen", "field 1 2", "key enter", "wait text \"Créer un client\""});
    auto json = p->run("screen json");
    ASSERT_TRUE(json && json->ok && json->data.size() == 1);
    const std::string& j = json->data[0];
    // The number field: digits only and Field Exit required; the category sends the form itself.
    EXPECT_NE(j.find("{\"number\":1,\"row\":4,\"col\":24,\"length\":5,"), std::string::npos) << j;
    EXPECT_NE(j.find("\"shift\":\"digits-only\",\"mandatory-exit\":true,\"auto-enter\":false"), std::string::npos);
    EXPECT_NE(j.find("\"number\":6,\"row\":10,\"col\":24,\"length\":10,"), std::string::npos);
    EXPECT_NE(j.find("\"auto-enter\":true,\"content\":\" \"}"), std::string::npos) << j;

    auto refused = p->run("field 6 \"2024-01-01\"");
    ASSERT_TRUE(refused);
    EXPECT_EQ(refused->error, "Zone 6 protégée (ligne 10, colonne 24) : elle ne prend pas de saisie");
    refused = p->run("field 4 \"douze\"");
    ASSERT_TRUE(refused);
    EXPECT_EQ(refused->error,
              "Caractère « d » refusé par la zone en ligne 8, colonne 24 (zone numérique : chiffres, blanc, + - , .)");
    refused = p->run("field 5 \"910001\"");
    ASSERT_TRUE(refused);
    EXPECT_EQ(refused->error, "Texte trop long pour la zone 5 : 5 caractères au plus");

    ok(*p, {"field 1 \"26\"", "field 2 \"Atelier Zep\"", "field 3 \"Évry\"", "field 4 \"-12,50\"",
            "field 5 \"91000\""});
    auto number = p->run("text 4 24 5");
    ASSERT_TRUE(number && number->ok);
    EXPECT_EQ(number->data, std::vector<std::string>{"00026"}) << "right-adjusted, zero-filled by Field Exit";
    // The category, monocase, sends the form by itself.
    ok(*p, {"field 12 24 b", "wait text \"Client 00026 créé.\""});
    EXPECT_EQ(p->finish(), 1) << "three fields were refused";

    auto rows = query("SELECT NAME, CITY, printf('%.2f', BALANCE), CATEGORY, ZIP FROM customers WHERE ID = 26");
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0], (std::vector<std::string>{"Atelier Zep", "ÉVRY", "-12.50", "B", "91000"}));
}

TEST_F(ZepscriptE2E, GraphicalMessagesAreDeclinedAndTheStreamStaysInStep)
{
    const fs::path downloads = dir / "cache/zep/127.0.0.1";
    auto listing = [&] {
        std::map<std::string, fs::file_time_type> files;
        std::error_code ec;
        if (fs::exists(downloads))
            for (const auto& e : fs::recursive_directory_iterator(downloads, ec))
                files[e.path().string()] = fs::last_write_time(e.path(), ec);
        return files;
    };
    auto before = listing();
    bool existed = fs::exists(downloads);

    auto p = start();
    // The object page, sent again (F5), the edge cases (F9), back (F3), then the menu (F3).
    ok(*p, {"connect", "wait screen", "field 1 5", "key enter", "wait text \"Objets graphiques\"", "key f5",
            "wait screen", "key f9", "wait text \"Cas limites des objets\"", "key f3",
            "wait text \"Objets graphiques\"", "key f3", "wait text \"Menu principal\"", "field 1 1", "key enter",
            "wait text \"A suivre\""});
    auto status = p->run("status");
    ASSERT_TRUE(status && status->ok);
    EXPECT_NE(status->data[0].find("keyboard=unlocked"), std::string::npos) << status->data[0];
    EXPECT_NE(status->data[0].find("screen-id=CLIENTS"), std::string::npos) << status->data[0];
    EXPECT_EQ(p->finish(), 0) << p->output();

    auto fetches = server->fetches();
    ASSERT_FALSE(fetches.empty());
    for (const auto& f : fetches)
        EXPECT_EQ(f.answer, 0x00) << f.name << ": every file declined";
    EXPECT_EQ(fs::exists(downloads), existed);
    EXPECT_EQ(listing(), before) << "nothing written";
}

TEST_F(ZepscriptE2E, TraceHoldsBothDirectionsInAPrivateFile)
{
    const fs::path trace = dir / "trace.txt";
    auto p = start();
    ok(*p, {("trace on \"" + trace.string() + "\"").c_str()});
    ok(*p, {"connect", "wait screen", "field 1 1", "key enter", "wait screen"});
    ok(*p, {"trace off"});
    std::string text = readFile(trace);
    EXPECT_NE(text.find("Serveur=>Client"), std::string::npos);
    EXPECT_NE(text.find("Client=>Serveur"), std::string::npos);
    struct stat st{};
    ASSERT_EQ(::stat(trace.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    ok(*p, {"key pagedown", "wait screen"});
    EXPECT_EQ(readFile(trace), text) << "nothing after trace off";

    auto refused = p->run("trace on /dossier-absent/trace.txt");
    ASSERT_TRUE(refused);
    EXPECT_EQ(refused->error, "Impossible de créer le fichier de trace « /dossier-absent/trace.txt »");
    EXPECT_EQ(p->finish(), 1);
}

TEST_F(ZepscriptE2E, WideScreenReadsAsTwentySevenRowsOf132)
{
    auto p = start();
    ok(*p, {"connect", "wait screen", "field 1 4", "key enter", "wait text \"Clients et commandes\""});
    auto screen = p->run("screen");
    ASSERT_TRUE(screen && screen->ok);
    ASSERT_EQ(screen->data.size(), 27u);
    auto json = p->run("screen json");
    ASSERT_TRUE(json && json->ok);
    EXPECT_EQ(json->data[0].rfind("{\"size\":{\"rows\":27,\"cols\":132},\"cursor\":{\"row\":25,\"col\":17}", 0), 0u);
    auto keys = p->run("text 26 1 132");
    ASSERT_TRUE(keys && keys->ok);
    EXPECT_NE(keys->data[0].find("F3=Retour"), std::string::npos);
    auto outside = p->run("text 28 1 10");
    ASSERT_TRUE(outside);
    EXPECT_EQ(outside->error, "Position hors de l'écran (ligne 28, colonne 1 ; l'écran a 27 lignes de 132 colonnes)");
    p->finish();
}

TEST_F(ZepscriptE2E, ThousandScreensInFlatMemory)
{
    auto p = start();
    ok(*p, {"connect", "wait screen", "field 1 1", "key enter", "wait screen"});
    // Enter shows the list again: a screen each time, read whole.
    auto screens = [&](int n) {
        for (int i = 0; i < n; ++i) {
            auto enter = p->run("key enter");
            auto wait = p->run("wait screen");
            auto json = p->run("screen json");
            if (!enter || !enter->ok || !wait || !wait->ok || !json || !json->ok || json->data.size() != 1)
                return false;
        }
        return true;
    };
    ASSERT_TRUE(screens(100));
    long early = p->residentKb();
    ASSERT_TRUE(screens(900));
    long late = p->residentKb();
    auto status = p->run("status");
    ASSERT_TRUE(status && status->ok);
    EXPECT_NE(status->data[0].find("screens=1002"), std::string::npos) << status->data[0];
    EXPECT_EQ(p->finish(), 0);
    ASSERT_GT(early, 0);
    EXPECT_LE(late - early, 256) << "KiB grown over 900 screens: " << early << " -> " << late;
}

// The demo host behind TLS: the profile's pinned certificate logs on, a wrong pin
// is refused before the password leaves.
TEST_F(ZepscriptE2E, TlsProfileLogsOnOnlyWithTheRightPin)
{
    const auto cert = tlstest::selfSigned({"127.0.0.1"});
    const auto files = tlstest::write(cert, dir.string(), "host");
    server->stop();
    options.tlsCertificate = files.certificate;
    options.tlsKey = files.key;
    server = std::make_unique<demohost::Server>(options);
    std::string error;
    ASSERT_TRUE(server->start(&error)) << error;

    auto profile = [&](const std::string& pin) {
        const fs::path path = dir / "tls.zep";
        tlstest::writeText(path.string(), "[hote]\ntls=O\nempreinte=" + pin + "\n");
        return path.string();
    };
    const std::string right = hostlink::fingerprintText(tlstest::fingerprintOf(cert.certificate));
    {
        auto p = start({profile(right)});
        ok(*p, {"connect", "wait screen"});
        EXPECT_EQ(p->finish(), 0);
    }
    {
        auto p = start({profile(std::string(64, 'A'))});
        auto a = p->run("connect");
        ASSERT_TRUE(a);
        EXPECT_FALSE(a->ok);
        EXPECT_NE(a->error.find("TLS"), std::string::npos) << a->error;
        EXPECT_EQ(p->finish(), 1);
    }
}

} // namespace
} // namespace zepscripttest
