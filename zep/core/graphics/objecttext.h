#pragma once
// Texts the graphical objects take from the screen: screen values, the request
// texts sent to the host, the mail target and the data lines of the documents.
// PC texts are windows-1252.

#include "zep/core/terminal/screen.h"

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace zep::core {

// The PC text of displayBuffer from (row, col), length cells, continuing past
// lastCol at firstCol of the next row and stopping at the screen's end; trimmed of
// blanks on both sides. A null cell reads as a blank.
std::string screenValue(const Screen& s, int row, int col, int length);
// The host bytes of hostBuffer read the same way, nulls sent as host blanks.
std::vector<uint8_t> requestText(const Screen& s, int row, int col, int length);

// A screen value as it goes into a document: the reader of the documents replaces
// no references, so only "<" must not reach it; it becomes "‹" (0x8B).
std::string documentValue(std::string value);

// The mailto: target of (name, value) items, names upper-cased: MAILTO values
// joined by ",", then "?NAME=" and "&NAME=" parts whose values are joined by ","
// (BODY values each end with "%0D%0A"). Empty when there is no address. An empty
// MAILTO value adds no address.
std::string mailTarget(const std::vector<std::pair<std::string, std::string>>& items);

// Data lines.
std::string wordLine(std::string_view variable, std::string_view value);
std::string chartLine(std::string_view name1, std::string_view label, std::string_view name2,
                      std::string_view value);
// EXC column name: trailing blanks removed, upper-cased; LABEL and VALUE become
// Label and Value.
std::string excelColumnName(std::string_view raw);
// One <Data> row of (column name, text) cells.
std::string excelLine(const std::vector<std::pair<std::string, std::string>>& cells);

} // namespace zep::core
