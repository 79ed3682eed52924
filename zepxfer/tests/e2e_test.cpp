// zepxfer /B against the demo host over 127.0.0.1, through the real libzeplink.so.

#include "program.h"

#include "demohost/server.h"
#include "hostlink/testing/testcerts.h"
#include "zepxfer/password.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <sstream>
#include <thread>

namespace fs = std::filesystem;

namespace {

constexpr const char* kUser = "DEMO";
constexpr const char* kPassword = "s3cret";

class XferEndToEnd : public xfertest::XferProgram {
protected:
    void SetUp() override
    {
        XferProgram::SetUp();
        ::setenv("LC_ALL", "C", 1);
        fs::create_directories(dir_ / "host");
        fs::create_directories(dir_ / "pc");
        ASSERT_TRUE(demohost::addUser((dir_ / "host").string(), kUser, kPassword));
        demohost::Options o;
        o.dataFolder = (dir_ / "host").string();
        server_ = std::make_unique<demohost::Server>(o);
        std::string why;
        ASSERT_TRUE(server_->start(&why)) << why;
    }
    void TearDown() override
    {
        if (server_)
            server_->stop();
        XferProgram::TearDown();
    }

    std::string hote(const std::string& mop) const
    {
        return "[hote]\r\nadresse=127.0.0.1\r\nport=" + std::to_string(server_->port()) + "\r\nuser=" + kUser
               + "\r\nmop=" + mop + "\r\n";
    }
    // Writes a configuration with the sealed password and runs it in batch mode.
    xfertest::Outcome batch(const std::string& name, const std::string& transfert,
                            const std::string& mop = zepxfer::protectPassword(kPassword))
    {
        std::string file = write(name, hote(mop) + "[transfert]\r\n" + transfert);
        return run({"/B", file});
    }
    std::string pc(const std::string& name) const { return (dir_ / "pc" / name).string(); }

    std::unique_ptr<demohost::Server> server_;
};

std::string q(const std::string& s) { return "\"" + s + "\""; }

} // namespace

TEST_F(XferEndToEnd, TheSixKindsThereAndBack)
{
    std::string text;
    for (int i = 0; text.size() < 40000; ++i)
        text += "Ligne \xE9t\xE9 " + std::to_string(i) + "\r\n";
    write("pc/envoi.txt", text);
    std::string binary;
    for (int i = 0; i < 70000; ++i)
        binary += char(i * 7 % 256);
    write("pc/save.bin", binary);
    write("pc/clients.txt", "1\tUn\r\n2\tDeux \xE9\r\n3\tTrois\r\n");

    struct Step { const char* config; std::string transfert; };
    const Step steps[] = {
        {"ifs.ulc", "quoi=20\r\nreqsql=" + q("/docs/envoi.txt") + "\r\nnficout=" + q(pc("envoi.txt")) + "\r\nentete=O\r\n"},
        {"ifs.dlc", "quoi=20\r\nreqsql=" + q("/docs/envoi.txt") + "\r\nnficout=" + q(pc("retour.txt"))
                        + "\r\nzipper=N\r\nentete=O\r\n"},
        {"savf.ulc", "quoi=30\r\nbib=" + q("QGPL") + "\r\nsavf=" + q("SAVE1") + "\r\nnficout=" + q(pc("save.bin")) + "\r\n"},
        {"savf.dlc", "quoi=30\r\nbib=" + q(" QGPL") + "\r\nsavf=" + q("SAVE1 ") + "\r\nnficout=" + q(pc("save2.bin"))
                         + "\r\nzipper=N\r\n"},
        {"table.ulc", "quoi=10\r\nnficout=" + q(pc("clients.txt")) + "\r\ntypfic=" + q("TABH") + "\r\nbib=" + q("DEMO")
                          + "\r\nfichier=" + q("CLIENTS") + "\r\nmembre=" + q("CLIENTS") + "\r\nmbropt=" + q("ADD") + "\r\n"},
        {"sql.dlc", "quoi=10\r\nreqsql=" + q("SELECT \"\"C1\"\", C2 FROM DEMO_CLIENTS_CLIENTS WHERE C1 <> '2' ORDER BY C1")
                        + "\r\ntypout=3\r\nnficout=" + q(pc("relu.txt")) + "\r\nzipper=N\r\nentete=N\r\n"},
    };
    for (const Step& s : steps) {
        xfertest::Outcome o = batch(s.config, s.transfert);
        EXPECT_EQ(o.status, 0) << s.config << "\n" << o.err;
        EXPECT_FALSE(o.out.empty()) << s.config << ": the outcome is printed";
    }
    EXPECT_TRUE(read(pc("retour.txt")) == text) << "IFS file back and forth, translated both ways";
    EXPECT_TRUE(read(pc("save2.bin")) == binary) << "save file back and forth, untouched";
    EXPECT_EQ(read(pc("relu.txt")), "1\tUn\r\n3\tTrois\r\n");
}

