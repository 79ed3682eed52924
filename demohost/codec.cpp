#include "demohost/codec.h"

#include <iconv.h>

#include <cstdio>
#include <cstring>

namespace demohost {

namespace {
constexpr char32_t kNoChar = 0xFFFF;
constexpr char32_t kReplacement = 0xFFFD;
} // namespace

std::optional<std::array<char32_t, 256>> singleByteTable(const char* iconvName)
{
    iconv_t cd = iconv_open("UTF-32BE", iconvName);
    if (cd == reinterpret_cast<iconv_t>(-1))
        return std::nullopt;
    std::array<char32_t, 256> table{};
    for (int b = 0; b < 256; ++b) {
        char in = char(b);
        unsigned char out[8] = {};
        char* ip = &in;
        char* op = reinterpret_cast<char*>(out);
        size_t il = 1, ol = sizeof out;
        iconv(cd, nullptr, nullptr, nullptr, nullptr);
        size_t r = iconv(cd, &ip, &il, &op, &ol);
        if (r == size_t(-1) || il != 0 || sizeof out - ol != 4)
            table[b] = kNoChar;
        else
            table[b] = (char32_t(out[0]) << 24) | (char32_t(out[1]) << 16) | (char32_t(out[2]) << 8) | out[3];
    }
    iconv_close(cd);
    return table;
}

std::optional<HostCodec> HostCodec::make(int ccsid, std::string* error)
{
    char name[16];
    std::snprintf(name, sizeof name, "IBM%03d", ccsid);
    auto table = singleByteTable(name);
    if (!table) {
        if (error)
            *error = "Code page hôte " + std::to_string(ccsid) + " inconnu";
        return std::nullopt;
    }
    HostCodec c;
    c.ccsid_ = ccsid;
    c.toUni_ = *table;
    for (int b = 255; b >= 0; --b)
        if (c.toUni_[b] != kNoChar)
            c.fromUni_[c.toUni_[b]] = uint8_t(b);
    auto q = c.fromUni_.find(U'?');
    if (q != c.fromUni_.end())
        c.question_ = q->second;
    return c;
}

void appendUtf8(std::string& out, char32_t c)
{
    if (c < 0x80) {
        out += char(c);
    } else if (c < 0x800) {
        out += char(0xC0 | (c >> 6));
        out += char(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += char(0xE0 | (c >> 12));
        out += char(0x80 | ((c >> 6) & 0x3F));
        out += char(0x80 | (c & 0x3F));
    } else {
        out += char(0xF0 | (c >> 18));
        out += char(0x80 | ((c >> 12) & 0x3F));
        out += char(0x80 | ((c >> 6) & 0x3F));
        out += char(0x80 | (c & 0x3F));
    }
}

char32_t nextUtf8(std::string_view s, std::size_t& pos)
{
    auto b = uint8_t(s[pos++]);
    if (b < 0x80)
        return b;
    int extra = b >= 0xF0 ? 3 : b >= 0xE0 ? 2 : b >= 0xC0 ? 1 : -1;
    if (extra < 0 || pos + extra > s.size())
        return kReplacement;
    char32_t c = b & (0x3F >> extra);
    for (int i = 0; i < extra; ++i) {
        auto n = uint8_t(s[pos]);
        if ((n & 0xC0) != 0x80)
            return kReplacement;
        c = (c << 6) | (n & 0x3F);
        ++pos;
    }
    return c;
}

std::size_t utf8Chars(std::string_view s)
{
    std::size_t n = 0;
    for (char c : s)
        if ((uint8_t(c) & 0xC0) != 0x80)
            ++n;
    return n;
}

std::string HostCodec::toUtf8(const uint8_t* data, std::size_t n) const
{
    std::string out;
    out.reserve(n);
    for (std::size_t i = 0; i < n; ++i) {
        char32_t c = toUni_[data[i]];
        appendUtf8(out, c == kNoChar ? kReplacement : c);
    }
    return out;
}

uint8_t HostCodec::hostByte(char32_t c) const
{
    auto it = fromUni_.find(c);
    return it == fromUni_.end() ? question_ : it->second;
}

std::vector<uint8_t> HostCodec::fromUtf8(std::string_view text) const
{
    std::vector<uint8_t> out;
    out.reserve(text.size());
    std::size_t pos = 0;
    while (pos < text.size())
        out.push_back(hostByte(nextUtf8(text, pos)));
    return out;
}

std::optional<std::array<uint8_t, 256>> HostCodec::tabhote(uint32_t pcCodePage) const
{
    std::string name = "CP" + std::to_string(pcCodePage);
    auto pc = singleByteTable(name.c_str());
    if (!pc)
        return std::nullopt;
    std::unordered_map<char32_t, uint8_t> pcOf;
    for (int b = 255; b >= 0; --b)
        if ((*pc)[b] != kNoChar)
            pcOf[(*pc)[b]] = uint8_t(b);
    std::array<uint8_t, 256> table{};
    std::array<bool, 256> hostDone{}, pcUsed{};
    for (int h = 0; h < 256; ++h) {
        if (toUni_[h] == kNoChar)
            continue;
        auto it = pcOf.find(toUni_[h]);
        if (it != pcOf.end() && !pcUsed[it->second]) {
            table[h] = it->second;
            hostDone[h] = pcUsed[it->second] = true;
        }
    }
    // What one side lacks pairs with what the other has left, in order.
    int p = 0;
    for (int h = 0; h < 256; ++h) {
        if (hostDone[h])
            continue;
        while (pcUsed[p])
            ++p;
        table[h] = uint8_t(p);
        pcUsed[p] = true;
    }
    return table;
}

} // namespace demohost
