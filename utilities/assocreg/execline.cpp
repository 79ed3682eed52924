#include "execline.h"

namespace zep::assocreg {

namespace {

// Characters that make an Exec argument need quotes.
constexpr std::string_view kReserved = " \t\n\"'\\><~|&;$*?#()`";
// Characters escaped with a backslash inside a quoted Exec argument.
constexpr std::string_view kEscapedInQuotes = "\"`$\\";

} // namespace

bool isUtf8(std::string_view text)
{
    std::size_t i = 0;
    while (i < text.size()) {
        unsigned char c = static_cast<unsigned char>(text[i]);
        std::size_t extra;
        char32_t cp;
        if (c < 0x80) {
            ++i;
            continue;
        } else if (c >= 0xC2 && c <= 0xDF) {
            extra = 1;
            cp = c & 0x1F;
        } else if (c >= 0xE0 && c <= 0xEF) {
            extra = 2;
            cp = c & 0x0F;
        } else if (c >= 0xF0 && c <= 0xF4) {
            extra = 3;
            cp = c & 0x07;
        } else {
            return false;
        }
        if (text.size() - i <= extra)
            return false;
        for (std::size_t k = 1; k <= extra; ++k) {
            unsigned char cc = static_cast<unsigned char>(text[i + k]);
            if ((cc & 0xC0) != 0x80)
                return false;
            cp = (cp << 6) | (cc & 0x3F);
        }
        if ((extra == 2 && (cp < 0x800 || (cp >= 0xD800 && cp <= 0xDFFF)))
            || (extra == 3 && (cp < 0x10000 || cp > 0x10FFFF)))
            return false;
        i += extra + 1;
    }
    return true;
}

std::optional<std::string> execQuote(std::string_view path)
{
    if (path.empty() || !isUtf8(path))
        return std::nullopt;
    for (char c : path) {
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F || c == '%')
            return std::nullopt;
    }

    const bool quote = path.find_first_of(kReserved) != std::string_view::npos;
    std::string arg;
    if (quote)
        arg.push_back('"');
    for (char c : path) {
        if (quote && kEscapedInQuotes.find(c) != std::string_view::npos)
            arg.push_back('\\');
        arg.push_back(c);
    }
    if (quote)
        arg.push_back('"');

    // Key-file level: the value is a string, where a backslash starts an escape.
    std::string value;
    for (char c : arg) {
        if (c == '\\')
            value.push_back('\\');
        value.push_back(c);
    }
    return value;
}

} // namespace zep::assocreg
