// Private folders of this user, walked through descriptors: made 0700 whatever
// the umask, narrowed when ours and open, refused when a link, a file or another
// user's folder stands in their place. Names another party supplies, kept
// inside their folder.

#include "common/safefile.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>

namespace fs = std::filesystem;

namespace {

using namespace zep;

mode_t modeOf(const fs::path& p)
{
    struct stat st {};
    return ::lstat(p.c_str(), &st) == 0 ? st.st_mode & 07777 : 0;
}

TEST(PrivateFolders, MadeNarrowedOrRefused)
{
    const fs::path base = fs::temp_directory_path() / ("zep_private_" + std::to_string(::getpid()));
    const bool root = ::geteuid() == 0;
    struct Case {
        const char* what;
        std::function<void(const fs::path&)> plant; // at base/zep before the walk
        bool opened;
        mode_t mode; // of base/zep afterwards
    } cases[] = {
        {"missing, made whatever the umask", [](const fs::path&) {}, true, 0700},
        {"ours and open to others: narrowed",
         [](const fs::path& p) {
             fs::create_directory(p);
             ::chmod(p.c_str(), 0777);
         },
         true, 0700},
        {"a link to a folder of ours: refused",
         [&](const fs::path& p) { fs::create_directory_symlink(base / "ailleurs", p); }, false, 0777},
        {"a file: refused", [](const fs::path& p) { std::ofstream(p) << "x"; }, false, 0644},
        {"another user's folder: refused",
         [](const fs::path& p) {
             fs::create_directory(p);
             ::chmod(p.c_str(), 0777);
             (void)!::chown(p.c_str(), 65534, 65534);
         },
         false, 0777},
    };
    for (const Case& c : cases) {
        if (std::string(c.what).rfind("another", 0) == 0 && !root)
            continue; // planting needs chown
        fs::remove_all(base);
        fs::create_directories(base / "ailleurs");
        c.plant(base / "zep");
        const mode_t elsewhere = modeOf(base / "ailleurs");
        const mode_t mask = ::umask(0777);
        Fd fd = openPrivateFolders(base.string(), {"zep", "niveau"}, true);
        ::umask(mask);
        EXPECT_EQ(bool(fd), c.opened) << c.what;
        if (std::string(c.what).find("link") != std::string::npos) {
            EXPECT_TRUE(fs::is_symlink(base / "zep")) << c.what;
            EXPECT_TRUE(fs::is_empty(base / "ailleurs")) << c.what;
            EXPECT_EQ(modeOf(base / "ailleurs"), elsewhere) << c.what << ": the link's folder is not narrowed";
        } else {
            EXPECT_EQ(modeOf(base / "zep"), c.mode) << c.what;
        }
        if (c.opened) {
            EXPECT_EQ(modeOf(base / "zep/niveau"), 0700u) << c.what;
        }
    }
    fs::remove_all(base);
}

TEST(PrivateFolders, ATemporaryFolderIsMadeOnFirstUseAndRemovedWhole)
{
    const fs::path base = fs::temp_directory_path() / ("zep_temporary_" + std::to_string(::getpid()));
    fs::remove_all(base);
    TemporaryFolder folder({base.string(), {"zep"}}, "session-");
    EXPECT_EQ(folder.path(), (base / "zep").string()) << "before it is made: where it goes";
    EXPECT_FALSE(fs::exists(base));
    ASSERT_GE(folder.fd(), 0);
    const fs::path made = folder.path();
    EXPECT_EQ(made.parent_path(), base / "zep");
    EXPECT_EQ(made.filename().string().rfind("session-" + std::to_string(::getpid()) + "-", 0), 0u);
    EXPECT_EQ(modeOf(made), 0700u);
    fs::create_directories(made / "a/b");
    std::ofstream(made / "a/b/f.txt") << "x";
    ::chmod((made / "a").c_str(), 0500);
    fs::create_directory_symlink(base, made / "lien");
    folder.remove();
    EXPECT_FALSE(fs::exists(made));
    EXPECT_TRUE(fs::exists(base / "zep")) << "a link inside is removed, never followed";
    ASSERT_GE(folder.fd(), 0);
    EXPECT_NE(folder.path(), made.string()) << "a new one, under a new name";
    fs::remove_all(base);
}

using Parts = std::vector<std::string>;

TEST(SafeFile, RelativeNamesAreConfinedToTheirFolder)
{
    using namespace std::string_literals;
    for (std::string bad : {""s, "/etc/passwd"s, "\\x"s, "C:x"s, "c:/x"s, "a/../b"s, ".."s, "a\\..\\b"s, "."s,
                            "./x"s, "a/./b"s, "a//b"s, "a\0b"s, "a\tb"s})
        EXPECT_EQ(confinedParts(bad), Parts{}) << bad;
    struct Case {
        const char* name;
        Parts parts;
    } cases[] = {
        {"zep", {"zep"}},
        {"interne/web.gif", {"interne", "web.gif"}},
        {"a..b", {"a..b"}},
        {"..x/y", {"..x", "y"}},
        {"dossier\\sous\\f.txt", {"dossier", "sous", "f.txt"}},
        {"dossier/", {"dossier"}}, // an archive's folder item
        {"1:x", {"1:x"}}, // not a drive letter
    };
    for (const Case& c : cases)
        EXPECT_EQ(confinedParts(c.name), c.parts) << c.name;
}

TEST(SafeFile, FolderPathIsWalkedWithoutFollowingALink)
{
    const fs::path root = fs::temp_directory_path() / ("zep-safefile-" + std::to_string(::getpid()));
    fs::remove_all(root);
    fs::create_directories(root / "in");
    fs::create_directories(root / "out");
    fs::create_directory_symlink(root / "out", root / "in/link");
    Fd top = openFolder((root / "in").string());
    ASSERT_TRUE(top);

    EXPECT_FALSE(openFolderPath(top.get(), {"a", "b"}, false, 0700));
    EXPECT_EQ(errno, ENOENT);
    Fd made = openFolderPath(top.get(), {"a", "b"}, true, 0700);
    EXPECT_TRUE(made);
    EXPECT_TRUE(fs::is_directory(root / "in/a/b"));
    EXPECT_FALSE(openFolderPath(top.get(), {"link", "c"}, true, 0700));
    EXPECT_FALSE(fs::exists(root / "out/c")) << "nothing made through the link";
    made.reset();
    top.reset();
    fs::remove_all(root);
}

} // namespace
