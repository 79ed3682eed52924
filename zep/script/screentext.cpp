#include "zep/script/screentext.h"

#include "common/text.h"

#include <cstdio>

namespace zep::script {

namespace {

// A PC character of the screen, or a blank for what a text line cannot hold.
uint8_t printable(uint8_t pc)
{
    char32_t u = cp1252ToUnicode(pc);
    return (u < 0x20 || (u >= 0x7F && u <= 0x9F)) ? uint8_t(' ') : pc;
}

std::string cellText(const core::Terminal& t, core::Cell c, int length)
{
    const core::Screen& s = t.screen;
    std::string pc;
    for (int k = 0; k < length && c.row <= s.rows(); ++k) {
        pc += char(printable(t.shownChar(c.row, c.col)));
        if (++c.col > s.cols()) {
            c.col = 1;
            ++c.row;
        }
    }
    return cp1252ToUtf8(pc);
}

// The attribute in front of the field, as the screen holds it.
uint8_t fieldAttribute(const core::Screen& s, const core::FieldRecord& f)
{
    int off = s.offset(f.row, f.col);
    if (off > 0 && core::isAttribute(s.hostBuffer[std::size_t(off - 1)]))
        return s.hostBuffer[std::size_t(off - 1)];
    return f.attribute;
}

const char* colourName(uint8_t attr)
{
    bool bright = (attr & 0x02) != 0;
    switch (attr & 0x18) {
    case 0x00: return bright ? "white" : "green";
    case 0x08: return "red";
    case 0x10: return bright ? "yellow" : "turquoise";
    default: return bright ? "blue" : "pink";
    }
}

const char* shiftName(uint8_t code)
{
    static constexpr const char* kNames[] = {"alpha",       "alpha-only",  "numeric-shift", "numeric-only",
                                             "katakana",    "digits-only", "io",            "signed-numeric"};
    return kNames[code & core::kFfw1ShiftMask];
}

const char* boolean(bool b) { return b ? "true" : "false"; }

std::string fieldJson(const core::Terminal& t, const core::FieldRecord& f, int number)
{
    const core::Screen& s = t.screen;
    uint8_t attr = fieldAttribute(s, f);
    bool hidden = core::isNonDisplay(attr);
    char hex[8];
    std::snprintf(hex, sizeof hex, "0x%02X", attr);
    std::string j = "{\"number\":" + std::to_string(number) + ",\"row\":" + std::to_string(f.row)
        + ",\"col\":" + std::to_string(f.col) + ",\"length\":" + std::to_string(f.length) + ",\"attribute\":\""
        + hex + "\",\"colour\":\"" + (hidden ? "none" : colourName(attr)) + "\",\"reverse\":"
        + boolean(!hidden && (attr & 0x01)) + ",\"underline\":" + boolean(!hidden && (attr & 0x04))
        + ",\"hidden\":" + boolean(hidden) + ",\"protected\":" + boolean(isProtected(f))
        + ",\"selection\":" + boolean(f.isSelection) + ",\"modified\":" + boolean(f.modified);
    if (f.isInput)
        j += std::string(",\"shift\":\"") + shiftName(f.shiftCode()) + "\",\"mandatory-exit\":"
            + boolean(f.ffw2 & core::kFfw2FieldExitRequired) + ",\"auto-enter\":" + boolean(f.ffw2 & core::kFfw2AutoEnter);
    std::string content;
    for (int k = 0; k < f.length; ++k) {
        core::Cell c = s.fieldCell(f, k);
        if (c.row > s.rows())
            break;
        content += char(printable(t.shownChar(c.row, c.col)));
    }
    return j + ",\"content\":" + jsonString(cp1252ToUtf8(content)) + "}";
}

} // namespace

const char* keyboardName(Keyboard k)
{
    switch (k) {
    case Keyboard::Unlocked: return "unlocked";
    case Keyboard::Locked: return "locked";
    case Keyboard::Error: return "error";
    }
    return "";
}

std::string cellsText(const core::Terminal& t, int row, int col, int length) { return cellText(t, {row, col}, length); }

std::string rowText(const core::Terminal& t, int row) { return cellText(t, {row, 1}, t.screen.cols()); }

const core::FieldRecord* fieldByNumber(const core::Terminal& t, int number)
{
    auto fields = t.screen.fields();
    if (number < 1 || std::size_t(number) > fields.size())
        return nullptr;
    return &fields[std::size_t(number - 1)];
}

std::optional<int> fieldNumberAt(const core::Terminal& t, int row, int col)
{
    const core::Screen& s = t.screen;
    auto fields = s.fields();
    for (std::size_t i = 0; i < fields.size(); ++i)
        for (int k = 0; k < fields[i].length; ++k) {
            core::Cell c = s.fieldCell(fields[i], k);
            if (c.row > s.rows())
                break;
            if (c.row == row && c.col == col)
                return int(i + 1);
        }
    return std::nullopt;
}

bool isProtected(const core::FieldRecord& f) { return !f.isInput || f.bypass() || f.isSelection; }

std::string screenJson(const core::Terminal& t, Keyboard keyboard)
{
    const core::Screen& s = t.screen;
    std::string j = "{\"size\":{\"rows\":" + std::to_string(s.rows()) + ",\"cols\":" + std::to_string(s.cols())
        + "},\"cursor\":{\"row\":" + std::to_string(s.state.cursorRow) + ",\"col\":"
        + std::to_string(s.state.cursorCol) + "},\"keyboard\":\"" + keyboardName(keyboard) + "\",\"rows\":[";
    for (int r = 1; r <= s.rows(); ++r) {
        if (r > 1)
            j += ',';
        j += jsonString(rowText(t, r));
    }
    j += "],\"fields\":[";
    int number = 0;
    for (const core::FieldRecord& f : s.fields()) {
        if (number > 0)
            j += ',';
        j += fieldJson(t, f, ++number);
    }
    return j + "]}";
}

std::string jsonString(std::string_view utf8)
{
    std::string out = "\"";
    for (unsigned char c : utf8) {
        switch (c) {
        case '"': out += "\\\""; break;
        case '\\': out += "\\\\"; break;
        default:
            if (c < 0x20 || c == 0x7F) {
                char esc[8];
                std::snprintf(esc, sizeof esc, "\\u%04X", c);
                out += esc;
            } else {
                out += char(c);
            }
        }
    }
    return out + "\"";
}

} // namespace zep::script
