#pragma once
// What the terminal core shows: cells, caret, status panels and the keyboard lock.
// Every call comes on the thread that drives the core; the defaults do nothing, so
// a headless user overrides only what it needs.

#include <cstdint>
#include <string_view>

namespace zep::core {

// Status bar panels of the session window.
enum class StatusPanel : int { Busy = 0, Position = 1, InsertMode = 2, MessageWaiting = 3, KeepAlive = 4, Host = 5 };

class TerminalDisplay {
public:
    virtual ~TerminalDisplay() = default;

    // Repaint one cell from the model; attribute is the drawing attribute selected
    // for it (0x20-0x3F, or 0 when none applies).
    virtual void repaintCell(int row, int col, uint8_t attribute) {}
    // Full redraw of the model; fitFont asks to fit the font to the window first.
    virtual void redrawAll(bool fitFont) {}
    // Place the caret on the model's cursor.
    virtual void placeCaret(int row, int col) {}
    // "MW" indicator on or off.
    virtual void showMessageWaiting(bool on) {}
    // Text of a status panel ("Recouvrement", "Insertion", "X", "Lig/Col : ...");
    // windows-1252.
    virtual void statusText(StatusPanel panel, std::string_view text) {}
    // A skipped command or structured field when the option "debug" is on; the
    // window shows it in a box captioned " Debug" (the keyboard counts as unlocked meanwhile).
    virtual void debugText(std::string_view text) {}
    // Keyboard lock state changed (hourglass, key panel, status panel 0).
    virtual void keyboardLocked(bool locked) {}
    // The first screen of the session was processed: install input handling,
    // hide the connection dialog, show the window.
    virtual void firstScreen() {}
    // The keyboard moved the focus to the window (after an unlock).
    virtual void focusWindow() {}
};

} // namespace zep::core
