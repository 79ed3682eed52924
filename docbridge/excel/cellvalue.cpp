#include "docbridge/excel/cellvalue.h"

#include "common/text.h"

#include <charconv>
#include <limits>
#include <string>

namespace zep::excel {

namespace {

constexpr int kMaxSignificantDigits = 15; // what a double keeps exactly

bool isDigit(char c) { return c >= '0' && c <= '9'; }

} // namespace

std::optional<int> wholeNumber(std::string_view text)
{
    text = trim(text);
    bool negative = false;
    if (!text.empty() && (text.front() == '-' || text.front() == '+')) {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    if (text.empty())
        return std::nullopt;
    long long v = 0;
    for (char c : text) {
        if (!isDigit(c))
            return std::nullopt;
        v = v * 10 + (c - '0');
        if (v > static_cast<long long>(std::numeric_limits<int>::max()) + 1)
            return std::nullopt;
    }
    if (negative)
        v = -v;
    if (v < std::numeric_limits<int>::min() || v > std::numeric_limits<int>::max())
        return std::nullopt;
    return static_cast<int>(v);
}

std::optional<double> cellNumber(std::string_view text, char decimalSeparator)
{
    text = trim(text);
    bool negative = false;
    if (!text.empty() && (text.front() == '-' || text.front() == '+')) {
        negative = text.front() == '-';
        text.remove_prefix(1);
    } else if (!text.empty() && text.back() == '-') {
        negative = true;
        text.remove_suffix(1);
    }
    size_t sep = text.find(decimalSeparator);
    std::string_view whole = text.substr(0, sep);
    std::string_view fraction = sep == std::string_view::npos ? std::string_view() : text.substr(sep + 1);
    if (whole.empty() || (sep != std::string_view::npos && fraction.empty()))
        return std::nullopt;
    if (whole.size() > 1 && whole.front() == '0')
        return std::nullopt;
    if (whole.size() + fraction.size() > kMaxSignificantDigits)
        return std::nullopt;
    for (char c : whole)
        if (!isDigit(c))
            return std::nullopt;
    for (char c : fraction)
        if (!isDigit(c))
            return std::nullopt;
    std::string plain(whole);
    if (!fraction.empty()) {
        plain += '.';
        plain.append(fraction);
    }
    double v = 0;
    auto [end, ec] = std::from_chars(plain.data(), plain.data() + plain.size(), v);
    if (ec != std::errc() || end != plain.data() + plain.size())
        return std::nullopt;
    return negative && v != 0 ? -v : v;
}

} // namespace zep::excel
