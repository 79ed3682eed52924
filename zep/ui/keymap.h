#pragma once
// What the application-wide key filter does with a key event of the session window.

#include <Qt>

namespace zep::ui {

// X11 keysyms of the two Ctrl keys, as native virtual keys.
constexpr quint32 kKeysymControlL = 0xffe3;
constexpr quint32 kKeysymControlR = 0xffe4;
constexpr quint32 kScanControlL = 37;
constexpr quint32 kScanControlR = 105;

enum class HookAction {
    Pass,          // on to the window's key handling
    Consume,       // swallowed
    PressButton,   // a key-panel button (button says which)
    TabDown,       // Tab pressed: remember it and pass
    PrintScreen,   // "Pas (encore) developpée"
    SysReq,
    Attn,
};

struct HookResult {
    HookAction action = HookAction::Pass;
    int button = 0; // 1-28 for PressButton
};

// The keyboard hook's table for a key press (release: only Tab matters and is
// handled by the caller).
HookResult classifyKeyPress(int key, Qt::KeyboardModifiers mods);

} // namespace zep::ui