TEST_F(XferEndToEnd, PasswordsOfBothFormsAndARefusedLogin)
{
    const std::string sql = "quoi=10\r\nreqsql=" + q("SELECT ID FROM customers WHERE ID = 5") + "\r\ntypout=3\r\nnficout=";
    struct Case { const char* what; std::string mop; bool ok; };
    const Case cases[] = {
        {"sealed", zepxfer::protectPassword(kPassword), true},
        {"earlier form", zepxfer::scrambledHexPassword(kPassword, 0x35, 0x11, 7, 2), true},
        {"wrong", zepxfer::protectPassword("nope"), false},
    };
    int n = 0;
    for (const Case& c : cases) {
        std::string out = pc("id" + std::to_string(n++) + ".txt");
        xfertest::Outcome o = batch("pw.dlc", sql + q(out) + "\r\n", c.mop);
        EXPECT_EQ(fs::exists(out), c.ok) << c.what << ": " << o.out;
        if (c.ok) {
            EXPECT_EQ(o.status, 0) << c.what << "\n" << o.err;
            EXPECT_EQ(read(out), "5\r\n") << c.what;
        } else {
            EXPECT_EQ(o.status, 1) << c.what;
            EXPECT_EQ(o.err, "Utilisateur ou mot de passe incorrect.\n") << "the refusal is told on standard error";
            EXPECT_EQ(o.out, "");
        }
    }
}

TEST_F(XferEndToEnd, SpreadsheetsBothWays)
{
    // An Excel extraction through zexcel1.sh, then the same sheet uploaded back as ".XLS"
    // through zexcel2.sh.
    xfertest::Outcome o = batch("x.dlc", "quoi=10\r\nreqsql=" + q("SELECT ID, CITY FROM customers WHERE ID IN (1, 2) ORDER BY ID")
                                             + "\r\ntypout=5\r\nnficout=" + q(pc("VILLES.XLS")) + "\r\nentete=N\r\n");
    ASSERT_EQ(o.status, 0) << o.err;
    ASSERT_TRUE(fs::exists(pc("VILLES.XLS"))) << o.out;
    EXPECT_NE(read(pc("VILLES.XLS")).substr(0, 4), "1\tPa") << "a spreadsheet, not text";

    o = batch("x.ulc", "quoi=10\r\nnficout=" + q(pc("VILLES.XLS")) + "\r\ntypfic=" + q("EXCEL") + "\r\nbib=" + q("DEMO")
                           + "\r\nfichier=" + q("VILLES") + "\r\nmembre=" + q("VILLES") + "\r\nmbropt=" + q("REPLACE") + "\r\n");
    ASSERT_EQ(o.status, 0) << o.err;
    o = batch("y.dlc", "quoi=10\r\nreqsql=" + q("SELECT C1, C2 FROM DEMO_VILLES_VILLES ORDER BY C1")
                           + "\r\ntypout=3\r\nnficout=" + q(pc("villes.txt")) + "\r\n");
    EXPECT_EQ(read(pc("villes.txt")), "1\tParis\r\n2\tLyon\r\n") << o.out;
    for (const auto& e : fs::directory_iterator(prog_))
        EXPECT_NE(e.path().filename().string().rfind("tmp", 0), 0u) << "work folder left: " << e.path();
}

