// Field operations of the screen model: finding, walking, typing rules and edits.

#include <algorithm>

#include "zep/core/terminal/codes.h"
#include "zep/core/terminal/terminal.h"

namespace zep::core {

namespace {
// Lower-case accented letters of windows-1252 that monocase raises (0x20 below is the capital).
constexpr uint8_t kMonocaseAccents[] = {0xE0, 0xE2, 0xE4, 0xE7, 0xE8, 0xE9, 0xEA, 0xEB,
                                        0xEE, 0xEF, 0xF4, 0xF6, 0xF9, 0xFB, 0xFC};
constexpr uint8_t kPcZero = '0';
} // namespace

int Terminal::cellInField(const FieldRecord& f, Cell c) const
{
    const ScreenState& st = screen.state;
    int k = -1;
    if (c.row == f.row && c.col >= f.col && (c.col <= st.lastCol || c.col == f.col)) {
        k = c.col - f.col;
    } else if (c.row > f.row && c.col >= st.firstCol && c.col <= st.lastCol) {
        int width = st.lastCol - st.firstCol + 1;
        int firstRowCells = f.col <= st.lastCol ? st.lastCol - f.col + 1 : 1;
        k = firstRowCells + (c.row - f.row - 1) * width + (c.col - st.firstCol);
    }
    return (k >= 0 && k < f.length) ? k : -1;
}

FieldRecord* Terminal::findFieldAtCursor()
{
    const ScreenState& st = screen.state;
    int count = st.fieldCount;
    bool forward = screen.edit.row < st.lastRow / 2;
    FieldRecord* found = nullptr;
    for (int n = 0; n < count && !found; ++n) {
        FieldRecord& f = screen.fieldTable[forward ? n : count - 1 - n];
        if (!f.bypass() && cellInField(f, screen.edit) >= 0)
            found = &f;
    }
    if (!found)
        return nullptr;
    // The attribute cell in front of the field.
    Cell a{found->row, found->col - 1};
    if (a.col < 1)
        a = {found->row - 1, st.cols};
    int off = screen.offset(a.row, a.col);
    if (off >= 0 && isAttribute(screen.hostBuffer[off]) && screen.hostBuffer[off] != found->attribute)
        found->attribute = screen.hostBuffer[off];
    paintAttr_ = found->attribute;
    return found;
}

int Terminal::nextInputField(int i) const
{
    int count = screen.state.fieldCount;
    for (int k = std::max(i, 0); k < count; ++k)
        if (!screen.fieldTable[k].bypass())
            return k;
    for (int k = 0; k < count; ++k)
        if (!screen.fieldTable[k].bypass())
            return k;
    return count;
}

uint8_t Terminal::checkTypedChar(const FieldRecord& f, uint8_t ch) const
{
    switch (f.shiftCode()) {
    case kShiftAlpha:
        if (f.ffw2 & kFfw2Monocase) {
            if (ch >= 'a' && ch <= 'z')
                return uint8_t(ch - 0x20);
            if (std::find(std::begin(kMonocaseAccents), std::end(kMonocaseAccents), ch) != std::end(kMonocaseAccents))
                return uint8_t(ch - 0x20);
        }
        return ch;
    case kShiftNumericOnly:
        if ((ch >= '0' && ch <= '9') || ch == ' ' || ch == '+' || ch == '-' || ch == '.' || ch == ',')
            return ch;
        return 0;
    case kShiftDigitsOnly:
        return (ch >= '0' && ch <= '9') ? ch : 0;
    default:
        return ch;
    }
}

uint8_t Terminal::pcAt(Cell c) const
{
    int off = screen.offset(c.row, c.col);
    return off >= 0 ? screen.displayBuffer[off] : kPcBlank;
}

void Terminal::setCell(Cell c, uint8_t pc)
{
    int off = screen.offset(c.row, c.col);
    if (off < 0)
        return;
    screen.displayBuffer[off] = pc;
    screen.hostBuffer[off] = tabpc[pc];
}

void Terminal::copyCell(Cell to, Cell from)
{
    int t = screen.offset(to.row, to.col);
    int f = screen.offset(from.row, from.col);
    if (t < 0)
        return;
    uint8_t pc = f >= 0 ? screen.displayBuffer[f] : kPcBlank;
    screen.displayBuffer[t] = pc;
    screen.hostBuffer[t] = tabpc[pc];
}

void Terminal::repaint(Cell c)
{
    if (screen.inScreen(c.row, c.col) && !isNonDisplay(paintAttr_))
        view_.repaintCell(c.row, c.col, paintAttr_);
}

void Terminal::repaintField(const FieldRecord& f)
{
    for (int k = 0; k < f.length; ++k) {
        Cell c = screen.fieldCell(f, k);
        if (c.row > screen.rows())
            break;
        repaint(c);
    }
}

void Terminal::insertChar(FieldRecord& f, uint8_t ch)
{
    int k = cellInField(f, screen.edit);
    if (k < 0)
        return;
    int m = f.length - 1;
    // Only the used part of the field moves.
    while (m > k && pcAt(screen.fieldCell(f, m)) == kPcBlank && pcAt(screen.fieldCell(f, m - 1)) == kPcBlank)
        --m;
    for (int j = m; j > k; --j) {
        Cell c = screen.fieldCell(f, j);
        copyCell(c, screen.fieldCell(f, j - 1));
        repaint(c);
    }
    setCell(screen.edit, ch);
    repaint(screen.edit);
    setCursor(screen.stepForward(cursor()));
    caretMoved();
}

void Terminal::deleteChar(FieldRecord& f, bool backspace)
{
    int k = cellInField(f, screen.edit);
    if (k < 0)
        return;
    if (backspace) {
        if (k == 0)
            return;
        screen.edit = screen.stepBack(screen.edit);
        setCursor(screen.edit);
        --k;
        caretMoved();
    }
    bool allBlank = true;
    for (int j = k; j < f.length && allBlank; ++j)
        allBlank = pcAt(screen.fieldCell(f, j)) == kPcBlank;
    if (allBlank)
        return;
    for (int j = k; j < f.length - 1; ++j) {
        Cell c = screen.fieldCell(f, j);
        copyCell(c, screen.fieldCell(f, j + 1));
        repaint(c);
    }
    Cell last = screen.fieldCell(f, f.length - 1);
    setCell(last, kPcBlank);
    repaint(last);
    f.modified = 1;
}

void Terminal::fieldExit(FieldRecord& f)
{
    int k = cellInField(f, cursor());
    if (k < 0)
        k = 0;
    uint8_t adjust = f.ffw2 & kFfw2AdjustMask;
    if (adjust == kAdjustZeroFill || adjust == kAdjustBlankFill) {
        int shift = f.length - k;
        for (int j = k - 1; j >= 0; --j)
            copyCell(screen.fieldCell(f, j + shift), screen.fieldCell(f, j));
        for (int j = 0; j < shift; ++j) {
            Cell c = screen.fieldCell(f, j);
            int off = screen.offset(c.row, c.col);
            if (off < 0)
                continue;
            if (adjust == kAdjustZeroFill) {
                screen.displayBuffer[off] = kPcZero;
                screen.hostBuffer[off] = code::kHostZero;
            } else {
                screen.displayBuffer[off] = kPcBlank;
                screen.hostBuffer[off] = kHostBlank;
            }
        }
    } else {
        for (int j = k; j < f.length; ++j)
            setCell(screen.fieldCell(f, j), kPcBlank);
    }
    repaintField(f);
    f.modified = 1;
}

void Terminal::sortFields()
{
    auto fields = screen.fields();
    auto before = [](const FieldRecord& a, const FieldRecord& b) {
        if ((a.reserved18 != 0) != (b.reserved18 != 0))
            return a.reserved18 == 0;
        if (a.row != b.row)
            return a.row < b.row;
        return a.col < b.col;
    };
    // Hosts mostly write fields in screen order.
    if (!std::is_sorted(fields.begin(), fields.end(), before))
        std::sort(fields.begin(), fields.end(), before);
}

void Terminal::rebuildDisplay()
{
    int cells = std::min<int>(screen.state.bufferSize, kMaxCells);
    for (int k = 0; k < cells; ++k) {
        uint8_t b = screen.hostBuffer[k];
        screen.displayBuffer[k] = tabhote[showsBlank(b) ? kHostBlank : b];
    }
}

const FieldRecord* Terminal::firstNonBypass() const
{
    for (const FieldRecord& f : screen.fields())
        if (!f.bypass())
            return &f;
    return nullptr;
}

Cell Terminal::homeCell() const
{
    const ScreenState& st = screen.state;
    if (st.icRow > 0 && st.icCol > 0 && screen.inScreen(st.icRow, st.icCol))
        return {st.icRow, st.icCol};
    const FieldRecord* f = firstNonBypass();
    if (f && screen.inScreen(f->row, f->col))
        return {f->row, f->col};
    return {1, 1};
}

void Terminal::placeCursor() { setCursor(homeCell()); }

void Terminal::layoutFields()
{
    ScreenState& st = screen.state;
    if (st.windowCol != 0) {
        int bottom = st.windowRow + st.windowDepth + 1;
        int right = std::min(st.windowCol + st.windowWidth + 5, int(st.cols)) - 3;
        int off = screen.offset(bottom - 1, right + 1);
        if (off >= 0 && screen.hostBuffer[off] > kAttrFirst && screen.hostBuffer[off] <= kAttrLast)
            screen.hostBuffer[off] = kAttrNormal;
    }
    for (int k = 0; k < st.fieldCount; ++k) {
        FieldRecord& f = screen.fieldTable[k];
        f.index = k;
        if (f.bypass() || isNonDisplay(f.attribute))
            continue;
        forEachFieldCell(f, [&](int off) {
            if (screen.hostBuffer[off] == kNullCell) {
                screen.hostBuffer[off] = kHostBlank;
                screen.displayBuffer[off] = tabhote[kHostBlank];
            }
        });
        Cell end = screen.fieldEnd(f);
        f.endRow = uint16_t(std::max(end.row, 0));
        f.endCol = uint16_t(std::max(end.col, 0));
    }
}

uint8_t Terminal::shownChar(int row, int col) const
{
    int off = screen.offset(row, col);
    if (off < 0)
        return kPcBlank;
    if (showsBlank(screen.hostBuffer[off]))
        return kPcBlank;
    for (int k = off - 1; k >= 0; --k) {
        if (isAttribute(screen.hostBuffer[k])) {
            if (isNonDisplay(screen.hostBuffer[k]))
                return kPcBlank;
            break;
        }
    }
    return screen.displayBuffer[off];
}

} // namespace zep::core
