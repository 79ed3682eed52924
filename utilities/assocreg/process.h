#pragma once
// Running a desktop tool and keeping what it said.

#include <string>
#include <vector>

namespace zep::assocreg {

struct Captured {
    int status = -1;      // exit status; -1 when it could not start or did not end normally
    std::string output;   // standard output and error together, cut to a few kilobytes
};

// Runs argv[0] (looked up on the PATH) with standard input from /dev/null and waits.
Captured runCaptured(const std::vector<std::string>& argv);

} // namespace zep::assocreg
