#pragma once
// The library's work folder: base folder + "/tmp" + thread id, or the base
// folder itself when that cannot be made. A base that another user may write
// in, or that is not ours (the platform's temporary folder, a shared install),
// gives way to a private base of this user, so nobody else can read the
// extraction, plant a link in its place or have its removal delete their pick.
// Only a folder of our own naming is removed whole; in a borrowed base folder
// only the files we made are removed.

#include <string>
#include <vector>

namespace zeplink {

struct WorkFolder {
    std::string path;
    bool owned = false;                // path is a tmp<thread> folder of ours
    std::vector<std::string> created;  // files we made in a borrowed folder

    bool empty() const { return path.empty(); }
};

// Decimal identifier of the calling thread.
long threadId();
// base + "/tmp" + tid (a trailing '/' of base is dropped).
std::string workFolderName(const std::string& base, long tid);
// Creates a folder with all missing parents; true when it exists afterwards.
bool makeFolders(const std::string& path);
bool exists(const std::string& path);
// A PC name (windows-1252, as it crosses the boundary and the wire) as the file system names it (UTF-8).
std::string diskName(const std::string& pcName);

// This user's private base (0700): $XDG_RUNTIME_DIR/zeplink, else the user's
// cache folder + "/zeplink". Empty when neither can be made.
std::string privateBase();
// base itself when it is a folder of ours that nobody else may write in, the
// private base when it is a folder that is shared or another user's; a base
// that is not a folder is returned as it is.
std::string workBase(const std::string& base);
// Makes the work folder (0700) or takes one of ours that is already there; a
// link or another user's folder in its place is refused.
bool makeWorkFolder(const std::string& path);

// zreptmp: the thread's folder under the work base, created; the base itself when it cannot be.
WorkFolder chooseWorkFolder(const std::string& base);
// Takes the default when w is empty (the thread's folder under the private base
// when defaultPath is empty) and creates the folder when missing.
bool ensureWorkFolder(WorkFolder& w, const std::string& defaultPath);
// Removes what belongs to us (see above) and forgets the created files.
void removeWorkFolder(WorkFolder& w);

} // namespace zeplink
