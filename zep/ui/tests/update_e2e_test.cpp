// Program update end to end against the demo host: the connection dialog takes
// the older companions and a new zep from the host's update folder, writes the
// new zep beside itself and hands over to the real zeprestart, which swaps it in
// once no copy runs any more and starts it with the same profile. While the
// update is pending, the real zep refuses to start.

#include "fixture.h"

#include "demohost/server.h"

#include <QLineEdit>
#include <QPushButton>
#include <QProcess>

#include <fcntl.h>
#include <sys/stat.h>

#include <fstream>
#include <sstream>
#include <thread>

using namespace zeptest;
namespace fs = std::filesystem;

namespace {

constexpr const char* kUser = "OPERATEUR";
constexpr const char* kPassword = "motDePasse1";

void writeFile(const fs::path& p, const std::string& content, time_t when, fs::perms perms = fs::perms(0644))
{
    fs::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary) << content;
    fs::permissions(p, perms);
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

std::vector<std::string> lines(const std::string& text)
{
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string l; std::getline(in, l);)
        out.push_back(l);
    return out;
}

// Waits for a file that another process writes whole (by a rename).
bool waitForFile(const fs::path& p, int ms)
{
    for (int waited = 0; !fs::exists(p); waited += 20) {
        if (waited > ms)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return true;
}

class UpdateEndToEnd : public ::testing::Test {
protected:
    void SetUp() override
    {
        ensureApp();
        root = fs::temp_directory_path() / ("zepui_maj_" + std::to_string(::getpid()));
        fs::remove_all(root);
        program = root / "dossier programme";
        fs::create_directories(program);
        fs::create_directories(root / "data");
        ASSERT_TRUE(demohost::addUser((root / "data").string(), kUser, kPassword));
        for (const char* name : {"zep", "zeprestart"})
            fs::copy_file(fs::path(ZEP_BIN_DIR) / name, program / name);
        updates = root / "maj";
        fs::create_directories(updates);
        demohost::Options o;
        o.dataFolder = (root / "data").string();
        o.updateFolder = updates.string();
        server = std::make_unique<demohost::Server>(o);
        std::string error;
        ASSERT_TRUE(server->start(&error)) << error;

        profile = root / "mes profils" / "session maj.zep";
        fs::create_directories(profile.parent_path());
        std::ofstream(profile) << "[hote]\nadresse=127.0.0.1\nport=" << server->port() << "\nuser=" << kUser
                               << "\necran=DSP01\nmaj=O\n";
        state.programFolder = program.string();
        state.programPath = (program / "zep").string();
        // The user's settings (tls.ini, where the answer goes) and caches stay inside the test.
        setenv("XDG_CONFIG_HOME", (root / "config").c_str(), 1);
        setenv("XDG_CACHE_HOME", (root / "cache").c_str(), 1);
        zep::ui::setMessageHook([this](const QString& caption, const QString& text) {
            messages.push_back(caption + "|" + text);
            return QMessageBox::Yes;
        });
    }
    void TearDown() override
    {
        delete dialog;
        server->stop();
        zep::ui::setMessageHook({});
        std::error_code ec;
        fs::permissions(program, fs::perms(0755), ec);
        fs::remove_all(root, ec);
    }

    // The folder's zep started with extra environment (an empty value removes a variable).
    void startZep(QProcess& p, const std::vector<std::pair<QString, QString>>& env)
    {
        QProcessEnvironment e = QProcessEnvironment::systemEnvironment();
        for (const auto& [k, v] : env) {
            if (v.isEmpty())
                e.remove(k);
            else
                e.insert(k, v);
        }
        p.setProcessEnvironment(e);
        p.start(QString::fromStdString((program / "zep").string()), {});
        ASSERT_TRUE(p.waitForStarted(5000));
    }

    fs::path root, program, updates, profile;
    std::unique_ptr<demohost::Server> server;
    zep::ui::AppState state;
    zep::ui::Tfzep1* dialog = nullptr;
    std::vector<QString> messages;
};

TEST_F(UpdateEndToEnd, NewProgramIsSwappedInAndStartedAgainWithTheSameProfile)
{
    const time_t t = ::time(nullptr);
    writeFile(program / "cl.sh", "old cl", t - 1);
    writeFile(program / "zexcel1.sh", "old x1", t - 2);
    writeFile(updates / "cl.sh", "new cl", t);
    writeFile(updates / "zexcel1.sh", "new x1", t);
    writeFile(updates / "interne/web.gif", std::string(40000, 'g'), t); // interne/ is new
    writeFile(updates / "..\\zep", "outside", t);
    // The new program writes down how it was started.
    const std::string newProgram = "#!/bin/sh\nout=\"$(dirname \"$0\")/lance.txt\"\n"
                                   "{ echo nouveau; for a in \"$@\"; do printf '%s\\n' \"$a\"; done; }"
                                   " > \"$out.part\" && mv \"$out.part\" \"$out\"\n";
    writeFile(updates / "zep", newProgram, t + 100, fs::perms(0755));
    const std::string oldProgram = readFile(program / "zep");

    // The user's other window runs the program: the swap waits for it.
    QProcess otherWindow;
    startZep(otherWindow, {{"QT_QPA_PLATFORM", "offscreen"}});

    dialog = new zep::ui::Tfzep1(state, QString::fromStdString(profile.string()));
    dialog->show();
    dialog->emop->setText(kPassword);
    dialog->bconClick();
    // The profile's maj=O asks the user once (answered yes), and tls.ini keeps the answer.
    ASSERT_EQ(messages.size(), 1u) << messages.back().toStdString();
    EXPECT_TRUE(messages[0].startsWith(QStringLiteral(" Autorisation de l'hôte|L'hôte 127.0.0.1 (port ")
                                       + QString::number(server->port()) + ") propose de mettre à jour le programme."))
        << messages[0].toStdString();
    EXPECT_NE(readFile(root / "config/zep/tls.ini").find("maj=O"), std::string::npos);
    EXPECT_FALSE(dialog->sessionWindow());

    auto records = server->updateRecords();
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].requested, (std::vector<std::string>{"interne/web.gif", "zep", "zexcel1.sh"}));
    EXPECT_EQ(records[0].finalByte, 1);
    EXPECT_EQ(readFile(program / "cl.sh"), "old cl");
    EXPECT_EQ(readFile(program / "zexcel1.sh"), "new x1");
    EXPECT_EQ(fs::file_size(program / "interne/web.gif"), 40000u);
    EXPECT_FALSE(fs::exists(program / "..\\zep"));
    EXPECT_FALSE(fs::exists(root / "zep"));
    EXPECT_NE(readFile(profile).find("maj=O"), std::string::npos) << "the profile was saved in place";

    // Pending: the new program beside the old one, the marker, and zeprestart waiting.
    EXPECT_EQ(readFile(program / "zep_"), newProgram);
    EXPECT_EQ(readFile(program / "zep"), oldProgram);
    EXPECT_TRUE(fs::exists(program / "zepmaj.dat"));

    // A second client started now refuses, with the notice and without Qt (no display at all).
    const fs::path tools = root / "outils";
    writeFile(tools / "notify-send", "#!/bin/sh\nprintf '%s\\n' \"$@\" > \"" + (root / "notice.part").string()
                                         + "\" && mv \"" + (root / "notice.part").string() + "\" \""
                                         + (root / "notice.txt").string() + "\"\n",
              t, fs::perms(0755));
    QProcess second;
    startZep(second, {{"QT_QPA_PLATFORM", "xcb"}, {"DISPLAY", ""}, {"WAYLAND_DISPLAY", ""},
                      {"PATH", QString::fromStdString(tools.string()) + ":" + qgetenv("PATH")}});
    ASSERT_TRUE(second.waitForFinished(10000));
    EXPECT_EQ(second.exitCode(), 1);
    EXPECT_EQ(second.readAllStandardError().toStdString(), "Mise à jour en cours   Réessayer plus tard\n");
    ASSERT_TRUE(waitForFile(root / "notice.txt", 5000));
    EXPECT_EQ(lines(readFile(root / "notice.txt")),
              (std::vector<std::string>{"ZEP", "Mise à jour en cours   Réessayer plus tard"}));

    // The other window closes: the new program is put in place and started with the profile.
    otherWindow.kill();
    otherWindow.waitForFinished(5000);
    ASSERT_TRUE(waitForFile(program / "lance.txt", 20000));
    EXPECT_EQ(lines(readFile(program / "lance.txt")), (std::vector<std::string>{"nouveau", profile.string()}));
    EXPECT_EQ(readFile(program / "zep"), newProgram);
    EXPECT_FALSE(fs::exists(program / "zep_"));
    EXPECT_FALSE(fs::exists(program / "zepmaj.dat"));
    EXPECT_TRUE((fs::status(program / "zep").permissions() & fs::perms::owner_exec) != fs::perms::none);
}

