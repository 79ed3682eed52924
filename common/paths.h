#pragma once
// Where the program and its companions live, and where temporary files go.

#include "common/safefile.h"

#include <string>

namespace zep {

// Folder of the running executable (from /proc/self/exe), without a trailing '/'.
std::string programFolder();
// Full path of the running executable.
std::string programPath();
// TMPDIR when set and not empty, else /tmp; without a trailing '/'.
std::string tempFolder();
// The user's own settings of the suite: $XDG_CONFIG_HOME/zep (~/.config/zep when
// unset); empty when no home is known.
std::string userConfigFolder();
// Makes that folder (and the config home) with mode 0700 when missing.
bool makeUserConfigFolder();
// The user's cache home: $XDG_CACHE_HOME, else ~/.cache; empty when no home is known.
std::string cacheHome();
// A private folder of this user (0700) for the run-time files of one program,
// made when missing: $XDG_RUNTIME_DIR/<leaf> when the runtime folder is this
// user's private folder, else <cache home>/<leaf>. Empty when neither can be made.
std::string privateRuntimeFolder(const std::string& leaf);
// A folder of this user that the user may write in, by its mode and its mount
// (a checkout's program folder; not an installed one).
bool isWritableOwnFolder(const std::string& path);
// Where file dialogs for the user's own files start: the program folder when it
// is a writable folder of the user's, else the home folder.
std::string userFilesFolder(const std::string& programFolder);
// Where session traces go: $XDG_STATE_HOME/zep (~/.local/state/zep), private,
// made when missing. Empty when it cannot be made.
std::string userStateFolder();
// $XDG_RUNTIME_DIR when it is a folder of this user closed to others; else empty.
std::string runtimeHome();
// Where zep's session folders go: $XDG_RUNTIME_DIR/zep, else $XDG_CACHE_HOME/zep.
PrivatePlace sessionFolderPlace();
// The files a host sends zep, kept across sessions: $XDG_CACHE_HOME/zep/<address>.
PrivatePlace downloadPlace(const std::string& address);

} // namespace zep
