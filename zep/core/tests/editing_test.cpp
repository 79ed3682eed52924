// Typing rules, field editing, cursor keys and the clipboard, through the model operations.

#include <gtest/gtest.h>

#include <tuple>

#include "fixture.h"

namespace zep::core::test {
namespace {

class Editing : public TerminalTest {
protected:
    FieldRecord& field(int k) { return t.screen.fieldTable[k]; }
};

TEST_F(Editing, CheckTypedCharRules)
{
    struct Case {
        const char* name;
        uint8_t ffw1, ffw2;
        std::string typed, kept; // '\x01' marks a refused character
    };
    const Case cases[] = {
        {"monocase", 0x40, 0x20, "a\xE9z\xDF\xFC", "A\xC9Z\xDF\xDC"},
        {"no monocase", 0x40, 0x00, "a\xE9", "a\xE9"},
        {"numeric only", 0x43, 0x00, "-1.234,5 +A", "-1.234,5 +\x01"},
        {"digits only", 0x45, 0x00, "09-a", "09\x01\x01"},
        {"signed numeric unchecked", 0x47, 0x00, "A", "A"},
    };
    for (const Case& c : cases) {
        FieldRecord f;
        f.ffw1 = c.ffw1;
        f.ffw2 = c.ffw2;
        std::string got;
        for (char ch : c.typed) {
            uint8_t r = t.checkTypedChar(f, uint8_t(ch));
            got += r ? char(r) : '\x01';
        }
        EXPECT_EQ(got, c.kept) << c.name;
    }
}

TEST_F(Editing, RefusedCharacterLeavesTheFieldUnmodified)
{
    inputScreen({{5, 10, 4, 0x43, 0x00}});
    type("A");
    EXPECT_EQ(shown(5, 10, 4), "    ");
    EXPECT_EQ(field(0).modified, 0);
    EXPECT_EQ(cur(), (Cell{5, 10}));
}

TEST_F(Editing, OverwriteMovesOnOrWaitsForFieldExit)
{
    inputScreen({{5, 10, 3, 0x40, 0x00}, {7, 5, 3, 0x40, 0x40}, {9, 1, 5, 0x40, 0x05}});
    type("ABC");
    EXPECT_EQ(shown(5, 10, 3), "ABC");
    EXPECT_EQ(field(0).modified, 1);
    EXPECT_EQ(cur(), (Cell{7, 5})) << "filled: next input field";
    EXPECT_EQ(host(5, 11), hostOf('B'));

    type("XYZ");
    EXPECT_EQ(cur(), (Cell{7, 7})) << "field exit required: stays on the last cell";
    EXPECT_TRUE(t.session.fieldExitPending);
    t.keyFieldExit();
    EXPECT_EQ(cur(), (Cell{9, 1}));
    EXPECT_EQ(shown(7, 5, 3), "XYZ") << "the pending exit is consumed, nothing blanked";

    // Right-adjust zero fill: "12" becomes "00012".
    t.keyFieldExitReleased();
    type("12");
    t.keyFieldExit();
    EXPECT_EQ(shown(9, 1, 5), "00012");
    EXPECT_EQ(host(9, 1), 0xF0);
    EXPECT_EQ(cur(), (Cell{5, 10})) << "wraps to the first field";

    // Holding the key does not repeat it.
    t.keyFieldExit();
    EXPECT_EQ(cur(), (Cell{5, 10}));
}

TEST_F(Editing, FieldExitBlanksTheRestOfAPlainField)
{
    inputScreen({{5, 1, 10, 0x40, 0x00}});
    type("ABCDEFGHI");
    t.clickCell(5, 4);
    t.keyFieldExit();
    EXPECT_EQ(shown(5, 1, 10), "ABC       ");
    EXPECT_EQ(host(5, 10), 0x40);
}

TEST_F(Editing, LastPositionRefusedForShiftCodes246)
{
    inputScreen({{5, 10, 2, 0x42, 0x80}, {7, 1, 2, 0x40, 0x00}});
    type("A");
    EXPECT_EQ(cur(), (Cell{5, 11}));
    type("B");
    EXPECT_EQ(shown(5, 10, 2), "A ");
    // Auto-enter pressed Enter: an AID record went out and the keyboard is locked.
    ASSERT_EQ(view.sent.size(), 1u);
    EXPECT_EQ(view.sent[0][2], 0xF1);
    EXPECT_FALSE(t.session.keyboardUnlocked);
}

TEST_F(Editing, AutoEnterOnTheLastCell)
{
    inputScreen({{5, 10, 2, 0x40, 0x80}});
    type("OK");
    ASSERT_EQ(view.sent.size(), 1u);
    EXPECT_EQ(view.sent[0], (std::vector<uint8_t>{5, 11, 0xF1, 0x11, 5, 10, hostOf('O'), hostOf('K')}));
}

TEST_F(Editing, InsertMode)
{
    inputScreen({{5, 1, 6, 0x40, 0x00}});
    type("ACD");
    t.clickCell(5, 2);
    t.keyInsert();
    EXPECT_TRUE(t.session.insertMode);
    type("B");
    EXPECT_EQ(shown(5, 1, 6), "ABCD  ");
    EXPECT_EQ(cur(), (Cell{5, 3}));
    EXPECT_EQ(host(5, 4), hostOf('D'));
    type("xy");
    EXPECT_EQ(shown(5, 1, 6), "ABxyCD");
    type("z");
    EXPECT_EQ(shown(5, 1, 6), "ABxyCD") << "last cell not blank: refused";
}

TEST_F(Editing, CaretSizeFollowsTheCellAndInsertMode)
{
    inputScreen({{5, 1, 6, 0x40, 0x00}});
    EXPECT_EQ(t.screen.state.caretHeight, 0) << "no display has given its cell size";
    t.setCellSize(9, 18);
    EXPECT_EQ(std::tuple(t.screen.state.cellWidth, t.screen.state.cellHeight), std::tuple(9, 18));
    EXPECT_EQ(std::tuple(t.screen.state.caretWidth, t.screen.state.caretHeight), std::tuple(9, 18));
    t.keyInsert();
    EXPECT_EQ(t.screen.state.caretHeight, 9);
    t.keyInsert();
    EXPECT_EQ(t.screen.state.caretHeight, 18);
    t.keyInsert();
    inputScreen({{5, 1, 6, 0x40, 0x00}}); // a new read ends insert mode
    EXPECT_EQ(t.screen.state.caretHeight, 18);
}

TEST_F(Editing, DeleteAndBackspace)
{
    inputScreen({{5, 1, 6, 0x40, 0x00}});
    type("ABCDE");
    field(0).modified = 0;
    t.clickCell(5, 1);
    t.keyBackspace();
    EXPECT_EQ(shown(5, 1, 6), "ABCDE ") << "backspace at the first cell";
    EXPECT_EQ(field(0).modified, 0);

    t.clickCell(5, 3);
    t.keyBackspace();
    EXPECT_EQ(shown(5, 1, 6), "ACDE  ");
    EXPECT_EQ(cur(), (Cell{5, 2}));
    t.keyDelete();
    EXPECT_EQ(shown(5, 1, 6), "ADE   ");
    EXPECT_EQ(field(0).modified, 1);
    EXPECT_EQ(host(5, 4), hostOf(' '));
}

TEST_F(Editing, FindFieldSearchesFromEitherEnd)
{
    // Fields in the upper and lower halves; both directions find the right one.
    inputScreen({{3, 75, 10, 0x40, 0x00}, {20, 75, 10, 0x40, 0x00}});
    struct Case {
        Cell at;
        int expected; // table position, -1 none
    };
    const Case cases[] = {{{3, 75}, 0}, {{4, 4}, 0}, {{4, 5}, -1}, {{20, 80}, 1}, {{21, 4}, 1}, {{21, 5}, -1}};
    for (const Case& c : cases) {
        t.screen.edit = c.at;
        FieldRecord* f = t.findFieldAtCursor();
        int pos = f ? int(f - t.screen.fieldTable.data()) : -1;
        EXPECT_EQ(pos, c.expected) << c.at.row << "," << c.at.col;
    }
    EXPECT_EQ((Cell{field(0).endRow, field(0).endCol}), (Cell{4, 4}));
}

TEST_F(Editing, TabAndBackTabWrap)
{
    inputScreen({{3, 5, 2, 0x40, 0x00}, {4, 5, 2, 0x60, 0x00}, {6, 5, 2, 0x40, 0x00}});
    t.clickCell(6, 5);
    t.keyTab();
    EXPECT_EQ(cur(), (Cell{3, 5})) << "from the last to the first";
    t.keyTab();
    EXPECT_EQ(cur(), (Cell{6, 5})) << "bypass field skipped";
    t.clickCell(3, 5);
    t.keyBackTab();
    EXPECT_EQ(cur(), (Cell{6, 5})) << "from the first to the last";
    t.keyBackTab();
    EXPECT_EQ(cur(), (Cell{3, 5}));
}

TEST_F(Editing, NewLineAndArrows)
{
    inputScreen({{3, 70, 20, 0x40, 0x00}, {8, 5, 2, 0x40, 0x00}});
    t.clickCell(3, 72);
    t.keyNewLine();
    EXPECT_EQ(cur(), (Cell{4, 1})) << "inside a field that goes on below";
    t.keyNewLine();
    EXPECT_EQ(cur(), (Cell{8, 5}));
    t.keyNewLine();
    EXPECT_EQ(cur(), (Cell{3, 70})) << "none below: the first field";

    struct Case {
        Cell from;
        Move move;
        Cell to;
    };
    const Case cases[] = {
        {{1, 1}, Move::Left, {24, 80}}, {{24, 80}, Move::Right, {1, 1}}, {{5, 1}, Move::Left, {4, 80}},
        {{1, 7}, Move::Up, {24, 7}},    {{24, 7}, Move::Down, {1, 7}},   {{10, 3}, Move::Down3, {13, 3}},
        {{2, 3}, Move::Up3, {23, 3}},
    };
    for (const Case& c : cases) {
        t.clickCell(c.from.row, c.from.col);
        t.moveCursor(c.move);
        EXPECT_EQ(cur(), c.to) << c.from.row << "," << c.from.col;
    }
}

TEST_F(Editing, WordMoves)
{
    run(stream()({0x04, 0x40, 0x04, 0x11, 0, 0, 0x11, 10, 1}).text("un  deux trois")({0x04, 0x42, 0, 0}));
    t.clickCell(10, 7); // inside "deux"
    t.moveCursor(Move::WordRight);
    EXPECT_EQ(cur(), (Cell{10, 10}));
    t.moveCursor(Move::WordLeft);
    EXPECT_EQ(cur(), (Cell{10, 5}));
    t.moveCursor(Move::WordLeft);
    EXPECT_EQ(cur(), (Cell{10, 1}));
}

TEST_F(Editing, ResetClearsTheErrorLine)
{
    inputScreen({{5, 10, 3, 0x40, 0x00}});
    run(stream()({0x04, 0x21, 0x22}).text("Erreur")({0x04, 0x52, 0, 0}));
    view.repainted.clear();
    t.keyReset();
    for (int c = 1; c <= 80; ++c)
        ASSERT_EQ(host(24, c), 0x00) << c;
    EXPECT_EQ(shown(24, 1, 7), "       ");
    ASSERT_EQ(view.repainted.size(), 80u) << "the cleared line is painted again";
    EXPECT_EQ(view.repainted.front(), (Cell{24, 1}));
    EXPECT_EQ(view.repainted.back(), (Cell{24, 80}));
    EXPECT_TRUE(t.session.errorState);
}

TEST_F(Editing, LockedKeyboardIgnoresKeys)
{
    inputScreen({{5, 10, 3, 0x40, 0x00}});
    t.lockKeyboard();
    type("A");
    t.keyTab();
    t.attn();
    EXPECT_EQ(shown(5, 10, 1), " ");
    EXPECT_EQ(cur(), (Cell{5, 10}));
    EXPECT_TRUE(view.sent.empty());
}

TEST_F(Editing, CopyRectangle)
{
    run(stream()({0x04, 0x40, 0x04, 0x11, 0, 0, 0x11, 2, 1}).text("abcdef")({0x11, 3, 1}).text("ghijkl")
            ({0x11, 4, 1}).text("mnopqr")({0x11, 5, 1, 0x27}).text("secret")({0x04, 0x42, 0, 0}));
    EXPECT_EQ(t.copyText({2, 5, 2, 4}), "bcde\r\nhijk\r\nnopq");
    EXPECT_EQ(t.copyText({3, 6, 2, 5}), "cdef\r\nijkl\r\nopqr\r\n    ") << "hidden text stays hidden";
    EXPECT_EQ(t.copyAppendText("avant", {2, 3, 2, 2}), "avant\r\nbc");
    EXPECT_EQ(t.copyAppendText("  ", {2, 3, 2, 2}), "  bc");
}

TEST_F(Editing, PasteFollowsLinesAndFields)
{
    inputScreen({{5, 10, 5, 0x40, 0x00}, {6, 10, 5, 0x40, 0x00}, {8, 1, 3, 0x40, 0x00}});
    t.clickCell(5, 10);
    t.paste("AB\r\nCD");
    EXPECT_EQ(shown(5, 10, 5), "AB   ");
    EXPECT_EQ(shown(6, 10, 5), "CD   ");
    EXPECT_EQ(cur(), (Cell{5, 10}));
    EXPECT_TRUE(t.session.lastPositionHeld);

    // A line longer than its field stops at the last cell; the rest of the line is dropped.
    t.paste("123456789\nXY");
    EXPECT_EQ(shown(5, 10, 5), "12345");
    EXPECT_EQ(shown(6, 10, 5), "XY   ");

    // "Coller dans une zone": CR LF are skipped, typing stops when the field is full.
    t.clickCell(8, 1);
    t.pasteInField("a\r\nbcdef");
    EXPECT_EQ(shown(8, 1, 3), "abc");
    EXPECT_EQ(cur(), (Cell{8, 1}));
    EXPECT_TRUE(t.session.lastPositionHeld);
}

} // namespace
} // namespace zep::core::test
