#include "folders.h"

#include "common/safefile.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <memory>

namespace hostlink {

namespace {

struct DirCloser {
    void operator()(DIR* d) const { ::closedir(d); }
};
using DirHandle = std::unique_ptr<DIR, DirCloser>;

std::string join(const std::string& folder, const char* name)
{
    if (!folder.empty() && folder.back() == '/')
        return folder + name;
    return folder + "/" + name;
}

bool isDots(const char* n) { return n[0] == '.' && (n[1] == 0 || (n[1] == '.' && n[2] == 0)); }

} // namespace

void suprep(const std::string& folder)
{
    std::string path = folder;
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
    if (path.empty() || path == "/")
        return;
    // Through the parent's descriptor: a link put in place of the folder, or of
    // anything in it, is removed and never followed.
    std::size_t slash = path.rfind('/');
    std::string parent = slash == std::string::npos ? "." : (slash == 0 ? "/" : path.substr(0, slash));
    std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    struct stat st;
    if (::lstat(path.c_str(), &st) != 0 || !S_ISDIR(st.st_mode))
        return;
    zep::Fd dir(::open(parent.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (dir)
        zep::removeTreeAt(dir.get(), name);
}

std::string cherchefic(const std::string& folder, const std::string& name)
{
    DirHandle dir{::opendir(folder.c_str())};
    if (!dir)
        return {};
    while (dirent* e = ::readdir(dir.get())) {
        if (isDots(e->d_name))
            continue;
        std::string path = join(folder, e->d_name);
        struct stat st;
        // Symbolic links to folders are not followed: a loop would never end.
        if (::lstat(path.c_str(), &st) != 0)
            continue;
        if (S_ISDIR(st.st_mode)) {
            std::string found = cherchefic(path, name);
            if (!found.empty())
                return found;
        } else if (name == e->d_name) {
            return path;
        }
    }
    return {};
}

} // namespace hostlink
