#include "zep/core/terminal/hotspots.h"

#include <algorithm>
#include <array>

#include "zep/core/terminal/terminal.h"

namespace zep::core {

namespace {

constexpr uint8_t kStop = 0;
constexpr uint8_t kBlank = ' ';
constexpr int kButtonOfEnter = 25;
constexpr int kMaxKeyDigits = 2;

uint8_t upper(uint8_t c)
{
    if ((c >= 'a' && c <= 'z') || (c >= 0xE0 && c <= 0xFE && c != 0xF7))
        return uint8_t(c - 0x20);
    return c;
}

bool isWordChar(uint8_t c)
{
    c = upper(c);
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 0xC0 && c <= 0xDE && c != 0xD7);
}

bool matchesWord(std::span<const uint8_t> t, const char* word)
{
    std::size_t i = 0;
    for (; word[i]; ++i)
        if (i >= t.size() || upper(t[i]) != uint8_t(word[i]))
            return false;
    return true;
}

struct KeyToken {
    int length = 0; // 0: no key name here
    int button = 0;
};

// "F3", "PF12", "Enter", "Entrée" at the start of t.
KeyToken keyToken(std::span<const uint8_t> t)
{
    std::size_t p = !t.empty() && upper(t[0]) == 'P' ? 1 : 0;
    if (p < t.size() && upper(t[p]) == 'F') {
        std::size_t q = p + 1;
        int value = 0, digits = 0;
        while (q < t.size() && t[q] >= '0' && t[q] <= '9' && digits <= kMaxKeyDigits) {
            value = value * 10 + (t[q] - '0');
            ++q;
            ++digits;
        }
        if (digits >= 1 && digits <= kMaxKeyDigits && t[p + 1] != '0' && value <= 24)
            return {int(q), value};
        return {};
    }
    if (p == 0) {
        if (matchesWord(t, "ENTR\xC9" "E"))
            return {6, kButtonOfEnter};
        if (matchesWord(t, "ENTER"))
            return {5, kButtonOfEnter};
    }
    return {};
}

// A hotspot starts at i: a key name at the start of a word, '=', '-' or a blank,
// then a character of its label.
KeyToken startAt(std::span<const uint8_t> row, std::size_t i)
{
    if (i > 0 && isWordChar(row[i - 1]))
        return {};
    KeyToken k = keyToken(row.subspan(i));
    if (k.length == 0)
        return {};
    std::size_t sep = i + std::size_t(k.length);
    if (sep + 1 >= row.size())
        return {};
    uint8_t s = row[sep], first = row[sep + 1];
    if ((s != '=' && s != '-' && s != kBlank) || first == kBlank || first == kStop)
        return {};
    return k;
}

} // namespace

std::vector<Hotspot> findHotspots(std::span<const uint8_t> cells, int rows, int cols)
{
    std::vector<Hotspot> out;
    if (rows <= 0 || cols <= 0 || cells.size() < std::size_t(rows) * std::size_t(cols))
        return out;
    for (int r = 0; r < rows; ++r) {
        std::span<const uint8_t> row = cells.subspan(std::size_t(r) * std::size_t(cols), std::size_t(cols));
        std::size_t i = 0;
        while (i < row.size()) {
            KeyToken k = startAt(row, i);
            if (k.length == 0) {
                ++i;
                continue;
            }
            // The label runs to two blanks, a marked cell or the next key name.
            std::size_t j = i + std::size_t(k.length) + 1;
            std::size_t last = j;
            while (j < row.size() && row[j] != kStop) {
                if (row[j] == kBlank) {
                    if (j + 1 >= row.size() || row[j + 1] == kBlank || row[j + 1] == kStop
                        || startAt(row, j + 1).length != 0)
                        break;
                } else {
                    last = j;
                }
                ++j;
            }
            out.push_back({r + 1, int(i) + 1, int(last - i) + 1, k.button});
            i = last + 1;
        }
    }
    return out;
}

void Terminal::refreshHotspots()
{
    const int rows = screen.rows(), cols = screen.cols();
    const int n = std::min(rows * cols, kMaxCells);
    std::array<uint8_t, kMaxCells> cells;
    bool hidden = false;
    for (int off = 0; off < n; ++off) {
        uint8_t b = screen.hostBuffer[std::size_t(off)];
        if (isAttribute(b)) {
            hidden = isNonDisplay(b);
            cells[std::size_t(off)] = kStop;
            continue;
        }
        cells[std::size_t(off)] = (hidden || showsBlank(b)) ? kBlank : screen.displayBuffer[std::size_t(off)];
    }
    // What the operator types is no hotspot.
    for (const FieldRecord& f : screen.fields())
        if (!f.bypass())
            forEachFieldCell(f, [&](int off) {
                if (off < n)
                    cells[std::size_t(off)] = kStop;
            });
    hotspots_ = zep::core::findHotspots(std::span<const uint8_t>(cells.data(), std::size_t(n)), rows, cols);
}

const Hotspot* Terminal::hotspotAt(int row, int col) const
{
    for (const Hotspot& h : hotspots_)
        if (h.row == row && col >= h.col && col < h.col + h.length)
            return &h;
    return nullptr;
}

void Terminal::pressHotspot(const Hotspot& h, Cell at)
{
    if (!session.keyboardUnlocked)
        return;
    if (screen.inScreen(at.row, at.col) && !(at == cursor())) {
        setCursor(at);
        caretMoved();
    }
    sendAid(h.button, false);
}

} // namespace zep::core
