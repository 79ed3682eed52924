#pragma once
// Files and folders in places another local user may reach: made new with
// O_EXCL|O_NOFOLLOW, folders walked and removed through descriptors, never by
// following a path twice.

#include <string>
#include <sys/stat.h>

namespace zep {

// An owned file descriptor.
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

// Makes path new for writing: an entry already there (a file, or a link, never
// its target) is removed first, then the file is created O_EXCL|O_NOFOLLOW.
Fd createFresh(const std::string& path, mode_t mode);
// name created new inside the folder dirfd (O_EXCL|O_NOFOLLOW), for writing.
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

// Removes the entry name of the folder dirfd and, for a folder, everything in
// it: links are removed, never followed; folders of ours that cannot be listed
// are opened up first. What cannot be removed stays.
void removeTreeAt(int dirfd, const std::string& name);

} // namespace zep
