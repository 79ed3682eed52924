#include "zep/script/options.h"

#include "common/inifile.h"
#include "common/text.h"

#include <unistd.h>

#include <charconv>
#include <cstring>
#include <cmath>
#include <filesystem>

namespace zep::script {

namespace {

constexpr const char* kHote = "hote";
constexpr std::size_t kMaxPassword = 1024;

// The first line of the descriptor, which is then closed; nothing when unreadable.
std::optional<std::string> readPassword(int fd)
{
    std::string line;
    char c = 0;
    for (;;) {
        ssize_t n = ::read(fd, &c, 1);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            ::close(fd);
            return std::nullopt;
        }
        if (n == 0 || c == '\n' || line.size() >= kMaxPassword)
            break;
        line += c;
    }
    ::close(fd);
    if (!line.empty() && line.back() == '\r')
        line.pop_back();
    return line;
}

bool readProfile(const std::string& path, LoginSettings& login, std::string& error)
{
    std::error_code ec;
    if (!std::filesystem::is_regular_file(path, ec)) {
        error = "Profil introuvable : " + path;
        return false;
    }
    IniDocument doc = IniFile(path).load();
    auto take = [&](const char* key, std::string& out) {
        if (doc.has(kHote, key))
            out = doc.value(kHote, key);
    };
    take("adresse", login.host);
    take("port", login.port);
    take("ecran", login.display);
    take("user", login.user);
    take("tkeepa", login.keepAliveMinutes);
    if (doc.has(kHote, "bkeepa"))
        login.keepAlive = upperCp1252(trim(doc.value(kHote, "bkeepa"))) == "O";
    login.tls = hostlink::readTlsKeys(doc, kHote);
    return true;
}

bool parseSeconds(const std::string& text, std::chrono::milliseconds& out)
{
    double s = 0;
    auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), s);
    if (ec != std::errc() || ptr != text.data() + text.size() || !std::isfinite(s) || s <= 0 || s > 86400)
        return false;
    out = std::chrono::milliseconds(std::max<long long>(1, std::llround(s * 1000)));
    return true;
}

} // namespace

std::string usageText()
{
    return "Usage : zepscript [--version] [PROFIL.zep] [--host H\xC3\x94TE] [--port PORT] [--user UTILISATEUR] [--display \xC3\x89"
           "CRAN]\n"
           "                  [--password-fd N] [--timeout SECONDES] [--stop-on-error] [-e COMMANDE]...\n"
           "Le mot de passe vient de la variable ZEP_PASSWORD ou du descripteur --password-fd N,\n"
           "jamais de la ligne de commande. Sans -e, les commandes sont lues sur l'entr\xC3\xA9" "e standard\n"
           "jusqu'\xC3\xA0 quit ou la fin de l'entr\xC3\xA9" "e ; chacune re\xC3\xA7oit ses lignes \"data: \" puis \"ok\"\n"
           "ou \"error\" et un texte. Statut de sortie : 0 tout a r\xC3\xA9ussi, 1 une commande a \xC3\xA9" "chou\xC3\xA9,\n"
           "2 usage incorrect, 3 connexion perdue.\n";
}

ParsedOptions parseOptions(const std::vector<std::string>& args, const char* environmentPassword)
{
    Options o;
    std::string profile;
    std::optional<std::string> host, port, user, display;
    int passwordFd = -1;
    auto fail = [](std::string text) { return ParsedOptions{std::nullopt, std::move(text)}; };

    for (std::size_t i = 0; i < args.size(); ++i) {
        std::string a = args[i];
        std::string value;
        bool inlineValue = false;
        if (a.rfind("--", 0) == 0) {
            if (auto eq = a.find('='); eq != std::string::npos) {
                value = a.substr(eq + 1);
                a.resize(eq);
                inlineValue = true;
            }
        }
        auto needValue = [&]() -> bool {
            if (inlineValue)
                return true;
            if (i + 1 >= args.size())
                return false;
            value = args[++i];
            return true;
        };
        if (a == "--help" || a == "-h") {
            o.help = true;
        } else if (a == "--version") {
            o.version = true;
        } else if (a == "--stop-on-error") {
            o.stopOnError = true;
        } else if (a == "--password" || a.rfind("--password=", 0) == 0) {
            return fail("Le mot de passe ne se donne pas sur la ligne de commande (ps le montrerait \xC3\xA0 tous) : "
                        "variable ZEP_PASSWORD ou --password-fd N");
        } else if (a == "--host" || a == "--port" || a == "--user" || a == "--display" || a == "--password-fd"
                   || a == "--timeout" || a == "-e") {
            if (!needValue())
                return fail("Valeur manquante apr\xC3\xA8s " + a);
            if (a == "--host")
                host = value;
            else if (a == "--port")
                port = value;
            else if (a == "--user")
                user = value;
            else if (a == "--display")
                display = value;
            else if (a == "-e")
                o.commands.push_back(value);
            else if (a == "--timeout") {
                if (!parseSeconds(value, o.timeout))
                    return fail("D\xC3\xA9lai incorrect : " + value + " (un nombre de secondes jusqu'\xC3\xA0 86400)");
            } else {
                int fd = -1;
                auto [ptr, ec] = std::from_chars(value.data(), value.data() + value.size(), fd);
                if (ec != std::errc() || ptr != value.data() + value.size() || fd < 0)
                    return fail("Descripteur incorrect pour --password-fd : " + value);
                passwordFd = fd;
            }
        } else if (!a.empty() && a[0] == '-') {
            return fail("Option inconnue : " + a);
        } else if (profile.empty()) {
            profile = a;
        } else {
            return fail("Un seul profil : " + profile + " ou " + a);
        }
    }
    if (o.help || o.version)
        return {std::move(o), {}};

    std::string error;
    if (!profile.empty() && !readProfile(profile, o.login, error))
        return fail(error);
    // Options are UTF-8; the session works in windows-1252, as the profile is written.
    if (host)
        o.login.host = utf8ToCp1252(*host);
    if (port)
        o.login.port = utf8ToCp1252(*port);
    if (user)
        o.login.user = utf8ToCp1252(*user);
    if (display)
        o.login.display = utf8ToCp1252(*display);
    // The user name is upper case, as the dialog shows it.
    o.login.user = upperCp1252(trim(o.login.user));
    o.login.host = std::string(trim(o.login.host));
    o.login.port = std::string(trim(o.login.port));

    if (passwordFd >= 0) {
        auto pw = readPassword(passwordFd);
        if (!pw)
            return fail("Impossible de lire le mot de passe sur le descripteur " + std::to_string(passwordFd));
        o.login.password = utf8ToCp1252(*pw);
        explicit_bzero(pw->data(), pw->size());
    } else if (environmentPassword) {
        o.login.password = utf8ToCp1252(environmentPassword);
    }
    return {std::move(o), {}};
}

} // namespace zep::script
