#pragma once
// The keys a script presses by name: every AID key and every editing key of
// the terminal's keyboard.

#include "zep/core/terminal.h"

#include <optional>
#include <string>
#include <string_view>

namespace zep::script {

enum class ScriptKey : uint8_t {
    Enter, Help, PageUp, PageDown, Attn, SysReq, Reset, Tab, BackTab, FieldExit, FieldPlus, FieldMinus,
    NewLine, Insert, Delete, Backspace, Up, Down, Left, Right, WordLeft, WordRight,
    F1, F24 = F1 + 23,
};

struct KeyPress {
    ScriptKey key = ScriptKey::Enter;
    std::string option; // sysreq: the option digits (at most two)
};

// "enter", "f13", "pagedown"... without case; nothing for an unknown name.
std::optional<ScriptKey> keyFromName(std::string_view name);
std::string keyName(ScriptKey k);

// What the host must have given before the key can act.
enum class KeyNeeds : uint8_t {
    Keyboard, // the keyboard unlocked: editing keys, Attn, System Request
    Read,     // a read pending as well: keys that send the screen's fields
};
KeyNeeds keyNeeds(ScriptKey k, const core::SessionState& s);
// Whether the key acts while an error is shown on the error line.
bool actsInError(ScriptKey k);
// Whether the key sends a record to the host.
bool sendsRecord(ScriptKey k);

// Presses the key on the terminal (which ignores it while its keyboard is locked).
void pressKey(core::Terminal& t, const KeyPress& k);

} // namespace zep::script
