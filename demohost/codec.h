#pragma once
// Host text: an EBCDIC code page (CCSID 297 or 37) turned to and from UTF-8,
// and the host-to-PC table sent at login.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace demohost {

class HostCodec {
public:
    // Builds the tables of a CCSID with iconv; empty when iconv lacks it.
    static std::optional<HostCodec> make(int ccsid, std::string* error = nullptr);

    int ccsid() const { return ccsid_; }
    // Host bytes to UTF-8; a byte without a character becomes U+FFFD.
    std::string toUtf8(const uint8_t* data, std::size_t n) const;
    std::string toUtf8(const std::vector<uint8_t>& v) const { return toUtf8(v.data(), v.size()); }
    // UTF-8 to host bytes; a character the code page lacks becomes '?'.
    std::vector<uint8_t> fromUtf8(std::string_view text) const;
    // Host byte of a Unicode character, or the host '?'.
    uint8_t hostByte(char32_t c) const;

    // tabhote for a PC code page (windows-1252 and the other single-byte code
    // pages iconv knows as CP<n>): every character both share maps exactly; the
    // remaining host bytes take the remaining PC bytes in order, so the table is
    // a permutation. Empty when iconv does not know the code page.
    std::optional<std::array<uint8_t, 256>> tabhote(uint32_t pcCodePage) const;

private:
    int ccsid_ = 0;
    std::array<char32_t, 256> toUni_{};
    std::unordered_map<char32_t, uint8_t> fromUni_;
    uint8_t question_ = 0x6F;
};

// Unicode value of each byte of a single-byte code page named for iconv; a
// byte iconv cannot convert gets U+FFFF. Empty when iconv lacks the code page.
std::optional<std::array<char32_t, 256>> singleByteTable(const char* iconvName);

// Appends a character to a UTF-8 string; decodes one character (U+FFFD on a bad sequence).
void appendUtf8(std::string& out, char32_t c);
char32_t nextUtf8(std::string_view s, std::size_t& pos);
// Characters in a UTF-8 string.
std::size_t utf8Chars(std::string_view s);

} // namespace demohost
