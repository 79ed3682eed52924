#include "decode.h"

#include "hostlink/frames.h"

#include <algorithm>
#include <charconv>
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

std::string refusedColumns(const std::vector<Column>& columns)
{
    for (std::size_t i = 0; i < columns.size(); ++i)
        if (columns[i].length == 0)
            return "Description des colonnes refus\xE9" "e : la colonne " + std::to_string(i + 1)
                   + " est de longueur nulle";
    return {};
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

TextSink::TextSink(std::size_t capacity) : data_(new char[capacity]), capacity_(capacity) {}

void TextSink::makeRoom(std::size_t n)
{
    flush();
    if (capacity_ < n) {
        data_.reset(new char[n]);
        capacity_ = n;
    }
}

void TextSink::append(std::string_view text)
{
    std::memcpy(room(text.size()), text.data(), text.size());
    grow(text.size());
}

void TextSink::flush()
{
    if (size_ > 0)
        drain(data_.get(), size_);
    size_ = 0;
}

namespace {

// A decimal value as finishDecimal lays it out, without its blanks.
template <typename Digit>
char* trimmedDecimal(Digit digit, unsigned d, unsigned s, bool negative, char separator, char* out)
{
    if (negative)
        *out++ = '-';
    const unsigned whole = d - s;
    unsigned i = 0;
    while (i + 1 < whole && digit(i) == 0)
        ++i;
    for (; i < whole; ++i)
        *out++ = char('0' + digit(i));
    if (s != 0) {
        *out++ = separator;
        for (; i < d; ++i)
            *out++ = char('0' + digit(i));
    }
    return out;
}

// The two half-bytes of every byte as the characters '0' + value.
struct NibblePairs {
    char pairs[256][2];
    constexpr NibblePairs() : pairs()
    {
        for (int b = 0; b < 256; ++b) {
            pairs[b][0] = char('0' + (b >> 4));
            pairs[b][1] = char('0' + (b & 0x0F));
        }
    }
    const char* operator[](uint8_t b) const { return pairs[b]; }
};
constexpr NibblePairs kNibblePairs;

// The one host byte the table turns into pc, or -1 when there are none or several.
int soleHostByte(const uint8_t* tabhote, char pc)
{
    int found = -1;
    for (int b = 0; b < 256; ++b) {
        if (tabhote[b] != uint8_t(pc))
            continue;
        if (found >= 0)
            return -1;
        found = b;
    }
    return found;
}

uint64_t load64(const uint8_t* p)
{
    uint64_t v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

} // namespace

RowFormatter::RowFormatter(char type, std::vector<Column> columns, const uint8_t* tabhote, char separator)
    : type_(type), tabhote_(tabhote), separator_(separator),
      plainSeparator_(separator != kBlank && separator != kQuote), value_(kValueArea)
{
    for (int b = 0; b < 256; ++b)
        blank_[b] = tabhote_[b] == uint8_t(kBlank);
    hostBlank_ = soleHostByte(tabhote_, kBlank);
    hostQuote_ = soleHostByte(tabhote_, kQuote);

    for (const Column& c : columns) {
        Plan p{c, Kind::Hex, 0, 0, 0, 0, 0};
        const std::size_t len = c.length;
        switch (c.type) {
        case kTypeChar:
        case kTypeVarchar:
            p.kind = Kind::Text;
            p.skip = c.type == kTypeVarchar ? 2 : 0;
            p.text = std::min(len > p.skip ? len - p.skip : 0, kValueArea);
            p.longest = p.text;
            break;
        case kTypeBinary:
            p.kind = len >= 1 && len <= 8 ? Kind::Binary : Kind::Hex;
            p.longest = p.kind == Kind::Binary ? std::size_t(kBinaryWidth[len]) : std::min(2 * len, kValueArea);
            break;
        case kTypePacked:
            p.kind = Kind::Packed;
            if (len > 0)
                p.digits = std::min<unsigned>(
                    {c.digits, unsigned(std::min<std::size_t>(len, kMaxDigits) * 2 - 1), kMaxDigits});
            p.decimals = std::min<unsigned>(c.decimals, p.digits);
            p.longest = std::size_t(p.digits) + 2;
            break;
        case kTypeZoned:
            p.kind = Kind::Zoned;
            p.digits = std::min<unsigned>(c.digits, unsigned(std::min<std::size_t>(len, kMaxDigits)));
            p.decimals = std::min<unsigned>(c.decimals, p.digits);
            p.longest = std::size_t(p.digits) + 2;
            break;
        default:
            p.longest = std::min(2 * len, kValueArea);
            break;
        }
        rowLength_ += len;
        // Every character may be a doubled quote; two quotes and a separator around it.
        rowRoom_ += 2 * p.longest + 3;
        plans_.push_back(p);
    }
}

std::string RowFormatter::header() const
{
    if (type_ == kOutText || type_ == kOutDirect || plans_.empty())
        return {};
    std::string h;
    for (const Plan& p : plans_) {
        std::string name;
        for (uint8_t b : p.column.name)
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

[[gnu::always_inline]] inline char* RowFormatter::translate(const uint8_t* src, std::size_t n, char* out) const
{
    const uint8_t* tab = tabhote_;
    for (std::size_t i = 0; i < n; ++i)
        out[i] = char(tab[src[i]]);
    return out + n;
}

// Whether host text holds a byte that becomes a quote: eight bytes at a
// time when a single host byte does.
[[gnu::always_inline]] inline bool RowFormatter::holdsQuote(const uint8_t* src, std::size_t n) const
{
    if (hostQuote_ < 0) {
        for (std::size_t i = 0; i < n; ++i)
            if (tabhote_[src[i]] == uint8_t(kQuote))
                return true;
        return false;
    }
    constexpr uint64_t kOnes = 0x0101010101010101ull, kHighs = 0x8080808080808080ull;
    const uint64_t quotes = kOnes * uint8_t(hostQuote_);
    std::size_t i = 0;
    for (; i + 8 <= n; i += 8) {
        const uint64_t x = load64(src + i) ^ quotes; // a zero byte where a quote is
        if ((x - kOnes) & ~x & kHighs)
            return true;
    }
    for (; i < n; ++i)
        if (src[i] == uint8_t(hostQuote_))
            return true;
    return false;
}

// The characters of a text column left once its blanks at both ends are gone.
[[gnu::always_inline]] inline void RowFormatter::textBounds(const Plan& c, const uint8_t* src, std::size_t& b, std::size_t& e) const
{
    b = 0;
    e = c.text;
    if (hostBlank_ >= 0) {
        const uint8_t blank = uint8_t(hostBlank_);
        const uint64_t blanks = 0x0101010101010101ull * blank;
        while (e >= 8 && load64(src + e - 8) == blanks)
            e -= 8;
        while (e > 0 && src[e - 1] == blank)
            --e;
        while (b < e && src[b] == blank)
            ++b;
    } else {
        while (e > 0 && blank_[src[e - 1]])
            --e;
        while (b < e && blank_[src[b]])
            ++b;
    }
}

// A value without its blanks at both ends.
char* RowFormatter::trimmedValue(const Plan& c, const uint8_t* p, char* out)
{
    if (!plainSeparator_ && c.kind != Kind::Text) {
        char* v = value_.data();
        std::size_t e = decodeValue(c.column, p, tabhote_, separator_, v), b = 0;
        while (e > b && v[e - 1] == kBlank)
            --e;
        while (b < e && v[b] == kBlank)
            ++b;
        std::memcpy(out, v + b, e - b);
        return out + (e - b);
    }
    switch (c.kind) {
    case Kind::Text: {
        const uint8_t* src = p + c.skip;
        std::size_t b, e;
        textBounds(c, src, b, e);
        return translate(src + b, e - b, out);
    }
    case Kind::Binary: {
        uint64_t v = 0;
        for (std::size_t i = 0; i < c.column.length; ++i)
            v = (v << 8) | p[i];
        return std::to_chars(out, out + 20, v).ptr;
    }
    case Kind::Packed: {
        if (c.column.length == 0)
            return out;
        // Every half-byte as a character, then the digits among them: an even
        // count starts after the first half-byte, the sign half-byte ends it.
        const unsigned d = c.digits;
        const std::size_t nbytes = d / 2 + 1;
        char* nibbles = value_.data();
        for (std::size_t i = 0; i < nbytes; ++i)
            std::memcpy(nibbles + 2 * i, kNibblePairs[p[i]], 2);
        const char* digits = nibbles + (d % 2 == 0 ? 1 : 0);
        const bool negative = (p[nbytes - 1] & 0x0F) == kNegativeSign;
        return trimmedDecimal([digits](unsigned i) { return unsigned(digits[i] - '0'); }, d, c.decimals,
                              negative, separator_, out);
    }
    case Kind::Zoned: {
        const unsigned d = c.digits;
        const bool negative = d > 0 && (p[d - 1] >> 4) == kNegativeSign;
        return trimmedDecimal([p](unsigned i) { return unsigned(p[i] & 0x0F); }, d, c.decimals, negative,
                              separator_, out);
    }
    case Kind::Hex:
        break;
    }
    return out + hexText(p, c.column.length, out);
}

// A value at its full width: text as it stands, numbers right-aligned.
char* RowFormatter::fixedValue(const Plan& c, const uint8_t* p, char* out) const
{
    if (c.kind == Kind::Text)
        return translate(p + c.skip, c.text, out);
    return out + decodeValue(c.column, p, tabhote_, separator_, out);
}

// A trimmed value between quotes, its quotes doubled.
[[gnu::always_inline]] inline char* RowFormatter::quotedValue(const Plan& c, const uint8_t* p, char* out)
{
    *out++ = kQuote;
    if (c.kind == Kind::Text) {
        const uint8_t* src = p + c.skip;
        std::size_t b, e;
        textBounds(c, src, b, e);
        if (!holdsQuote(src + b, e - b)) {
            out = translate(src + b, e - b, out);
        } else {
            for (std::size_t i = b; i < e; ++i) {
                const char ch = char(tabhote_[src[i]]);
                *out++ = ch;
                if (ch == kQuote)
                    *out++ = kQuote;
            }
        }
    } else if (plainSeparator_) {
        // Digits, signs and hexadecimal hold no quote.
        out = trimmedValue(c, p, out);
    } else {
        char* v = out + c.longest;
        char* end = trimmedValue(c, p, v);
        for (; v < end; ++v) {
            *out++ = *v;
            if (*v == kQuote)
                *out++ = kQuote;
        }
    }
    *out++ = kQuote;
    return out;
}

std::size_t RowFormatter::rows(std::span<const uint8_t> block, TextSink& sink)
{
    if (block.size() < kRowBlockHead || rowLength_ == 0)
        return 0;
    std::size_t announced = hostlink::getBE32(block.data());
    std::size_t n = std::min(announced, (block.size() - kRowBlockHead) / rowLength_);
    const uint8_t* p = block.data() + kRowBlockHead;
    for (std::size_t r = 0; r < n; ++r) {
        char* const line = sink.room(rowRoom_);
        char* out = line;
        switch (type_) {
        case kOutCsv:
            for (const Plan& c : plans_) {
                out = quotedValue(c, p, out);
                *out++ = ',';
                p += c.column.length;
            }
            --out; // the last separator gives way to the end of row
            break;
        case kOutText:
        case kOutDirect:
            for (const Plan& c : plans_) {
                out = fixedValue(c, p, out);
                p += c.column.length;
            }
            break;
        default:
            for (const Plan& c : plans_) {
                out = trimmedValue(c, p, out);
                *out++ = '\t';
                p += c.column.length;
            }
            --out;
            break;
        }
        if (type_ != kOutDirect) {
            *out++ = '\r';
            *out++ = '\n';
        }
        sink.grow(std::size_t(out - line));
    }
    return n;
}

} // namespace zeplink
