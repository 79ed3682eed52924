// The screen message and the command level of the 5250 data stream.

#include <algorithm>
#include <string>

#include "zep/core/terminal/codes.h"
#include "zep/core/terminal/orders.h"
#include "zep/core/terminal/terminal.h"
#include "zep/core/terminal/trace.h"

namespace zep::core {

using namespace code;

namespace {

struct LoggedCommand {
    uint8_t code;
    int params;          // bytes consumed after the command code; -1: stays on the code
    const char* text;
};

// Commands this client skips, with their debug text.
constexpr LoggedCommand kLogged[] = {
    {kCopyToPrinter, 4, "COPY-TO-PRINTER 0x16"},
    {kRoll, 2, "ROLL 0x23"},
    {kReadScreenExtended, -1, "READ SCREEN WITH EXTENDED ATTRIBUTES 0x64"},
    {kReadScreenToPrint, -1, "SCREEN TO PRINT 0x66"},
    {kReadScreenToPrintExtended, -1, "SCREEN TO PRINT WITH EXTENDED ATTRIBUTES 0x68"},
    {kReadScreenToPrintGrid, -1, "READ SCREEN TO PRINT WITH GRID LINES 0x6A"},
    {kReadScreenToPrintExtendedGrid, -1, "READ SCREEN TO PRINT WITH EXTENDED ATTRIBUTES AND GRID LINES 0x6C"},
    {kReadMdtFieldsAlternate, 1, "READ MDT ALTERNATE 0x82"},
    {kWriteSingleStructuredField, -1, "WRITE SINGLE STRUCTURED FIELD 0xF4"},
};

} // namespace

void Terminal::processScreenMessage(std::span<const uint8_t> msg)
{
    lockKeyboard();
    session.readPending = false;
    errorLineWritten_ = false;

    uint8_t second = msg.size() >= 2 ? msg[1] : 0;
    if (msg.size() >= 2 && msg[0] == kEscape && second != 0) {
        session.errorState = false;
        session.messageLinePainted = false;
        session.redrawBackground = !(second == kClearUnit || second == kClearUnitAlternate);
        interpretCommands(msg);
    } else {
        restoreImage(msg, true);
    }
    endOfMessage(second);
    refreshHotspots();
}

void Terminal::endOfMessage(uint8_t secondByte)
{
    if (!session.readPending && session.messageLinePainted) {
        session.messageLinePainted = false;
        layoutFields();
        if (errorLineWritten_) {
            rebuildDisplay();
            repaintRow(session.errorLineRow);
        }
        return;
    }
    uint8_t cc2 = session.readCC2;
    if (cc2 & kCc2MessageOn)
        setMessageWaiting(true);
    if (cc2 & kCc2MessageOff)
        setMessageWaiting(false);
    if ((cc2 & kCc2MessageOn) && (secondByte & kCc2MessageOff))
        setMessageWaiting(true);

    sortFields();
    rebuildDisplay();
    layoutFields();
    if (!session.firstScreenSeen) {
        session.firstScreenSeen = true;
        view_.firstScreen();
    }
    placeCursor();

    if (session.readPending) {
        session.redrawBackground = false;
        setInsertMode(false);
        redraw(false);
        unlockKeyboard();
        view_.focusWindow();
        caretMoved();
    } else if (session.deferredWrite != DeferredWrite::None) {
        redraw(session.deferredWrite == DeferredWrite::FitAndRender);
        caretMoved();
    } else if (errorLineWritten_) {
        // The host gives the keyboard back with 0xFF, without a new screen: the
        // message must be seen now, whatever the deferred-write setting.
        repaintRow(session.errorLineRow);
        caretMoved();
    }
}

void Terminal::redraw(bool fitFont)
{
    if (screen.rows() != drawnRows_ || screen.cols() != drawnCols_)
        fitFont = true;
    drawnRows_ = screen.rows();
    drawnCols_ = screen.cols();
    view_.redrawAll(fitFont);
}

void Terminal::repaintRow(int row)
{
    if (row < 1 || row > screen.rows())
        return;
    const int cols = screen.cols();
    uint8_t attr = 0;
    for (int off = 0; off < (row - 1) * cols; ++off)
        if (isAttribute(screen.hostBuffer[off]))
            attr = screen.hostBuffer[off];
    for (int c = 1; c <= cols; ++c) {
        uint8_t b = screen.hostBuffer[screen.offset(row, c)];
        if (isAttribute(b))
            attr = b;
        view_.repaintCell(row, c, attr);
    }
}

void Terminal::restoreImage(std::span<const uint8_t> image, bool fromMessage)
{
    if (fromMessage && session.log)
        transport_.trace("Serveur=>Client " + traceTime() + " Restore Screen NB octets : " +
                    std::to_string(image.size()) + "\r\n");
    readSavedImage(screen, image);
}

void Terminal::clearUnit(int rows, int cols, bool changeGeometry)
{
    if (changeGeometry)
        screen.setGeometry(rows, cols);
    ScreenState& s = screen.state;
    s.windowCol = s.windowRow = 0;
    s.windowWidth = 0;
    s.windowDepth = 0;
    s.icCol = s.icRow = 0;
    s.fieldCount = 0;
    screen.clearHostBuffer();
    session.errorLineRow = 0;
}

void Terminal::interpretCommands(std::span<const uint8_t> msg)
{
    const std::size_t n = msg.size();
    std::size_t i = 0;
    while (i < n) {
        // The byte at i is taken as the escape without looking at it.
        if (i + 1 >= n)
            break;
        std::size_t c = ++i; // on the command code
        uint8_t cmd = msg[c];
        auto after = [&](std::size_t params) { i = std::min(n, c + 1 + params); };

        switch (cmd) {
        case kSaveScreen:
            if (screen.state.bufferSize == 0) {
                screen.state.bufferSize = kSmallRows * kSmallCols;
                screen.clearHostBuffer();
            }
            sendSavedImage(false);
            break; // stays on the code
        case kSavePartialScreen:
            after(5);
            sendSavedImage(true);
            break;
        case kWriteToDisplay:
            writeToDisplay(msg, i);
            break;
        case kRestoreScreen:
        case kRestorePartialScreen: {
            std::size_t start = c + 1 + (cmd == kRestorePartialScreen ? 2 : 0);
            std::size_t used = start < n ? readSavedImage(screen, msg.subspan(start)) : 0;
            // A refused image leaves the screen as it was; its length is unknown, so
            // the rest of the stream cannot be trusted either.
            i = used ? start + used : n;
            session.readPending = true;
            break;
        }
        case kClearUnitAlternate: {
            uint8_t p = c + 1 < n ? msg[c + 1] : 0xFF;
            after(1);
            if (p == kAlternateLarge)
                clearUnit(kMaxRows, kMaxCols, true);
            else if (p == kAlternateSmall)
                clearUnit(kSmallRows, kSmallCols, true);
            else
                clearUnit(0, 0, false);
            break;
        }
        case kWriteErrorCode:
        case kWriteErrorCodeToWindow: {
            bool stop = false;
            writeErrorCode(msg, i, cmd == kWriteErrorCodeToWindow, stop);
            if (stop)
                return;
            break;
        }
        case kClearUnit:
            after(0);
            clearUnit(kSmallRows, kSmallCols, true);
            break;
        case kReadInputFields:
        case kReadMdtFields:
            session.readCC1 = c + 1 < n ? msg[c + 1] : 0;
            session.readCC2 = c + 2 < n ? msg[c + 2] : 0;
            after(2);
            session.readMode = cmd == kReadInputFields ? ReadMode::InputFields : ReadMode::MdtFields;
            session.readPending = true;
            break;
        case kClearFormatTable:
            after(0);
            screen.state.fieldCount = 0;
            break;
        case kReadScreen:
            sendScreenBuffer();
            break;
        case kReadImmediate:
            after(0);
            session.readMode = ReadMode::InputFields;
            sendAidRecord(kAidReadImmediate, true);
            break;
        case kWriteStructuredField: {
            // Skipped by its length, which counts its own two bytes; nothing is answered.
            std::size_t len = c + 2 < n ? (std::size_t(msg[c + 1]) << 8 | msg[c + 2]) : 2;
            after(std::max<std::size_t>(len, 2));
            break;
        }
        default: {
            auto it = std::find_if(std::begin(kLogged), std::end(kLogged),
                                   [cmd](const LoggedCommand& l) { return l.code == cmd; });
            if (it != std::end(kLogged)) {
                if (it->params >= 0)
                    after(std::size_t(it->params));
                debug(it->text);
            }
            break; // unknown: stays on the code, resynchronising on the next pair
        }
        }
    }
}

void Terminal::writeToDisplay(std::span<const uint8_t> msg, std::size_t& i)
{
    const std::size_t n = msg.size();
    std::size_t c = i;
    if (c + 2 >= n) {
        i = n;
        return;
    }
    uint8_t cc1 = msg[c + 1];
    uint8_t cc2 = msg[c + 2];

    uint8_t reset = cc1 & kCc1ResetMask;
    bool modifiedOnly = reset == kCc1NullModified || reset == kCc1NullModifiedLock;
    bool all = reset == kCc1NullAll || reset == kCc1NullAllLock;
    if (modifiedOnly || all) {
        for (const FieldRecord& f : screen.fields()) {
            if (all || f.modified)
                forEachFieldCell(f, [&](int off) { screen.hostBuffer[off] = kNullCell; });
        }
    }

    session.wtdCC2 = cc2;
    if (cc2 & kCc2MessageOn)
        setMessageWaiting(true);
    else if (cc2 & kCc2MessageOff)
        setMessageWaiting(false);

    i = c + 3;
    if (i < n && msg[i] != kEscape) {
        Orders orders(*this, msg, i);
        i = orders.interpretOrders();
    }
}

void Terminal::writeErrorCode(std::span<const uint8_t> msg, std::size_t& i, bool toWindow, bool& stop)
{
    const std::size_t n = msg.size();
    ScreenState& s = screen.state;
    std::size_t p = i + 1;
    session.errorState = true;

    auto setCursorFromIC = [&](std::size_t at) {
        s.cursorRow = msg[at + 1];
        s.cursorCol = msg[at + 2];
        s.icRow = msg[at + 1];
        s.icCol = msg[at + 2];
    };

    int row, col;
    if (toWindow) {
        if (p + 2 >= n) {
            i = n;
            stop = true;
            return;
        }
        col = msg[p];
        p += 2; // the second parameter is not used
        row = s.lastRow;
    } else {
        if (p + 2 < n && msg[p] == kIC) {
            setCursorFromIC(p);
            p += 3;
        } else {
            s.cursorRow = s.lastRow;
            s.cursorCol = s.firstCol;
        }
        row = s.rows;
        col = 1;
    }
    session.errorLineRow = row;
    errorLineWritten_ = true;

    int off = screen.offset(row, col);
    bool first = true;
    while (p < n) {
        uint8_t b = msg[p];
        if (!first && isOrder(b))
            break;
        first = false;
        if (off >= 0 && off < s.bufferSize)
            screen.hostBuffer[off++] = b;
        ++p;
    }
    if (p >= n) {
        i = n;
        stop = true;
        return;
    }
    if (!toWindow && msg[p] == kIC && p + 2 < n) {
        setCursorFromIC(p);
        p += 3;
    }
    i = p;
}

void Terminal::debug(std::string_view text)
{
    if (!session.debug)
        return;
    // The keyboard counts as unlocked while the box is open.
    bool was = session.keyboardUnlocked;
    session.keyboardUnlocked = true;
    view_.debugText(text);
    session.keyboardUnlocked = was;
}

} // namespace zep::core
