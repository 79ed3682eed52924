#pragma once
// The steps of putting a downloaded program in place of the one that fetched it,
// without windows: zeprestart's main only adds the message box.

#include <string>
#include <vector>

namespace zep::restart {

// Everything lives in the helper's own folder.
struct SwapPaths {
    std::string marker;      // the update marker: an update is pending
    std::string program;     // the terminal client
    std::string replacement; // its new copy, written beside it
};
SwapPaths swapPaths(const std::string& folder);

// The profile path as given on the command line: surrounding blanks removed.
std::string profileArgument(int argc, char** argv);

// The program with the profile path as its one argument, or none when empty.
std::vector<std::string> restartCommand(const SwapPaths& paths, const std::string& profile);

// A regular file (not a link) at path.
bool isRegularFile(const std::string& path);

// A process of this machine still runs the program file (found through
// /proc/<pid>/exe, the same file): it is then in use, as a running program
// cannot be deleted elsewhere. Processes we may not look at are not counted.
bool programRunning(const std::string& program);

// Renames the replacement over the program in one step (the program is never
// missing), giving it the run bit wherever it may be read. False with the
// reason in why when it could not be done.
bool replaceProgram(const SwapPaths& paths, std::string& why);

// The update is given up: its new program and its marker go, the program stays.
void abandonUpdate(const SwapPaths& paths);

} // namespace zep::restart
