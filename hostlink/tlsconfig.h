#pragma once
// Which hosts are reached through TLS: the host's sections of the user's
// tls.ini (hostsettings.h), keys tls=O and empreinte= (the SHA-256 of the
// host's certificate, hexadecimal, colons allowed). The same two keys in the
// [hote] section of a .zep, .dlc or .ulc file, or given to the library, may
// only make the link stricter: turn TLS on, or add a pin where tls.ini has none.

#include "hostsettings.h"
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

// The choice for host and port from tls.ini, made stricter by the caller's own
// keys. TLS is on with tls=O, and with a fingerprint when tls is not given at
// all. A pin the caller adds to a host tls.ini sends through TLS holds beside
// the system's authorities, not in their place. False with the French reason
// (windows-1252) when a value is wrong, when the caller's keys would loosen
// what tls.ini asks (tls=N, another fingerprint), or when tls.ini may have been
// written by another user.
bool chooseTls(const std::string& host, const std::string& port, const TlsKeys& own, TlsChoice& out,
               std::string& error);
// Same, from the settings text given (tests).
bool chooseTls(const zep::IniDocument& settings, const std::string& host, const std::string& port,
               const TlsKeys& own, TlsChoice& out, std::string& error, const Resolver& resolve = resolveHost);

// 64 hexadecimal digits, either case, colons and blanks between them allowed.
std::optional<Fingerprint> parseFingerprint(std::string_view text);

} // namespace hostlink
