#pragma once
// The screen as a script reads it: rows of text, a range of cells, the fields,
// all of it as plain text or as one line of JSON. Texts are UTF-8; characters
// that are not shown (attributes, nulls, hidden fields) read as blanks.

#include "zep/core/terminal/terminal.h"

#include <optional>
#include <string>
#include <string_view>

namespace zep::script {

// The keyboard as a script sees it: ready for input, held by the host, or
// stopped by an error on the error line until Reset.
enum class Keyboard : uint8_t { Unlocked, Locked, Error };
const char* keyboardName(Keyboard k);

// length cells from (row, col), walking past the last column to the next row and
// stopping at the end of the screen.
std::string cellsText(const core::Terminal& t, int row, int col, int length);
std::string rowText(const core::Terminal& t, int row);

// Fields are numbered from 1 in the order of the format table, as `screen json` lists them.
const core::FieldRecord* fieldByNumber(const core::Terminal& t, int number);
// The field whose cells hold (row, col).
std::optional<int> fieldNumberAt(const core::Terminal& t, int row, int col);
// A field that takes no typing: output only, bypass, or a selection choice.
bool isProtected(const core::FieldRecord& f);

// {"size":..,"cursor":..,"keyboard":..,"rows":[..],"fields":[..]} on one line.
std::string screenJson(const core::Terminal& t, Keyboard keyboard);

// A JSON string literal; control characters escaped.
std::string jsonString(std::string_view utf8);

} // namespace zep::script
