#pragma once
// Column values in host form, as an SQL extraction sends them: packed and
// zoned decimals, big-endian binary integers, fixed and variable characters.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace demohost {

// Host data type letters of a column description (EBCDIC).
constexpr uint8_t kTypeBinary = 0xC2;  // B
constexpr uint8_t kTypeChar = 0xC3;    // C
constexpr uint8_t kTypeVarchar = 0xE5; // V
constexpr uint8_t kTypePacked = 0xD7;  // P
constexpr uint8_t kTypeZoned = 0xE9;   // Z

constexpr uint8_t kSignPlus = 0x0F;
constexpr uint8_t kSignMinus = 0x0D;
constexpr uint8_t kZone = 0xF0;
constexpr uint8_t kHostBlank = 0x40;

// A decimal value scaled to s decimals: its digits (no sign, no separator).
struct Scaled {
    bool negative = false;
    std::string digits; // exactly p digits, leading zeros included
};

// Parses "-12.345", "7", "1e3" and rounds (half away from zero) to s decimals.
// False when the text is not a number or the value needs more than p digits.
bool scaleDecimal(std::string_view text, int p, int s, Scaled& out);

// Packed decimal of p digits: p/2+1 bytes, a filler half-byte first when p is even.
std::vector<uint8_t> packDecimal(const Scaled& v, int p);
// Zoned decimal of p digits: p bytes 0xF<d>, the sign in the last byte's zone.
std::vector<uint8_t> zoneDecimal(const Scaled& v, int p);
inline int packedLength(int p) { return p / 2 + 1; }

// Two's complement big-endian; false when v does not fit.
bool binary16(int64_t v, uint8_t out[2]);
bool binary32(int64_t v, uint8_t out[4]);

// Host text cut or blank-padded to n bytes.
std::vector<uint8_t> fixedChars(const std::vector<uint8_t>& text, std::size_t n);
// 2-byte length, then the text blank-padded to maxLength bytes.
std::vector<uint8_t> varChars(const std::vector<uint8_t>& text, std::size_t maxLength);

} // namespace demohost
