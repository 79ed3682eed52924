#include "workfolder.h"

#include "common/text.h"

#include "hostlink/folders.h"

#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

namespace zeplink {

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

WorkFolder chooseWorkFolder(const std::string& base)
{
    WorkFolder w;
    w.path = workFolderName(base, threadId());
    w.owned = true;
    if (!makeFolders(w.path)) {
        w.path = base;
        w.owned = false;
    }
    return w;
}

bool ensureWorkFolder(WorkFolder& w, const std::string& defaultPath)
{
    if (w.empty()) {
        w.path = defaultPath;
        w.owned = true;
        w.created.clear();
    }
    return makeFolders(w.path);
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
