#pragma once
// What a script types: its text in the PC code page the terminal works in, and
// why a field would refuse a character, said before the terminal drops it.

#include "zep/core/terminal/terminal.h"

#include <optional>
#include <string>
#include <string_view>

namespace zep::script {

// UTF-8 text to windows-1252 in pc; the French reason when a character has no
// place there (or is a control character, or the text is not UTF-8).
std::optional<std::string> toHostableText(std::string_view utf8, std::string& pc);

// Why the character typed at the cursor would be dropped, if it would: outside
// an input field, a selection choice, the field's rules, a full field in insert mode.
std::optional<std::string> typingRefusal(core::Terminal& t, uint8_t pc);

} // namespace zep::script
