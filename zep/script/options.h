#pragma once
// zepscript's command line: the profile, the options that override its [hote]
// keys, the password's source, and the one-shot commands.

#include "zep/script/scriptsession.h"

#include <chrono>
#include <optional>
#include <string>
#include <vector>

namespace zep::script {

struct Options {
    LoginSettings login;               // windows-1252
    std::vector<std::string> commands; // -e, in order (UTF-8)
    std::chrono::milliseconds timeout{30000};
    bool stopOnError = false;
    bool help = false;
    bool version = false;
};

struct ParsedOptions {
    std::optional<Options> options;
    std::string error; // French, for standard error, when the command line is wrong
};

// Reads the profile when one is named, then the options; the password comes
// from the descriptor of --password-fd (read to its first line end, then
// closed) or else from environmentPassword (ZEP_PASSWORD), never from argv.
ParsedOptions parseOptions(const std::vector<std::string>& args, const char* environmentPassword);

// What --help prints (UTF-8).
std::string usageText();

} // namespace zep::script
