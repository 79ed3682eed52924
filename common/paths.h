#pragma once
// Where the program and its companions live, and where temporary files go.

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

} // namespace zep
