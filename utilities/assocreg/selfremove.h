#pragma once
// The registrar removes its own program file after a successful run, but only a copy
// that belongs to the user: never one installed under a system prefix.

#include <string>
#include <string_view>

namespace zep::assocreg {

// True when path lies under a folder the system's package manager owns (/usr, /opt, ...).
bool underSystemPrefix(std::string_view path);

// True when the file at path is the user's to remove: an absolute path outside the
// system prefixes, a regular file owned by the effective user, in a folder the user may write.
bool isUsersToRemove(const std::string& path);

// Removes path when isUsersToRemove allows it; true when it was removed.
bool removeOwnFile(const std::string& path);

} // namespace zep::assocreg
