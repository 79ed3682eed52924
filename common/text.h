#pragma once
// Small text helpers over byte strings (PC text is windows-1252 bytes).

#include <string>
#include <string_view>

namespace zep {

std::string_view trim(std::string_view s);
std::string_view trimRight(std::string_view s);
// ASCII case folding only, as the profile calls compare names.
bool equalsNoCase(std::string_view a, std::string_view b);
// Lower-cases ASCII letters only (names and keywords of files and documents).
std::string lowerAscii(std::string_view s);
// Upper-cases ASCII and the windows-1252 accented letters.
std::string upperCp1252(std::string_view s);

// windows-1252 <-> Unicode. Bytes 0x81, 0x8D, 0x8F, 0x90 and 0x9D map to the
// C1 control of the same value, as the system's code-page tables do.
char32_t cp1252ToUnicode(unsigned char b);
std::string cp1252ToUtf8(std::string_view s);
// A character windows-1252 lacks becomes '?'; invalid UTF-8 bytes too.
std::string utf8ToCp1252(std::string_view s);

// A code point as UTF-8 (U+FFFD for a surrogate or one past U+10FFFF).
void appendUtf8(std::string& out, char32_t u);
// The code point of s at i, i moved past it; U+FFFD for an invalid sequence.
// i < s.size().
char32_t nextUtf8(std::string_view s, std::size_t& i);

} // namespace zep
