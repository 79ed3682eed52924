#pragma once
// What the user lets a host do on this PC, kept per host in the user's tls.ini
// (hostsettings.h): commandes=O (run commands, open the files it pushes) and
// maj=O (replace the program's files). A profile is a file people hand over:
// its own maj=O or commandes=O only asks the user, once, and the answer is
// written to tls.ini. Whatever cannot ask (scripts, batch runs, the library)
// honours only tls.ini.

#include "hostsettings.h"

#include <functional>
#include <string>

namespace hostlink {

enum class Consent { Unasked, Granted, Refused };

constexpr const char* kConsentCommands = "commandes";
constexpr const char* kConsentUpdates = "maj";

// The user's answer for key: O in a section of the host and N in none grants;
// N (or any value but O) in one refuses.
Consent readConsent(const zep::IniDocument& settings, const std::string& host, const std::string& port,
                    const std::string& key, const Resolver& resolve = resolveHost);

struct ConsentRequest {
    std::string host; // as the user gave it (windows-1252)
    std::string port;
    std::string key;  // kConsentCommands or kConsentUpdates
    bool tls = false; // the link is TLS with the host's certificate checked
    std::string programFolder; // updates: what the host could replace
};

// The same from tls.ini; a file that may not be trusted grants nothing.
Consent readConsent(const ConsentRequest& request);

// The question put to the user (windows-1252): the host, whether the link is
// checked or readable by anyone on the network, what the host could do.
std::string consentQuestion(const ConsentRequest& request);

struct ConsentDecision {
    bool granted = false;
    std::string notice; // for the user when refused without being asked now (windows-1252)
};

// Asks the question (windows-1252); true for yes.
using ConsentAsker = std::function<bool(const std::string& question)>;

// The consent for request: tls.ini's answer; when there is none and the profile
// asks for it (profileAsks) and someone can answer (ask set), the user is asked
// and the answer written to tls.ini.
ConsentDecision decideConsent(const ConsentRequest& request, bool profileAsks, const ConsentAsker& ask);

} // namespace hostlink
