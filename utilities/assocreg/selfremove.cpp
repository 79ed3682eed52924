#include "selfremove.h"

#include <sys/stat.h>
#include <unistd.h>

namespace zep::assocreg {

namespace {

constexpr std::string_view kSystemPrefixes[] = {
    "/usr", "/opt", "/bin", "/sbin", "/lib", "/lib32", "/lib64", "/libx32",
    "/etc", "/var", "/boot", "/snap", "/nix", "/gnu", "/app",
};

} // namespace

bool underSystemPrefix(std::string_view path)
{
    for (std::string_view prefix : kSystemPrefixes) {
        if (path.substr(0, prefix.size()) == prefix
            && (path.size() == prefix.size() || path[prefix.size()] == '/'))
            return true;
    }
    return false;
}

bool isUsersToRemove(const std::string& path)
{
    if (path.empty() || path.front() != '/' || path.find("/../") != std::string::npos
        || underSystemPrefix(path))
        return false;
    struct stat st;
    if (lstat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != geteuid())
        return false;
    const std::size_t slash = path.rfind('/');
    const std::string folder = slash == 0 ? std::string("/") : path.substr(0, slash);
    return access(folder.c_str(), W_OK) == 0;
}

bool removeOwnFile(const std::string& path)
{
    return isUsersToRemove(path) && unlink(path.c_str()) == 0;
}

} // namespace zep::assocreg