TEST_F(XferEndToEnd, WorkFilesGoToTheUsersFolderNeverToTheProgramFolder)
{
    // Stand-in scripts write down where the library put the file they convert.
    for (const auto& [script, seen] : {std::pair{"zexcel1.sh", "$1"}, std::pair{"zexcel2.sh", "$2"}}) {
        fs::remove(prog_ / script);
        write(std::string("prog/") + script, std::string("#!/bin/sh\nprintf '%s\\n' \"") + seen + "\" > \""
                                                 + path(std::string(script) + ".seen") + "\"\ncp \"$1\" \"$2\"\n");
        fs::permissions(prog_ / script, fs::perms(0755));
    }
    const fs::path runtime = dir_ / "run";
    fs::create_directories(runtime);
    fs::permissions(runtime, fs::perms(0700));
    const char* before = std::getenv("XDG_RUNTIME_DIR");
    const std::string saved = before ? before : "";
    ::setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
    std::vector<std::string> programFiles;
    for (const auto& e : fs::directory_iterator(prog_))
        programFiles.push_back(e.path().filename().string());
    fs::permissions(prog_, fs::perms(0555)); // an installed program folder

    xfertest::Outcome down = batch("v.dlc", "quoi=10\r\nreqsql=" + q("SELECT ID, CITY FROM customers WHERE ID = 1")
                                                + "\r\ntypout=5\r\nnficout=" + q(pc("v.xls")) + "\r\n");
    xfertest::Outcome up = batch("v.ulc", "quoi=10\r\nnficout=" + q(pc("v.xls")) + "\r\ntypfic=" + q("EXCEL")
                                              + "\r\nbib=" + q("DEMO") + "\r\nfichier=" + q("V") + "\r\nmembre="
                                              + q("V") + "\r\nmbropt=" + q("REPLACE") + "\r\n");
    fs::permissions(prog_, fs::perms(0755));
    if (before)
        ::setenv("XDG_RUNTIME_DIR", saved.c_str(), 1);
    else
        ::unsetenv("XDG_RUNTIME_DIR");

    EXPECT_EQ(down.status, 0) << down.err;
    EXPECT_EQ(up.status, 0) << up.err;
    for (const char* seen : {"zexcel1.sh.seen", "zexcel2.sh.seen"})
        EXPECT_EQ(read(path(seen)).rfind((runtime / "zep" / "tmp").string(), 0), 0u) << seen << ": " << read(path(seen));
    std::vector<std::string> after;
    for (const auto& e : fs::directory_iterator(prog_))
        after.push_back(e.path().filename().string());
    EXPECT_EQ(after, programFiles);
    EXPECT_TRUE(fs::is_empty(runtime / "zep")) << "work folders removed";
    EXPECT_EQ(fs::status(runtime / "zep").permissions(), fs::perms::owner_all);
}

TEST_F(XferEndToEnd, MissingSpreadsheetScriptStopsEveryExtraction)
{
    fs::remove(prog_ / "zexcel1.sh");
    xfertest::Outcome o = batch("c.dlc", "quoi=10\r\nreqsql=" + q("SELECT ID FROM customers") + "\r\ntypout=1\r\nnficout="
                                             + q(pc("c.csv")) + "\r\n");
    EXPECT_EQ(o.status, 1);
    EXPECT_EQ(o.err, "Fichier zexcel1.sh introuvable\n");
    EXPECT_FALSE(fs::exists(pc("c.csv")));
}

namespace {

// A listener on an ephemeral port of 127.0.0.1.
int listenLocal(int& port)
{
    int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof a;
    if (fd < 0 || ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || ::listen(fd, 4) != 0
        || ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len) != 0)
        return -1;
    port = ntohs(a.sin_port);
    return fd;
}

} // namespace

