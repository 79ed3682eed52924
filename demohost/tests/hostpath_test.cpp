#include "demohost/hostpath.h"

#include <gtest/gtest.h>

#include <filesystem>

using namespace demohost;
namespace fs = std::filesystem;

class HostPathTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        dir = fs::temp_directory_path() / ("demohost-path-" + std::to_string(::getpid()));
        fs::create_directories(dir / "ifs" / "home");
        fs::create_directories(dir / "qsys.lib");
    }
    void TearDown() override { fs::remove_all(dir); }
    fs::path dir;
};

TEST_F(HostPathTest, PathsInsideTheFoldersAreMapped)
{
    struct Case {
        const char* host;
        const char* local;
    } cases[] = {
        {"/home/rapport.txt", "ifs/home/rapport.txt"},
        {"home//./rapport.txt", "ifs/home/rapport.txt"},
        {"/qsys.lib/mabib.lib/sauve1.file", "qsys.lib/MABIB.lib/SAUVE1.file"},
        {"/QSYS.LIB/MABIB.LIB/SAUVE1.FILE", "qsys.lib/MABIB.lib/SAUVE1.file"},
    };
    for (auto& c : cases) {
        HostPath p = resolveHostPath(dir.string(), c.host);
        ASSERT_TRUE(p.ok) << c.host << ": " << p.error;
        EXPECT_EQ(p.local, (dir / c.local).string()) << c.host;
    }
}

TEST_F(HostPathTest, EscapesAreRefused)
{
    fs::create_directory_symlink("/etc", dir / "ifs" / "lien");
    for (const char* host : {"/../users", "/home/../../demo.sqlite", "..", "/", "", "/lien/passwd",
                             "/qsys.lib/../users", "/qsys.lib/A.lib/B.file/C", "/qsys.lib/TROPLONGNOM1.lib/B.file",
                             "/qsys.lib/A B.lib/C.file"}) {
        HostPath p = resolveHostPath(dir.string(), host);
        EXPECT_FALSE(p.ok) << host << " -> " << p.local;
        EXPECT_EQ(p.error.rfind("Chemin refusé : ", 0), 0u) << host;
    }
    std::string withNul("/home/a\0b", 9);
    EXPECT_FALSE(resolveHostPath(dir.string(), withNul).ok);
}
