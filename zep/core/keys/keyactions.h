#pragma once
// What a key action of the key map does to the terminal.

#include "zep/core/keys/keymap.h"
#include "zep/core/terminal/terminal.h"

namespace zep::core {

// What the window still has to do after performKey.
enum class KeyOutcome : uint8_t {
    Done,
    SysReqDialog, // System Request: the option dialog, then Terminal::sysReq
    PrintScreen,  // Print: the window's message
};

KeyOutcome performKey(Terminal& t, KeyAction a);

} // namespace zep::core
