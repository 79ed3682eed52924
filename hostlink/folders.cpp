#include "folders.h"

#include <dirent.h>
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
    // Let us list and delete in it even if it was made read-only.
    struct stat self;
    if (::lstat(folder.c_str(), &self) != 0 || !S_ISDIR(self.st_mode))
        return;
    ::chmod(folder.c_str(), (self.st_mode & 07777) | S_IRWXU);
    if (DirHandle dir{::opendir(folder.c_str())}) {
        while (dirent* e = ::readdir(dir.get())) {
            if (isDots(e->d_name))
                continue;
            std::string path = join(folder, e->d_name);
            struct stat st;
            if (::lstat(path.c_str(), &st) != 0)
                continue;
            if (S_ISDIR(st.st_mode))
                suprep(path);
            else
                ::unlink(path.c_str());
        }
    }
    ::rmdir(folder.c_str());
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
