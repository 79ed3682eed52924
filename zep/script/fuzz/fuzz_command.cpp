// Any bytes as a script line: the parser, the key names and the text a command
// would type must take them without fault.

#include "zep/script/command.h"
#include "zep/script/typing.h"

#include <cstdint>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::string_view line(reinterpret_cast<const char*>(data), size);
    zep::script::Parsed p = zep::script::parseCommand(line);
    if (p.command && !p.error.empty())
        std::abort(); // a command and an error at once
    if (!p.command && p.error.empty() && line.find_first_not_of(" \t\r") != std::string_view::npos
        && line[line.find_first_not_of(" \t\r")] != '#')
        std::abort(); // words that are neither a command nor refused
    std::string pc;
    if (p.command)
        zep::script::toHostableText(p.command->text, pc);
    zep::script::keyFromName(line);
    return 0;
}
