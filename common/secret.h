#pragma once
// Stored secrets (the "mop" of transfer configurations): sealed with libsodium's
// crypto_secretbox under a random per-user key kept in $XDG_CONFIG_HOME/zep/key
// (mode 0600, made on first use), so only this user on this computer opens them.
// A key that another user may read, or in a folder another user may write in,
// is never used.

#include <optional>
#include <string>
#include <string_view>

namespace zep {

// Path of the per-user key file.
std::string secretKeyPath();

// Upper-case hexadecimal of nonce + ciphertext; empty when the key cannot be made or read.
std::string sealSecret(std::string_view clear);
// The clear bytes, or nothing when the text is not hexadecimal, too short, or does not
// authenticate under this user's key.
std::optional<std::string> openSecret(std::string_view hex);

// Two upper-case hexadecimal digits a byte.
std::string toHex(std::string_view bytes);
// Bytes of an even-length hexadecimal text (either case), or nothing.
std::optional<std::string> fromHex(std::string_view hex);

} // namespace zep
