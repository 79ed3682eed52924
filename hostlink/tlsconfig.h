#pragma once
// Which hosts are reached through TLS: $XDG_CONFIG_HOME/zep/tls.ini, one
// section per host as the user writes it ([demo.example:4000], or
// [demo.example] for every port), keys tls=O and empreinte= (the SHA-256 of
// the host's certificate, hexadecimal, colons allowed). The same two keys in
// the [hote] section of a .zep, .dlc or .ulc file override it.

#include "tls.h"

#include <optional>
#include <string>
#include <string_view>

namespace zep {
class IniDocument;
}

namespace hostlink {

// The two keys as a file holds them; a missing key stays empty.
struct TlsKeys {
    std::optional<std::string> tls;
    std::optional<std::string> empreinte;
};
TlsKeys readTlsKeys(const zep::IniDocument& doc, std::string_view section);

// $XDG_CONFIG_HOME/zep/tls.ini.
std::string tlsSettingsPath();

// The choice for host and port: the section [host:port] of tls.ini, else
// [host], each key replaced by the caller's when it has it. TLS is on with
// tls=O, and with a fingerprint when tls is not given at all. False with the
// French reason (windows-1252) when a value is wrong or tls.ini may have been
// written by another user.
bool chooseTls(const std::string& host, const std::string& port, const TlsKeys& own, TlsChoice& out,
               std::string& error);
// Same, from the settings text given (tests).
bool chooseTls(const zep::IniDocument& settings, const std::string& host, const std::string& port,
               const TlsKeys& own, TlsChoice& out, std::string& error);

// 64 hexadecimal digits, either case, colons and blanks between them allowed.
std::optional<Fingerprint> parseFingerprint(std::string_view text);

} // namespace hostlink
