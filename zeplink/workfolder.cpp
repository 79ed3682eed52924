#include "workfolder.h"

#include "common/paths.h"
#include "common/safefile.h"
#include "common/text.h"

#include "hostlink/folders.h"

#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

namespace zeplink {

namespace {
constexpr const char* kPrivateLeaf = "zeplink";
} // namespace

long threadId() { return long(::gettid()); }

std::string workFolderName(const std::string& base, long tid)
{
    std::string b = base;
    while (b.size() > 1 && b.back() == '/')
        b.pop_back();
    return b + "/tmp" + std::to_string(tid);
}

std::string diskName(const std::string& pcName) { return zep::cp1252ToUtf8(pcName); }

bool exists(const std::string& path)
{
    struct stat st;
    return !path.empty() && ::lstat(path.c_str(), &st) == 0;
}

bool makeFolders(const std::string& path)
{
    if (path.empty())
        return false;
    std::error_code ec;
    std::filesystem::create_directories(path, ec);
    return std::filesystem::is_directory(path, ec);
}

std::string privateBase() { return zep::privateRuntimeFolder(kPrivateLeaf); }

std::string workBase(const std::string& base)
{
    struct stat st;
    if (::stat(base.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || zep::isOwnFolder(st))
        return base;
    std::string own = privateBase();
    return own.empty() ? base : own;
}

bool makeWorkFolder(const std::string& path)
{
    std::size_t slash = path.rfind('/');
    if (slash != std::string::npos && slash > 0)
        makeFolders(path.substr(0, slash));
    ::mkdir(path.c_str(), 0700);
    struct stat st;
    return ::lstat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == ::geteuid();
}

WorkFolder chooseWorkFolder(const std::string& base)
{
    makeFolders(base);
    const std::string b = workBase(base);
    WorkFolder w;
    w.path = workFolderName(b, threadId());
    w.owned = true;
    if (!makeWorkFolder(w.path)) {
        w.path = b;
        w.owned = false;
    }
    return w;
}

bool ensureWorkFolder(WorkFolder& w, const std::string& defaultPath)
{
    if (w.empty() && defaultPath.empty()) {
        std::string base = privateBase();
        if (base.empty())
            return false;
        w.path = workFolderName(base, threadId());
        w.owned = true;
        w.created.clear();
    } else if (w.empty()) {
        std::size_t slash = defaultPath.rfind('/');
        w.path = slash == std::string::npos ? defaultPath
                                            : workBase(defaultPath.substr(0, slash)) + defaultPath.substr(slash);
        w.owned = true;
        w.created.clear();
    }
    return w.owned ? makeWorkFolder(w.path) : makeFolders(w.path);
}

void removeWorkFolder(WorkFolder& w)
{
    if (w.owned) {
        hostlink::suprep(w.path);
    } else {
        for (const std::string& f : w.created)
            ::unlink(f.c_str());
    }
    w.created.clear();
}

} // namespace zeplink
