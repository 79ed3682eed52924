#include "demohost/hostcode.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace demohost {

namespace {
// Plain "[-+]digits[.digits]"; false for anything else.
bool splitPlain(std::string_view t, bool& neg, std::string& intPart, std::string& fracPart)
{
    std::size_t i = 0;
    neg = false;
    if (i < t.size() && (t[i] == '-' || t[i] == '+'))
        neg = t[i++] == '-';
    bool dot = false, any = false;
    for (; i < t.size(); ++i) {
        char c = t[i];
        if (c >= '0' && c <= '9') {
            (dot ? fracPart : intPart) += c;
            any = true;
        } else if ((c == '.' || c == ',') && !dot) {
            dot = true;
        } else {
            return false;
        }
    }
    return any;
}

std::string trimBlanks(std::string_view t)
{
    std::size_t b = t.find_first_not_of(' ');
    if (b == std::string_view::npos)
        return {};
    std::size_t e = t.find_last_not_of(' ');
    return std::string(t.substr(b, e - b + 1));
}
} // namespace

bool scaleDecimal(std::string_view text, int p, int s, Scaled& out)
{
    if (p < 1 || p > 63 || s < 0 || s > p)
        return false;
    std::string t = trimBlanks(text);
    bool neg;
    std::string ip, fp;
    if (!splitPlain(t, neg, ip, fp)) {
        // Exponent forms as SQLite prints large reals.
        char* end = nullptr;
        double d = std::strtod(t.c_str(), &end);
        if (t.empty() || *end != '\0' || !std::isfinite(d))
            return false;
        char buf[400];
        std::snprintf(buf, sizeof buf, "%.*f", s, d);
        ip.clear();
        fp.clear();
        if (!splitPlain(buf, neg, ip, fp))
            return false;
    }
    bool roundUp = fp.size() > std::size_t(s) && fp[s] >= '5';
    fp.resize(s, '0');
    std::string digits = ip + fp;
    if (roundUp) {
        int i = int(digits.size()) - 1;
        for (; i >= 0 && digits[i] == '9'; --i)
            digits[i] = '0';
        if (i >= 0)
            ++digits[i];
        else
            digits.insert(digits.begin(), '1');
    }
    std::size_t first = digits.find_first_not_of('0');
    if (first == std::string::npos)
        digits = std::string(p, '0');
    else if (digits.size() - first > std::size_t(p))
        return false;
    else
        digits = std::string(p - (digits.size() - first), '0') + digits.substr(first);
    out.negative = neg && first != std::string::npos;
    out.digits = digits;
    return true;
}

std::vector<uint8_t> packDecimal(const Scaled& v, int p)
{
    // Half-bytes: optional filler, the p digits, the sign.
    std::vector<uint8_t> nibbles;
    if (p % 2 == 0)
        nibbles.push_back(0);
    for (char c : v.digits)
        nibbles.push_back(uint8_t(c - '0'));
    nibbles.push_back(v.negative ? kSignMinus : kSignPlus);
    std::vector<uint8_t> out(nibbles.size() / 2);
    for (std::size_t i = 0; i < out.size(); ++i)
        out[i] = uint8_t((nibbles[2 * i] << 4) | nibbles[2 * i + 1]);
    return out;
}

std::vector<uint8_t> zoneDecimal(const Scaled& v, int p)
{
    std::vector<uint8_t> out(p);
    for (int i = 0; i < p; ++i)
        out[i] = uint8_t(kZone | (v.digits[i] - '0'));
    if (v.negative)
        out[p - 1] = uint8_t((kSignMinus << 4) | (out[p - 1] & 0x0F));
    return out;
}

bool binary16(int64_t v, uint8_t out[2])
{
    if (v < -32768 || v > 65535)
        return false;
    auto u = uint16_t(v);
    out[0] = uint8_t(u >> 8);
    out[1] = uint8_t(u);
    return true;
}

bool binary32(int64_t v, uint8_t out[4])
{
    if (v < INT32_MIN || v > int64_t(UINT32_MAX))
        return false;
    auto u = uint32_t(v);
    out[0] = uint8_t(u >> 24);
    out[1] = uint8_t(u >> 16);
    out[2] = uint8_t(u >> 8);
    out[3] = uint8_t(u);
    return true;
}

std::vector<uint8_t> fixedChars(const std::vector<uint8_t>& text, std::size_t n)
{
    std::vector<uint8_t> out(text.begin(), text.begin() + std::min(n, text.size()));
    out.resize(n, kHostBlank);
    return out;
}

std::vector<uint8_t> varChars(const std::vector<uint8_t>& text, std::size_t maxLength)
{
    std::size_t used = std::min(maxLength, text.size());
    std::vector<uint8_t> out(2 + maxLength, kHostBlank);
    out[0] = uint8_t(used >> 8);
    out[1] = uint8_t(used);
    std::copy_n(text.begin(), used, out.begin() + 2);
    return out;
}

} // namespace demohost
