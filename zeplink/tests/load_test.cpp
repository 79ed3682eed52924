// Loading and unloading libzeplink.so as the transfer tool does: the default
// work folder is the user's private one, never beside the library, and
// unloading removes the current one.

#include "peer.h"

#include <gtest/gtest.h>

#include <dlfcn.h>

using namespace zeplinktest;
namespace fs = std::filesystem;

namespace {

class Library {
public:
    Library() : handle_(::dlopen(ZEP_BIN_DIR "/libzeplink.so", RTLD_NOW | RTLD_LOCAL)) {}
    ~Library() { close(); }
    bool loaded() const { return handle_ != nullptr; }
    void close()
    {
        if (handle_)
            ::dlclose(handle_);
        handle_ = nullptr;
    }
    template <class F>
    F* get(const char* name)
    {
        return reinterpret_cast<F*>(::dlsym(handle_, name));
    }

private:
    void* handle_;
};

std::string threadFolder(const fs::path& base) { return base.string() + "/tmp" + std::to_string(::gettid()); }

} // namespace

TEST(Loading, ExportsAndUnloadRemovesTheWorkFolder)
{
    Library lib;
    ASSERT_TRUE(lib.loaded()) << ::dlerror();
    for (const char* name : {"zinicom", "zenvoi", "zrecoi", "zquoi", "zferme", "zebcdic", "zreptmp", "zreptmp2",
                             "zexcelvbs", "zsql", "zficpc", "zficas", "zusql", "zetat", "ztls"})
        EXPECT_NE(lib.get<void>(name), nullptr) << name;
    EXPECT_EQ(lib.get<void>("_ZN7zeplink4zsqlERNS_7SessionEi"), nullptr) << "internals stay hidden";

    TempFolder base("load");
    auto zreptmp = lib.get<void(const char*)>("zreptmp");
    zreptmp(base.path.c_str());
    ASSERT_TRUE(fs::is_directory(threadFolder(base.path)));
    writeFile(threadFolder(base.path) + "/converted.txt", "x");
    fs::permissions(threadFolder(base.path) + "/converted.txt", fs::perms::owner_read);
    lib.close();
    EXPECT_FALSE(fs::exists(threadFolder(base.path)));
    EXPECT_TRUE(fs::is_directory(base.path));
}

TEST(Loading, DefaultWorkFolderIsTheUsersOwnNotBesideTheLibrary)
{
    TempFolder runtime("runtime");
    fs::permissions(runtime.path, fs::perms::owner_all);
    const char* before = std::getenv("XDG_RUNTIME_DIR");
    const std::string saved = before ? before : "";
    ::setenv("XDG_RUNTIME_DIR", runtime.path.c_str(), 1);

    Library lib;
    ASSERT_TRUE(lib.loaded()) << ::dlerror();
    auto zusql = lib.get<void(int, const char*)>("zusql");
    const std::string folder = threadFolder(runtime.path / "zeplink");
    const std::string besideLibrary = threadFolder(fs::canonical(ZEP_BIN_DIR));
    Peer peer;
    bool seen = false;
    exchange(
        [&] {
            auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
            while (!(seen = fs::is_directory(folder)) && std::chrono::steady_clock::now() < until)
                std::this_thread::sleep_for(std::chrono::milliseconds(2));
            peer.send({0x00}); // nothing to load
        },
        [&] { zusql(peer.lib, "/nonexistent"); });
    if (before)
        ::setenv("XDG_RUNTIME_DIR", saved.c_str(), 1);
    else
        ::unsetenv("XDG_RUNTIME_DIR");
    EXPECT_TRUE(seen) << folder;
    EXPECT_FALSE(fs::exists(folder)) << "removed at the end of the upload";
    EXPECT_FALSE(fs::exists(besideLibrary));
    EXPECT_EQ(fs::status(runtime.path / "zeplink").permissions(), fs::perms::owner_all);
}

TEST(Loading, UnloadKeepsABorrowedBaseFolder)
{
    Library lib;
    ASSERT_TRUE(lib.loaded()) << ::dlerror();
    TempFolder base("borrowed");
    writeFile(threadFolder(base.path), "a file where the work folder would go");
    writeFile(base / "mine.txt", "keep");
    auto zreptmp2 = lib.get<int(char*, int, const char*)>("zreptmp2");
    char path[4096];
    zreptmp2(path, sizeof path, base.path.c_str());
    EXPECT_EQ(std::string(path), base.path.string());
    lib.close();
    EXPECT_EQ(readFile(base / "mine.txt"), "keep");
    EXPECT_TRUE(fs::exists(threadFolder(base.path)));
}
