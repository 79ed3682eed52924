#include "zep/script/command.h"

#include "common/text.h"

#include <charconv>
#include <cmath>
#include <vector>

namespace zep::script {

namespace {

constexpr int kMaxNumber = 9999;
constexpr std::size_t kMaxSysReqOption = 2;

struct Word {
    std::string text;
    bool quoted = false;
};

// Splits the line into words; false with the reason on an open quote.
bool splitWords(std::string_view line, std::vector<Word>& words, std::string& error)
{
    std::size_t i = 0;
    while (i < line.size()) {
        char c = line[i];
        if (c == ' ' || c == '\t' || c == '\r') {
            ++i;
            continue;
        }
        if (c == '#')
            break;
        Word w;
        if (c == '"') {
            w.quoted = true;
            ++i;
            bool closed = false;
            while (i < line.size()) {
                char q = line[i++];
                if (q == '"') {
                    closed = true;
                    break;
                }
                if (q == '\\' && i < line.size() && (line[i] == '"' || line[i] == '\\'))
                    q = line[i++];
                w.text += q;
            }
            if (!closed) {
                error = "Guillemet fermant manquant";
                return false;
            }
            if (i < line.size() && line[i] != ' ' && line[i] != '\t' && line[i] != '\r') {
                error = "Un blanc doit suivre le guillemet fermant";
                return false;
            }
        } else {
            while (i < line.size() && line[i] != ' ' && line[i] != '\t' && line[i] != '\r')
                w.text += line[i++];
        }
        words.push_back(std::move(w));
    }
    return true;
}

bool parseNumber(const Word& w, int& out)
{
    if (w.quoted || w.text.empty())
        return false;
    int n = 0;
    auto [ptr, ec] = std::from_chars(w.text.data(), w.text.data() + w.text.size(), n);
    if (ec != std::errc() || ptr != w.text.data() + w.text.size() || n < 1 || n > kMaxNumber)
        return false;
    out = n;
    return true;
}

// Seconds, with decimals ("2", "0.5"); at most a day.
bool parseTimeout(const Word& w, std::chrono::milliseconds& out)
{
    if (w.quoted || w.text.empty() || w.text.size() > 12)
        return false;
    for (char c : w.text)
        if ((c < '0' || c > '9') && c != '.')
            return false;
    double seconds = 0;
    auto [ptr, ec] = std::from_chars(w.text.data(), w.text.data() + w.text.size(), seconds);
    if (ec != std::errc() || ptr != w.text.data() + w.text.size() || !std::isfinite(seconds) || seconds <= 0
        || seconds > double(kMaxTimeout.count()))
        return false;
    out = std::chrono::milliseconds(std::llround(seconds * 1000));
    if (out.count() == 0)
        out = std::chrono::milliseconds(1);
    return true;
}

bool isDigits(std::string_view s)
{
    for (char c : s)
        if (c < '0' || c > '9')
            return false;
    return true;
}

// The French usage of each command, for the error of a wrong argument list.
struct Usage {
    const char* verb;
    const char* text;
};
constexpr Usage kUsages[] = {
    {"connect", "connect"},
    {"wait", "wait screen [SECONDES] | wait text \"TEXTE\" [SECONDES] | wait field [SECONDES]"},
    {"cursor", "cursor LIGNE COLONNE"},
    {"type", "type \"TEXTE\""},
    {"field", "field N \"TEXTE\" | field LIGNE COLONNE \"TEXTE\""},
    {"key", "key NOM (enter, f1 à f24, pageup, pagedown, help, attn, sysreq N, reset, tab, fieldexit, "
            "eraseeof...)"},
    {"screen", "screen | screen json"},
    {"text", "text LIGNE COLONNE LONGUEUR"},
    {"status", "status"},
    {"trace", "trace on FICHIER | trace off"},
    {"disconnect", "disconnect"},
    {"quit", "quit"},
};

Parsed usageError(const std::string& verb)
{
    for (const Usage& u : kUsages)
        if (verb == u.verb)
            return {std::nullopt, "Arguments incorrects pour " + verb + " : " + u.text};
    return {std::nullopt, "Arguments incorrects"};
}

Parsed done(Command c) { return {std::move(c), {}}; }

// A word of the line quoted back in an error, cut when long.
std::string echo(std::string_view w)
{
    constexpr std::size_t kMaxEcho = 40;
    if (w.size() <= kMaxEcho)
        return "« " + std::string(w) + " »";
    std::size_t cut = kMaxEcho;
    while (cut > 0 && (uint8_t(w[cut]) & 0xC0) == 0x80)
        --cut; // not inside a UTF-8 character
    return "« " + std::string(w.substr(0, cut)) + "... »";
}

} // namespace

Parsed parseCommand(std::string_view line)
{
    if (line.size() > kMaxLine)
        return {std::nullopt, "Ligne trop longue (plus de " + std::to_string(kMaxLine) + " octets)"};
    std::vector<Word> words;
    std::string error;
    if (!splitWords(line, words, error))
        return {std::nullopt, error};
    if (words.empty())
        return {};
    if (words[0].quoted)
        return {std::nullopt, "Commande attendue en début de ligne"};

    const std::string verb = lowerAscii(words[0].text);
    const std::size_t args = words.size() - 1;
    auto arg = [&](std::size_t i) -> const Word& { return words[i + 1]; };
    Command c;

    if (verb == "connect" || verb == "status" || verb == "disconnect" || verb == "quit") {
        if (args != 0)
            return usageError(verb);
        c.verb = verb == "connect" ? Verb::Connect
            : verb == "status"     ? Verb::Status
            : verb == "disconnect" ? Verb::Disconnect
                                   : Verb::Quit;
        return done(c);
    }
    if (verb == "wait") {
        if (args == 0 || arg(0).quoted)
            return usageError(verb);
        std::string what = lowerAscii(arg(0).text);
        std::size_t next = 1;
        if (what == "screen") {
            c.verb = Verb::WaitScreen;
        } else if (what == "field") {
            c.verb = Verb::WaitField;
        } else if (what == "text") {
            if (args < 2 || arg(1).text.empty())
                return usageError(verb);
            c.verb = Verb::WaitText;
            c.text = arg(1).text;
            next = 2;
        } else {
            return usageError(verb);
        }
        if (args > next + 1)
            return usageError(verb);
        if (args == next + 1) {
            std::chrono::milliseconds t{};
            if (!parseTimeout(arg(next), t))
                return {std::nullopt, "Délai incorrect " + echo(arg(next).text)
                                          + " : un nombre de secondes (0.5, 10...) jusqu'à 86400"};
            c.timeout = t;
        }
        return done(c);
    }
    if (verb == "cursor") {
        c.verb = Verb::Cursor;
        if (args != 2 || !parseNumber(arg(0), c.row) || !parseNumber(arg(1), c.col))
            return usageError(verb);
        return done(c);
    }
    if (verb == "type") {
        c.verb = Verb::Type;
        if (args != 1)
            return usageError(verb);
        c.text = arg(0).text;
        return done(c);
    }
    if (verb == "field") {
        if (args == 2 && parseNumber(arg(0), c.row)) {
            c.verb = Verb::FieldNumber;
            c.text = arg(1).text;
            return done(c);
        }
        if (args == 3 && parseNumber(arg(0), c.row) && parseNumber(arg(1), c.col)) {
            c.verb = Verb::FieldAt;
            c.text = arg(2).text;
            return done(c);
        }
        return usageError(verb);
    }
    if (verb == "key") {
        c.verb = Verb::Key;
        if (args < 1 || args > 2 || arg(0).quoted)
            return usageError(verb);
        auto key = keyFromName(arg(0).text);
        if (!key)
            return {std::nullopt, "Touche inconnue " + echo(arg(0).text)};
        c.key = *key;
        if (args == 2) {
            if (!key->is(core::KeyAction::SysReq))
                return usageError(verb);
            const std::string& option = arg(1).text;
            if (option.empty() || option.size() > kMaxSysReqOption || !isDigits(option))
                return {std::nullopt, "Option d'appel système incorrecte " + echo(option) + " : un ou deux chiffres"};
            c.key.option = option;
        }
        return done(c);
    }
    if (verb == "screen") {
        if (args == 0) {
            c.verb = Verb::Screen;
            return done(c);
        }
        if (args == 1 && !arg(0).quoted && lowerAscii(arg(0).text) == "json") {
            c.verb = Verb::ScreenJson;
            return done(c);
        }
        return usageError(verb);
    }
    if (verb == "text") {
        c.verb = Verb::Text;
        if (args != 3 || !parseNumber(arg(0), c.row) || !parseNumber(arg(1), c.col) || !parseNumber(arg(2), c.length))
            return usageError(verb);
        return done(c);
    }
    if (verb == "trace") {
        if (args >= 1 && !arg(0).quoted) {
            std::string how = lowerAscii(arg(0).text);
            if (how == "off" && args == 1) {
                c.verb = Verb::TraceOff;
                return done(c);
            }
            if (how == "on" && args == 2 && !arg(1).text.empty()) {
                c.verb = Verb::TraceOn;
                c.text = arg(1).text;
                return done(c);
            }
        }
        return usageError(verb);
    }
    return {std::nullopt, "Commande inconnue " + echo(words[0].text)};
}

} // namespace zep::script