TEST_F(XferEndToEnd, ConnectionFailuresAreTold)
{
    const std::string ifs = "[transfert]\r\nquoi=20\r\nreqsql=\"/a\"\r\nnficout=\"" + pc("a") + "\"\r\n";
    auto config = [&](int port) {
        return write("f.dlc", "[hote]\r\nadresse=127.0.0.1\r\nport=" + std::to_string(port) + "\r\nuser=DEMO\r\nmop="
                                  + zepxfer::protectPassword(kPassword) + "\r\n" + ifs);
    };
    // Nothing listens any more on that port.
    int port = 0;
    int fd = listenLocal(port);
    ASSERT_GE(fd, 0);
    ::close(fd);
    xfertest::Outcome o = run({"/B", config(port)});
    EXPECT_EQ(o.status, 1);
    EXPECT_EQ(o.err, "Impossible de se connecter \xC3\xA0 127.0.0.1 sur le port " + std::to_string(port) + "\n");

    // A server that is not ready: the library leaves its text empty, the tool says why.
    fd = listenLocal(port);
    ASSERT_GE(fd, 0);
    std::thread peer([fd] {
        int c = ::accept(fd, nullptr, nullptr);
        if (c >= 0) {
            const char notReady = 1;
            (void)!::write(c, &notReady, 1);
            ::close(c);
        }
    });
    o = run({"/B", config(port)});
    peer.join();
    ::close(fd);
    EXPECT_EQ(o.status, 1);
    EXPECT_EQ(o.err, "Connexion refus\xC3\xA9" "e par 127.0.0.1 sur le port " + std::to_string(port) + "\n");
}

TEST_F(XferEndToEnd, TransfersTheHostRefusesOrStopsEndWithStatusOne)
{
    write("pc/lignes.txt", "1\tUn\r\n2\tDeux\tTrop\r\n");
    write("pc/petit.txt", "abc");
    struct Case {
        const char* config;
        std::string transfert;
        std::string err;
    };
    const Case cases[] = {
        {"absent.dlc", "quoi=20\r\nreqsql=" + q("/rien/ici.txt") + "\r\nnficout=" + q(pc("ici.txt")) + "\r\n",
         "Fichier introuvable : /rien/ici.txt\n"},
        {"sql.dlc", "quoi=10\r\nreqsql=" + q("DELETE FROM customers") + "\r\ntypout=3\r\nnficout=" + q(pc("d.txt")) + "\r\n",
         "Seule une requ\xC3\xAAte SELECT peut \xC3\xAAtre extraite\n"},
        {"dossier.ulc", "quoi=20\r\nreqsql=" + q("/") + "\r\nnficout=" + q(pc("petit.txt")) + "\r\n",
         "Chemin refus\xC3\xA9 : / (aucun fichier nomm\xC3\xA9)\n"},
        {"table.ulc", "quoi=10\r\nnficout=" + q(pc("lignes.txt")) + "\r\ntypfic=" + q("TABH") + "\r\nbib=" + q("DEMO")
                          + "\r\nfichier=" + q("T") + "\r\nmembre=" + q("T") + "\r\nmbropt=" + q("ADD") + "\r\n",
         "Chargement annul\xC3\xA9, DEMO_T_T inchang\xC3\xA9" "e : ligne 2 : 3 zone(s) pour une table de 2 colonne(s)\n"},
    };
    for (const Case& c : cases) {
        xfertest::Outcome o = batch(c.config, c.transfert);
        EXPECT_EQ(o.status, 1) << c.config << "\n" << o.out;
        EXPECT_EQ(o.out, "") << c.config;
        EXPECT_EQ(o.err, c.err) << c.config << ": the host's text on standard error";
    }
}

