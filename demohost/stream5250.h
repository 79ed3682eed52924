#pragma once
// Outbound 5250 data streams, and the field table they build on the client,
// so that the inbound record answering them can be checked.

#include "demohost/codec.h"

#include <cstdint>
#include <string>
#include <vector>

namespace demohost::ds {

constexpr uint8_t ESC = 0x04;
// Commands
constexpr uint8_t CMD_SAVE_SCREEN = 0x02;
constexpr uint8_t CMD_WRITE_TO_DISPLAY = 0x11;
constexpr uint8_t CMD_RESTORE_SCREEN = 0x12;
constexpr uint8_t CMD_CLEAR_UNIT_ALTERNATE = 0x20;
constexpr uint8_t CMD_WRITE_ERROR_CODE = 0x21;
constexpr uint8_t CMD_CLEAR_UNIT = 0x40;
constexpr uint8_t CMD_READ_INPUT_FIELDS = 0x42;
constexpr uint8_t CMD_CLEAR_FORMAT_TABLE = 0x50;
constexpr uint8_t CMD_READ_MDT_FIELDS = 0x52;
constexpr uint8_t CMD_READ_SCREEN = 0x62;
// Orders
constexpr uint8_t ORD_SOH = 0x01;
constexpr uint8_t ORD_SBA = 0x11;
constexpr uint8_t ORD_IC = 0x13;
constexpr uint8_t ORD_WDSF = 0x15;
constexpr uint8_t ORD_SF = 0x1D;
// Structured fields
constexpr uint8_t SF_CLASS = 0xD9;
constexpr uint8_t SF_DEFINE_SELECTION_FIELD = 0x50;
constexpr uint8_t SF_CREATE_WINDOW = 0x51;
constexpr uint8_t MINOR_CHOICE_ATTRIBUTES = 0x01;
constexpr uint8_t MINOR_CHOICE_TEXT = 0x10;
constexpr uint8_t WINDOW_CURSOR_RESTRICTED = 0x80;
constexpr uint8_t SELECTION_SINGLE_CHOICE = 0x11;
constexpr uint8_t CHOICE_DEFAULT = 0x40;
// CLEAR UNIT ALTERNATE parameter for 27 x 132
constexpr uint8_t SCREEN_27X132 = 0x00;
// Attributes
constexpr uint8_t ATTR_NORMAL = 0x20;
constexpr uint8_t ATTR_REVERSE = 0x21;
constexpr uint8_t ATTR_HIGH = 0x22;
constexpr uint8_t ATTR_UNDERLINE = 0x24;
constexpr uint8_t ATTR_NON_DISPLAY = 0x27;
constexpr uint8_t ATTR_RED = 0x28;
constexpr uint8_t ATTR_BLUE = 0x3A;
constexpr uint8_t ATTR_PINK = 0x38;
// Field format word, first byte
constexpr uint8_t FFW1 = 0x40;
constexpr uint8_t FFW1_BYPASS = 0x20;
constexpr uint8_t FFW1_MDT = 0x08;
constexpr uint8_t FFW1_ALPHA = 0x00;
constexpr uint8_t FFW1_NUMERIC_ONLY = 0x03;
constexpr uint8_t FFW1_DIGITS_ONLY = 0x05;
// Field format word, second byte
constexpr uint8_t FFW2_AUTO_ENTER = 0x80;
constexpr uint8_t FFW2_FIELD_EXIT_REQUIRED = 0x40;
constexpr uint8_t FFW2_MONOCASE = 0x20;
constexpr uint8_t FFW2_RIGHT_ZERO_FILL = 0x05;
constexpr uint8_t FFW2_RIGHT_BLANK_FILL = 0x06;
// Write to display control characters
constexpr uint8_t CC1_NONE = 0x00;
constexpr uint8_t CC2_UNLOCK = 0x08;

enum class ReadKind { None, MdtFields, InputFields };

// A field entry as the client's table will hold it.
struct Field {
    int row = 0, col = 0; // first character cell
    int length = 0;
    int id = -1;          // the application's name for it; -1 for output fields
    bool selection = false;
};

class Screen {
public:
    explicit Screen(const HostCodec& codec) : codec_(&codec) {}

    // CLEAR UNIT (24 x 80) or CLEAR UNIT ALTERNATE (27 x 132).
    void clear(bool wide = false);
    void clearFormatTable();
    // WRITE TO DISPLAY with a header that clears the client's field table.
    void writeToDisplay(uint8_t cc1 = CC1_NONE, uint8_t cc2 = CC2_UNLOCK);
    void text(int row, int col, const std::string& utf8, uint8_t attr = ATTR_NORMAL);
    // An input field at (row, col) (its attribute one cell to the left).
    void inputField(int id, int row, int col, int length, uint8_t ffw1, uint8_t ffw2, uint8_t attr = ATTR_UNDERLINE,
                    const std::string& value = {});
    // An output-only field (SF without field format word).
    void outputField(int row, int col, int length, const std::string& value, uint8_t attr = ATTR_NORMAL);
    void insertCursor(int row, int col);
    // CREATE WINDOW at (row, col); returns the usable area's first row and column.
    void createWindow(int row, int col, int depth, int width, int& firstRow, int& firstCol);
    // DEFINE SELECTION FIELD, one choice per row from (row, col); choice i is
    // field id base+i at (row + i, col + 1).
    void selectionField(int base, int row, int col, const std::vector<std::string>& choices);
    void read(ReadKind kind);

    const std::vector<uint8_t>& bytes() const { return out_; }
    // The client's field table, sorted by position.
    std::vector<Field> fields() const;
    ReadKind readKind() const { return read_; }
    int rows() const { return rows_; }
    int cols() const { return cols_; }

private:
    void sba(int row, int col);
    void put(const std::vector<uint8_t>& v) { out_.insert(out_.end(), v.begin(), v.end()); }
    const HostCodec* codec_;
    std::vector<uint8_t> out_;
    std::vector<Field> fields_;
    ReadKind read_ = ReadKind::None;
    int rows_ = 24, cols_ = 80;
};

// WRITE ERROR CODE: the message on the error line, a 4-digit code in
// columns 2-5 (what Help in error sends back), the cursor at (row, col).
std::vector<uint8_t> errorLine(const HostCodec& codec, int code, const std::string& text, int row, int col);
std::vector<uint8_t> saveScreen();
std::vector<uint8_t> readScreen();
// RESTORE SCREEN of a saved image, then the read that was pending.
std::vector<uint8_t> restoreScreen(const std::vector<uint8_t>& image, ReadKind read);

} // namespace demohost::ds
