#include "attrtable.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

namespace zep::ui {

namespace {

constexpr uint32_t kGreen = 0x00FF00;
constexpr uint32_t kWhite = 0xFFFFFF;
constexpr uint32_t kRed = 0x0000FF;
constexpr uint32_t kTurquoise = 0xFFFF00;
constexpr uint32_t kYellow = 0x00FFFF;
constexpr uint32_t kPink = 0xFF00FF;
constexpr uint32_t kBlue = 0xDE8772;

AttrTable makeBuiltin()
{
    AttrTable t{};
    auto plain = [&](int i, uint32_t c) { t[i] = {c, 0, 0}; };
    auto reverse = [&](int i, uint32_t c) { t[i] = {0, c, 1}; };
    for (int i : {0, 4}) plain(i, kGreen);
    for (int i : {1, 5}) reverse(i, kGreen);
    for (int i : {2, 6}) plain(i, kWhite);
    reverse(3, kWhite);
    for (int i : {8, 10, 12, 14}) plain(i, kRed);
    for (int i : {9, 11, 13}) reverse(i, kRed);
    for (int i : {16, 20}) plain(i, kTurquoise);
    for (int i : {17, 21}) reverse(i, kTurquoise);
    for (int i : {18, 22}) plain(i, kYellow);
    reverse(19, kYellow);
    for (int i : {24, 28}) plain(i, kPink);
    for (int i : {25, 29}) reverse(i, kPink);
    for (int i : {26, 30}) plain(i, kBlue);
    reverse(27, kBlue);
    return t;
}

void putLE32(uint8_t* p, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        p[i] = uint8_t(v >> (8 * i));
}
uint32_t getLE32(const uint8_t* p)
{
    return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
}

} // namespace

const AttrTable& builtinAttrTable()
{
    static const AttrTable table = makeBuiltin();
    return table;
}

std::string atrPathFor(const std::string& profilePath)
{
    return std::filesystem::path(profilePath).replace_extension(".atr").string();
}

void encodeAtr(const AttrTable& table, uint8_t* out)
{
    for (int i = 0; i < kAttrEntries; ++i) {
        uint8_t* e = out + i * kAttrEntrySize;
        putLE32(e, table[i].text);
        putLE32(e + 4, table[i].background);
        e[8] = table[i].backgroundFlag;
        e[9] = e[10] = e[11] = 0;
    }
}

void decodeAtr(const uint8_t* in, std::size_t n, AttrTable& table)
{
    for (std::size_t i = 0; i < kAttrEntries && (i + 1) * kAttrEntrySize <= n; ++i) {
        const uint8_t* e = in + i * kAttrEntrySize;
        table[i] = {getLE32(e), getLE32(e + 4), e[8]};
    }
}

void loadAtr(const std::string& path, AttrTable& table)
{
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        table = builtinAttrTable();
        return;
    }
    std::vector<uint8_t> bytes(kAttrFileSize);
    in.read(reinterpret_cast<char*>(bytes.data()), kAttrFileSize);
    decodeAtr(bytes.data(), std::size_t(in.gcount()), table);
}

bool saveAtr(const std::string& path, const AttrTable& table)
{
    uint8_t bytes[kAttrFileSize];
    encodeAtr(table, bytes);
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes), kAttrFileSize);
    return bool(out);
}

} // namespace zep::ui
