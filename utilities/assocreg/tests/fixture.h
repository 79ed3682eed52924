#pragma once
// A private desktop for one test: its own XDG data and config folders, and a program
// folder whose zep and zepxfer are stand-ins that write down how they were started.

#include "utilities/assocreg/process.h"
#include "utilities/assocreg/registrar.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

namespace assoctest {

namespace fs = std::filesystem;
using zep::assocreg::Captured;
using zep::assocreg::runCaptured;

// How a stand-in program was started: its own path, then its arguments.
using Launch = std::vector<std::string>;

class PrivateDesktop : public ::testing::Test {
protected:
    void SetUp() override
    {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        root_ = fs::temp_directory_path()
                / ("assocreg-" + std::to_string(::getpid()) + "-" + info->name());
        fs::remove_all(root_);
        fs::create_directories(root_);
        data_ = root_ / "data";
        config_ = root_ / "config";
        setenv("XDG_DATA_HOME", data_.c_str(), 1);
        setenv("XDG_CONFIG_HOME", config_.c_str(), 1);
        // The system's types but none of its programs: a type that did not take must
        // not open the file with whatever the machine has.
        fs::create_directories(root_ / "system");
        fs::create_directory_symlink("/usr/share/mime", root_ / "system/mime");
        setenv("XDG_DATA_DIRS", (root_ / "system").c_str(), 1);
        // The generic desktop of xdg-utils unless a case names one.
        for (const char* v : {"XDG_CURRENT_DESKTOP", "DESKTOP_SESSION", "KDE_FULL_SESSION",
                              "GNOME_DESKTOP_SESSION_ID", "XDG_SESSION_DESKTOP"})
            unsetenv(v);
    }
    void TearDown() override
    {
        std::error_code ec;
        fs::remove_all(root_, ec);
    }

    // A program folder holding stand-ins for zep and zepxfer.
    fs::path makeProgramFolder(const std::string& name)
    {
        fs::path folder = root_ / name;
        fs::create_directories(folder);
        for (const char* program : {"zep", "zepxfer"}) {
            fs::path record = root_ / (std::string(program) + ".launch");
            std::ofstream(folder / program) << "#!/bin/sh\nprintf '%s\\0' \"$0\" \"$@\" > '"
                                            << record.string() << ".part'\nmv '" << record.string()
                                            << ".part' '" << record.string() << "'\n";
            fs::permissions(folder / program, fs::perms::owner_all | fs::perms::group_read
                                                  | fs::perms::group_exec | fs::perms::others_read
                                                  | fs::perms::others_exec);
        }
        return folder;
    }

    zep::assocreg::Places places(const fs::path& programFolder) const
    {
        return {programFolder.string(), data_.string(), config_.string()};
    }

    // Registers programFolder; the failing step's title and detail land in failure.
    bool registerFolder(const fs::path& programFolder, std::string* failure = nullptr)
    {
        zep::assocreg::Registrar registrar(places(programFolder));
        return registrar.run([&](const zep::assocreg::Step& s) {
            if (!s.ok && failure)
                *failure = s.title + " | " + s.detail;
        });
    }

    // The launch written down by a stand-in (zep or zepxfer), waited for a few seconds.
    Launch waitLaunch(const std::string& program)
    {
        fs::path record = root_ / (program + ".launch");
        for (int i = 0; i < 100 && !fs::exists(record); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        Launch words;
        std::string text = read(record);
        fs::remove(record);
        std::size_t pos = 0;
        while (pos < text.size()) {
            std::size_t end = text.find('\0', pos);
            if (end == std::string::npos)
                end = text.size();
            words.push_back(text.substr(pos, end - pos));
            pos = end + 1;
        }
        return words;
    }

    // Output of a command, trailing line ends removed; the status goes to status.
    static std::string output(const std::vector<std::string>& argv, int* status = nullptr)
    {
        Captured c = runCaptured(argv);
        if (status)
            *status = c.status;
        while (!c.output.empty() && c.output.back() == '\n')
            c.output.pop_back();
        return c.output;
    }

    static std::string read(const fs::path& p)
    {
        std::ifstream in(p, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    static void write(const fs::path& p, const std::string& text)
    {
        fs::create_directories(p.parent_path());
        std::ofstream(p, std::ios::binary) << text;
    }

    fs::path root_, data_, config_;
};

} // namespace assoctest
