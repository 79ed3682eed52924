#pragma once
// The user's settings per host: $XDG_CONFIG_HOME/zep/tls.ini, one section per
// host as the user writes it ([demo.example:4000], or [demo.example] for every
// port). It is read only when it is the user's own file that nobody else may
// write: whoever can change it chooses which host is trusted and what it may do.
// A host is matched by its name as given and by each address it resolves to, so
// an entry for a name also covers the host given by address, and the reverse.

#include "common/inifile.h"

#include <functional>
#include <string>
#include <vector>

namespace hostlink {

// $XDG_CONFIG_HOME/zep/tls.ini.
std::string hostSettingsPath();

// Reads tls.ini into doc (left empty when there is none). False with the French
// reason (windows-1252) when it may have been written by another user or cannot
// be read.
bool loadHostSettings(zep::IniDocument& doc, std::string& error);

// The IPv4 addresses (dotted) a host name or address stands for; empty when it
// cannot be resolved.
using Resolver = std::function<std::vector<std::string>(const std::string& host)>;
std::vector<std::string> resolveHost(const std::string& host);

// The sections of doc that speak for host and port, strongest first: [host:port]
// and [host] as spelt (without case), then the sections with a port and those
// without whose host shares an address with host.
std::vector<std::string> hostSections(const zep::IniDocument& doc, const std::string& host, const std::string& port,
                                      const Resolver& resolve = resolveHost);

// Writes key=value into the host's first section, or into a new [host:port];
// the file stays private (0600 when new). False with the French reason.
bool writeHostSetting(const std::string& host, const std::string& port, const std::string& key,
                      const std::string& value, std::string& error);

} // namespace hostlink
