// The key map's actions, and the 5250 keys the fixed keyboard lacked: Field+,
// Field-, Dup, Erase EOF, Erase Input, Home and Clear.

#include "zep/core/keys/keyactions.h"

#include <algorithm>

#include "zep/core/terminal/codes.h"

namespace zep::core {

namespace {
constexpr uint8_t kFfw1DupEnable = 0x10;
constexpr uint8_t kHostDup = 0x1C;
constexpr uint8_t kPcDupShown = '*';
constexpr uint8_t kNegativeZone = 0xD0;
} // namespace

KeyOutcome performKey(Terminal& t, KeyAction a)
{
    if (a >= KeyAction::F1 && a <= KeyAction::F24) {
        t.sendAid(int(a) - int(KeyAction::F1) + 1, false);
        return KeyOutcome::Done;
    }
    switch (a) {
    case KeyAction::Enter: t.sendAid(kButtonEnter, false); break;
    case KeyAction::FieldExit: t.keyFieldExit(); break;
    case KeyAction::FieldPlus: t.keyFieldPlus(); break;
    case KeyAction::FieldMinus: t.keyFieldMinus(); break;
    case KeyAction::Reset: t.keyReset(); break;
    case KeyAction::Attn: t.attn(); break;
    case KeyAction::SysReq: return t.session.keyboardUnlocked ? KeyOutcome::SysReqDialog : KeyOutcome::Done;
    case KeyAction::Help: t.sendAid(kButtonHelp, false); break;
    case KeyAction::Print: return KeyOutcome::PrintScreen;
    case KeyAction::PageUp: t.sendAid(kButtonRollDown, false); break;
    case KeyAction::PageDown: t.sendAid(kButtonRollUp, false); break;
    case KeyAction::Dup: t.keyDup(); break;
    case KeyAction::EraseEof: t.keyEraseEof(); break;
    case KeyAction::EraseInput: t.keyEraseInput(); break;
    case KeyAction::Home: t.keyHome(); break;
    case KeyAction::Up: t.moveCursor(Move::Up); break;
    case KeyAction::Down: t.moveCursor(Move::Down); break;
    case KeyAction::Left: t.moveCursor(Move::Left); break;
    case KeyAction::Right: t.moveCursor(Move::Right); break;
    case KeyAction::NewLine: t.keyNewLine(); break;
    case KeyAction::Insert: t.keyInsert(); break;
    case KeyAction::Delete: t.keyDelete(); break;
    case KeyAction::Tab: t.keyTab(); break;
    case KeyAction::BackTab: t.keyBackTab(); break;
    case KeyAction::Clear: t.keyClear(); break;
    default: break;
    }
    return KeyOutcome::Done;
}

void Terminal::keyFieldPlus()
{
    if (FieldRecord* f = fieldForKey())
        exitFieldAndMove(*f);
}

void Terminal::keyFieldMinus()
{
    FieldRecord* f = fieldForKey();
    if (!f || f->shiftCode() != kShiftNumericOnly)
        return;
    session.fieldExitPending = false;
    fieldExit(*f);
    // The units digit carries the sign: its zone becomes negative.
    Cell last = screen.fieldEnd(*f);
    int off = screen.offset(last.row, last.col);
    if (off >= 0 && screen.hostBuffer[off] >= code::kHostZero && screen.hostBuffer[off] <= code::kHostZero + 9) {
        uint8_t b = uint8_t(kNegativeZone | (screen.hostBuffer[off] & 0x0F));
        screen.hostBuffer[off] = b;
        screen.displayBuffer[off] = tabhote[b];
        repaint(last);
    }
    moveToField(nextInputField(tablePosition(*f) + 1));
    caretMoved();
}

void Terminal::keyDup()
{
    FieldRecord* f = fieldForKey();
    if (!f || !(f->ffw1 & kFfw1DupEnable))
        return;
    int k = cellInField(*f, cursor());
    for (int j = std::max(k, 0); j < f->length; ++j) {
        Cell c = screen.fieldCell(*f, j);
        int off = screen.offset(c.row, c.col);
        if (off < 0)
            continue;
        screen.hostBuffer[off] = kHostDup;
        screen.displayBuffer[off] = kPcDupShown;
        repaint(c);
    }
    f->modified = 1;
    if (f->ffw2 & kFfw2FieldExitRequired) {
        setCursor(screen.fieldEnd(*f));
        session.fieldExitPending = true;
    } else {
        session.fieldExitPending = false;
        moveToField(nextInputField(tablePosition(*f) + 1));
    }
    caretMoved();
}

void Terminal::keyEraseEof()
{
    FieldRecord* f = fieldForKey();
    if (!f)
        return;
    for (int j = std::max(cellInField(*f, cursor()), 0); j < f->length; ++j) {
        Cell c = screen.fieldCell(*f, j);
        setCell(c, kPcBlank);
        repaint(c);
    }
    f->modified = 1;
    session.fieldExitPending = false;
}

void Terminal::keyEraseInput()
{
    if (!session.keyboardUnlocked)
        return;
    for (FieldRecord& f : screen.fields()) {
        if (f.bypass())
            continue;
        bool changed = false;
        for (int j = 0; j < f.length; ++j) {
            Cell c = screen.fieldCell(f, j);
            if (pcAt(c) == kPcBlank)
                continue;
            setCell(c, kPcBlank);
            changed = true;
        }
        // The host learns of the blanks through the fields' MDT.
        if (changed) {
            f.modified = 1;
            screen.edit = {f.row, f.col};
            if (findFieldAtCursor() == &f)
                repaintField(f);
        }
    }
    session.fieldExitPending = false;
    if (const FieldRecord* first = firstNonBypass())
        setCursor({first->row, first->col});
    caretMoved();
}

void Terminal::keyHome()
{
    if (!session.keyboardUnlocked)
        return;
    Cell home = homeCell();
    if (home == cursor())
        return;
    setCursor(home);
    caretMoved();
}

void Terminal::keyClear()
{
    if (!session.keyboardUnlocked)
        return;
    lockForSend();
    sendAidRecord(kAidClear, false);
    session.fieldExitPending = false;
}

} // namespace zep::core
