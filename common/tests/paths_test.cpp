// Where run-time files go: the user's private runtime or cache folder, the
// state folder for traces; never a folder that is not private to the user.

#include "common/paths.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// Sets or removes environment variables for one scope.
class Environment {
public:
    void set(const char* name, const std::optional<std::string>& value)
    {
        const char* old = std::getenv(name);
        saved_.push_back({name, old ? std::optional<std::string>(old) : std::nullopt});
        if (value)
            ::setenv(name, value->c_str(), 1);
        else
            ::unsetenv(name);
    }
    ~Environment()
    {
        for (auto it = saved_.rbegin(); it != saved_.rend(); ++it) {
            if (it->second)
                ::setenv(it->first.c_str(), it->second->c_str(), 1);
            else
                ::unsetenv(it->first.c_str());
        }
    }

private:
    std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

mode_t modeOf(const fs::path& p)
{
    struct stat st {};
    return ::lstat(p.c_str(), &st) == 0 ? st.st_mode : 0;
}

class Paths : public ::testing::Test {
protected:
    void SetUp() override
    {
        root = fs::temp_directory_path() / ("zep-paths-" + std::to_string(::getpid()));
        fs::remove_all(root);
        fs::create_directories(root / "run");
        fs::permissions(root / "run", fs::perms(0700));
    }
    void TearDown() override { fs::remove_all(root); }
    fs::path root;
};

} // namespace

TEST_F(Paths, RuntimeFolderIsPrivateAndFallsBackOnTheCache)
{
    struct Case {
        const char* what;
        std::function<std::optional<std::string>(const fs::path&)> runtime; // XDG_RUNTIME_DIR
        std::function<void(const fs::path&)> prepare;
        const char* expected; // below root
    };
    const Case cases[] = {
        {"private runtime folder", [](const fs::path& r) { return (r / "run").string(); }, {}, "run/zep"},
        {"no runtime folder", [](const fs::path&) { return std::nullopt; }, {}, "cache/zep"},
        {"relative runtime folder", [](const fs::path&) { return std::string("run"); }, {}, "cache/zep"},
        {"runtime folder others may enter",
         [](const fs::path& r) { return (r / "run").string(); },
         [](const fs::path& r) { fs::permissions(r / "run", fs::perms(0755)); }, "cache/zep"},
        {"a link planted at the runtime place is not followed",
         [](const fs::path& r) { return (r / "run").string(); },
         [](const fs::path& r) {
             fs::create_directories(r / "elsewhere");
             fs::create_directory_symlink(r / "elsewhere", r / "run/zep");
         },
         "cache/zep"},
        {"an existing folder of ours is narrowed",
         [](const fs::path& r) { return (r / "run").string(); },
         [](const fs::path& r) {
             fs::create_directories(r / "run/zep");
             fs::permissions(r / "run/zep", fs::perms(0755));
         },
         "run/zep"},
    };
    for (const Case& c : cases) {
        fs::remove_all(root);
        fs::create_directories(root / "run");
        fs::permissions(root / "run", fs::perms(0700));
        if (c.prepare)
            c.prepare(root);
        Environment env;
        env.set("XDG_RUNTIME_DIR", c.runtime(root));
        env.set("XDG_CACHE_HOME", (root / "cache").string());
        const std::string folder = zep::privateRuntimeFolder("zep");
        EXPECT_EQ(folder, (root / c.expected).string()) << c.what;
        EXPECT_EQ(modeOf(folder), S_IFDIR | 0700) << c.what;
        EXPECT_TRUE(!fs::exists(root / "elsewhere") || fs::is_empty(root / "elsewhere")) << c.what;
    }
}

TEST_F(Paths, CacheFallbackFollowsHomeWhenTheVariableIsUnset)
{
    Environment env;
    env.set("XDG_RUNTIME_DIR", std::nullopt);
    env.set("XDG_CACHE_HOME", std::nullopt);
    env.set("HOME", root.string());
    EXPECT_EQ(zep::privateRuntimeFolder("zeplink"), (root / ".cache/zeplink").string());
    EXPECT_EQ(modeOf(root / ".cache/zeplink"), S_IFDIR | 0700);
}

TEST_F(Paths, StateFolderHoldsTheTraces)
{
    {
        Environment env;
        env.set("XDG_STATE_HOME", (root / "state").string());
        EXPECT_EQ(zep::userStateFolder(), (root / "state/zep").string());
        EXPECT_EQ(modeOf(root / "state/zep"), S_IFDIR | 0700);
    }
    Environment env;
    env.set("XDG_STATE_HOME", std::nullopt);
    env.set("HOME", root.string());
    EXPECT_EQ(zep::userStateFolder(), (root / ".local/state/zep").string());
}

TEST_F(Paths, UserFilesStartInTheProgramFolderOnlyWhenItIsTheUsersToWrite)
{
    Environment env;
    env.set("HOME", (root / "home").string());
    struct Case {
        const char* what;
        mode_t mode; // 0: no folder
        bool writable;
    };
    const Case cases[] = {
        {"a checkout of the user's", 0755, true},
        {"an installed, read-only program folder", 0555, false},
        {"no such folder", 0, false},
    };
    for (const Case& c : cases) {
        const fs::path program = root / "prog";
        fs::remove_all(program);
        if (c.mode) {
            fs::create_directories(program);
            fs::permissions(program, fs::perms(c.mode));
        }
        EXPECT_EQ(zep::isWritableOwnFolder(program.string()), c.writable) << c.what;
        EXPECT_EQ(zep::userFilesFolder(program.string()), c.writable ? program.string() : (root / "home").string())
            << c.what;
        if (c.mode)
            fs::permissions(program, fs::perms(0755));
    }
}
