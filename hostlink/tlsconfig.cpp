#include "tlsconfig.h"

#include "common/inifile.h"
#include "common/paths.h"
#include "common/safefile.h"
#include "common/text.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace hostlink {

namespace {

constexpr const char* kTls = "tls";
constexpr const char* kEmpreinte = "empreinte";
constexpr off_t kMaxSettings = 1 << 20;

enum class Load { Absent, Read, Untrusted, Unreadable };

// tls.ini is read only when it is this user's and nobody else may write to
// it: whoever can change it chooses which host is trusted.
Load loadSettings(const std::string& path, zep::IniDocument& doc)
{
    zep::Fd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    if (!fd)
        return errno == ENOENT || errno == ENOTDIR ? Load::Absent : Load::Unreadable;
    struct stat st {};
    if (::fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_size > kMaxSettings)
        return Load::Unreadable;
    if (st.st_uid != ::geteuid() || (st.st_mode & (S_IWGRP | S_IWOTH)) != 0)
        return Load::Untrusted;
    std::string text(std::size_t(st.st_size), '\0');
    std::size_t got = 0;
    while (got < text.size()) {
        ssize_t r = ::read(fd.get(), text.data() + got, text.size() - got);
        if (r < 0 && errno == EINTR)
            continue;
        if (r <= 0)
            break;
        got += std::size_t(r);
    }
    text.resize(got);
    doc = zep::IniDocument(text);
    return Load::Read;
}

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

std::string tlsSettingsPath()
{
    std::string folder = zep::userConfigFolder();
    return folder.empty() ? std::string() : folder + "/tls.ini";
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
               const TlsKeys& own, TlsChoice& out, std::string& error)
{
    out = TlsChoice{};
    std::string section = host + ":" + port;
    if (settings.keys(section).empty())
        section = host;
    TlsKeys keys = readTlsKeys(settings, section);
    if (own.tls)
        keys.tls = own.tls;
    if (own.empreinte)
        keys.empreinte = own.empreinte;

    std::string pin = keys.empreinte ? std::string(zep::trim(*keys.empreinte)) : std::string();
    if (!pin.empty()) {
        auto f = parseFingerprint(pin);
        if (!f) {
            error = "Empreinte TLS incorrecte pour " + host + " : 64 chiffres hexad\xE9" "cimaux attendus (SHA-256)";
            return false;
        }
        out.pinned = true;
        out.pin = *f;
    }
    if (keys.tls) {
        std::string v = zep::upperCp1252(zep::trim(*keys.tls));
        if (v != "O" && v != "N") {
            error = "R\xE9glage TLS incorrect pour " + host + " : tls=" + *keys.tls + " (O ou N attendu)";
            return false;
        }
        out.on = v == "O";
    } else {
        out.on = out.pinned;
    }
    return true;
}

bool chooseTls(const std::string& host, const std::string& port, const TlsKeys& own, TlsChoice& out,
               std::string& error)
{
    const std::string path = tlsSettingsPath();
    zep::IniDocument settings;
    switch (path.empty() ? Load::Absent : loadSettings(path, settings)) {
    case Load::Absent:
    case Load::Read:
        break;
    case Load::Untrusted:
        error = "R\xE9glages TLS refus\xE9s : " + zep::utf8ToCp1252(path)
                + " appartient \xE0 un autre utilisateur ou d'autres peuvent le modifier";
        return false;
    case Load::Unreadable:
        error = "R\xE9glages TLS illisibles : " + zep::utf8ToCp1252(path);
        return false;
    }
    return chooseTls(settings, host, port, own, out, error);
}

} // namespace hostlink