TEST_F(UpdateEndToEnd, AnInstalledProgramTakesNoUpdateAndSaysSoOnce)
{
    const time_t t = ::time(nullptr);
    writeFile(program / "cl.sh", "old cl", t - 100);
    writeFile(updates / "cl.sh", "new cl", t);
    writeFile(updates / "zep", "new zep", t + 100, fs::perms(0755));
    const std::string oldProgram = readFile(program / "zep");
    fs::permissions(program, fs::perms(0555));

    dialog = new zep::ui::Tfzep1(state, QString::fromStdString(profile.string()));
    dialog->show();
    for (int login = 0; login < 2; ++login) {
        dialog->emop->setText(kPassword);
        dialog->bconClick();
        QPointer<zep::ui::Tzform> form = dialog->sessionWindow();
        ASSERT_TRUE(form) << "login " << login << ": the session opens all the same";
        ASSERT_TRUE(waitFor([&] { return form->session().running(); }));
        form->close();
        ASSERT_TRUE(waitFor([&] { return dialog->isVisible() && dialog->bcon->isEnabled(); })) << "login " << login;
    }

    auto records = server->updateRecords();
    ASSERT_EQ(records.size(), 2u);
    for (const auto& r : records) {
        EXPECT_TRUE(r.requested.empty());
        EXPECT_EQ(r.finalByte, 0);
    }
    std::vector<QString> told;
    std::copy_if(messages.begin(), messages.end(), std::back_inserter(told),
                 [](const QString& m) { return m.startsWith(QStringLiteral("Contrôle de Version|")); });
    EXPECT_EQ(told, (std::vector<QString>{QStringLiteral(
                        "Contrôle de Version|Les mises à jour d'un programme installé viennent du gestionnaire de "
                        "paquets : la mise à jour proposée par l'hôte n'est pas appliquée.")}));
    EXPECT_EQ(readFile(program / "cl.sh"), "old cl");
    EXPECT_EQ(readFile(program / "zep"), oldProgram);
    EXPECT_EQ(std::distance(fs::directory_iterator(program), fs::directory_iterator()), 3)
        << "zep, zeprestart and cl.sh only: no marker, no new file";
}

} // namespace
