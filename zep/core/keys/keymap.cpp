#include "zep/core/keys/keymap.h"

#include <algorithm>
#include <fstream>
#include <initializer_list>
#include <sys/stat.h>

#include "common/inifile.h"
#include "common/text.h"

namespace zep::core {

namespace {

constexpr const char* kSection = "clavier";

struct ActionText {
    KeyAction action;
    const char* name;
    const char* label;
};
constexpr ActionText kActions[] = {
    {KeyAction::Enter, "enter", "Entrée"},
    {KeyAction::FieldExit, "fieldexit", "Fin de zone"},
    {KeyAction::FieldPlus, "fieldplus", "Zone +"},
    {KeyAction::FieldMinus, "fieldminus", "Zone -"},
    {KeyAction::Reset, "reset", "Réinitialisation"},
    {KeyAction::Attn, "attn", "Attention"},
    {KeyAction::SysReq, "sysreq", "Appel système"},
    {KeyAction::Help, "help", "Aide"},
    {KeyAction::Print, "print", "Impression"},
    {KeyAction::PageUp, "pageup", "Page précédente (P.P.)"},
    {KeyAction::PageDown, "pagedown", "Page suivante (P.S.)"},
    {KeyAction::Dup, "dup", "Duplication"},
    {KeyAction::EraseEof, "eraseeof", "Effacement fin de zone"},
    {KeyAction::EraseInput, "eraseinput", "Effacement des zones"},
    {KeyAction::Home, "home", "Origine"},
    {KeyAction::Up, "up", "Curseur haut"},
    {KeyAction::Down, "down", "Curseur bas"},
    {KeyAction::Left, "left", "Curseur gauche"},
    {KeyAction::Right, "right", "Curseur droite"},
    {KeyAction::NewLine, "newline", "Nouvelle ligne"},
    {KeyAction::Insert, "insert", "Insertion"},
    {KeyAction::Delete, "delete", "Suppression"},
    {KeyAction::Tab, "tab", "Zone suivante"},
    {KeyAction::BackTab, "backtab", "Zone précédente"},
    {KeyAction::Clear, "clear", "Effacement (Clear)"},
};

const ActionText* textOf(KeyAction a)
{
    for (const ActionText& t : kActions)
        if (t.action == a)
            return &t;
    return nullptr;
}

bool isFunction(KeyAction a) { return a >= KeyAction::F1 && a <= KeyAction::F24; }

// "f13" or "F13".
std::string functionText(char letter, KeyAction a)
{
    std::string text(1, letter);
    text += std::to_string(int(a) - int(KeyAction::F1) + 1);
    return text;
}

// The key with every combination of Shift, Ctrl and Alt for which keep(mods) holds:
// the fixed keyboard ignored the modifiers of these keys.
std::vector<Chord> anyModifiers(std::initializer_list<uint32_t> keys, bool (*keep)(uint8_t))
{
    std::vector<Chord> out;
    for (uint32_t k : keys)
        for (uint8_t m : {uint8_t(0), mod::Shift, mod::Ctrl, mod::Alt, uint8_t(mod::Ctrl | mod::Shift),
                          uint8_t(mod::Ctrl | mod::Alt), uint8_t(mod::Alt | mod::Shift),
                          uint8_t(mod::Ctrl | mod::Alt | mod::Shift)})
            if (keep(m))
                out.push_back({k, m});
    return out;
}

std::string quoted(std::string_view s) { return "« " + std::string(s) + " »"; }

std::string lineError(int line, const std::string& what) { return "ligne " + std::to_string(line) + " : " + what; }

} // namespace

std::string actionName(KeyAction a)
{
    if (isFunction(a))
        return functionText('f', a);
    const ActionText* t = textOf(a);
    return t ? t->name : "";
}

std::string actionLabel(KeyAction a)
{
    if (isFunction(a))
        return functionText('F', a);
    const ActionText* t = textOf(a);
    return t ? t->label : "";
}

std::optional<KeyAction> actionFromName(std::string_view name)
{
    name = trim(name);
    for (int i = 0; i < kKeyActionCount; ++i)
        if (equalsNoCase(name, actionName(KeyAction(i))))
            return KeyAction(i);
    return std::nullopt;
}

bool storable(const Chord& c) { return c.key != ';'; }

KeyMap KeyMap::defaults()
{
    KeyMap m;
    auto set = [&m](KeyAction a, std::vector<Chord> c) { m.chords_[std::size_t(a)] = std::move(c); };
    set(KeyAction::Enter, {{key::Return, 0}, {key::Enter, 0}});
    set(KeyAction::FieldExit, {{key::ControlR, 0}});
    set(KeyAction::Reset, {{key::ControlL, 0}});
    set(KeyAction::Attn, anyModifiers({key::Escape}, [](uint8_t mods) { return mods != mod::Shift; }));
    set(KeyAction::SysReq, {{key::Escape, mod::Shift}});
    set(KeyAction::Help, {{key::function(1), mod::Alt}, {key::function(1), mod::Ctrl | mod::Alt}});
    set(KeyAction::Print, anyModifiers({key::Print}, [](uint8_t) { return true; }));
    set(KeyAction::PageUp, {{key::PageUp, 0}});
    set(KeyAction::PageDown, {{key::PageDown, 0}});
    set(KeyAction::Up, {{key::Up, 0}});
    set(KeyAction::Down, {{key::Down, 0}});
    set(KeyAction::Left, {{key::Left, 0}});
    set(KeyAction::Right, {{key::Right, 0}});
    set(KeyAction::NewLine,
        anyModifiers({key::Return, key::Enter}, [](uint8_t mods) { return (mods & mod::Shift) != 0; }));
    set(KeyAction::Insert, anyModifiers({key::Insert}, [](uint8_t) { return true; }));
    set(KeyAction::Delete, anyModifiers({key::Delete}, [](uint8_t) { return true; }));
    set(KeyAction::Tab, {{key::Tab, 0}, {key::Tab, mod::Ctrl}});
    set(KeyAction::BackTab, {{key::Tab, mod::Shift}, {key::Tab, mod::Ctrl | mod::Shift}});
    for (int n = 1; n <= 24; ++n) {
        std::vector<Chord> c;
        if (n > 12)
            c.push_back({key::function(n - 12), mod::Shift});
        c.push_back({key::function(n), 0});
        set(functionAction(n), std::move(c));
    }
    return m;
}

std::optional<KeyAction> KeyMap::owner(const Chord& c) const
{
    for (int i = 0; i < kKeyActionCount; ++i) {
        const auto& list = chords_[std::size_t(i)];
        if (std::find(list.begin(), list.end(), c) != list.end())
            return KeyAction(i);
    }
    return std::nullopt;
}

std::optional<KeyAction> KeyMap::find(const Chord& c) const
{
    if (auto a = owner(c))
        return a;
    Chord plain{c.key, uint8_t(c.mods & ~(mod::Keypad | mod::Meta))};
    if (plain == c)
        return std::nullopt;
    return owner(plain);
}

void KeyMap::unbind(const Chord& c)
{
    for (auto& list : chords_)
        list.erase(std::remove(list.begin(), list.end(), c), list.end());
}

void KeyMap::bind(KeyAction a, const Chord& c)
{
    unbind(c);
    chords_[std::size_t(a)].push_back(c);
}

void KeyMap::setChords(KeyAction a, std::vector<Chord> chords)
{
    for (const Chord& c : chords)
        unbind(c);
    chords_[std::size_t(a)] = std::move(chords);
}

KeyMapResult readKeyMap(const IniDocument& doc)
{
    struct Given {
        KeyAction action;
        Chord chord;
        int line;
    };
    std::array<int, kKeyActionCount> namedAt{};
    std::vector<Given> given;
    KeyMapResult fail;
    for (const IniLine& line : doc.sectionLines(kSection)) {
        if (!line.isEntry) {
            fail.error = lineError(line.number, "ligne sans « = » : " + quoted(line.text));
            return fail;
        }
        auto action = actionFromName(line.key);
        if (!action) {
            fail.error = lineError(line.number, "action inconnue " + quoted(line.key));
            return fail;
        }
        int& at = namedAt[std::size_t(*action)];
        if (at != 0) {
            fail.error = lineError(line.number, "l'action " + quoted(actionName(*action)) + " figure déjà ligne "
                                                    + std::to_string(at));
            return fail;
        }
        at = line.number;
        std::string_view rest = line.value;
        while (!rest.empty()) {
            auto semi = rest.find(';');
            std::string_view item = trim(rest.substr(0, semi));
            rest = semi == std::string_view::npos ? std::string_view() : rest.substr(semi + 1);
            if (item.empty())
                continue;
            auto chord = parseChord(item);
            if (!chord) {
                fail.error = lineError(line.number, "touche inconnue " + quoted(item));
                return fail;
            }
            for (const Given& g : given)
                if (g.chord == *chord) {
                    fail.error = lineError(line.number, "la touche " + quoted(item) + " est déjà donnée à "
                                                            + quoted(actionName(g.action)) + " ligne "
                                                            + std::to_string(g.line));
                    return fail;
                }
            given.push_back({*action, *chord, line.number});
        }
    }
    KeyMapResult ok;
    for (int i = 0; i < kKeyActionCount; ++i)
        if (namedAt[std::size_t(i)] != 0)
            ok.map.setChords(KeyAction(i), {});
    for (const Given& g : given)
        ok.map.bind(g.action, g.chord);
    return ok;
}

KeyMapResult loadKeyMap(const std::string& path)
{
    KeyMapResult result;
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0)
        return result; // no map: the terminal's own keyboard
    std::ifstream probe(path, std::ios::binary);
    if (!S_ISREG(st.st_mode) || !probe) {
        result.error = "Le fichier clavier " + quoted(path) + " ne peut pas être lu.";
        return result;
    }
    result = readKeyMap(IniFile(path).load());
    if (!result.error.empty())
        result.error = "Fichier clavier " + quoted(path) + ", " + result.error + ".";
    return result;
}

bool saveKeyMap(const std::string& path, const KeyMap& map)
{
    IniFile file(path);
    IniDocument doc = file.load();
    // The section is written anew, every action in it, so that no stale or doubled
    // line survives.
    auto hasSection = [&doc] {
        for (const std::string& s : doc.sections())
            if (equalsNoCase(s, kSection))
                return true;
        return false;
    };
    while (hasSection())
        doc.removeSection(kSection);
    for (int i = 0; i < kKeyActionCount; ++i) {
        std::string list;
        for (const Chord& c : map.chords(KeyAction(i))) {
            if (!list.empty())
                list += ';';
            list += chordText(c);
        }
        doc.set(kSection, actionName(KeyAction(i)), list);
    }
    return file.save(doc);
}

} // namespace zep::core
