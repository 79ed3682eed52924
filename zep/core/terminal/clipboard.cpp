// Copy of a rectangle of the screen and the two paste commands.

#include <algorithm>

#include "zep/core/terminal/terminal.h"

namespace zep::core {

namespace {
constexpr std::size_t kClipboardLimit = 2000;
constexpr std::string_view kNewLine = "\r\n";

bool isBlankText(std::string_view s)
{
    return std::all_of(s.begin(), s.end(), [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; });
}
} // namespace

std::string Terminal::copyText(const CellRect& r) const
{
    int top = std::max(r.top, 1), bottom = std::min(r.bottom, screen.rows());
    int left = std::max(r.left, 1), right = std::min(r.right, screen.cols());
    std::string out;
    for (int row = top; row <= bottom; ++row) {
        if (row > top)
            out += kNewLine;
        // What the window shows: hidden text (passwords) stays hidden.
        for (int col = left; col <= right; ++col)
            out += char(shownChar(row, col));
    }
    return out;
}

std::string Terminal::copyAppendText(std::string_view clipboard, const CellRect& r) const
{
    std::string out(clipboard.substr(0, kClipboardLimit));
    if (!isBlankText(out))
        out += kNewLine;
    return out + copyText(r);
}

void Terminal::paste(std::string_view text)
{
    text = text.substr(0, std::min(text.size(), kClipboardLimit));
    const Cell start = cursor();
    bool skipLine = false;
    for (std::size_t k = 0; k < text.size() && session.keyboardUnlocked; ++k) {
        char ch = text[k];
        if (ch == '\r' && k + 1 < text.size() && text[k + 1] == '\n')
            ++k, ch = '\n';
        if (ch == '\n') {
            setCursor({screen.state.cursorRow + 1, start.col});
            skipLine = false;
            continue;
        }
        if (skipLine)
            continue;
        Cell before = cursor();
        session.lastPositionHeld = false;
        typeChar(uint8_t(ch));
        Cell after = cursor();
        if (after == before) {
            if (after.col < screen.state.lastCol)
                setCursor({after.row, after.col + 1});
        } else if (after.row != before.row) {
            // Jumped to another field: the rest of this line is dropped.
            setCursor({after.row - 1, after.col});
            skipLine = true;
        }
    }
    setCursor(start);
    session.lastPositionHeld = true;
    caretMoved();
}

void Terminal::pasteInField(std::string_view text)
{
    text = text.substr(0, std::min(text.size(), kClipboardLimit));
    const Cell start = cursor();
    screen.edit = start;
    FieldRecord* f = findFieldAtCursor();
    if (!f)
        return;
    Cell end = screen.fieldEnd(*f);
    for (char ch : text) {
        if (ch == '\r' || ch == '\n')
            continue;
        if (!session.keyboardUnlocked || cellInField(*f, cursor()) < 0)
            break;
        bool last = cursor() == end;
        if (last)
            session.lastPositionHeld = false;
        typeChar(uint8_t(ch));
        // A character taken into the last cell sets lastPositionHeld: the field is full.
        if (last && session.lastPositionHeld)
            break;
    }
    setCursor(start);
    session.lastPositionHeld = true;
    caretMoved();
}

} // namespace zep::core
