#include "keymap.h"

#include "zep/core/terminal.h"

namespace zep::ui {

HookResult classifyKeyPress(int key, Qt::KeyboardModifiers mods)
{
    const bool shift = mods & Qt::ShiftModifier;
    const bool ctrl = mods & Qt::ControlModifier;
    const bool alt = mods & Qt::AltModifier;
    const bool none = !shift && !ctrl && !alt;

    if (key == Qt::Key_Tab || key == Qt::Key_Backtab)
        return {HookAction::TabDown};
    if (key == Qt::Key_Print)
        return {HookAction::PrintScreen};
    if (key == Qt::Key_F1 && alt && !shift)
        return {HookAction::PressButton, core::kButtonHelp};
    if (key >= Qt::Key_F1 && key <= Qt::Key_F35 && !ctrl && !alt) {
        int button = key - Qt::Key_F1 + 1 + (shift ? 12 : 0);
        if (button > core::kButtonRollUp)
            return {HookAction::Consume};
        return {HookAction::PressButton, button};
    }
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
        if (shift && !ctrl && !alt)
            return {HookAction::Pass};
        if (none)
            return {HookAction::PressButton, core::kButtonEnter};
        return {HookAction::Pass};
    }
    if (key == Qt::Key_PageUp && none)
        return {HookAction::PressButton, core::kButtonRollDown};
    if (key == Qt::Key_PageDown && none)
        return {HookAction::PressButton, core::kButtonRollUp};
    if (key == Qt::Key_Escape)
        return {shift && !ctrl && !alt ? HookAction::SysReq : HookAction::Attn};
    return {HookAction::Pass};
}

} // namespace zep::ui
