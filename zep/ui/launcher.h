#pragma once
// The desktop launcher to a profile: the Linux form of the shell link.

#include <string>

namespace zep::ui {

// Quotes one Exec argument as the desktop entry format wants it.
std::string quoteExecArg(const std::string& arg);
// The text of the launcher: Exec = zep with the quoted profile.
std::string desktopEntry(const std::string& zepPath, const std::string& profilePath);
// Writes <folder>/<profile name>.desktop with its run bit. False on failure.
bool writeLauncher(const std::string& folder, const std::string& zepPath, const std::string& profilePath);
// The user's desktop folder (XDG), created when missing.
std::string desktopFolder();

} // namespace zep::ui
