#pragma once
// Files and folders in places another local user may reach: made new with
// O_EXCL|O_NOFOLLOW, folders walked and removed through descriptors, never by
// following a path twice.

#include <memory>
#include <cstdio>
#include <string>
#include <string_view>
#include <sys/stat.h>
#include <vector>

namespace zep {

// An owned file descriptor, closed with its owner.
class Fd {
public:
    Fd() = default;
    explicit Fd(int fd) : fd_(fd) {}
    Fd(Fd&& o) noexcept : fd_(o.release()) {}
    Fd& operator=(Fd&& o) noexcept;
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    ~Fd() { reset(); }

    int get() const { return fd_; }
    explicit operator bool() const { return fd_ >= 0; }
    int release();
    void reset(int fd = -1);

private:
    int fd_ = -1;
};

// An owned stdio stream.
struct FileCloser {
    void operator()(std::FILE* f) const { std::fclose(f); }
};
using File = std::unique_ptr<std::FILE, FileCloser>;

// The parts of a relative name a host or an archive supplies ("/" or "\"
// between them, one more at the end allowed), or none when it would lead
// outside its folder or is not plain: an absolute name, a drive letter, a "."
// or ".." part, an empty part, a control character.
std::vector<std::string> confinedParts(std::string_view name);
// The folder below dirfd that parts name, each level opened without following
// a link; a missing level is made (mode) when create is set. Invalid when a
// level is missing (errno ENOENT), a link or not a folder.
Fd openFolderPath(int dirfd, const std::vector<std::string>& parts, bool create, mode_t mode);

// Makes path new for writing: an entry already there (a file, or a link, never
// its target) is removed first, then the file is created O_EXCL|O_NOFOLLOW.
Fd createFresh(const std::string& path, mode_t mode);
// name created new inside the folder dirfd (O_EXCL|O_NOFOLLOW), for writing,
// with mode whatever the umask.
Fd createAt(int dirfd, const std::string& name, mode_t mode);
// A new file beside path ("<path>.<random>"), for writing; its name in tmpPath.
Fd createBeside(const std::string& path, mode_t mode, std::string& tmpPath);

// Writes all size bytes, again after an interruption; false on an error or a
// full disk.
bool writeAll(int fd, const void* data, std::size_t size);

// A folder opened without following a link at its last part; invalid otherwise.
Fd openFolder(const std::string& path);
Fd openFolderAt(int dirfd, const std::string& name);

// A folder of this user that nobody else may write in or read (0700 or less).
bool isPrivateFolder(const struct stat& st);
// A folder of this user that nobody else may write in.
bool isOwnFolder(const struct stat& st);
// Creates path (mode 0700) when missing, with its missing parents; true when it
// is then a private folder of this user (a folder of ours with wider rights is
// narrowed to 0700; a link or a folder of another user is refused).
bool makePrivateFolder(const std::string& path);

// The folder name inside dirfd, made when missing and create is set; valid only
// when it is a folder of this user, reached without following a link. It is left
// 0700 whatever the umask: one of ours open to others is narrowed.
Fd openPrivateFolderAt(int dirfd, const std::string& name, bool create);
// base (made 0700 when missing; the user's own setting, so a link there is
// followed), then each level below it through openPrivateFolderAt.
Fd openPrivateFolders(const std::string& base, const std::vector<std::string>& levels, bool create);

// A private folder of this user: the levels below base, as openPrivateFolders walks them.
struct PrivatePlace {
    std::string base;
    std::vector<std::string> levels;

    std::string path() const;
    Fd open(bool create) const { return openPrivateFolders(base, levels, create); }
};

// A private folder in a place, named prefix + a number of its own, made on
// first use and removed with everything in it.
class TemporaryFolder {
public:
    TemporaryFolder(PrivatePlace place, std::string prefix);
    ~TemporaryFolder() { remove(); }
    TemporaryFolder(const TemporaryFolder&) = delete;
    TemporaryFolder& operator=(const TemporaryFolder&) = delete;

    // The folder, made on the first call; -1 when it cannot be made.
    int fd();
    // Its path once made, else the folder it goes in.
    std::string path() const;
    // Removes it now; the next fd() makes a new one.
    void remove();

private:
    PrivatePlace place_;
    std::string prefix_;
    Fd parent_;
    Fd folder_;
    std::string name_;
};

// Removes the entry name of the folder dirfd and, for a folder, everything in
// it: links are removed, never followed; folders of ours that cannot be listed
// are opened up first. What cannot be removed stays.
void removeTreeAt(int dirfd, const std::string& name);

} // namespace zep
