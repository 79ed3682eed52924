#pragma once
// The keyboard and the mouse of a session without the window: the key map's
// chords, the keys the map leaves to the terminal's own rules (Backspace, the
// arrows with a modifier, text), the selection and the hotspots. Key codes and
// modifier bits as keys.h names them; texts windows-1252.

#include "zep/core/keys/keymap.h"
#include "zep/core/terminal/selection.h"
#include "zep/core/terminal/terminal.h"

#include <optional>
#include <string>
#include <string_view>

namespace zep::core {

// What the input asks of whoever shows the session.
class InputHost {
public:
    virtual ~InputHost() = default;
    // The selection was shown, moved or hidden.
    virtual void selectionChanged() {}
    // Draw the caret again on the cursor.
    virtual void caretMoved() {}
    // A chord the key map does not bind, offered to the window's menu; true when a menu item took it.
    virtual bool menuShortcut(const Chord& chord) { return false; }
    // The System Request option the user gives; nothing when cancelled.
    virtual std::optional<std::string> systemRequestOption() { return std::nullopt; }
    // The Print key.
    virtual void printScreen() {}
};

class TerminalInput {
public:
    TerminalInput(Terminal& terminal, InputHost& host) : t_(terminal), host_(host) {}

    KeyMap keymap = KeyMap::defaults();
    bool hotspots = true;            // "F3=..." texts take clicks
    bool hotspotDoubleClick = false; // a double click presses them, else a single one

    // A key pressed: code as keys.h names it (a lone modifier by its side), the
    // modifiers held, the text it types. False when the key is not the
    // terminal's (nothing done). Keys do nothing while the keyboard is locked.
    bool keyPress(uint32_t code, uint8_t mods, std::string_view text);
    bool keyRelease(uint32_t code, bool autoRepeat);
    // A key map action, as its key would run it; plainKey: pressed without a
    // modifier (an editing key then hides the selection).
    void action(KeyAction a, bool plainKey = false);
    // The System Request dialog, then its option to the host.
    void systemRequest();

    // The left mouse button on a cell. False when the event is not the terminal's.
    bool press(Cell c);
    bool doubleClick(Cell c);
    // The pointer moved to c with the button held.
    void drag(Cell c);
    void release(Cell c);
    // The hotspot a click would press at c; nothing while hotspots are off.
    const Hotspot* hotspotAt(Cell c) const;

    const Selection& selection() const { return selection_; }
    void removeSelection();
    // The selected cells (nothing when none is shown), then the selection is hidden.
    std::optional<std::string> copy();
    std::optional<std::string> copyAppend(std::string_view clipboard);
    void paste(std::string_view text);
    void pasteInField(std::string_view text);

private:
    void runKey(KeyAction a, const Chord& chord, uint32_t code);
    void arrow(uint32_t code, uint8_t mods);
    void typeText(std::string_view text);

    Terminal& t_;
    InputHost& host_;
    Selection selection_;
    ChordReader chords_;
    uint32_t fieldExitKey_ = 0; // its release ends the Field Exit latch
    bool mouseDown_ = false;
    Cell pressCell_;
    Cell cursorBeforePress_;    // a double click on a hotspot sends with it
};

} // namespace zep::core
