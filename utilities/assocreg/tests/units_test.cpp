// The pure parts of the registrar: filling templates, writing a path into Exec, and
// deciding whether the program may remove itself.

#include "utilities/assocreg/execline.h"
#include "utilities/assocreg/selfremove.h"
#include "utilities/assocreg/templates.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;
using namespace zep::assocreg;

TEST(Templates, FirstPlaceholderOfEachLineTakesTheValue)
{
    const std::vector<std::string> lines{"Exec=ZOZO %f", "ZOZO ZOZO", "Name=zep", ""};
    EXPECT_EQ(fillTemplate(lines, "/a/zep"),
              (std::vector<std::string>{"Exec=/a/zep %f", "/a/zep ZOZO", "Name=zep", ""}));
    // A value holding the placeholder is not filled again.
    EXPECT_EQ(fillTemplate({"Exec=ZOZO %f"}, "/ZOZO/zep")[0], "Exec=/ZOZO/zep %f");
}

TEST(Templates, EachDesktopTemplateHoldsThePlaceholderOnceInExec)
{
    for (const auto* lines : {&lbreg(), &lbreg2()}) {
        int count = 0;
        for (const std::string& line : *lines) {
            if (line.find(kPlaceholder) != std::string::npos) {
                ++count;
                EXPECT_EQ(line, "Exec=ZOZO %f");
            }
        }
        EXPECT_EQ(count, 1);
    }
}

TEST(ExecQuote, WritesThePathAsLaunchersReadIt)
{
    struct Case {
        std::string path;
        std::string exec;   // as it stands in the file
    };
    const Case cases[] = {
        {"/usr/lib/zep/zep", "/usr/lib/zep/zep"},
        {"/home/u/été/zep", "/home/u/été/zep"},
        {"/home/u/Mes programmes/zep", "\"/home/u/Mes programmes/zep\""},
        {"/home/u/l'été/zep", "\"/home/u/l'été/zep\""},
        {"/home/u/a\"b/zep", "\"/home/u/a\\\\\"b/zep\""},
        {"/home/u/a\\b/zep", "\"/home/u/a\\\\\\\\b/zep\""},
        {"/home/u/$HOME/zep", "\"/home/u/\\\\$HOME/zep\""},
        {"/home/u/`id`/zep", "\"/home/u/\\\\`id\\\\`/zep\""},
        {"/home/u/a;b&c|d/zep", "\"/home/u/a;b&c|d/zep\""},
    };
    for (const Case& c : cases) {
        auto got = execQuote(c.path);
        ASSERT_TRUE(got.has_value()) << c.path;
        EXPECT_EQ(*got, c.exec) << c.path;
    }
}

TEST(ExecQuote, RefusesWhatAnEntryCannotCarry)
{
    for (std::string path : {std::string(), std::string("/home/u/a\nb/zep"), std::string("/home/u/a\tb/zep"),
                             std::string("/home/u/100%/zep"),
                             std::string("/home/u/\x7f/zep"), std::string("/home/u/\xe9t\xe9/zep"),
                             std::string("/home/u/\xc3/zep"), std::string("/home/u/\xed\xa0\x80/zep"),
                             std::string("/home/u/\xc0\xaf/zep")})
        EXPECT_FALSE(execQuote(path).has_value()) << path;
}

TEST(SelfRemoval, SystemPrefixesAreWholeComponents)
{
    struct Case {
        const char* path;
        bool system;
    };
    const Case cases[] = {
        {"/usr/lib/zep/assocreg", true}, {"/usr/local/lib/zep/assocreg", true},
        {"/opt/zep/assocreg", true},     {"/var/lib/zep/assocreg", true},
        {"/lib64/assocreg", true},       {"/snap/zep/1/assocreg", true},
        {"/usrlocal/zep/assocreg", false}, {"/optional/assocreg", false},
        {"/home/u/zep/assocreg", false}, {"/tmp/x/assocreg", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(underSystemPrefix(c.path), c.system) << c.path;
}

TEST(SelfRemoval, OnlyTheUsersOwnCopyIsRemoved)
{
    fs::path dir = fs::temp_directory_path() / ("assocreg-self-" + std::to_string(getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir / "sub");
    const fs::path own = dir / "assocreg";
    std::ofstream(own) << "x";
    fs::create_symlink(own, dir / "link");

    EXPECT_FALSE(isUsersToRemove("assocreg")) << "relative";
    EXPECT_FALSE(isUsersToRemove((dir / "sub").string())) << "folder";
    EXPECT_FALSE(isUsersToRemove((dir / "link").string())) << "link";
    EXPECT_FALSE(removeOwnFile("/usr/bin/env"));
    EXPECT_TRUE(fs::exists("/usr/bin/env"));
    if (geteuid() == 0) {
        const fs::path other = dir / "other";
        std::ofstream(other) << "x";
        ASSERT_EQ(chown(other.c_str(), 65534, 65534), 0);
        EXPECT_FALSE(removeOwnFile(other.string())) << "someone else's file";
        EXPECT_TRUE(fs::exists(other));
    }
    EXPECT_TRUE(removeOwnFile(own.string()));
    EXPECT_FALSE(fs::exists(own));
    fs::remove_all(dir);
}

} // namespace
