#include "zep/core/keys/input.h"

#include "zep/core/keys/keyactions.h"

#include <algorithm>

namespace zep::core {

namespace {

constexpr uint8_t kChordMods = mod::Shift | mod::Ctrl | mod::Alt;

// Editing keys: pressed without a modifier they hide the selection, as every
// plain key of the window does.
constexpr KeyAction kEditing[] = {KeyAction::Up,         KeyAction::Down,   KeyAction::Left,     KeyAction::Right,
                                  KeyAction::Insert,     KeyAction::Delete, KeyAction::NewLine,  KeyAction::FieldPlus,
                                  KeyAction::FieldMinus, KeyAction::Dup,    KeyAction::EraseEof, KeyAction::EraseInput,
                                  KeyAction::Home};

bool isArrow(uint32_t code) { return code == key::Left || code == key::Right || code == key::Up || code == key::Down; }

} // namespace

bool TerminalInput::keyPress(uint32_t code, uint8_t mods, std::string_view text)
{
    if (!t_.session.keyboardUnlocked)
        return true;
    if (std::optional<Chord> chord = chords_.press(code, mods))
        if (std::optional<KeyAction> a = keymap.find(*chord)) {
            runKey(*a, *chord, code);
            return true;
        }

    // Keys the map does not bind: menu shortcuts, selection, word moves, Backspace, text.
    const uint8_t held = mods & kChordMods;
    if ((held & mod::Ctrl) && host_.menuShortcut({code, held}))
        return true;
    if (held == 0)
        removeSelection();
    if (code == key::Backspace) {
        t_.keyBackspace();
        return true;
    }
    if (isArrow(code)) {
        arrow(code, held);
        return true;
    }
    // F-keys, Return and the other named keys bring no text; Ctrl chords type nothing.
    if (!(held & mod::Ctrl))
        typeText(text);
    return true;
}

bool TerminalInput::keyRelease(uint32_t code, bool autoRepeat)
{
    if (!t_.session.keyboardUnlocked || autoRepeat)
        return true;
    if (code == fieldExitKey_) {
        t_.keyFieldExitReleased();
        fieldExitKey_ = 0;
    }
    if (std::optional<Chord> chord = chords_.release(code))
        if (std::optional<KeyAction> a = keymap.find(*chord)) {
            runKey(*a, *chord, code);
            return true;
        }
    return isLoneModifier(code);
}

void TerminalInput::runKey(KeyAction a, const Chord& chord, uint32_t code)
{
    if (a == KeyAction::FieldExit)
        fieldExitKey_ = code;
    action(a, chord.mods == 0 && !isLoneModifier(chord.key));
}

void TerminalInput::action(KeyAction a, bool plainKey)
{
    if (plainKey && std::find(std::begin(kEditing), std::end(kEditing), a) != std::end(kEditing))
        removeSelection();
    switch (performKey(t_, a)) {
    case KeyOutcome::SysReqDialog:
        systemRequest();
        break;
    case KeyOutcome::PrintScreen:
        host_.printScreen();
        break;
    case KeyOutcome::Done:
        break;
    }
}

void TerminalInput::systemRequest()
{
    if (std::optional<std::string> option = host_.systemRequestOption())
        t_.sysReq(*option);
}

// Ctrl moves a shown selection, Shift marks from the cursor on, Alt moves the
// cursor by a word or by three rows.
void TerminalInput::arrow(uint32_t code, uint8_t held)
{
    const int dcol = code == key::Left ? -1 : code == key::Right ? 1 : 0;
    const int drow = code == key::Up ? -1 : code == key::Down ? 1 : 0;
    if ((held & mod::Ctrl) && selection_.shown()) {
        selection_.move(dcol, drow, t_.screen);
        host_.selectionChanged();
    } else if (held & mod::Shift) {
        if (!selection_.shown()) {
            const Cell cursor{t_.screen.state.cursorRow, t_.screen.state.cursorCol};
            selection_.start(cursor);
            selection_.extend(cursor, t_.screen);
        } else {
            const Cell c = selection_.current();
            selection_.extend({c.row + drow, c.col + dcol}, t_.screen);
        }
        host_.selectionChanged();
    } else if (held & mod::Alt) {
        t_.moveCursor(code == key::Left    ? Move::WordLeft
                      : code == key::Right ? Move::WordRight
                      : code == key::Up    ? Move::Up3
                                           : Move::Down3);
    }
    host_.caretMoved();
}

void TerminalInput::typeText(std::string_view text)
{
    for (char c : text) {
        const uint8_t b = uint8_t(c);
        if (b < 0x20 || b == 0x7F)
            continue;
        t_.typeChar(b);
    }
}

bool TerminalInput::press(Cell c)
{
    const Cell cursor{t_.screen.state.cursorRow, t_.screen.state.cursorCol};
    if (!hotspotDoubleClick)
        if (const Hotspot* h = hotspotAt(c)) {
            t_.pressHotspot(*h, cursor);
            return true;
        }
    cursorBeforePress_ = cursor;
    mouseDown_ = true;
    pressCell_ = c;
    if (selection_.shown()) {
        removeSelection();
        t_.clickCell(c.row, c.col);
    } else if (t_.screen.inUsableArea(c.row, c.col)) {
        t_.clickCell(c.row, c.col);
        selection_.start(c);
    }
    host_.caretMoved();
    return true;
}

bool TerminalInput::doubleClick(Cell c)
{
    const Hotspot* h = hotspotDoubleClick ? hotspotAt(c) : nullptr;
    if (!h)
        return false;
    mouseDown_ = false;
    removeSelection();
    t_.pressHotspot(*h, cursorBeforePress_);
    return true;
}

void TerminalInput::drag(Cell c)
{
    if (mouseDown_ && (!(c == pressCell_) || selection_.shown())) {
        selection_.extend(c, t_.screen);
        host_.selectionChanged();
    }
}

void TerminalInput::release(Cell c)
{
    if (!mouseDown_)
        return;
    mouseDown_ = false;
    if (!selection_.shown() && t_.screen.inUsableArea(c.row, c.col)) {
        t_.clickCell(c.row, c.col);
        host_.caretMoved();
    }
}

const Hotspot* TerminalInput::hotspotAt(Cell c) const { return hotspots ? t_.hotspotAt(c.row, c.col) : nullptr; }

void TerminalInput::removeSelection()
{
    if (selection_.remove())
        host_.selectionChanged();
}

std::optional<std::string> TerminalInput::copy()
{
    if (!selection_.shown())
        return std::nullopt;
    std::string text = t_.copyText(selection_.rect());
    removeSelection();
    return text;
}

std::optional<std::string> TerminalInput::copyAppend(std::string_view clipboard)
{
    if (!selection_.shown())
        return std::nullopt;
    std::string text = t_.copyAppendText(clipboard, selection_.rect());
    removeSelection();
    return text;
}

void TerminalInput::paste(std::string_view text)
{
    t_.paste(text);
    host_.caretMoved();
}

void TerminalInput::pasteInField(std::string_view text)
{
    t_.pasteInField(text);
    host_.caretMoved();
}

} // namespace zep::core
