#pragma once
// A terminal with the French host table and a view that records what the core asks.

#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "common/text.h"
#include "zep/core/terminal/hosttable.h"
#include "zep/core/terminal/terminal.h"

namespace zep::core::test {

struct RecordingView : TerminalDisplay, TerminalTransport {
    std::vector<std::vector<uint8_t>> sent;
    std::vector<std::string> debugTexts;
    std::string traced;
    std::vector<Cell> repainted;
    int redraws = 0;
    std::vector<bool> fits; // the fitFont argument of each redraw
    int firstScreens = 0;
    bool mw = false;
    bool locked = true;
    const Terminal* term = nullptr;
    std::vector<bool> unlockedDuringDebug;

    void repaintCell(int row, int col, uint8_t) override { repainted.push_back({row, col}); }
    void redrawAll(bool fit) override
    {
        ++redraws;
        fits.push_back(fit);
    }
    void showMessageWaiting(bool on) override { mw = on; }
    void debugText(std::string_view t) override
    {
        debugTexts.emplace_back(t);
        if (term)
            unlockedDuringDebug.push_back(term->session.keyboardUnlocked);
    }
    void trace(std::string_view t) override { traced += t; }
    void sendRecord(std::span<const uint8_t> r) override { sent.emplace_back(r.begin(), r.end()); }
    void keyboardLocked(bool l) override { locked = l; }
    void firstScreen() override { ++firstScreens; }
};

// Bytes of a data stream; text() appends PC text in host code.
class Bytes {
public:
    explicit Bytes(const Terminal& t) : t_(t) {}
    Bytes& operator()(std::initializer_list<int> bytes)
    {
        for (int b : bytes)
            v_.push_back(uint8_t(b));
        return *this;
    }
    // UTF-8 source text, in host code.
    Bytes& text(std::string_view utf8)
    {
        for (char c : utf8ToCp1252(utf8))
            v_.push_back(t_.tabpc[uint8_t(c)]);
        return *this;
    }
    const std::vector<uint8_t>& bytes() const { return v_; }
    operator std::span<const uint8_t>() const { return v_; }

private:
    const Terminal& t_;
    std::vector<uint8_t> v_;
};

class TerminalTest : public ::testing::Test {
protected:
    RecordingView view;
    Terminal t{view, view};

    void SetUp() override
    {
        view.term = &t;
        auto table = hostTableForCcsid(297);
        ASSERT_TRUE(table);
        t.setHostTable(*table);
    }
    Bytes stream() const { return Bytes(t); }
    void run(const Bytes& b) { t.processScreenMessage(b); }

    uint8_t host(int row, int col) const { return t.screen.hostBuffer[t.screen.offset(row, col)]; }
    Cell cur() const { return {t.screen.state.cursorRow, t.screen.state.cursorCol}; }
    // Characters typed one by one.
    void type(std::string_view s)
    {
        for (char c : s)
            t.typeChar(uint8_t(c));
    }
    uint8_t hostOf(char c) const { return t.tabpc[uint8_t(c)]; }
    // What the screen shows on a row from a column.
    std::string shown(int row, int col, int count)
    {
        t.rebuildDisplay();
        std::string s;
        for (int k = 0; k < count; ++k)
            s += char(t.shownChar(row, col + k));
        return s;
    }
    // A 24 x 80 screen with input fields (row, col, length, ffw1, ffw2) and a READ MDT FIELDS.
    struct F {
        int row, col, len, ffw1, ffw2;
    };
    void inputScreen(std::initializer_list<F> fields, int read = 0x52)
    {
        Bytes b = stream();
        b({0x04, 0x40, 0x04, 0x11, 0x00, 0x18});
        for (const F& f : fields) {
            int ar = f.row, ac = f.col - 1;
            if (ac < 1) {
                ar -= 1;
                ac = 80;
            }
            b({0x11, ar, ac, 0x1D, f.ffw1, f.ffw2, 0x24, f.len >> 8, f.len & 0xFF});
        }
        b({0x04, read, 0x00, 0x00});
        run(b);
    }
};

} // namespace zep::core::test
