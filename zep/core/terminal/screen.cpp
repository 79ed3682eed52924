#include "zep/core/terminal/screen.h"

#include <algorithm>
#include <cstring>

namespace zep::core {
namespace {

void put16(uint8_t* p, uint16_t v)
{
    p[0] = uint8_t(v);
    p[1] = uint8_t(v >> 8);
}
void put32(uint8_t* p, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        p[i] = uint8_t(v >> (8 * i));
}
uint16_t get16(const uint8_t* p) { return uint16_t(p[0] | (p[1] << 8)); }
uint32_t get32(const uint8_t* p)
{
    return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
}

bool knownGeometry(int rows, int cols)
{
    return (rows == kSmallRows && cols == kSmallCols) || (rows == kMaxRows && cols == kMaxCols);
}

} // namespace

void writeFieldRecord(const FieldRecord& f, uint8_t* out)
{
    std::memset(out, 0, kFieldRecordSize);
    put16(out + 0, f.row);
    put16(out + 2, f.col);
    put16(out + 4, f.endRow);
    put16(out + 6, f.endCol);
    put16(out + 8, f.length);
    put32(out + 12, uint32_t(f.index));
    out[16] = f.attribute;
    out[17] = f.modified;
    out[18] = f.reserved18;
    out[19] = f.isInput;
    out[20] = f.isSelection;
    out[21] = f.ffw1;
    out[22] = f.ffw2;
    out[23] = f.fcw1;
    out[24] = f.fcw2;
}

FieldRecord readFieldRecord(const uint8_t* in)
{
    FieldRecord f;
    f.row = get16(in + 0);
    f.col = get16(in + 2);
    f.endRow = get16(in + 4);
    f.endCol = get16(in + 6);
    f.length = get16(in + 8);
    f.index = int32_t(get32(in + 12));
    f.attribute = in[16];
    f.modified = in[17];
    f.reserved18 = in[18];
    f.isInput = in[19];
    f.isSelection = in[20];
    f.ffw1 = in[21];
    f.ffw2 = in[22];
    f.fcw1 = in[23];
    f.fcw2 = in[24];
    return f;
}

void writeScreenState(const ScreenState& s, uint8_t* out)
{
    put16(out + 0, s.fieldCount);
    put16(out + 2, s.bufferSize);
    put16(out + 4, s.rows);
    put16(out + 6, s.cols);
    put16(out + 8, uint16_t(s.windowCol));
    put16(out + 10, uint16_t(s.windowRow));
    put16(out + 12, s.windowWidth);
    put16(out + 14, uint16_t(s.windowDepth));
    put16(out + 16, s.firstCol);
    put16(out + 18, s.firstRow);
    put16(out + 20, s.lastCol);
    put16(out + 22, s.lastRow);
    put16(out + 24, s.cursorCol);
    put16(out + 26, s.cursorRow);
    put16(out + 28, uint16_t(s.icCol));
    put16(out + 30, uint16_t(s.icRow));
    put16(out + 32, s.caretWidth);
    put16(out + 34, s.caretHeight);
    put32(out + 36, uint32_t(s.cellWidth));
    put32(out + 40, uint32_t(s.cellHeight));
    std::memcpy(out + kStateReservedOffset, s.reserved.data(), s.reserved.size());
}

ScreenState readScreenState(const uint8_t* in)
{
    ScreenState s;
    s.fieldCount = get16(in + 0);
    s.bufferSize = get16(in + 2);
    s.rows = get16(in + 4);
    s.cols = get16(in + 6);
    s.windowCol = int16_t(get16(in + 8));
    s.windowRow = int16_t(get16(in + 10));
    s.windowWidth = get16(in + 12);
    s.windowDepth = int16_t(get16(in + 14));
    s.firstCol = get16(in + 16);
    s.firstRow = get16(in + 18);
    s.lastCol = get16(in + 20);
    s.lastRow = get16(in + 22);
    s.cursorCol = get16(in + 24);
    s.cursorRow = get16(in + 26);
    s.icCol = int16_t(get16(in + 28));
    s.icRow = int16_t(get16(in + 30));
    s.caretWidth = get16(in + 32);
    s.caretHeight = get16(in + 34);
    s.cellWidth = int32_t(get32(in + 36));
    s.cellHeight = int32_t(get32(in + 40));
    std::memcpy(s.reserved.data(), in + kStateReservedOffset, s.reserved.size());
    return s;
}

Screen::Screen() { clearHostBuffer(); }

bool Screen::inUsableArea(int row, int col) const
{
    return row >= state.firstRow && row <= state.lastRow && col >= state.firstCol && col <= state.lastCol;
}

Cell Screen::stepBack(Cell c) const
{
    if (--c.col < state.firstCol) {
        c.col = state.lastCol;
        --c.row;
    }
    return c;
}

Cell Screen::fieldCell(const FieldRecord& f, int n) const
{
    // Closed form of n forward steps.
    int width = int(state.lastCol) - int(state.firstCol) + 1;
    int row = f.row, col = f.col;
    if (n <= 0)
        return {row, col};
    if (col <= state.lastCol) {
        if (n <= state.lastCol - col)
            return {row, col + n};
        n -= state.lastCol - col + 1;
    } else {
        n -= 1;
    }
    if (width <= 0)
        return {row + 1, state.firstCol};
    return {row + 1 + n / width, state.firstCol + n % width};
}

Cell Screen::fieldEnd(const FieldRecord& f) const
{
    return fieldCell(f, f.length > 0 ? f.length - 1 : 0);
}

void Screen::clearHostBuffer()
{
    hostBuffer.fill(kNullCell);
    hostBuffer[1] = kAttrNormal; // row 1 column 2
}

void Screen::resetUsableArea()
{
    state.firstRow = 1;
    state.firstCol = 1;
    state.lastRow = state.rows;
    state.lastCol = state.cols;
}

void Screen::setGeometry(int rows, int cols)
{
    state.rows = uint16_t(rows);
    state.cols = uint16_t(cols);
    state.bufferSize = uint16_t(rows * cols);
    resetUsableArea();
    state.cursorRow = 0;
    state.cursorCol = 0;
}

std::size_t savedImageSize(const Screen& s)
{
    return kScreenStateSize + s.state.bufferSize + kFieldRecordSize * s.state.fieldCount;
}

std::size_t writeSavedImage(const Screen& s, std::span<uint8_t> out)
{
    std::size_t cells = std::min<std::size_t>(s.state.bufferSize, kMaxCells);
    if (out.size() < kScreenStateSize + cells)
        return 0;
    std::size_t room = (out.size() - kScreenStateSize - cells) / kFieldRecordSize;
    std::size_t count = std::min<std::size_t>({s.state.fieldCount, room, std::size_t(kMaxFields)});
    ScreenState st = s.state;
    st.fieldCount = uint16_t(count);
    st.bufferSize = uint16_t(cells);
    writeScreenState(st, out.data());
    std::memcpy(out.data() + kScreenStateSize, s.hostBuffer.data(), cells);
    uint8_t* p = out.data() + kScreenStateSize + cells;
    for (std::size_t i = 0; i < count; ++i, p += kFieldRecordSize)
        writeFieldRecord(s.fieldTable[i], p);
    return kScreenStateSize + cells + count * kFieldRecordSize;
}

std::size_t readSavedImage(Screen& s, std::span<const uint8_t> in)
{
    if (in.size() < kScreenStateSize)
        return 0;
    ScreenState st = readScreenState(in.data());
    if (!knownGeometry(st.rows, st.cols) || st.bufferSize != st.rows * st.cols || st.fieldCount > kMaxFields)
        return 0;
    std::size_t need = kScreenStateSize + st.bufferSize + kFieldRecordSize * std::size_t(st.fieldCount);
    if (in.size() < need)
        return 0;
    st.reserved = s.state.reserved; // never taken over
    // A usable area outside the geometry would steer every walk off the screen.
    if (st.firstRow < 1 || st.firstCol < 1 || st.lastRow > st.rows || st.lastCol > st.cols ||
        st.firstRow > st.lastRow || st.firstCol > st.lastCol) {
        st.firstRow = 1;
        st.firstCol = 1;
        st.lastRow = st.rows;
        st.lastCol = st.cols;
    }
    s.state = st;
    std::memcpy(s.hostBuffer.data(), in.data() + kScreenStateSize, st.bufferSize);
    const uint8_t* p = in.data() + kScreenStateSize + st.bufferSize;
    for (std::size_t i = 0; i < st.fieldCount; ++i, p += kFieldRecordSize)
        s.fieldTable[i] = readFieldRecord(p);
    return need;
}

} // namespace zep::core
