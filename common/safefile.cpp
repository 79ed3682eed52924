#include "safefile.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <string>
#include <vector>

namespace zep {

namespace {

// Deeper trees stay: every level holds a descriptor.
constexpr int kMaxDepth = 128;

bool isDots(const char* n) { return n[0] == '.' && (n[1] == 0 || (n[1] == '.' && n[2] == 0)); }

void removeTree(int dirfd, const std::string& name, int depth)
{
    struct stat st;
    if (::fstatat(dirfd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0)
        return;
    if (!S_ISDIR(st.st_mode)) {
        ::unlinkat(dirfd, name.c_str(), 0);
        return;
    }
    if (depth > kMaxDepth)
        return;
    // A folder of ours made read-only is opened up so it can be listed and emptied.
    if ((st.st_mode & S_IRWXU) != S_IRWXU && st.st_uid == ::geteuid())
        ::fchmodat(dirfd, name.c_str(), (st.st_mode & 07777) | S_IRWXU, AT_SYMLINK_NOFOLLOW);
    Fd fd = openFolderAt(dirfd, name);
    struct stat opened;
    if (fd && ::fstat(fd.get(), &opened) == 0 && opened.st_dev == st.st_dev && opened.st_ino == st.st_ino) {
        std::vector<std::string> names;
        if (DIR* d = ::fdopendir(::dup(fd.get()))) {
            while (dirent* e = ::readdir(d))
                if (!isDots(e->d_name))
                    names.emplace_back(e->d_name);
            ::closedir(d);
        }
        for (const std::string& n : names)
            removeTree(fd.get(), n, depth + 1);
    }
    ::unlinkat(dirfd, name.c_str(), AT_REMOVEDIR);
}

} // namespace

Fd& Fd::operator=(Fd&& o) noexcept
{
    if (this != &o)
        reset(o.release());
    return *this;
}

int Fd::release()
{
    int fd = fd_;
    fd_ = -1;
    return fd;
}

void Fd::reset(int fd)
{
    if (fd_ >= 0)
        ::close(fd_);
    fd_ = fd;
}

std::vector<std::string> confinedParts(std::string_view name)
{
    const bool driveLetter = name.size() >= 2 && name[1] == ':'
                             && ((name[0] >= 'a' && name[0] <= 'z') || (name[0] >= 'A' && name[0] <= 'Z'));
    const bool control = std::any_of(name.begin(), name.end(), [](char c) { return uint8_t(c) < 0x20 || c == 0x7F; });
    if (name.empty() || name[0] == '/' || name[0] == '\\' || driveLetter || control)
        return {};
    std::vector<std::string> parts;
    std::size_t start = 0;
    while (start <= name.size()) {
        std::size_t end = name.find_first_of("/\\", start);
        if (end == std::string_view::npos)
            end = name.size();
        std::string_view part = name.substr(start, end - start);
        if (part == ".." || part == "." || (part.empty() && end < name.size()))
            return {};
        if (!part.empty())
            parts.emplace_back(part);
        start = end + 1;
    }
    return parts;
}

Fd openFolderPath(int dirfd, const std::vector<std::string>& parts, bool create, mode_t mode)
{
    Fd dir(::fcntl(dirfd, F_DUPFD_CLOEXEC, 0));
    for (const std::string& part : parts) {
        if (!dir)
            return dir;
        Fd next = openFolderAt(dir.get(), part);
        if (!next && errno == ENOENT && create && (::mkdirat(dir.get(), part.c_str(), mode) == 0 || errno == EEXIST))
            next = openFolderAt(dir.get(), part);
        if (!next)
            return next; // errno says why
        dir = std::move(next);
    }
    return dir;
}

Fd createFresh(const std::string& path, mode_t mode)
{
    ::unlink(path.c_str());
    return Fd(::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode));
}

Fd createAt(int dirfd, const std::string& name, mode_t mode)
{
    Fd fd(::openat(dirfd, name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode));
    if (fd && ::fchmod(fd.get(), mode) != 0) {
        ::unlinkat(dirfd, name.c_str(), 0);
        fd.reset();
    }
    return fd;
}

Fd createBeside(const std::string& path, mode_t mode, std::string& tmpPath)
{
    std::string templ = path + ".XXXXXX";
    Fd fd(::mkostemp(templ.data(), O_CLOEXEC));
    if (!fd) {
        tmpPath.clear();
        return fd;
    }
    ::fchmod(fd.get(), mode);
    tmpPath = templ;
    return fd;
}

Fd openFolder(const std::string& path)
{
    return Fd(::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
}

Fd openFolderAt(int dirfd, const std::string& name)
{
    return Fd(::openat(dirfd, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
}

bool isOwnFolder(const struct stat& st)
{
    return S_ISDIR(st.st_mode) && st.st_uid == ::geteuid() && (st.st_mode & (S_IWGRP | S_IWOTH)) == 0;
}

bool isPrivateFolder(const struct stat& st)
{
    return S_ISDIR(st.st_mode) && st.st_uid == ::geteuid() && (st.st_mode & (S_IRWXG | S_IRWXO)) == 0;
}

bool makePrivateFolder(const std::string& path)
{
    if (path.empty())
        return false;
    // Missing parents first; those that exist are left as they are.
    for (std::size_t at = path.find('/', 1); at != std::string::npos; at = path.find('/', at + 1))
        ::mkdir(path.substr(0, at).c_str(), 0700);
    ::mkdir(path.c_str(), 0700);
    Fd fd = openFolder(path);
    struct stat st;
    if (!fd || ::fstat(fd.get(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::geteuid())
        return false;
    if ((st.st_mode & (S_IRWXG | S_IRWXO)) != 0 && ::fchmod(fd.get(), 0700) != 0)
        return false;
    return true;
}

Fd openPrivateFolderAt(int dirfd, const std::string& name, bool create)
{
    if (name.empty() || name == "." || name == ".." || name.find('/') != std::string::npos)
        return {};
    if (create && ::mkdirat(dirfd, name.c_str(), 0700) != 0 && errno != EEXIST)
        return {};
    // A path descriptor needs no right on the folder: its owner is checked before
    // anything, and its mode set on that very folder.
    Fd at(::openat(dirfd, name.c_str(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    struct stat st;
    if (!at || ::fstat(at.get(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::geteuid())
        return {};
    if ((st.st_mode & 07777) != 0700) {
        const std::string self = "/proc/self/fd/" + std::to_string(at.get());
        if (::chmod(self.c_str(), 0700) != 0)
            return {};
    }
    return Fd(::openat(at.get(), ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
}

Fd openPrivateFolders(const std::string& base, const std::vector<std::string>& levels, bool create)
{
    if (base.empty() || base[0] != '/')
        return {};
    Fd dir(::open(base.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!dir && errno == ENOENT && create && makePrivateFolder(base))
        dir.reset(::open(base.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    for (const std::string& level : levels) {
        if (!dir)
            break;
        dir = openPrivateFolderAt(dir.get(), level, create);
    }
    return dir;
}

std::string PrivatePlace::path() const
{
    std::string p = base;
    for (const std::string& level : levels)
        p += "/" + level;
    return p;
}

// ---- TemporaryFolder ----

TemporaryFolder::TemporaryFolder(PrivatePlace place, std::string prefix)
    : place_(std::move(place)), prefix_(std::move(prefix))
{
}

int TemporaryFolder::fd()
{
    if (folder_)
        return folder_.get();
    parent_ = place_.open(true);
    if (!parent_)
        return -1;
    // A name left by an earlier run of the same process number is passed over.
    static std::atomic<unsigned> counter{0};
    for (int attempt = 0; attempt < 100 && !folder_; ++attempt) {
        std::string name = prefix_ + std::to_string(::getpid()) + "-" + std::to_string(++counter);
        if (::mkdirat(parent_.get(), name.c_str(), 0700) != 0) {
            if (errno != EEXIST)
                break;
            continue;
        }
        folder_ = openPrivateFolderAt(parent_.get(), name, false);
        if (folder_)
            name_ = name;
    }
    if (!folder_)
        parent_.reset();
    return folder_ ? folder_.get() : -1;
}

std::string TemporaryFolder::path() const
{
    std::string p = place_.path();
    return name_.empty() ? p : p + "/" + name_;
}

void TemporaryFolder::remove()
{
    folder_.reset();
    if (parent_ && !name_.empty())
        removeTreeAt(parent_.get(), name_);
    parent_.reset();
    name_.clear();
}

void removeTreeAt(int dirfd, const std::string& name) { removeTree(dirfd, name, 0); }

bool writeAll(int fd, const void* data, std::size_t size)
{
    auto p = static_cast<const char*>(data);
    while (size > 0) {
        ssize_t n = ::write(fd, p, size);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        p += n;
        size -= std::size_t(n);
    }
    return true;
}

} // namespace zep
