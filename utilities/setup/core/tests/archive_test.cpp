// The archive unpacked into a private folder: every item byte for byte, nothing
// written outside the folder, damaged archives named in the message, the folder
// gone at the end.

#include "utilities/setup/core/archive.h"

#include "makezip.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace fs = std::filesystem;

namespace {

std::string readFile(const fs::path& p)
{
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

class ArchiveTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        root_ = fs::temp_directory_path() / ("setup_archive_" + std::to_string(::getpid()));
        fs::create_directories(root_ / "tmp");
        const char* old = std::getenv("TMPDIR");
        oldTmp_ = old ? old : "";
        hadTmp_ = old != nullptr;
        ::setenv("TMPDIR", (root_ / "tmp").c_str(), 1);
        ASSERT_EQ(folder_.create(), "");
    }
    void TearDown() override
    {
        folder_.remove();
        hadTmp_ ? ::setenv("TMPDIR", oldTmp_.c_str(), 1) : ::unsetenv("TMPDIR");
        fs::remove_all(root_);
    }

    // A deflated ZIP of the given items, as bytes.
    std::string zip(const std::vector<std::pair<std::string, std::string>>& items)
    {
        fs::path p = root_ / "made.zip";
        fs::remove(p);
        setuptest::makeZip(p, items);
        return readFile(p);
    }

    std::vector<std::string> listed(const fs::path& dir)
    {
        std::vector<std::string> names;
        for (const auto& e : fs::recursive_directory_iterator(dir))
            names.push_back(fs::relative(e.path(), dir).string());
        std::sort(names.begin(), names.end());
        return names;
    }

    fs::path root_;
    std::string oldTmp_;
    bool hadTmp_ = false;
    setup::TempFolder folder_;
};

TEST_F(ArchiveTest, UnpacksEveryItemIntoAPrivateFolder)
{
    std::string svf;
    for (int i = 0; i < 300000; ++i)
        svf += char((i * 31) ^ (i >> 8));
    std::string bytes = zip({{"ZEP_INSTAL.SVF", svf}, {"MONSCRIPT.TXT", "strsst\r\nTitre\r\nZEPLIB\r\nfin\r\n"},
                             {"doc/", ""}, {"doc/lisez.txt", "à lire"}});
    const fs::path dir = folder_.path();
    EXPECT_EQ(dir.parent_path(), root_ / "tmp");
    EXPECT_EQ(fs::status(dir).permissions() & fs::perms::all, fs::perms::owner_all);

    ASSERT_EQ(setup::unpackArchive(bytes, dir), "");
    EXPECT_EQ(listed(dir), (std::vector<std::string>{"MONSCRIPT.TXT", "ZEP_INSTAL.SVF", "doc", "doc/lisez.txt"}));
    EXPECT_TRUE(readFile(dir / "ZEP_INSTAL.SVF") == svf);
    EXPECT_EQ(readFile(dir / "doc/lisez.txt"), "à lire");
    EXPECT_EQ(fs::status(dir / "ZEP_INSTAL.SVF").permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write);

    setup::Script script;
    ASSERT_EQ(setup::loadScript(dir, script), "");
    EXPECT_TRUE(script.sst);
    EXPECT_EQ(script.caption, "Titre");
    EXPECT_EQ(script.lines, std::vector<std::string>{"fin"});
    EXPECT_FALSE(setup::carriesPlaceholder(dir));

    // The folder goes with everything in it, read-only parts too.
    fs::permissions(dir / "doc", fs::perms::owner_read | fs::perms::owner_exec);
    folder_.remove();
    EXPECT_FALSE(fs::exists(dir));
}

TEST_F(ArchiveTest, RefusesItemsThatLeaveTheFolder)
{
    for (std::string name : {"../evil.txt", "/tmp/abs.txt", "a/../../evil.txt", "a\\..\\..\\evil.txt", "a//b"}) {
        SCOPED_TRACE(name);
        setup::TempFolder f;
        ASSERT_EQ(f.create(), "");
        EXPECT_EQ(setup::unpackArchive(zip({{"ok.txt", "ok"}, {name, "mal"}}), f.path()), "Problème UnzipItem " + name);
        EXPECT_EQ(listed(f.path()), std::vector<std::string>{"ok.txt"});
        EXPECT_FALSE(fs::exists("/tmp/abs.txt"));
    }
    EXPECT_FALSE(fs::exists(root_ / "evil.txt"));
}

TEST_F(ArchiveTest, DamagedArchivesAreNamed)
{
    EXPECT_EQ(setup::unpackArchive("pas une archive", folder_.path()),
              "Problème ouverture " + folder_.path() + "/TMP.ZIP");

    std::string bytes = zip({{"ZEP_INSTAL.SVF", std::string(5000, 'z') + "fin"}});
    // Damage the item's data behind its local header.
    std::size_t nameLen = uint8_t(bytes[26]) | uint8_t(bytes[27]) << 8;
    std::size_t extraLen = uint8_t(bytes[28]) | uint8_t(bytes[29]) << 8;
    bytes[30 + nameLen + extraLen + 4] ^= 0x55;
    setup::TempFolder other;
    ASSERT_EQ(other.create(), "");
    EXPECT_EQ(setup::unpackArchive(bytes, other.path()), "Problème UnzipItem ZEP_INSTAL.SVF");
    EXPECT_FALSE(fs::exists(other.path() + "/TMP.ZIP"));
}

TEST_F(ArchiveTest, PlaceholderSaveFileIsRecognised)
{
    ASSERT_EQ(setup::unpackArchive(zip({{"zep_instal.svf", std::string(setup::kPlaceholderMark) + "\nrien"}}),
                                   folder_.path()),
              "");
    EXPECT_TRUE(setup::carriesPlaceholder(folder_.path()));
    setup::Script script;
    EXPECT_EQ(setup::loadScript(folder_.path(), script), "Impossible de lire le script " + folder_.path() + "/monscript.txt");
}

} // namespace
