#pragma once
// The terminal session without its window: the screen model, the 5250
// interpreter, the inbound records and the keyboard and clipboard logic.
// One object per session window; every call on the window thread.

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include <vector>

#include "zep/core/terminal/hotspots.h"
#include "zep/core/terminal/screen.h"
#include "zep/core/terminal/session.h"
#include "zep/core/terminal/display.h"
#include "zep/core/terminal/transport.h"

namespace zep::core {

// AID bytes of the inbound records.
constexpr uint8_t kAidEnter = 0xF1;
constexpr uint8_t kAidHelp = 0xF3;
constexpr uint8_t kAidRollDown = 0xF4;
constexpr uint8_t kAidRollUp = 0xF5;
constexpr uint8_t kAidReadImmediate = 0x00;
constexpr uint8_t kAidHelpInError = 0x03;
constexpr uint8_t kAidAttn = 0xFF;
constexpr uint8_t kAidSysReq = 0x00;
constexpr uint8_t kAidClear = 0xBD;

// Key-panel buttons: 1-24 F1-F24, then Enter, Help ("Aide"), Roll Down ("P.P."), Roll Up ("P.S.").
constexpr int kButtonEnter = 25;
constexpr int kButtonHelp = 26;
constexpr int kButtonRollDown = 27;
constexpr int kButtonRollUp = 28;
// AID byte of a key-panel button, 0 for a number outside 1-28.
uint8_t aidForButton(int button);

enum class Move : uint8_t { Left, Right, Up, Down, WordLeft, WordRight, Up3, Down3 };

// A selection of cells, inclusive, 1-based.
struct CellRect {
    int left = 0, right = 0, top = 0, bottom = 0;
};

class Terminal {
public:
    Terminal(TerminalDisplay& display, TerminalTransport& transport);

    Screen screen;
    SessionState session;
    std::array<uint8_t, 256> tabhote{}; // host -> PC
    std::array<uint8_t, 256> tabpc{};   // PC -> host

    // Takes the host-to-PC table of the login and builds its inverse.
    void setHostTable(std::span<const uint8_t, 256> hostToPc);

    // ---- Host messages (window thread, message 4445 and type 0xFF) ----

    // A type-0 message: a 5250 data stream (starts with 0x04 and a non-zero
    // command) or a saved-screen image. Never fails; unknown parts are skipped.
    void processScreenMessage(std::span<const uint8_t> msg);
    // Host message 0xFF: unlock the keyboard, readMode back to savedReadMode.
    void hostUnlock();
    // Keyboard lock and unlock (an unlock also ends insert mode), e.g. around a
    // message of type 1, 2 or 4.
    void lockKeyboard();
    void unlockKeyboard();

    // The command level over a whole data stream (also used by processScreenMessage).
    void interpretCommands(std::span<const uint8_t> msg);

    // ---- Model operations ----

    // Non-bypass field holding the edit position; refreshes its attribute from the
    // cell in front of it. Returns nullptr outside every field.
    FieldRecord* findFieldAtCursor();
    // index of the first non-bypass entry at or after table position i, else the
    // first non-bypass entry, else fieldCount.
    int nextInputField(int i) const;
    // The typed PC character after the field's rules, 0 when refused.
    uint8_t checkTypedChar(const FieldRecord& f, uint8_t ch) const;
    // Insert-mode typing at the edit position (the caller sets modified).
    void insertChar(FieldRecord& f, uint8_t ch);
    // Delete (backspace false) or Backspace (true) at the edit position.
    void deleteChar(FieldRecord& f, bool backspace);
    // Field Exit on the field: right-adjust fill or blank the rest; sets modified.
    void fieldExit(FieldRecord& f);
    // Sorts the used entries by (row, col); non-zero reserved byte 18 last.
    void sortFields();
    // displayBuffer from hostBuffer through tabhote.
    void rebuildDisplay();
    // Cursor from IC/MC, else the first non-bypass field, else (1, 1).
    void placeCursor();
    // Where placeCursor puts the cursor (the Home key's place).
    Cell homeCell() const;
    // What a full render needs of the model: window frame cell, nulls of visible
    // fields to blanks, index, endRow/endCol of visible fields. Run at the end of
    // every screen message, so a view only reads; idempotent.
    void layoutFields();
    // PC character shown in a cell: blank for attributes, nulls and hidden text.
    uint8_t shownChar(int row, int col) const;
    // The pixel size of a cell on the display; the model keeps it and the caret's
    // size (half a cell high in insert mode) for the saved-screen image.
    void setCellSize(int width, int height);

    // ---- Inbound records ----

    // AID record for the pending read; withData: the key carries field data.
    // Returns false when nothing was sent (field data asked, no read pending).
    bool sendAidRecord(uint8_t aid, bool withData = true);
    void sendHelpInError();
    void sendAttn();
    void sendSysReq(std::string_view option); // PC digits
    void sendSavedImage(bool partial);
    void sendScreenBuffer();

    // ---- Keyboard and mouse (only act while the keyboard is unlocked) ----

