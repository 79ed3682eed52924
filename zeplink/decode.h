#pragma once
// Host values of an SQL extraction: the column-description block, the row
// blocks, and the text each value becomes in the PC file.

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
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

// Why a description cannot be used, or empty. A column of length zero reads no
// byte of a row yet writes a value: a block of such rows would write without end.
std::string refusedColumns(const std::vector<Column>& columns);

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

// Formatted text on its way out: the formatter writes into room() and grow()s
// it; the text is handed to drain() whenever the next row might not fit, and
// at flush(). Memory stays at the larger of the capacity and the longest row.
class TextSink {
public:
    explicit TextSink(std::size_t capacity = std::size_t(1) << 18);
    virtual ~TextSink() = default;

    // At least n free bytes at the end of the text.
    char* room(std::size_t n)
    {
        if (capacity_ - size_ < n)
            makeRoom(n);
        return data_.get() + size_;
    }
    void grow(std::size_t n) { size_ += n; }
    void append(std::string_view text);
    void flush();

protected:
    virtual void drain(const char* text, std::size_t n) = 0;

private:
    void makeRoom(std::size_t n);

    std::unique_ptr<char[]> data_;
    std::size_t size_ = 0;
    std::size_t capacity_;
};

// Turns row blocks into the lines of one output type.
class RowFormatter {
public:
    RowFormatter(char type, std::vector<Column> columns, const uint8_t* tabhote, char separator);

    // The header line with its end of row; empty for the types that have none.
    std::string header() const;
    // Writes the lines of every row that lies wholly inside a row block.
    // Returns the rows formatted.
    std::size_t rows(std::span<const uint8_t> block, TextSink& out);

    std::size_t rowLength() const { return rowLength_; }

private:
    // How a column is written, settled once for every row.
    enum class Kind : uint8_t { Text, Binary, Packed, Zoned, Hex };
    struct Plan {
        Column column;
        Kind kind;
        std::size_t skip;  // bytes before the text (length prefix of a varying column)
        std::size_t text;  // characters of text, cut to the value area
        unsigned digits;   // decimal digits read, never beyond the column
        unsigned decimals;
        std::size_t longest; // longest text of a value
    };

    char* translate(const uint8_t* src, std::size_t n, char* out) const;
    bool holdsQuote(const uint8_t* src, std::size_t n) const;
    void textBounds(const Plan& c, const uint8_t* src, std::size_t& b, std::size_t& e) const;
    char* trimmedValue(const Plan& c, const uint8_t* p, char* out);
    char* fixedValue(const Plan& c, const uint8_t* p, char* out) const;
    char* quotedValue(const Plan& c, const uint8_t* p, char* out);

    char type_;
    std::vector<Plan> plans_;
    const uint8_t* tabhote_;
    char separator_;
    bool plainSeparator_;    // neither a blank nor a quote: numbers are written without trimming or quoting
    int hostBlank_ = -1;     // the one host byte that becomes a blank, or -1
    int hostQuote_ = -1;     // the one host byte that becomes a quote, or -1
    std::array<bool, 256> blank_{};
    std::size_t rowLength_ = 0;
    std::size_t rowRoom_ = 2; // longest text of one row
    std::vector<char> value_; // a value decoded before it is trimmed
};

} // namespace zeplink
