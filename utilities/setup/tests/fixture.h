#pragma once
// The installer's window on Qt's offscreen platform, its messages and questions
// recorded, its temporary folders kept under a TMPDIR of the test's own; and the
// pyftpdlib peer (ftpserver.py) as a process.

#include "utilities/setup/Ufsetup.h"
#include "utilities/setup/core/tests/makezip.h"
#include "utilities/setup/startup.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QStatusBar>
#include <QTest>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <deque>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>

extern char** environ;

QT_BEGIN_NAMESPACE
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }
QT_END_NAMESPACE

namespace setuptest {

namespace fs = std::filesystem;

inline QApplication& app()
{
    static int argc = 1;
    static char name[] = "setup_ui_tests";
    static char* argv[] = {name, nullptr};
    static QApplication* instance = new QApplication(argc, argv);
    return *instance;
}

inline std::string readFile(const fs::path& p)
{
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

inline std::vector<std::string> readLines(const fs::path& p)
{
    std::vector<std::string> lines;
    std::istringstream in(readFile(p));
    for (std::string l; std::getline(in, l);)
        lines.push_back(l);
    return lines;
}

struct Message {
    QString caption;
    QString text;
};

class SetupFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        app();
        static int serial = 0;
        dir_ = fs::temp_directory_path() / ("setup_ui_" + std::to_string(::getpid()) + "_" + std::to_string(++serial));
        fs::create_directories(dir_ / "tmp");
        const char* old = std::getenv("TMPDIR");
        hadTmp_ = old != nullptr;
        oldTmp_ = old ? old : "";
        ::setenv("TMPDIR", (dir_ / "tmp").c_str(), 1);
        auto& h = setup::setupHooks();
        h.message = [this](QWidget*, const QString& caption, const QString& text) {
            messages.push_back({caption, text});
        };
        h.ask = [this](QWidget*, const QString& caption, const QString& text) {
            questions.push_back({caption, text});
            bool yes = !answers.empty() && answers.front();
            if (!answers.empty())
                answers.pop_front();
            return yes;
        };
        h.ftpTimeoutMs = 10000;
        h.ftpReplyTimeoutMs = 10000;
    }
    void TearDown() override
    {
        window.reset();
        folder.remove();
        setup::resetSetupHooks();
        hadTmp_ ? ::setenv("TMPDIR", oldTmp_.c_str(), 1) : ::unsetenv("TMPDIR");
        fs::remove_all(dir_);
    }

    // Starts as the program does, with the embedded archive or the ZIP given, and
    // shows the window. Status texts are recorded from then on.
    bool open(const QString& archive = {})
    {
        window.reset();
        messages.clear();
        questions.clear();
        statuses.clear();
        setup::Prepared prepared;
        if (!setup::prepare(archive, folder, prepared))
            return false;
        window = std::make_unique<setup::Tfsetup>(std::move(prepared.script), folder, prepared.placeholder);
        statuses.push_back(window->sb->currentMessage());
        QObject::connect(window->sb, &QStatusBar::messageChanged, [this](const QString& t) { statuses.push_back(t); });
        window->show();
        return true;
    }
    // The private folders the program left under TMPDIR.
    std::vector<std::string> leftovers()
    {
        std::vector<std::string> names;
        for (const auto& e : fs::directory_iterator(dir_ / "tmp"))
            names.push_back(e.path().filename().string());
        return names;
    }
    QString zipArchive(const std::string& name, const std::vector<std::pair<std::string, std::string>>& items)
    {
        fs::path p = dir_ / name;
        makeZip(p, items);
        return QString::fromStdString(p.string());
    }

    fs::path dir_;
    setup::TempFolder folder;
    std::unique_ptr<setup::Tfsetup> window;
    std::vector<Message> messages, questions;
    std::deque<bool> answers;
    std::vector<QString> statuses;

private:
    std::string oldTmp_;
    bool hadTmp_ = false;
};

// ftpserver.py on 127.0.0.1, run by the system's Python (where python3-pyftpdlib is).
class FtpPeer {
public:
    FtpPeer(const fs::path& root, const fs::path& log, const std::vector<std::string>& fails)
    {
        fs::create_directories(root);
        std::vector<std::string> args = {"/usr/bin/python3", std::string(ZEP_SOURCE_DIR) + "/utilities/setup/tests/ftpserver.py",
            "--root", root.string(), "--user", "QSECOFR", "--password", "secret", "--log", log.string()};
        for (const std::string& f : fails) {
            args.push_back("--fail");
            args.push_back(f);
        }
        std::vector<char*> argv;
        for (std::string& a : args)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        int out[2];
        if (::pipe2(out, O_CLOEXEC) != 0)
            return;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, out[1], 1);
        posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
        std::string errors = log.string() + ".err";
        posix_spawn_file_actions_addopen(&actions, 2, errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (posix_spawn(&pid_, argv[0], &actions, nullptr, argv.data(), environ) != 0)
            pid_ = -1;
        posix_spawn_file_actions_destroy(&actions);
        ::close(out[1]);
        // The first line is the port.
        std::string line;
        char c;
        pollfd p{out[0], POLLIN, 0};
        while (pid_ > 0 && ::poll(&p, 1, 10000) > 0 && ::read(out[0], &c, 1) == 1 && c != '\n')
            line += c;
        ::close(out[0]);
        port = line.empty() ? 0 : std::stoi(line);
    }
    ~FtpPeer()
    {
        if (pid_ > 0) {
            ::kill(pid_, SIGTERM);
            int st;
            ::waitpid(pid_, &st, 0);
        }
    }
    int port = 0;

private:
    pid_t pid_ = -1;
};

} // namespace setuptest