// The configuration's own tls and empreinte keys reach the library: transfers
// through TLS, and a host that does not hold the pinned certificate never sees
// the password.
TEST_F(XferEndToEnd, ConfigurationsPinningTheHostsCertificate)
{
    const auto cert = tlstest::selfSigned({"127.0.0.1"});
    const auto files = tlstest::write(cert, dir_.string(), "host");
    const std::string plainPort = std::to_string(server_->port());
    demohost::Options o;
    o.dataFolder = (dir_ / "host").string();
    o.tlsCertificate = files.certificate;
    o.tlsKey = files.key;
    o.tracePath = (dir_ / "trace.txt").string();
    demohost::Server secured(o);
    std::string why;
    ASSERT_TRUE(secured.start(&why)) << why;

    const std::string pin = hostlink::fingerprintText(tlstest::fingerprintOf(cert.certificate));
    auto config = [&](const std::string& name, const std::string& port, const std::string& tlsKeys,
                      const std::string& transfert) {
        return write(name, "[hote]\r\nadresse=127.0.0.1\r\nport=" + port + "\r\nuser=" + kUser + "\r\nmop="
                               + zepxfer::protectPassword(kPassword) + "\r\n" + tlsKeys + "[transfert]\r\n"
                               + transfert);
    };
    const std::string port = std::to_string(secured.port());
    write("pc/envoi.txt", "Ligne \xE9t\xE9\r\n");
    xfertest::Outcome up = run({"/B", config("up.ulc", port, "tls=O\r\nempreinte=" + pin + "\r\n",
                                             "quoi=20\r\nreqsql=" + q("/docs/tls.txt") + "\r\nnficout="
                                                 + q(pc("envoi.txt")) + "\r\nentete=O\r\n")});
    EXPECT_EQ(up.status, 0) << up.err;
    xfertest::Outcome sql = run({"/B", config("sql.dlc", port, "empreinte=" + pin + "\r\n",
                                              "quoi=10\r\nreqsql=" + q("SELECT ID FROM customers WHERE ID = 5")
                                                  + "\r\ntypout=3\r\nnficout=" + q(pc("id.txt")) + "\r\n")});
    EXPECT_EQ(sql.status, 0) << sql.err;
    EXPECT_EQ(read(pc("id.txt")), "5\r\n");
    EXPECT_TRUE(read((dir_ / "host/ifs/docs/tls.txt").string()).size() == 11);

    struct Case {
        const char* what;
        std::string port, keys, error;
    } refused[] = {
        {"another fingerprint", port, "tls=O\r\nempreinte=" + std::string(64, 'C') + "\r\n",
         "l'empreinte du certificat de l'hôte n'est pas celle attendue"},
        {"self-signed, not pinned", port, "tls=O\r\n", "autorité inconnue"},
        {"a plain host", plainPort, "tls=O\r\nempreinte=" + pin + "\r\n", "l'hôte ne répond pas en TLS"},
    };
    for (const auto& c : refused) {
        xfertest::Outcome r = run({"/B", config("r.dlc", c.port, c.keys,
                                                "quoi=10\r\nreqsql=" + q("SELECT ID FROM customers") + "\r\ntypout=3"
                                                    + "\r\nnficout=" + q(pc("r.txt")) + "\r\n")});
        EXPECT_EQ(r.status, 1) << c.what;
        EXPECT_EQ(r.err.rfind("Connexion TLS à 127.0.0.1 sur le port " + c.port + " refusée : ", 0), 0u)
            << c.what << ": " << r.err;
        EXPECT_NE(r.err.find(c.error), std::string::npos) << c.what << ": " << r.err;
        EXPECT_FALSE(fs::exists(pc("r.txt"))) << c.what;
    }
    secured.stop();
    // Two transfers went through; the two refused connections carried no frame.
    std::string trace = read((dir_ / "trace.txt").string()), refusedLines;
    std::istringstream lines(trace);
    for (std::string line; std::getline(lines, line);)
        if (line.find(" #3 ") != std::string::npos || line.find(" #4 ") != std::string::npos)
            refusedLines += line + "\n";
    EXPECT_NE(refusedLines.find("TLS refusé"), std::string::npos) << trace;
    EXPECT_EQ(refusedLines.find("octets"), std::string::npos) << refusedLines;
}
