#pragma once
// The screen model: host and display buffers, the field format table and the
// screen variables, with their little-endian wire forms (the saved-screen image).

#include "hostlink/protocol.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

namespace zep::core {

using hostlink::kFieldRecordSize;
using hostlink::kMaxFields;
using hostlink::kScreenStateSize;
using hostlink::kSmallCols;
using hostlink::kSmallRows;
using hostlink::kStateReservedOffset;
constexpr int kMaxRows = hostlink::kLargeRows;
constexpr int kMaxCols = hostlink::kLargeCols;
constexpr int kMaxCells = kMaxRows * kMaxCols; // 3 564

// Host bytes with a meaning in the buffers.
constexpr uint8_t kNullCell = 0x00;
constexpr uint8_t kHostBlank = 0x40;
constexpr uint8_t kAttrFirst = 0x20;
constexpr uint8_t kAttrLast = 0x3F;
constexpr uint8_t kAttrNormal = 0x20;
constexpr uint8_t kPcBlank = 0x20;
constexpr uint8_t kHostEightOnes = 0xFF;

// Field format word bits.
constexpr uint8_t kFfw1Marker = 0x40;
constexpr uint8_t kFfw1Bypass = 0x20;
constexpr uint8_t kFfw1Mdt = 0x08;
constexpr uint8_t kFfw1ShiftMask = 0x07;
constexpr uint8_t kFfw2AutoEnter = 0x80;
constexpr uint8_t kFfw2FieldExitRequired = 0x40;
constexpr uint8_t kFfw2Monocase = 0x20;
constexpr uint8_t kFfw2AdjustMask = 0x07;
constexpr uint8_t kShiftAlpha = 0;
constexpr uint8_t kShiftNumericOnly = 3;
constexpr uint8_t kShiftDigitsOnly = 5;
constexpr uint8_t kAdjustZeroFill = 5;
constexpr uint8_t kAdjustBlankFill = 6;

inline bool isAttribute(uint8_t b) { return b >= kAttrFirst && b <= kAttrLast; }
// A display shows a blank for nulls, controls, attributes and 0xFF: none is a character.
inline bool showsBlank(uint8_t b) { return b < kHostBlank || b == kHostEightOnes; }
// 0x27, 0x2F, 0x37, 0x3F hide what follows them.
inline bool isNonDisplay(uint8_t attr) { return isAttribute(attr) && (attr & 0x07) == 0x07; }

// One entry of the field format table (28 bytes on the wire).
struct FieldRecord {
    uint16_t row = 0;      // first character of the field
    uint16_t col = 0;
    uint16_t endRow = 0;   // last character; 0 until laid out
    uint16_t endCol = 0;
    uint16_t length = 0;
    int32_t index = 0;     // own position in the table
    uint8_t attribute = 0;
    uint8_t modified = 0;  // MDT
    uint8_t reserved18 = 0;
    uint8_t isInput = 0;
    uint8_t isSelection = 0;
    uint8_t ffw1 = 0, ffw2 = 0;
    uint8_t fcw1 = 0, fcw2 = 0;

    bool bypass() const { return (ffw1 & kFfw1Bypass) != 0; }
    uint8_t shiftCode() const { return ffw1 & kFfw1ShiftMask; }
    friend bool operator==(const FieldRecord&, const FieldRecord&) = default;
};

// The screen variables, sent and restored as one 48-byte block.
struct ScreenState {
    uint16_t fieldCount = 0;
    uint16_t bufferSize = kSmallRows * kSmallCols;
    uint16_t rows = kSmallRows;
    uint16_t cols = kSmallCols;
    int16_t windowCol = 0;   // 0 = no window
    int16_t windowRow = 0;
    uint16_t windowWidth = 0;
    int16_t windowDepth = 0;
    uint16_t firstCol = 1;   // usable area
    uint16_t firstRow = 1;
    uint16_t lastCol = kSmallCols;
    uint16_t lastRow = kSmallRows;
    uint16_t cursorCol = 0;
    uint16_t cursorRow = 0;
    int16_t icCol = 0;       // from the last IC / MC order; 0 = none
    int16_t icRow = 0;
    uint16_t caretWidth = 0;
    uint16_t caretHeight = 0;
    int32_t cellWidth = 0;
    int32_t cellHeight = 0;
    std::array<uint8_t, 4> reserved{};
    friend bool operator==(const ScreenState&, const ScreenState&) = default;
};

void writeFieldRecord(const FieldRecord& f, uint8_t* out);        // 28 bytes
FieldRecord readFieldRecord(const uint8_t* in);                   // 28 bytes
void writeScreenState(const ScreenState& s, uint8_t* out);        // 48 bytes
ScreenState readScreenState(const uint8_t* in);                   // 48 bytes

struct Cell {
    int row = 0; // 1-based
    int col = 0;
    friend bool operator==(const Cell&, const Cell&) = default;
};

// The whole model of one session screen.
struct Screen {
    ScreenState state;
    std::array<uint8_t, kMaxCells> hostBuffer{};
    std::array<uint8_t, kMaxCells> displayBuffer{};
    std::array<FieldRecord, kMaxFields> fieldTable{};
    Cell edit;  // edit position, copied from the cursor before an edit

    Screen();
    int rows() const { return state.rows; }
    int cols() const { return state.cols; }
    // Offset of (row, col) in the buffers, or -1 outside the active geometry.
    int offset(int row, int col) const
    {
        if (row < 1 || col < 1 || row > state.rows || col > state.cols)
            return -1;
        int off = (row - 1) * state.cols + (col - 1);
        return off < kMaxCells ? off : -1;
    }
    bool inScreen(int row, int col) const { return offset(row, col) >= 0; }
    bool inUsableArea(int row, int col) const;
    std::span<FieldRecord> fields() { return {fieldTable.data(), state.fieldCount}; }
    std::span<const FieldRecord> fields() const { return {fieldTable.data(), state.fieldCount}; }

    // Next cell of a walk inside the usable area: past lastCol to firstCol of the next row.
    Cell stepForward(Cell c) const
    {
        if (++c.col > state.lastCol) {
            c.col = state.firstCol;
            ++c.row;
        }
        return c;
    }
    // Previous cell: before firstCol to lastCol of the previous row.
    Cell stepBack(Cell c) const;
    // Cell number n (0-based) of a field, walking as above.
    Cell fieldCell(const FieldRecord& f, int n) const;
    // Last cell of the field by the walk (what the renderer stores in endRow/endCol).
    Cell fieldEnd(const FieldRecord& f) const;

    // Geometry commands: hostBuffer all nulls but a 0x20 attribute at row 1 column 2.
    void clearHostBuffer();
    void setGeometry(int rows, int cols);       // also resets usable area and cursor
    void resetUsableArea();
};

// Saved-screen image: ScreenState, bufferSize bytes of hostBuffer, fieldCount
// entries. Returns the bytes written, at most capacity: when the whole image does
// not fit, only the field entries that fit are written and the fieldCount of the
// written block says how many.
std::size_t writeSavedImage(const Screen& s, std::span<uint8_t> out);
// Size the full image of s would take.
std::size_t savedImageSize(const Screen& s);
// Takes an image back (reserved bytes excepted). Returns the bytes used, or 0
// when the image is refused (too short, unknown geometry, too many fields); the
// screen is then untouched.
std::size_t readSavedImage(Screen& s, std::span<const uint8_t> in);

} // namespace zep::core
