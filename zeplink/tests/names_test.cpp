#include "zeplink/names.h"
#include "zeplink/workfolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

using namespace zeplink;

TEST(Names, PartsAndExtensions)
{
    struct Case {
        std::string path, folder, file, zip;
    } cases[] = {
        {"/home/u/out.csv", "/home/u/", "out.csv", "/home/u/out.zip"},
        {"/home/u.d/out", "/home/u.d/", "out", "/home/u.d/out.zip"},
        {"out.tar.gz", "", "out.tar.gz", "out.tar.zip"},
        {"/a/out.zip", "/a/", "out.zip", "/a/out.zip"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(folderPart(c.path), c.folder) << c.path;
        EXPECT_EQ(fileNamePart(c.path), c.file) << c.path;
        EXPECT_EQ(replaceExtension(c.path, ".zip"), c.zip) << c.path;
    }
}

TEST(WorkFolders, OwnedFolderIsRemovedWholeBorrowedOneKeepsForeignFiles)
{
    namespace fs = std::filesystem;
    fs::path base = fs::temp_directory_path() / ("zeplink-wf-" + std::to_string(::getpid()));
    fs::remove_all(base);
    fs::create_directories(base);

    WorkFolder w = chooseWorkFolder(base.string() + "/");
    EXPECT_TRUE(w.owned);
    EXPECT_EQ(w.path, base.string() + "/tmp" + std::to_string(threadId()));
    std::ofstream(w.path + "/x.txt") << "x";
    removeWorkFolder(w);
    EXPECT_FALSE(fs::exists(w.path));
    EXPECT_TRUE(fs::exists(base));

    // A base where no folder can be made: the base itself, borrowed.
    fs::path blocked = base / "file";
    std::ofstream(blocked) << "user data";
    fs::path userFolder = base / "user";
    fs::create_directories(userFolder);
    std::ofstream(userFolder / "mine.txt") << "keep";
    WorkFolder b = chooseWorkFolder(blocked.string());
    EXPECT_FALSE(b.owned);
    EXPECT_EQ(b.path, blocked.string());

    WorkFolder u{userFolder.string(), false, {}};
    std::ofstream(userFolder / "ours.txt") << "ours";
    u.created.push_back((userFolder / "ours.txt").string());
    removeWorkFolder(u);
    EXPECT_TRUE(fs::exists(userFolder / "mine.txt"));
    EXPECT_FALSE(fs::exists(userFolder / "ours.txt"));

    WorkFolder empty;
    EXPECT_TRUE(ensureWorkFolder(empty, (base / "def" / "tmp1").string()));
    EXPECT_TRUE(empty.owned);
    EXPECT_TRUE(fs::is_directory(base / "def" / "tmp1"));
    fs::remove_all(base);
}
