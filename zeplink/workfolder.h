#pragma once
// The library's work folder: base folder + "/tmp" + thread id, or the base
// folder itself when that cannot be made. Only a folder of our own naming is
// removed whole; in a borrowed base folder only the files we made are removed.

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

// zreptmp: the thread's folder under base, created; base itself when it cannot be.
WorkFolder chooseWorkFolder(const std::string& base);
// Takes the default when w is empty and creates the folder when missing.
bool ensureWorkFolder(WorkFolder& w, const std::string& defaultPath);
// Removes what belongs to us (see above) and forgets the created files.
void removeWorkFolder(WorkFolder& w);

} // namespace zeplink