    void typeChar(uint8_t pcChar);        // a character key
    void keyReset();                      // left Ctrl alone
    void keyNewLine();                    // Shift+Enter
    void keyInsert();                     // Insert
    void keyFieldExit();                  // right Ctrl alone, pressed
    void keyFieldExitReleased();          // right Ctrl released
    void keyDelete();
    void keyBackspace();
    void keyTab();
    void keyBackTab();
    void moveCursor(Move m);
    // Keys the fixed keyboard lacks; a key map may bind them.
    void keyFieldPlus();                  // Field Exit (Field+)
    void keyFieldMinus();                 // Field Exit, then a negative zone (numeric-only fields)
    void keyDup();                        // DUP bytes to the end of a dup-enabled field
    void keyEraseEof();                   // blanks from the cursor to the field's end
    void keyEraseInput();                 // blanks every input field, cursor to the first
    void keyHome();                       // cursor to its home cell
    void keyClear();                      // the Clear AID, without field data
    // Click on a cell: the cursor moves there when it is in the usable area.
    void clickCell(int row, int col);
    // A key-panel button (1-28). shiftHeld: Shift down at the press.
    void sendAid(int button, bool shiftHeld = false);
    void attn();
    void sysReq(std::string_view option); // "OK" of the System Request dialog

    // ---- Clipboard ----

    // Selected cells of displayBuffer, rows joined by CR LF (windows-1252 bytes).
    std::string copyText(const CellRect& r) const;
    // "Copier Ajout": earlier clipboard text (first 2 000 bytes), CR LF unless blank, then the cells.
    std::string copyAppendText(std::string_view clipboard, const CellRect& r) const;
    // "Coller": types the text (first 2 000 bytes) from the cursor, rows on CR LF.
    void paste(std::string_view text);
    // "Coller dans une zone": types into the current field until it is full.
    void pasteInField(std::string_view text);
    // Whether the cursor is in a field (pop-up menu: paste items).
    bool cursorInField();

    // Status text "Lig/Col : r / c".
    std::string positionText() const;

    // ---- Hotspots: "F3=Exit" texts of the current screen, found after each screen ----

    const std::vector<Hotspot>& hotspots() const { return hotspots_; }
    // The hotspot covering a cell, or nullptr.
    const Hotspot* hotspotAt(int row, int col) const;
    // A click on a hotspot: its AID is sent with the cursor at `cursor` (where it
    // was before the click moved it).
    void pressHotspot(const Hotspot& h, Cell cursor);

private:
    friend class Orders;

    TerminalDisplay& view_;        // what is shown
    TerminalTransport& transport_; // where records go
    uint8_t paintAttr_ = 0;        // attribute selected for painting by findFieldAtCursor
    int cellWidth_ = 0;            // 0 until a display gives its cell size
    int cellHeight_ = 0;
    int drawnRows_ = 0;            // geometry of the last full redraw
    int drawnCols_ = 0;
    bool errorLineWritten_ = false; // by the message being processed
    std::vector<Hotspot> hotspots_;

    void endOfMessage(uint8_t secondByte);
    void refreshHotspots();
    // Full redraw; the font is fitted again when asked or when the geometry
    // changed since the last one (24 x 80 <-> 27 x 132).
    void redraw(bool fitFont);
    // Repaints every cell of a row with the attribute in effect there.
    void repaintRow(int row);
    void restoreImage(std::span<const uint8_t> image, bool fromMessage);
    void writeToDisplay(std::span<const uint8_t> msg, std::size_t& i);
    void writeErrorCode(std::span<const uint8_t> msg, std::size_t& i, bool toWindow, bool& stop);
    void clearUnit(int rows, int cols, bool changeGeometry);
    void debug(std::string_view text);
    void setMessageWaiting(bool on);
    void traceRecord(std::span<const uint8_t> record);
    void send(std::span<const uint8_t> record);
    void lockForSend();

    // Calls fn(offset) for each on-screen cell of the field, walking the usable area.
    template <class Fn> void forEachFieldCell(const FieldRecord& f, Fn fn) const
    {
        Cell c{f.row, f.col};
        for (int k = 0; k < f.length; ++k, c = screen.stepForward(c)) {
            int off = screen.offset(c.row, c.col);
            if (off >= 0)
                fn(off);
            else if (c.row > screen.rows())
                break; // the walk only goes down
        }
    }
    // Position of a cell inside a field (0-based), -1 outside it.
    int cellInField(const FieldRecord& f, Cell c) const;
    int tablePosition(const FieldRecord& f) const { return int(&f - screen.fieldTable.data()); }
    Cell cursor() const { return {screen.state.cursorRow, screen.state.cursorCol}; }
    void setCursor(Cell c);
    void setCell(Cell c, uint8_t pc);       // both buffers, PC character
    void copyCell(Cell to, Cell from);      // both buffers
    uint8_t pcAt(Cell c) const;
    void repaint(Cell c);
    void repaintField(const FieldRecord& f);
    void caretMoved();
    void setInsertMode(bool on);
    void updateCaretSize();
    void pressEnterFromField();
    // The field at the cursor for an editing key: null while locked or outside fields.
    FieldRecord* fieldForKey();
    // Field Exit on f (unless one is pending), then the next input field.
    void exitFieldAndMove(FieldRecord& f);
    void moveToField(int position);
    const FieldRecord* firstNonBypass() const;
};

} // namespace zep::core
