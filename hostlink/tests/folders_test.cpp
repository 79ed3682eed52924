#include "hostlink/folders.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;
using namespace hostlink;

namespace {

fs::path scratch(const char* name)
{
    fs::path p = fs::temp_directory_path() / (std::string("zep_") + name + std::to_string(::getpid()));
    fs::remove_all(p);
    fs::create_directories(p);
    return p;
}

void touch(const fs::path& p)
{
    fs::create_directories(p.parent_path());
    std::ofstream(p) << "x";
}

} // namespace

TEST(Suprep, RemovesReadOnlyTreesAndIgnoresMissingFolders)
{
    fs::path root = scratch("suprep");
    touch(root / "a" / "b" / ".hidden");
    touch(root / "a" / "ro.txt");
    fs::permissions(root / "a" / "ro.txt", fs::perms::owner_read);
    fs::permissions(root / "a" / "b", fs::perms::owner_read | fs::perms::owner_exec);
    suprep(root.string() + "/");
    EXPECT_FALSE(fs::exists(root));
    suprep(root.string()); // nothing there: nothing happens
    EXPECT_FALSE(fs::exists(root));
}

TEST(Suprep, LinksAreRemovedNeverFollowed)
{
    fs::path root = scratch("suprep_links");
    fs::path victim = scratch("suprep_victim");
    touch(victim / "keep.txt");
    fs::permissions(victim, fs::perms(0700));
    fs::create_directories(root / "tree");
    fs::create_symlink(victim, root / "tree" / "folder_link");
    fs::create_symlink(victim / "keep.txt", root / "tree" / "file_link");
    fs::create_symlink(victim, root / "top_link");

    suprep((root / "top_link").string()); // a link in place of the folder: left alone
    suprep((root / "tree").string());
    EXPECT_FALSE(fs::exists(root / "tree"));
    EXPECT_TRUE(fs::exists(victim / "keep.txt"));
    EXPECT_EQ(fs::status(victim).permissions(), fs::perms(0700));
    fs::remove_all(root);
    fs::remove_all(victim);
}

TEST(Cherchefic, FindsDeepFilesButNotFoldersOfThatName)
{
    fs::path root = scratch("cherche");
    fs::create_directories(root / "x" / "cl.sh"); // a folder named like the file
    touch(root / "y" / "z" / "cl.sh");
    touch(root / "y" / "z" / "CL.SH");
    EXPECT_EQ(cherchefic(root.string(), "cl.sh"), (root / "y" / "z" / "cl.sh").string());
    EXPECT_EQ(cherchefic(root.string(), "none"), "");
    EXPECT_EQ(cherchefic((root / "missing").string(), "cl.sh"), "");
    fs::remove_all(root);
}
