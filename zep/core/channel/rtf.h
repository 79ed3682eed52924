#pragma once
// Rich text as a note holds it, and its RTF form: font and colour tables, bold,
// italic, underline, strike-out, size, colour, paragraph alignment, tabs and line
// breaks. The reader takes what a rich-edit control writes and skips what a note
// cannot hold; the writer's output is plain ASCII (windows-1252 through \'hh,
// other characters through \uN), so it survives the host's code-page tables.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zep::core {

enum class Alignment { Left, Right, Center, Justify };

struct Rgb {
    uint8_t r = 0, g = 0, b = 0;
    bool operator==(const Rgb&) const = default;
};

struct CharFormat {
    std::string font;          // family name; empty: the reader's default
    int halfPoints = 0;        // size in half-points; 0: the reader's default
    bool bold = false;
    bool italic = false;
    bool underline = false;
    bool strike = false;
    std::optional<Rgb> colour; // none: the automatic colour
    bool operator==(const CharFormat&) const = default;
};

// Text in UTF-8: '\t' is a tab, U+2028 a line break inside the paragraph.
struct TextRun {
    CharFormat format;
    std::string text;
    bool operator==(const TextRun&) const = default;
};

struct Paragraph {
    Alignment alignment = Alignment::Left;
    std::vector<TextRun> runs;
    bool operator==(const Paragraph&) const = default;
};

struct RichText {
    std::vector<Paragraph> paragraphs;
    // Paragraphs joined with '\n', line breaks as '\n' too.
    std::string plainText() const;
    bool operator==(const RichText&) const = default;
};

// U+2028 in UTF-8.
inline constexpr std::string_view kLineBreak = "\xE2\x80\xA8";

// Never fails: malformed input gives what could be made of it. Text that does
// not start with "{\rtf" is taken as plain windows-1252 text, one paragraph a line.
RichText readRtf(std::string_view rtf);
// A complete RTF document (ASCII only).
std::string writeRtf(const RichText& text);

} // namespace zep::core
