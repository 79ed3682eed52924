// What the operator's keys and clicks do to the model.

#include <algorithm>

#include "zep/core/terminal/terminal.h"

namespace zep::core {

namespace {
constexpr uint8_t kIgnoredChars[] = {0, 3, 8, 13, 22}; // handled as keys elsewhere
constexpr int kShiftCodeHeldLast[] = {2, 4, 6};         // refuse the last position
constexpr int kRowsPerAltMove = 3;
} // namespace

void Terminal::moveToField(int position)
{
    if (position < 0 || position >= screen.state.fieldCount)
        return;
    const FieldRecord& f = screen.fieldTable[position];
    setCursor({f.row, f.col});
}

void Terminal::pressEnterFromField()
{
    session.autoEnter = true;
    sendAid(kButtonEnter, false);
    session.autoEnter = false;
}

void Terminal::typeChar(uint8_t ch)
{
    if (!session.keyboardUnlocked)
        return;
    for (uint8_t ignored : kIgnoredChars)
        if (ch == ignored)
            return;

    screen.edit = cursor();
    FieldRecord* f = findFieldAtCursor();
    if (!f || f->isSelection)
        return;
    Cell end = screen.fieldEnd(*f);
    bool onLast = cursor() == end;

    if (onLast) {
        for (int code : kShiftCodeHeldLast) {
            if (f->shiftCode() == code) {
                f->modified = 1;
                session.fieldExitPending = false;
                if (f->ffw2 & kFfw2AutoEnter)
                    pressEnterFromField();
                return;
            }
        }
    }
    if (session.insertMode && (onLast || pcAt(end) != kPcBlank))
        return;
    uint8_t c = checkTypedChar(*f, ch);
    if (c == 0)
        return;
    if (session.insertMode) {
        insertChar(*f, c);
        f->modified = 1;
        return;
    }

    setCell(cursor(), c);
    repaint(cursor());
    f->modified = 1;
    if (onLast) {
        if (f->ffw2 & kFfw2AutoEnter) {
            pressEnterFromField();
            return;
        }
        if (!session.lastPositionHeld) {
            session.lastPositionHeld = true;
        } else if ((f->ffw2 & kFfw2FieldExitRequired) && !session.fieldExitPending) {
            session.fieldExitPending = true;
        } else {
            moveToField(nextInputField(tablePosition(*f) + 1));
        }
    } else {
        const ScreenState& st = screen.state;
        Cell next = screen.stepForward(cursor());
        if (next.row > st.lastRow)
            next = {st.firstRow, st.firstCol};
        setCursor(next);
    }
    caretMoved();
}

void Terminal::keyReset()
{
    if (!session.keyboardUnlocked || session.errorLineRow == 0)
        return;
    const ScreenState& st = screen.state;
    auto clear = [&](int off) {
        screen.hostBuffer[off] = kNullCell;
        screen.displayBuffer[off] = tabhote[kHostBlank];
    };
    if (session.errorLineRow == st.rows) {
        for (int c = 1; c <= st.cols; ++c)
            clear(screen.offset(st.rows, c));
        repaintRow(st.rows);
    } else {
        int off = screen.offset(st.lastRow, st.firstCol);
        for (int k = 0; off >= 0 && k < st.windowWidth && off + k < st.bufferSize; ++k)
            clear(off + k);
        repaintRow(st.lastRow);
    }
    refreshHotspots();
}

void Terminal::keyNewLine()
{
    if (!session.keyboardUnlocked)
        return;
    session.fieldExitPending = false;
    const ScreenState& st = screen.state;
    int row = st.cursorRow;
    bool moved = false;
    for (const FieldRecord& f : screen.fields()) {
        if (f.bypass())
            continue;
        if (f.row > row) {
            setCursor({f.row, f.col});
            moved = true;
            break;
        }
        if (screen.fieldEnd(f).row > row) {
            setCursor({row + 1, st.firstCol});
            moved = true;
            break;
        }
    }
    if (!moved)
        if (const FieldRecord* f = firstNonBypass())
            setCursor({f->row, f->col});
    caretMoved();
}

void Terminal::keyInsert()
{
    if (!session.keyboardUnlocked)
        return;
    setInsertMode(!session.insertMode);
    view_.statusText(StatusPanel::InsertMode, session.insertMode ? "Insertion" : "Recouvrement");
    caretMoved();
}

FieldRecord* Terminal::fieldForKey()
{
    if (!session.keyboardUnlocked)
        return nullptr;
    screen.edit = cursor();
    return findFieldAtCursor();
}

void Terminal::exitFieldAndMove(FieldRecord& f)
{
    if (session.fieldExitPending)
        session.fieldExitPending = false;
    else
        fieldExit(f);
    moveToField(nextInputField(tablePosition(f) + 1));
    caretMoved();
}

void Terminal::keyFieldExit()
{
    FieldRecord* f = fieldForKey();
    if (!f || session.fieldExitLatch)
        return;
    session.fieldExitLatch = true;
    exitFieldAndMove(*f);
}

void Terminal::keyFieldExitReleased() { session.fieldExitLatch = false; }

void Terminal::keyDelete()
{
    if (!session.keyboardUnlocked)
        return;
    screen.edit = cursor();
    if (FieldRecord* f = findFieldAtCursor())
        deleteChar(*f, false);
}

void Terminal::keyBackspace()
{
    if (!session.keyboardUnlocked)
        return;
    screen.edit = cursor();
    if (FieldRecord* f = findFieldAtCursor())
        deleteChar(*f, true);
}

void Terminal::keyTab()
{
    if (!session.keyboardUnlocked)
        return;
    Cell c = cursor();
    const FieldRecord* target = nullptr;
    for (const FieldRecord& f : screen.fields()) {
        if (!f.bypass() && (f.row > c.row || (f.row == c.row && f.col > c.col))) {
            target = &f;
            break;
        }
    }
    if (!target)
        target = firstNonBypass();
    if (target)
        setCursor({target->row, target->col});
    caretMoved();
}

void Terminal::keyBackTab()
{
    if (!session.keyboardUnlocked)
        return;
    Cell c = cursor();
    auto fields = screen.fields();
    const FieldRecord* target = nullptr;
    const FieldRecord* lastInput = nullptr;
    for (auto it = fields.rbegin(); it != fields.rend(); ++it) {
        if (it->bypass())
            continue;
        if (!lastInput)
            lastInput = &*it;
        Cell end = screen.fieldEnd(*it);
        if (end.row < c.row || (end.row == c.row && end.col < c.col)) {
            target = &*it;
            break;
        }
    }
    if (!target)
        target = lastInput;
    if (target)
        setCursor({target->row, target->col});
    caretMoved();
}

void Terminal::moveCursor(Move m)
{
    if (!session.keyboardUnlocked)
        return;
    const ScreenState& st = screen.state;
    Cell c = cursor();
    if (!screen.inUsableArea(c.row, c.col))
        c = {st.firstRow, st.firstCol};
    auto left = [&](Cell p) {
        if (p.row == st.firstRow && p.col == st.firstCol)
            return Cell{st.lastRow, st.lastCol};
        return screen.stepBack(p);
    };
    auto right = [&](Cell p) {
        if (p.row == st.lastRow && p.col == st.lastCol)
            return Cell{st.firstRow, st.firstCol};
        return screen.stepForward(p);
    };
    auto up = [&](Cell p) { return p.row <= st.firstRow ? Cell{st.lastRow, p.col} : Cell{p.row - 1, p.col}; };
    auto down = [&](Cell p) { return p.row >= st.lastRow ? Cell{st.firstRow, p.col} : Cell{p.row + 1, p.col}; };
    auto blank = [&](Cell p) { return pcAt(p) == kPcBlank; };
    int area = std::max(0, st.lastRow - st.firstRow + 1) * std::max(0, st.lastCol - st.firstCol + 1);

    switch (m) {
    case Move::Left: c = left(c); break;
    case Move::Right: c = right(c); break;
    case Move::Up: c = up(c); break;
    case Move::Down: c = down(c); break;
    case Move::Up3:
        for (int k = 0; k < kRowsPerAltMove; ++k)
            c = up(c);
        break;
    case Move::Down3:
        for (int k = 0; k < kRowsPerAltMove; ++k)
            c = down(c);
        break;
    case Move::WordLeft: {
        // Back over blanks, then to the first character of that word.
        Cell p = left(c);
        int n = 0;
        while (blank(p) && n++ < area)
            p = left(p);
        if (!blank(p)) {
            while (!blank(left(p)) && !(p.row == st.firstRow && p.col == st.firstCol) && n++ < area)
                p = left(p);
            c = p;
        }
        break;
    }
    case Move::WordRight: {
        // Over the rest of this word, then over blanks.
        Cell p = c;
        int n = 0;
        while (!blank(p) && n++ < area)
            p = right(p);
        while (blank(p) && n++ < area)
            p = right(p);
        if (!blank(p))
            c = p;
        break;
    }
    }
    setCursor(c);
    caretMoved();
}

void Terminal::clickCell(int row, int col)
{
    if (!session.keyboardUnlocked || !screen.inUsableArea(row, col))
        return;
    setCursor({row, col});
    caretMoved();
}

void Terminal::lockForSend()
{
    lockKeyboard();
    view_.statusText(StatusPanel::Busy, "X");
}

void Terminal::sendAid(int button, bool shiftHeld)
{
    if (!session.keyboardUnlocked || aidForButton(button) == 0)
        return;
    if (button == kButtonEnter && shiftHeld && !session.autoEnter)
        return;
    lockForSend();
    uint8_t aid = aidForButton(button);
    if (button == kButtonHelp && session.errorState) {
        sendHelpInError();
        return;
    }
    bool withData = button > 24 || session.keyDataIncluded[button - 1] != 0;
    if (withData && session.readMode == ReadMode::None)
        return; // stays locked until the host's next message
    sendAidRecord(aid, withData);
    session.readMode = ReadMode::None;
    session.fieldExitPending = false;
}

void Terminal::attn()
{
    if (!session.keyboardUnlocked)
        return;
    lockForSend();
    sendAttn();
}

void Terminal::sysReq(std::string_view option)
{
    if (!session.keyboardUnlocked)
        return;
    lockForSend();
    sendSysReq(option);
}

bool Terminal::cursorInField()
{
    screen.edit = cursor();
    return findFieldAtCursor() != nullptr;
}

} // namespace zep::core
