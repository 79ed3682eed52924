#pragma once
// The stored password "mop" of a configuration file.

#include <cstdint>
#include <string>
#include <string_view>

namespace zepxfer {

// Sealed for this user on this computer, as upper-case hexadecimal; empty on failure.
std::string protectPassword(std::string_view password);
// The password of a "mop" value: the sealed form, else the earlier scrambled-hex form
// (four scramble parameters, then the scrambled bytes; ends at the first zero byte).
// Empty when neither form reads.
std::string readPassword(std::string_view mop);
// The earlier form, for files written by earlier versions (and tests).
std::string scrambledHexPassword(std::string_view password, uint8_t p0, uint8_t p1, uint8_t period, uint8_t mode);

} // namespace zepxfer
