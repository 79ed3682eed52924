#pragma once
// The attribute colour table: one entry per 5250 attribute byte 0x20-0x3F, and
// its 384-byte ".atr" file beside the profile.

#include <array>
#include <cstdint>
#include <string>

namespace zep::ui {

constexpr int kAttrEntries = 32;
constexpr int kAttrEntrySize = 12;
constexpr int kAttrFileSize = kAttrEntries * kAttrEntrySize; // 384

struct AttrEntry {
    uint32_t text = 0;       // Windows colour 0x00BBGGRR
    uint32_t background = 0;
    uint8_t backgroundFlag = 0; // 1: the cell is painted with the background colour
    friend bool operator==(const AttrEntry&, const AttrEntry&) = default;
};

using AttrTable = std::array<AttrEntry, kAttrEntries>;

const AttrTable& builtinAttrTable();

// The ".atr" file named like the profile.
std::string atrPathFor(const std::string& profilePath);
// Reads the file over table: a missing file gives a copy of the built-in table,
// a shorter file leaves the entries it does not reach as they were.
void loadAtr(const std::string& path, AttrTable& table);
bool saveAtr(const std::string& path, const AttrTable& table);

void encodeAtr(const AttrTable& table, uint8_t* out);              // kAttrFileSize bytes
void decodeAtr(const uint8_t* in, std::size_t n, AttrTable& table); // whole entries only

} // namespace zep::ui
