#pragma once
// The installation script: its header lines and its instructions, as text lines of
// the script file (windows-1252).

#include <string>
#include <string_view>
#include <vector>

namespace setup {

inline constexpr std::size_t kMaxScriptLine = 1000;

struct Script {
    bool sst = false;                  // first line "strsst": ask for the SST profile
    std::string caption;               // window caption
    std::string library;               // first text of the library field
    std::vector<std::string> lines;    // the instructions, trimmed
};

// Cuts text into lines (LF or CR LF), each cut at kMaxScriptLine characters and
// trimmed, and takes the header lines off.
Script readScript(std::string_view text);

// One instruction: the upper-cased text up to the first blank, and what follows it.
struct Instruction {
    std::string keyword;
    std::string argument;
};
Instruction splitInstruction(std::string_view line);
bool isComment(std::string_view line);

} // namespace setup
