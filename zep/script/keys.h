#pragma once
// The keys a script presses by name: the actions of the key map ("enter",
// "f13", "fieldminus", "eraseeof"...) and the editing keys it leaves to the
// keyboard itself (Backspace, the word moves).

#include "zep/core/keys/keymap.h"
#include "zep/core/terminal/terminal.h"

#include <optional>
#include <string>
#include <string_view>

namespace zep::script {

enum class ExtraKey : uint8_t { None, Backspace, WordLeft, WordRight };

struct KeyPress {
    core::KeyAction action = core::KeyAction::Enter; // when extra is None
    ExtraKey extra = ExtraKey::None;
    std::string option; // sysreq: the option digits (at most two)

    bool is(core::KeyAction a) const { return extra == ExtraKey::None && action == a; }
};

// A key by its name, without case; nothing for an unknown name.
std::optional<KeyPress> keyFromName(std::string_view name);
std::string keyName(const KeyPress& k);

// What the host must have given before the key can act.
enum class KeyNeeds : uint8_t {
    Keyboard, // the keyboard unlocked: editing keys, Attn, System Request, Clear
    Read,     // a read pending as well: keys that send the screen's fields
};
KeyNeeds keyNeeds(const KeyPress& k, const core::SessionState& s);
// Whether the key acts while an error is shown on the error line.
bool actsInError(const KeyPress& k);
// Whether the key sends a record to the host.
bool sendsRecord(const KeyPress& k);

// Presses and releases the key on the terminal (which ignores it while its
// keyboard is locked). Print has nothing to do.
void pressKey(core::Terminal& t, const KeyPress& k);

} // namespace zep::script
