#include "paths.h"

#include "safefile.h"

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace zep {

namespace {

// $HOME when absolute, else the password database's; empty when neither.
std::string homeFolder()
{
    const char* home = std::getenv("HOME");
    if (home && home[0] == '/')
        return home;
    if (const passwd* pw = getpwuid(getuid()); pw && pw->pw_dir && pw->pw_dir[0] == '/')
        return pw->pw_dir;
    return {};
}

// An XDG base folder: the variable when it holds an absolute path, else the
// home folder + fallback.
std::string xdgHome(const char* variable, const char* fallback)
{
    const char* xdg = std::getenv(variable);
    if (xdg && xdg[0] == '/')
        return xdg;
    std::string home = homeFolder();
    return home.empty() ? home : home + fallback;
}

std::string configHome() { return xdgHome("XDG_CONFIG_HOME", "/.config"); }

bool makeFolder(const std::string& path)
{
    if (mkdir(path.c_str(), 0700) == 0 || errno == EEXIST) {
        struct stat st {};
        return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
    }
    return false;
}

} // namespace

std::string programPath()
{
    std::error_code ec;
    auto p = std::filesystem::read_symlink("/proc/self/exe", ec);
    return ec ? std::string() : p.string();
}

std::string programFolder()
{
    std::string exe = programPath();
    auto slash = exe.rfind('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : exe.substr(0, slash);
}

std::string tempFolder()
{
    const char* t = std::getenv("TMPDIR");
    std::string dir = (t && *t) ? t : "/tmp";
    while (dir.size() > 1 && dir.back() == '/')
        dir.pop_back();
    return dir;
}

std::string userConfigFolder()
{
    std::string home = configHome();
    return home.empty() ? std::string() : home + "/zep";
}

bool makeUserConfigFolder()
{
    std::string home = configHome();
    return !home.empty() && makeFolder(home) && makeFolder(home + "/zep");
}

std::string cacheHome() { return xdgHome("XDG_CACHE_HOME", "/.cache"); }

std::string runtimeHome()
{
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    struct stat st {};
    return runtime && runtime[0] == '/' && ::stat(runtime, &st) == 0 && isPrivateFolder(st) ? runtime : std::string();
}

std::string privateRuntimeFolder(const std::string& leaf)
{
    if (std::string runtime = runtimeHome(); !runtime.empty() && makePrivateFolder(runtime + "/" + leaf))
        return runtime + "/" + leaf;
    std::string cache = cacheHome();
    if (!cache.empty() && makePrivateFolder(cache + "/" + leaf))
        return cache + "/" + leaf;
    return {};
}

PrivatePlace sessionFolderPlace()
{
    std::string runtime = runtimeHome();
    return {runtime.empty() ? cacheHome() : runtime, {"zep"}};
}

PrivatePlace downloadPlace(const std::string& address) { return {cacheHome(), {"zep", address}}; }

bool isWritableOwnFolder(const std::string& path)
{
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == ::geteuid()
           && (st.st_mode & S_IWUSR) != 0 && ::access(path.c_str(), W_OK) == 0;
}

std::string userFilesFolder(const std::string& programFolder)
{
    if (isWritableOwnFolder(programFolder))
        return programFolder;
    std::string home = homeFolder();
    return home.empty() ? programFolder : home;
}

std::string userStateFolder()
{
    std::string state = xdgHome("XDG_STATE_HOME", "/.local/state");
    return !state.empty() && makePrivateFolder(state + "/zep") ? state + "/zep" : std::string();
}

} // namespace zep
