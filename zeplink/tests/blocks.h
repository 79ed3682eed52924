#pragma once
// Builders of host blocks for the extraction tests: column descriptions and
// row blocks as the host sends them, and an EBCDIC table for their text.

#include "zeplink/decode.h"

#include "hostlink/frames.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace zeplinktest {

using Bytes = std::vector<uint8_t>;

// Host-to-PC table: a permutation that maps the EBCDIC letters, digits,
// blank and a few signs to windows-1252.
inline std::array<uint8_t, 256> ebcdicTable()
{
    std::array<uint8_t, 256> t{};
    for (int i = 0; i < 256; ++i)
        t[i] = uint8_t(i);
    auto map = [&](int host, int pc) {
        int j = 0;
        while (t[j] != pc)
            ++j;
        std::swap(t[host], t[j]);
    };
    const char* letters = "ABCDEFGHIJKLMNOPQRSTUVWXYZ";
    const int hostLetter[26] = {0xC1, 0xC2, 0xC3, 0xC4, 0xC5, 0xC6, 0xC7, 0xC8, 0xC9, 0xD1, 0xD2, 0xD3, 0xD4,
                                0xD5, 0xD6, 0xD7, 0xD8, 0xD9, 0xE2, 0xE3, 0xE4, 0xE5, 0xE6, 0xE7, 0xE8, 0xE9};
    for (int i = 0; i < 26; ++i) {
        map(hostLetter[i], letters[i]);
        map(hostLetter[i] - 0x40, letters[i] + 32);
    }
    for (int i = 0; i < 10; ++i)
        map(0xF0 + i, '0' + i);
    map(0x40, ' ');
    map(0x7F, '"');
    map(0x6B, ',');
    map(0x4B, '.');
    map(0x61, '/');
    map(0x6D, '_');
    map(0x60, '-');
    map(0xC0, 0xE9); // é
    return t;
}

inline std::array<uint8_t, 256> inverse(const std::array<uint8_t, 256>& t)
{
    std::array<uint8_t, 256> inv{};
    for (int i = 0; i < 256; ++i)
        inv[t[i]] = uint8_t(i);
    return inv;
}

// PC text to host bytes.
inline Bytes toHost(const std::string& text)
{
    static const auto pc = inverse(ebcdicTable());
    Bytes b;
    for (char c : text)
        b.push_back(pc[uint8_t(c)]);
    return b;
}

struct ColumnSpec {
    uint8_t type;
    uint16_t length;
    uint16_t digits;
    uint16_t decimals;
    std::string name;
};

inline Bytes descriptionBlock(const std::vector<ColumnSpec>& cols, uint32_t announced = ~0u)
{
    Bytes b(8, 0);
    hostlink::putBE32(b.data() + 4, announced == ~0u ? uint32_t(cols.size()) : announced);
    for (const ColumnSpec& c : cols) {
        uint8_t d[zeplink::kDescriptorSize];
        d[0] = c.type;
        hostlink::putBE16(d + 1, c.length);
        hostlink::putBE16(d + 3, c.digits);
        hostlink::putBE16(d + 5, c.decimals);
        std::string name = c.name;
        name.resize(zeplink::kColumnNameSize, ' ');
        Bytes host = toHost(name);
        std::copy(host.begin(), host.end(), d + 7);
        b.insert(b.end(), d, d + sizeof d);
    }
    return b;
}

inline Bytes rowBlock(const std::vector<Bytes>& rows, uint32_t announced = ~0u)
{
    Bytes b(8, 0);
    hostlink::putBE32(b.data(), announced == ~0u ? uint32_t(rows.size()) : announced);
    for (const Bytes& r : rows)
        b.insert(b.end(), r.begin(), r.end());
    return b;
}

inline Bytes concat(std::initializer_list<Bytes> parts)
{
    Bytes b;
    for (const Bytes& p : parts)
        b.insert(b.end(), p.begin(), p.end());
    return b;
}

// The text of a row block built value by value from the decoders: the
// output types as the host's user sees them, to check the row formatter.
inline std::string referenceText(char type, const std::vector<zeplink::Column>& cols, const Bytes& block,
                                 const uint8_t* tabhote, char separator)
{
    using namespace zeplink;
    std::size_t rowLength = 0;
    for (const Column& c : cols)
        rowLength += c.length;
    if (block.size() < kRowBlockHead || rowLength == 0)
        return {};
    std::size_t n = std::min<std::size_t>(hostlink::getBE32(block.data()), (block.size() - kRowBlockHead) / rowLength);
    const bool fixed = type == kOutText || type == kOutDirect;
    std::string text;
    std::vector<char> area(kValueArea);
    const uint8_t* p = block.data() + kRowBlockHead;
    for (std::size_t r = 0; r < n; ++r) {
        for (std::size_t i = 0; i < cols.size(); ++i) {
            std::string v(area.data(), decodeValue(cols[i], p, tabhote, separator, area.data()));
            p += cols[i].length;
            if (fixed) {
                text += v;
                continue;
            }
            v.erase(0, std::min(v.find_first_not_of(' '), v.size()));
            v.erase(v.find_last_not_of(' ') + 1);
            if (i > 0)
                text += type == kOutCsv ? ',' : '\t';
            if (type == kOutCsv) {
                text += '"';
                for (char ch : v)
                    text += ch == '"' ? std::string(2, '"') : std::string(1, ch);
                text += '"';
            } else {
                text += v;
            }
        }
        if (type != kOutDirect)
            text += "\r\n";
    }
    return text;
}

} // namespace zeplinktest
