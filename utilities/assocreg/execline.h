#pragma once
// A program path written for the Exec key of a desktop entry.

#include <optional>
#include <string>
#include <string_view>

namespace zep::assocreg {

// The path as the Exec key must hold it: double-quoted when it has a character the
// launchers treat specially (with \ " ` $ escaped inside the quotes), then backslashes
// doubled for the key file's own string escapes. A path without such characters stays
// bare, which also suits launchers that split Exec on blanks.
// Empty when launchers cannot start the path from an entry: not UTF-8, a control
// character, or a % (GIO looks for the program before turning %% into %, and finds none).
std::optional<std::string> execQuote(std::string_view path);

// True when text is well-formed UTF-8 (no overlong forms, surrogates or values past U+10FFFF).
bool isUtf8(std::string_view text);

} // namespace zep::assocreg
