#pragma once
// What the command line asks for.

#include <string>
#include <vector>

namespace zepxfer {

enum class Mode {
    Choice,      // no argument: the choice dialogs
    OpenConfig,  // one configuration file: its dialog
    Batch,       // "/B" and a configuration file
    End,         // "/B" alone, or arguments that mean nothing: end at once
    Version,     // "--version": print it and end
};

struct CommandLine {
    Mode mode = Mode::End;
    std::string config;   // the argument as given
};

// args without the program's own name.
CommandLine parseCommandLine(const std::vector<std::string>& args);

} // namespace zepxfer
