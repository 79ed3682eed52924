#pragma once
// Starting other programs: the Linux forms of the shell's "open" and of the
// command interpreter.

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace zep {

// Splits a parameter text as a POSIX shell would split words: blanks separate,
// single and double quotes group, a backslash escapes the next character
// (outside single quotes). No expansion of any kind.
std::vector<std::string> splitCommandLine(std::string_view text);

// Starts argv[0] (looked up on the PATH) without waiting. False when it could not start.
bool startDetached(const std::vector<std::string>& argv);
// Runs argv[0] and waits; returns its exit status, or -1 when it could not start
// or did not end normally.
int runAndWait(const std::vector<std::string>& argv);
// Runs text through /bin/sh -c and waits; same result as runAndWait.
int runShellCommand(const std::string& text);
// Runs text through /bin/sh -c and waits, asking abandon() every few milliseconds:
// once it holds, the command goes on alone (reaped when it ends) and -1 is returned.
int runShellCommandUntil(const std::string& text, const std::function<bool()>& abandon);
// Opens a document, URL or mail link with the desktop's handler (xdg-open).
bool openWithDesktop(const std::string& target);
// The shell's "open" of one target without parameters: a web or mail address or a
// document through the desktop, a program (a path with its run bit, or a name
// found on the PATH) started as it is. False when nothing could be started.
bool shellOpen(const std::string& target);
// First of the names found as an executable on the PATH, or empty.
std::string findOnPath(const std::vector<std::string>& names);

} // namespace zep
