#include "decode.h"

#include "hostlink/frames.h"

#include <algorithm>
#include <cstring>

namespace zeplink {

namespace {

constexpr uint8_t kNegativeSign = 0xD;
constexpr char kBlank = ' ';
constexpr char kQuote = '"';
constexpr const char* kEndOfRow = "\r\n";

// Width of the largest unsigned value of 1..8 bytes.
constexpr int kBinaryWidth[9] = {0, 3, 5, 8, 10, 13, 15, 17, 20};

// Lays out digits (one char each) with sign, separator and leading blanks as
// the decimal conversions want. out[0] is free; the digits start at out[1].
std::size_t finishDecimal(char* out, unsigned d, unsigned s, bool negative, char separator)
{
    char* digits = out + 1;
    std::size_t len = d;
    long sepAt = -1;
    if (s != 0) {
        sepAt = long(d - s);
        std::copy_backward(digits + sepAt, digits + d, digits + d + 1);
        digits[sepAt] = separator;
        ++len;
    }
    // Leading zeros become blanks; one "0" stays before the separator or at the end.
    long limit = s != 0 ? sepAt - 1 : long(len) - 1;
    long first = 0;
    while (first < limit && digits[first] == '0')
        ++first;
    for (long i = 0; i < first; ++i)
        out[i] = kBlank;
    out[first] = negative ? '-' : kBlank;
    return len + 1;
}

// Room for the sign and the separator.
constexpr unsigned kMaxDigits = unsigned(kValueArea - 2);

} // namespace

std::vector<Column> parseColumns(std::span<const uint8_t> block)
{
    std::vector<Column> cols;
    if (block.size() < kDescriptionHead)
        return cols;
    uint32_t announced = hostlink::getBE32(block.data() + 4);
    std::size_t present = (block.size() - kDescriptionHead) / kDescriptorSize;
    std::size_t n = std::min<std::size_t>(announced, present);
    cols.reserve(n);
    const uint8_t* p = block.data() + kDescriptionHead;
    for (std::size_t i = 0; i < n; ++i, p += kDescriptorSize) {
        Column c;
        c.type = p[0];
        c.length = hostlink::getBE16(p + 1);
        c.digits = hostlink::getBE16(p + 3);
        c.decimals = hostlink::getBE16(p + 5);
        std::copy(p + 7, p + 7 + kColumnNameSize, c.name.begin());
        cols.push_back(c);
    }
    return cols;
}

std::size_t packedText(const uint8_t* bytes, std::size_t length, unsigned d, unsigned s, char separator,
                       char* out)
{
    if (length == 0) {
        out[0] = kBlank;
        return 1;
    }
    // Never read past the column: at most the digits its bytes hold.
    d = std::min<unsigned>({d, unsigned(std::min<std::size_t>(length, kMaxDigits) * 2 - 1), kMaxDigits});
    s = std::min(s, d);
    std::size_t nbytes = d / 2 + 1;
    char* digits = out + 1;
    std::size_t k = (d % 2 == 0) ? 1 : 0; // an even count starts with a filler half-byte
    const std::size_t lastNibble = nbytes * 2 - 1;
    for (unsigned i = 0; k < lastNibble; ++k, ++i) {
        uint8_t b = bytes[k / 2];
        digits[i] = char('0' + ((k % 2 == 0) ? (b >> 4) : (b & 0x0F)));
    }
    bool negative = (bytes[nbytes - 1] & 0x0F) == kNegativeSign;
    return finishDecimal(out, d, s, negative, separator);
}

std::size_t zonedText(const uint8_t* bytes, std::size_t length, unsigned d, unsigned s, char separator,
                      char* out)
{
    d = std::min<unsigned>(d, unsigned(std::min<std::size_t>(length, kMaxDigits)));
    s = std::min(s, d);
    char* digits = out + 1;
    for (unsigned i = 0; i < d; ++i)
        digits[i] = char('0' + (bytes[i] & 0x0F));
    bool negative = d > 0 && (bytes[d - 1] >> 4) == kNegativeSign;
    return finishDecimal(out, d, s, negative, separator);
}

std::size_t hexText(const uint8_t* bytes, std::size_t length, char* out)
{
    static const char kHex[] = "0123456789ABCDEF";
    length = std::min(length, kValueArea / 2);
    for (std::size_t i = 0; i < length; ++i) {
        out[2 * i] = kHex[bytes[i] >> 4];
        out[2 * i + 1] = kHex[bytes[i] & 0x0F];
    }
    return length * 2;
}

std::size_t binaryText(const uint8_t* bytes, std::size_t length, char* out)
{
    if (length < 1 || length > 8)
        return hexText(bytes, length, out);
    uint64_t v = 0;
    for (std::size_t i = 0; i < length; ++i)
        v = (v << 8) | bytes[i];
    const int width = kBinaryWidth[length];
    int pos = width;
    do {
        out[--pos] = char('0' + v % 10);
        v /= 10;
    } while (v != 0 && pos > 0);
    while (pos > 0)
        out[--pos] = kBlank;
    return std::size_t(width);
}

std::size_t decodeValue(const Column& c, const uint8_t* bytes, const uint8_t* tabhote, char separator, char* out)
{
    switch (c.type) {
    case kTypeBinary:
        return binaryText(bytes, c.length, out);
    case kTypeChar:
    case kTypeVarchar: {
        // The length prefix of a varying column is not used: the text always has length - 2 characters.
        std::size_t skip = c.type == kTypeVarchar ? 2 : 0;
        std::size_t n = c.length > skip ? c.length - skip : 0;
        n = std::min(n, kValueArea);
        const uint8_t* src = bytes + skip;
        for (std::size_t i = 0; i < n; ++i)
            out[i] = char(tabhote[src[i]]);
        return n;
    }
    case kTypePacked:
        return packedText(bytes, c.length, c.digits, c.decimals, separator, out);
    case kTypeZoned:
        return zonedText(bytes, c.length, c.digits, c.decimals, separator, out);
    default:
        return hexText(bytes, c.length, out);
    }
}

bool knownOutputType(char type) { return type >= kOutCsv && type <= kOutSheet; }
bool spreadsheetType(char type) { return type == kOutExcel || type == kOutSheet; }

RowFormatter::RowFormatter(char type, std::vector<Column> columns, const uint8_t* tabhote, char separator)
    : type_(type), columns_(std::move(columns)), tabhote_(tabhote), separator_(separator), value_(kValueArea)
{
    // Room for the longest row: each value at its longest, every character a doubled quote.
    std::size_t room = 2;
    for (const Column& c : columns_) {
        rowLength_ += c.length;
        room += 2 * std::min<std::size_t>(kValueArea, 2 * std::size_t(c.length) + 22) + 3;
    }
    line_.resize(room);
}

std::string RowFormatter::header() const
{
    if (type_ == kOutText || type_ == kOutDirect || columns_.empty())
        return {};
    std::string h;
    for (const Column& c : columns_) {
        std::string name;
        for (uint8_t b : c.name)
            name.push_back(char(tabhote_[b]));
        while (!name.empty() && name.back() == kBlank)
            name.pop_back();
        if (type_ == kOutCsv) {
            h.push_back(kQuote);
            for (char ch : name) {
                if (ch == kQuote)
                    h.push_back(kQuote);
                h.push_back(ch);
            }
            h.push_back(kQuote);
            h.push_back(',');
        } else {
            h += name;
            h.push_back('\t');
        }
    }
    h.pop_back();
    h += kEndOfRow;
    return h;
}

std::size_t RowFormatter::rows(std::span<const uint8_t> block, RowSink& sink)
{
    if (block.size() < kRowBlockHead || rowLength_ == 0)
        return 0;
    std::size_t announced = hostlink::getBE32(block.data());
    std::size_t n = std::min(announced, (block.size() - kRowBlockHead) / rowLength_);
    const uint8_t* p = block.data() + kRowBlockHead;
    char* const line = line_.data();
    const bool csv = type_ == kOutCsv;
    const bool separated = type_ != kOutText && type_ != kOutDirect;
    for (std::size_t r = 0; r < n; ++r) {
        char* out = line;
        for (const Column& c : columns_) {
            if (!separated) {
                out += decodeValue(c, p, tabhote_, separator_, out);
            } else {
                // Decoded in place, then trimmed of blanks (and quoted for CSV).
                char* v = out + (csv ? 1 : 0);
                std::size_t len = decodeValue(c, p, tabhote_, separator_, v);
                std::size_t b = 0, e = len;
                while (b < e && v[b] == kBlank)
                    ++b;
                while (e > b && v[e - 1] == kBlank)
                    --e;
                if (csv) {
                    *out++ = kQuote;
                    if (std::memchr(v + b, kQuote, e - b)) {
                        char* area = value_.data();
                        std::memcpy(area, v + b, e - b);
                        for (std::size_t i = 0; i < e - b; ++i) {
                            if (area[i] == kQuote)
                                *out++ = kQuote;
                            *out++ = area[i];
                        }
                    } else {
                        std::memmove(out, v + b, e - b);
                        out += e - b;
                    }
                    *out++ = kQuote;
                    *out++ = ',';
                } else {
                    std::memmove(out, v + b, e - b);
                    out += e - b;
                    *out++ = '\t';
                }
            }
            p += c.length;
        }
        if (separated && !columns_.empty())
            --out; // the last separator gives way to the end of row
        if (type_ != kOutDirect) {
            *out++ = '\r';
            *out++ = '\n';
        }
        sink.row(line, std::size_t(out - line));
    }
    return n;
}

} // namespace zeplink
