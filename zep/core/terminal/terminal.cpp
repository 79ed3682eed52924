#include "zep/core/terminal/terminal.h"

#include <string>

#include "hostlink/codepage.h"

namespace zep::core {

std::string_view readModeText(ReadMode m)
{
    switch (m) {
    case ReadMode::InputFields: return "READ INPUT FIELDS";
    case ReadMode::MdtFields: return "READ MDT FIELDS";
    default: return "";
    }
}

Terminal::Terminal(TerminalDisplay& display, TerminalTransport& transport)
    : view_(display), transport_(transport)
{
    // Identity tables until the login's table arrives.
    for (int k = 0; k < 256; ++k)
        tabhote[k] = tabpc[k] = uint8_t(k);
}

void Terminal::setHostTable(std::span<const uint8_t, 256> hostToPc)
{
    std::copy(hostToPc.begin(), hostToPc.end(), tabhote.begin());
    hostlink::tabinverse(tabhote.data(), tabpc.data());
}

void Terminal::lockKeyboard()
{
    session.keyboardUnlocked = false;
    view_.keyboardLocked(true);
}

void Terminal::unlockKeyboard()
{
    session.keyboardUnlocked = true;
    setInsertMode(false);
    view_.keyboardLocked(false);
    view_.statusText(StatusPanel::Busy, "");
    view_.statusText(StatusPanel::InsertMode, "Recouvrement");
}

void Terminal::hostUnlock()
{
    if (session.keyboardUnlocked)
        return;
    unlockKeyboard();
    session.readMode = session.savedReadMode;
}

void Terminal::setMessageWaiting(bool on)
{
    session.messageWaiting = on;
    view_.showMessageWaiting(on);
}

void Terminal::setCursor(Cell c)
{
    screen.state.cursorRow = uint16_t(c.row);
    screen.state.cursorCol = uint16_t(c.col);
}

void Terminal::caretMoved()
{
    updateCaretSize();
    view_.placeCaret(screen.state.cursorRow, screen.state.cursorCol);
    view_.statusText(StatusPanel::Position, positionText());
}

void Terminal::setCellSize(int width, int height)
{
    cellWidth_ = width;
    cellHeight_ = height;
    updateCaretSize();
}

void Terminal::setInsertMode(bool on)
{
    session.insertMode = on;
    updateCaretSize();
}

void Terminal::updateCaretSize()
{
    if (cellWidth_ <= 0)
        return;
    ScreenState& st = screen.state;
    st.cellWidth = cellWidth_;
    st.cellHeight = cellHeight_;
    st.caretWidth = uint16_t(cellWidth_);
    st.caretHeight = uint16_t(session.insertMode ? cellHeight_ / 2 : cellHeight_);
}

std::string Terminal::positionText() const
{
    return "Lig/Col : " + std::to_string(screen.state.cursorRow) + " / " + std::to_string(screen.state.cursorCol);
}

} // namespace zep::core
