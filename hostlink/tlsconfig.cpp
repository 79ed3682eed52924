#include "tlsconfig.h"

#include "common/inifile.h"
#include "common/text.h"

namespace hostlink {

namespace {

constexpr const char* kTls = "tls";
constexpr const char* kEmpreinte = "empreinte";

int hexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// "O", "N", or nullopt with the reason when the value is neither.
std::optional<bool> tlsValue(const std::string& host, const std::string& value, std::string& error)
{
    std::string v = zep::upperCp1252(zep::trim(value));
    if (v != "O" && v != "N") {
        error = "R\xE9glage TLS incorrect pour " + host + " : tls=" + value + " (O ou N attendu)";
        return std::nullopt;
    }
    return v == "O";
}

// A fingerprint key: nullopt when empty, the reason when wrong.
bool pinValue(const std::string& host, const std::string& value, std::optional<Fingerprint>& pin, std::string& error)
{
    std::string text(zep::trim(value));
    if (text.empty())
        return true;
    pin = parseFingerprint(text);
    if (!pin)
        error = "Empreinte TLS incorrecte pour " + host + " : 64 chiffres hexad\xE9" "cimaux attendus (SHA-256)";
    return pin.has_value();
}

} // namespace

TlsKeys readTlsKeys(const zep::IniDocument& doc, std::string_view section)
{
    TlsKeys k;
    if (doc.has(section, kTls))
        k.tls = doc.value(section, kTls);
    if (doc.has(section, kEmpreinte))
        k.empreinte = doc.value(section, kEmpreinte);
    return k;
}

std::optional<Fingerprint> parseFingerprint(std::string_view text)
{
    Fingerprint f{};
    std::size_t digits = 0;
    for (char c : text) {
        if (c == ':' || c == ' ' || c == '\t')
            continue;
        int d = hexDigit(c);
        if (d < 0 || digits >= 2 * f.size())
            return std::nullopt;
        f[digits / 2] = uint8_t(f[digits / 2] << 4 | d);
        ++digits;
    }
    if (digits != 2 * f.size())
        return std::nullopt;
    return f;
}

bool chooseTls(const zep::IniDocument& settings, const std::string& host, const std::string& port,
               const TlsKeys& own, TlsChoice& out, std::string& error, const Resolver& resolve)
{
    out = TlsChoice{};
    // Every section that speaks for the host counts: TLS as soon as one asks for
    // it, and one certificate only.
    std::optional<bool> fileTls;
    std::optional<Fingerprint> filePin;
    for (const std::string& section : hostSections(settings, host, port, resolve)) {
        TlsKeys keys = readTlsKeys(settings, section);
        if (keys.tls) {
            std::optional<bool> on = tlsValue(host, *keys.tls, error);
            if (!on)
                return false;
            fileTls = fileTls.value_or(false) || *on;
        }
        std::optional<Fingerprint> pin;
        if (keys.empreinte && !pinValue(host, *keys.empreinte, pin, error))
            return false;
        if (pin && filePin && *pin != *filePin) {
            error = "R\xE9glages TLS contradictoires pour " + host + " : tls.ini donne deux empreintes";
            return false;
        }
        if (pin)
            filePin = pin;
    }
    const bool fileOn = fileTls.value_or(filePin.has_value());

    std::optional<bool> ownTls;
    std::optional<Fingerprint> ownPin;
    if (own.tls && !(ownTls = tlsValue(host, *own.tls, error)))
        return false;
    if (own.empreinte && !pinValue(host, *own.empreinte, ownPin, error))
        return false;
    const std::string loosen = "R\xE9glage TLS refus\xE9 pour " + host + " : ";
    if (ownTls == false && fileOn) {
        error = loosen + "le fichier demande tls=N, mais tls.ini exige TLS pour cet h\xF4te";
        return false;
    }
    if (ownPin && filePin && *ownPin != *filePin) {
        error = loosen + "le fichier donne une autre empreinte que tls.ini";
        return false;
    }

    out.on = fileOn || ownTls == true || (ownPin && ownTls != false);
    if (filePin) {
        out.pinned = true;
        out.pin = *filePin;
    } else if (ownPin && out.on) {
        out.pinned = true;
        out.pin = *ownPin;
        // tls.ini asks for a certificate of a known authority: the pin comes on top.
        out.authority = fileOn;
    }
    return true;
}

bool chooseTls(const std::string& host, const std::string& port, const TlsKeys& own, TlsChoice& out,
               std::string& error)
{
    zep::IniDocument settings;
    if (!loadHostSettings(settings, error))
        return false;
    return chooseTls(settings, host, port, own, out, error);
}

} // namespace hostlink
