#include "zep/core/graphics/objecttext.h"

#include "common/text.h"
#include "hostlink/protocol.h"

namespace zep::core {

namespace {

constexpr char kLessThan = '<';
constexpr char kSafeLessThan = '\x8B'; // "‹", windows-1252
constexpr std::string_view kMailto = "mailto:";
constexpr std::string_view kLineBreak = "%0D%0A";

// Calls take(offset) for each cell of the walk, at most length of them.
template <class Take> void walk(const Screen& s, int row, int col, int length, Take take)
{
    Cell c{row, col};
    for (int k = 0; k < length; ++k, c = s.stepForward(c)) {
        int off = s.offset(c.row, c.col);
        if (off < 0)
            return;
        take(off);
    }
}

} // namespace

std::string screenValue(const Screen& s, int row, int col, int length)
{
    std::string text;
    walk(s, row, col, length, [&](int off) {
        uint8_t pc = s.displayBuffer[std::size_t(off)];
        text += pc == kNullCell ? char(kPcBlank) : char(pc);
    });
    return std::string(trim(text));
}

std::vector<uint8_t> requestText(const Screen& s, int row, int col, int length)
{
    std::vector<uint8_t> bytes;
    walk(s, row, col, length, [&](int off) {
        uint8_t b = s.hostBuffer[std::size_t(off)];
        bytes.push_back(b == kNullCell ? kHostBlank : b);
    });
    return bytes;
}

std::string documentValue(std::string value)
{
    for (char& c : value)
        if (c == kLessThan)
            c = kSafeLessThan;
    return value;
}

std::string mailTarget(const std::vector<std::pair<std::string, std::string>>& items)
{
    std::string text(kMailto);
    std::string current(hostlink::kMailTo);
    for (const auto& [name, value] : items) {
        if (name != current) {
            if (text.back() == ',')
                text.pop_back();
            if (current == hostlink::kMailTo && text == kMailto)
                return {};
            text += current == hostlink::kMailTo ? '?' : '&';
            text += name + "=";
            current = name;
        }
        if (current == hostlink::kMailTo && value.empty())
            continue;
        text += value;
        if (current == hostlink::kMailBody)
            text += kLineBreak;
        else
            text += ',';
    }
    if (text.back() == ',')
        text.pop_back();
    return text == kMailto ? std::string() : text;
}

std::string wordLine(std::string_view variable, std::string_view value)
{
    return std::string(trimRight(variable)) + "||" + documentValue(std::string(value));
}

std::string chartLine(std::string_view name1, std::string_view label, std::string_view name2,
                      std::string_view value)
{
    std::string n1(trimRight(name1)), n2(trimRight(name2));
    return "<Data><" + n1 + ">" + documentValue(std::string(label)) + "</" + n1 + "><" + n2 + ">"
           + documentValue(std::string(value)) + "</" + n2 + "></Data>";
}

std::string excelColumnName(std::string_view raw)
{
    std::string name = upperCp1252(trimRight(raw));
    if (name == "LABEL")
        return "Label";
    if (name == "VALUE")
        return "Value";
    return name;
}

std::string excelLine(const std::vector<std::pair<std::string, std::string>>& cells)
{
    std::string line = "<Data>";
    for (const auto& [name, text] : cells)
        line += "<" + name + ">" + documentValue(text) + "</" + name + ">";
    return line + "</Data>";
}

} // namespace zep::core
