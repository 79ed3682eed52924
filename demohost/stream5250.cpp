#include "demohost/stream5250.h"

#include <algorithm>
#include <cstdio>

namespace demohost::ds {

namespace {
constexpr uint8_t kSohLength = 7;
constexpr uint8_t kWindowStructureLength = 9;
constexpr std::size_t kSelectionFixedPart = 16;
constexpr uint8_t kChoicesPerRow = 1;
constexpr uint8_t kChoicePadding = 1;
} // namespace

void Screen::clear(bool wide)
{
    if (wide) {
        out_.insert(out_.end(), {ESC, CMD_CLEAR_UNIT_ALTERNATE, SCREEN_27X132});
        rows_ = 27;
        cols_ = 132;
    } else {
        out_.insert(out_.end(), {ESC, CMD_CLEAR_UNIT});
        rows_ = 24;
        cols_ = 80;
    }
    fields_.clear();
}

void Screen::clearFormatTable()
{
    out_.insert(out_.end(), {ESC, CMD_CLEAR_FORMAT_TABLE});
    fields_.clear();
}

void Screen::writeToDisplay(uint8_t cc1, uint8_t cc2)
{
    out_.insert(out_.end(), {ESC, CMD_WRITE_TO_DISPLAY, cc1, cc2});
    // Start of header: no key bits, every function key carries data.
    out_.insert(out_.end(), {ORD_SOH, kSohLength, 0, 0, 0, 0, 0, 0, 0});
    fields_.clear();
}

void Screen::sba(int row, int col) { out_.insert(out_.end(), {ORD_SBA, uint8_t(row), uint8_t(col)}); }

void Screen::text(int row, int col, const std::string& utf8, uint8_t attr)
{
    sba(row, col);
    out_.push_back(attr);
    put(codec_->fromUtf8(utf8));
    out_.push_back(ATTR_NORMAL);
}

void Screen::inputField(int id, int row, int col, int length, uint8_t ffw1, uint8_t ffw2, uint8_t attr,
                        const std::string& value)
{
    sba(row, col - 1);
    out_.insert(out_.end(), {ORD_SF, uint8_t(FFW1 | ffw1), ffw2, attr, uint8_t(length >> 8), uint8_t(length)});
    if (!value.empty()) {
        auto v = codec_->fromUtf8(value);
        v.resize(std::min<std::size_t>(v.size(), std::size_t(length)));
        put(v);
    }
    // The attribute that ends the field.
    sba(row, col + length);
    out_.push_back(ATTR_NORMAL);
    fields_.push_back({row, col, length, id, false});
}

void Screen::outputField(int row, int col, int length, const std::string& value, uint8_t attr)
{
    sba(row, col - 1);
    out_.insert(out_.end(), {ORD_SF, attr, uint8_t(length >> 8), uint8_t(length)});
    auto v = codec_->fromUtf8(value);
    v.resize(std::min<std::size_t>(v.size(), std::size_t(length)));
    put(v);
    sba(row, col + length);
    out_.push_back(ATTR_NORMAL);
    fields_.push_back({row, col, length, -1, false});
}

void Screen::insertCursor(int row, int col) { out_.insert(out_.end(), {ORD_IC, uint8_t(row), uint8_t(col)}); }

void Screen::createWindow(int row, int col, int depth, int width, int& firstRow, int& firstCol)
{
    sba(row, col);
    out_.insert(out_.end(), {ORD_WDSF, 0, kWindowStructureLength, SF_CLASS, SF_CREATE_WINDOW,
                             WINDOW_CURSOR_RESTRICTED, 0, 0, uint8_t(depth), uint8_t(width)});
    firstRow = row + 1;
    firstCol = col + 3;
}

void Screen::selectionField(int base, int row, int col, const std::vector<std::string>& choices)
{
    std::vector<uint8_t> sf{0, 0, SF_CLASS, SF_DEFINE_SELECTION_FIELD};
    // Fixed part. The selection type, choices per row and padding are written
    // at both readings of their positions, so a client counting from 0 or 1
    // finds the same values.
    std::vector<uint8_t> fixed(kSelectionFixedPart, 0);
    fixed[3] = fixed[4] = SELECTION_SINGLE_CHOICE;
    fixed[11] = fixed[12] = fixed[13] = kChoicesPerRow;
    static_assert(kChoicesPerRow == kChoicePadding, "positions 12 and 13 share their value");
    sf.insert(sf.end(), fixed.begin(), fixed.end());
    // Choice presentation: available choices underlined, unavailable ones blue.
    std::vector<uint8_t> attrs{15, MINOR_CHOICE_ATTRIBUTES, 0, 0, 0, 0, 0, 0, 0, 0, ATTR_UNDERLINE, 0, 0, 0, ATTR_BLUE};
    sf.insert(sf.end(), attrs.begin(), attrs.end());
    for (std::size_t i = 0; i < choices.size(); ++i) {
        auto t = codec_->fromUtf8(" " + choices[i]);
        t.resize(std::min<std::size_t>(t.size(), 60));
        sf.insert(sf.end(), {uint8_t(5 + t.size()), MINOR_CHOICE_TEXT, uint8_t(i == 0 ? CHOICE_DEFAULT : 0), 0, 0});
        sf.insert(sf.end(), t.begin(), t.end());
        fields_.push_back({row + int(i), col + 1, 1, base + int(i), true});
    }
    sf[0] = uint8_t(sf.size() >> 8);
    sf[1] = uint8_t(sf.size());
    sba(row, col);
    out_.push_back(ORD_WDSF);
    put(sf);
}

void Screen::read(ReadKind kind)
{
    read_ = kind;
    out_.insert(out_.end(), {ESC, kind == ReadKind::InputFields ? CMD_READ_INPUT_FIELDS : CMD_READ_MDT_FIELDS,
                             CC1_NONE, CC2_UNLOCK});
}

std::vector<Field> Screen::fields() const
{
    auto f = fields_;
    std::stable_sort(f.begin(), f.end(),
                     [](const Field& a, const Field& b) { return a.row != b.row ? a.row < b.row : a.col < b.col; });
    return f;
}

std::vector<uint8_t> errorLine(const HostCodec& codec, int code, const std::string& text, int row, int col)
{
    char digits[8];
    std::snprintf(digits, sizeof digits, "%04d", code % 10000);
    std::vector<uint8_t> out{ESC, CMD_WRITE_ERROR_CODE, ORD_IC, uint8_t(row), uint8_t(col), ATTR_RED};
    auto t = codec.fromUtf8(std::string(digits) + " " + text);
    t.resize(std::min<std::size_t>(t.size(), 76));
    out.insert(out.end(), t.begin(), t.end());
    out.push_back(ATTR_NORMAL);
    return out;
}

std::vector<uint8_t> saveScreen() { return {ESC, CMD_SAVE_SCREEN}; }

std::vector<uint8_t> readScreen() { return {ESC, CMD_READ_SCREEN}; }

std::vector<uint8_t> restoreScreen(const std::vector<uint8_t>& image, ReadKind read)
{
    std::vector<uint8_t> out{ESC, CMD_RESTORE_SCREEN};
    out.insert(out.end(), image.begin(), image.end());
    if (read != ReadKind::None)
        out.insert(out.end(), {ESC, read == ReadKind::InputFields ? CMD_READ_INPUT_FIELDS : CMD_READ_MDT_FIELDS,
                               CC1_NONE, CC2_UNLOCK});
    return out;
}

} // namespace demohost::ds
