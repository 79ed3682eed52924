#pragma once
// The keyboard map: every 5250 operator action bound to key chords. The default
// map is the terminal's fixed keyboard; a user's map is read from an INI file,
// section [clavier], one line per action: action=chord[;chord...].

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "zep/core/keys/keys.h"

namespace zep {
class IniDocument;
}

namespace zep::core {

enum class KeyAction : uint8_t {
    Enter, FieldExit, FieldPlus, FieldMinus, Reset, Attn, SysReq, Help, Print, PageUp, PageDown, Dup,
    EraseEof, EraseInput, Home, Up, Down, Left, Right, NewLine, Insert, Delete, Tab, BackTab, Clear,
    F1, F24 = F1 + 23,
};
constexpr int kKeyActionCount = int(KeyAction::F24) + 1;

constexpr KeyAction functionAction(int n) { return KeyAction(int(KeyAction::F1) + n - 1); } // F1-F24

// Texts of this file are UTF-8, as the map file is.

// The action's name in the map file ("enter", "fieldexit", "f13") and for the user ("Entrée").
std::string actionName(KeyAction a);
std::string actionLabel(KeyAction a);
std::optional<KeyAction> actionFromName(std::string_view name);

// ';' separates the chords of a line: a chord on that key cannot be written.
bool storable(const Chord& c);

class KeyMap {
public:
    // The terminal's own keyboard.
    static KeyMap defaults();

    // The action a chord does: the exact chord first, then the chord without its
    // keypad and Meta modifiers (so "Enter" also serves the keypad's Enter).
    std::optional<KeyAction> find(const Chord& c) const;
    // The action holding exactly this chord.
    std::optional<KeyAction> owner(const Chord& c) const;
    const std::vector<Chord>& chords(KeyAction a) const { return chords_[std::size_t(a)]; }

    // Adds the chord to the action, taking it from the action that had it.
    void bind(KeyAction a, const Chord& c);
    void unbind(const Chord& c);
    void setChords(KeyAction a, std::vector<Chord> chords);

    friend bool operator==(const KeyMap&, const KeyMap&) = default;

private:
    std::array<std::vector<Chord>, kKeyActionCount> chords_;
};

struct KeyMapResult {
    KeyMap map = KeyMap::defaults();
    std::string error; // French; empty when the map was taken
};

// The map of a document: actions not named keep their default chords, except the
// chords the document gives to another action. Any fault gives the default map and
// the fault's line.
KeyMapResult readKeyMap(const IniDocument& doc);
// A missing file is the default map without error; an unreadable one is an error.
KeyMapResult loadKeyMap(const std::string& path);
// Writes every action into section [clavier], keeping the rest of the file.
bool saveKeyMap(const std::string& path, const KeyMap& map);

} // namespace zep::core
