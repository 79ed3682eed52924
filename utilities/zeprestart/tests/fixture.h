#pragma once
// A program folder of its own for each case, with a copy of zeprestart and
// stand-ins for zep that write down how they were started.

#include <QProcess>
#include <QProcessEnvironment>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace restarttest {

namespace fs = std::filesystem;
using Launch = std::vector<std::string>; // the stand-in's tag, then its arguments

class RestartFolder : public ::testing::Test {
protected:
    void SetUp() override
    {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        root = fs::temp_directory_path() / ("zeprestart-" + std::to_string(::getpid()) + "-" + info->name());
        fs::remove_all(root);
        folder = root / "dossier programme";
        fs::create_directories(folder);
        fs::copy_file(fs::path(ZEP_BIN_DIR) / "zeprestart", folder / "zeprestart");
    }
    void TearDown() override
    {
        std::error_code ec;
        fs::remove_all(root, ec);
    }

    // A shell script that writes its tag and arguments, one a line, to lance.txt.
    void writeStandIn(const fs::path& path, const std::string& tag, fs::perms perms = fs::perms(0755))
    {
        std::ofstream(path) << "#!/bin/sh\n"
                               "out=\"$(dirname \"$0\")/lance.txt\"\n"
                               "{ echo " << tag << "; for a in \"$@\"; do printf '%s\\n' \"$a\"; done; } "
                               "> \"$out.part\" && mv \"$out.part\" \"$out\"\n";
        fs::permissions(path, perms);
    }
    void writeMarker() { std::ofstream(folder / "zepmaj.dat"); }

    // How the stand-in was started, once it was (waiting up to ms).
    std::optional<Launch> launched(int ms)
    {
        const fs::path record = folder / "lance.txt";
        for (int waited = 0; !fs::exists(record) && waited < ms; waited += 20)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        if (!fs::exists(record))
            return std::nullopt;
        std::ifstream in(record);
        Launch l;
        for (std::string line; std::getline(in, line);)
            l.push_back(line);
        return l;
    }
    // The tag of the stand-in at path, or empty.
    static std::string standInTag(const fs::path& path)
    {
        std::ifstream in(path);
        std::string body((std::istreambuf_iterator<char>(in)), {});
        std::size_t at = body.find("{ echo ");
        return at == std::string::npos ? "" : body.substr(at + 7, body.find(';', at) - at - 7);
    }

    // zeprestart started from its folder; env: variables to set (an empty value removes one).
    void start(QProcess& p, const std::vector<std::string>& args,
               const std::vector<std::pair<std::string, std::string>>& env = {})
    {
        QProcessEnvironment e = QProcessEnvironment::systemEnvironment();
        for (const auto& [k, v] : env) {
            if (v.empty())
                e.remove(QString::fromStdString(k));
            else
                e.insert(QString::fromStdString(k), QString::fromStdString(v));
        }
        p.setProcessEnvironment(e);
        QStringList a;
        for (const std::string& s : args)
            a << QString::fromStdString(s);
        p.start(QString::fromStdString((folder / "zeprestart").string()), a);
        ASSERT_TRUE(p.waitForStarted(5000));
    }
    // Waits until the process wrote text on its standard error; all it wrote so far in seen.
    bool waitForError(QProcess& p, const std::string& text, std::string& seen, int ms)
    {
        auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
        while (seen.find(text) == std::string::npos) {
            if (std::chrono::steady_clock::now() > end || p.state() == QProcess::NotRunning)
                return false;
            p.waitForReadyRead(100);
            seen += p.readAllStandardError().toStdString();
        }
        return true;
    }

    // A process whose program file is the folder's zep (a copy of sleep): zep in use.
    void runProgramInUse(QProcess& p)
    {
        fs::copy_file("/bin/sleep", folder / "zep", fs::copy_options::overwrite_existing);
        p.start(QString::fromStdString((folder / "zep").string()), {QStringLiteral("60")});
        ASSERT_TRUE(p.waitForStarted(5000));
    }

    fs::path root;
    fs::path folder;
};

} // namespace restarttest
