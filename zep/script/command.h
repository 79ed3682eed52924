#pragma once
// One line of a script: the command it names and its arguments. Pure: the
// parser only reads the line; what a command does is the session's business.

#include "zep/script/keys.h"

#include <chrono>
#include <optional>
#include <string>
#include <string_view>

namespace zep::script {

enum class Verb : uint8_t {
    Connect,
    WaitScreen,
    WaitText,
    WaitField,
    Cursor,
    Type,
    FieldNumber, // field N "text"
    FieldAt,     // field ROW COL "text"
    Key,
    Screen,
    ScreenJson,
    Text,
    Status,
    TraceOn,
    TraceOff,
    Disconnect,
    Quit,
};

struct Command {
    Verb verb = Verb::Quit;
    std::string text;  // typed text, awaited text or trace file (UTF-8 as written)
    int row = 0;       // cursor, field at, text; the number of `field N`
    int col = 0;
    int length = 0;    // text ROW COL LEN
    KeyPress key;      // key NAME
    std::optional<std::chrono::milliseconds> timeout;
};

// Lines longer than this are refused whole.
inline constexpr std::size_t kMaxLine = 64 * 1024;
// Waits longer than a day are refused.
inline constexpr std::chrono::seconds kMaxTimeout{24 * 3600};

struct Parsed {
    std::optional<Command> command; // none for a blank line or a comment, or on error
    std::string error;              // French; not empty when the line is not a command
};

// Words are separated by blanks; a text is a single word or a double-quoted
// string in which \" and \\ stand for " and \. A '#' outside quotes starts a
// comment. Command and key names are matched without case.
Parsed parseCommand(std::string_view line);

} // namespace zep::script
