#include "swap.h"

#include "common/safefile.h"
#include "hostlink/update.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>

namespace zep::restart {

namespace {
constexpr const char* kProgramName = "zep";
}

SwapPaths swapPaths(const std::string& folder)
{
    const std::string base = folder == "/" ? "" : folder;
    return {base + "/" + hostlink::kUpdateMarker, base + "/" + kProgramName,
            base + "/" + kProgramName + hostlink::kReplacementSuffix};
}

std::string profileArgument(int argc, char** argv)
{
    if (argc < 2)
        return {};
    std::string s = argv[1];
    auto blank = [](char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; };
    while (!s.empty() && blank(s.back()))
        s.pop_back();
    std::size_t start = 0;
    while (start < s.size() && blank(s[start]))
        ++start;
    return s.substr(start);
}

std::vector<std::string> restartCommand(const SwapPaths& paths, const std::string& profile)
{
    if (profile.empty())
        return {paths.program};
    return {paths.program, profile};
}

bool isRegularFile(const std::string& path)
{
    struct stat st;
    return ::lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool programRunning(const std::string& program)
{
    struct stat target;
    if (::stat(program.c_str(), &target) != 0)
        return false;
    DIR* proc = ::opendir("/proc");
    if (!proc)
        return false;
    const std::string self = std::to_string(::getpid());
    bool running = false;
    while (dirent* e = ::readdir(proc)) {
        const char* name = e->d_name;
        if (!std::isdigit(static_cast<unsigned char>(name[0])) || self == name)
            continue;
        struct stat exe;
        const std::string link = std::string("/proc/") + name + "/exe";
        if (::stat(link.c_str(), &exe) == 0 && exe.st_dev == target.st_dev && exe.st_ino == target.st_ino) {
            running = true;
            break;
        }
    }
    ::closedir(proc);
    return running;
}

bool replaceProgram(const SwapPaths& paths, std::string& why)
{
    Fd fd(::open(paths.replacement.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
    struct stat st;
    if (!fd || ::fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode)) {
        why = paths.replacement + " : " + (fd ? "pas un fichier" : std::strerror(errno));
        return false;
    }
    const mode_t mode = st.st_mode & 07777;
    const mode_t runnable = mode | ((mode & 0444) >> 2);
    if (runnable != mode && ::fchmod(fd.get(), runnable) != 0) {
        why = paths.replacement + " : " + std::strerror(errno);
        return false;
    }
    if (::rename(paths.replacement.c_str(), paths.program.c_str()) != 0) {
        why = paths.program + " : " + std::strerror(errno);
        return false;
    }
    return true;
}

void abandonUpdate(const SwapPaths& paths)
{
    ::unlink(paths.replacement.c_str());
    ::unlink(paths.marker.c_str());
}

} // namespace zep::restart
