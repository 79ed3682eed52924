#pragma once
// Host values of an SQL extraction: the column-description block, the row
// blocks, and the text each value becomes in the PC file.

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace zeplink {

// Data type letters of a column descriptor (EBCDIC).
constexpr uint8_t kTypeBinary = 0xC2;  // B
constexpr uint8_t kTypeChar = 0xC3;    // C
constexpr uint8_t kTypeVarchar = 0xE5; // V
constexpr uint8_t kTypePacked = 0xD7;  // P
constexpr uint8_t kTypeZoned = 0xE9;   // Z

constexpr std::size_t kDescriptionHead = 8; // 4 unused, 4 column count
constexpr std::size_t kDescriptorSize = 37;
constexpr std::size_t kColumnNameSize = 30;
constexpr std::size_t kRowBlockHead = 8;    // 4 row count, 4 unused
constexpr std::size_t kValueArea = 10000;   // longest text of one value; longer ones are cut

struct Column {
    uint8_t type = 0;
    uint16_t length = 0;
    uint16_t digits = 0;
    uint16_t decimals = 0;
    std::array<uint8_t, kColumnNameSize> name{}; // host code page
};

// The descriptors of a description block: as many as it announces, but only
// those that lie wholly inside the block.
std::vector<Column> parseColumns(std::span<const uint8_t> block);

// Value decoders. Each writes at most kValueArea bytes to out and returns the
// length written. bytes holds the column's length bytes.
std::size_t packedText(const uint8_t* bytes, std::size_t length, unsigned digits, unsigned decimals,
                       char separator, char* out);
std::size_t zonedText(const uint8_t* bytes, std::size_t length, unsigned digits, unsigned decimals,
                      char separator, char* out);
// Unsigned big-endian integer, right-aligned to the width of the largest value
// of its size (2 bytes: 5, 4 bytes: 10). Sizes 1 to 8; others give hexadecimal.
std::size_t binaryText(const uint8_t* bytes, std::size_t length, char* out);
// Upper-case hexadecimal, two digits a byte: the text of values no rule decodes.
std::size_t hexText(const uint8_t* bytes, std::size_t length, char* out);
// One value by its descriptor; text columns pass through tabhote.
std::size_t decodeValue(const Column& c, const uint8_t* bytes, const uint8_t* tabhote, char separator,
                        char* out);

// Output type letters.
constexpr char kOutCsv = '1';
constexpr char kOutText = '2';
constexpr char kOutTabs = '3';
constexpr char kOutDirect = '4';
constexpr char kOutExcel = '5';
constexpr char kOutSheet = '6';
bool knownOutputType(char type);
// Types 5 and 6 write tab-separated text for the spreadsheet script.
bool spreadsheetType(char type);

// Receives each formatted row.
class RowSink {
public:
    virtual ~RowSink() = default;
    virtual void row(const char* text, std::size_t length) = 0;
};

// Turns row blocks into the lines of one output type.
class RowFormatter {
public:
    RowFormatter(char type, std::vector<Column> columns, const uint8_t* tabhote, char separator);

    // The header line with its end of row; empty for the types that have none.
    std::string header() const;
    // Formats every row of a row block that lies wholly inside it. Returns the rows formatted.
    std::size_t rows(std::span<const uint8_t> block, RowSink& sink);

    std::size_t rowLength() const { return rowLength_; }

private:
    char type_;
    std::vector<Column> columns_;
    const uint8_t* tabhote_;
    char separator_;
    std::size_t rowLength_ = 0;
    std::vector<char> line_;  // the row being formatted
    std::vector<char> value_; // a value whose quotes are being doubled
};

} // namespace zeplink
