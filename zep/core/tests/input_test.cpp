// The keyboard and mouse rules of a session without its window: the keys the
// key map leaves free, the selection and the menu's chords.

#include "fixture.h"

#include "zep/core/keys/input.h"

namespace zep::core::test {
namespace {

struct RecordingHost : InputHost {
    std::vector<Chord> offered;
    int selectionChanges = 0;
    bool takeMenu = false;
    void selectionChanged() override { ++selectionChanges; }
    bool menuShortcut(const Chord& c) override
    {
        offered.push_back(c);
        return takeMenu;
    }
};

class Input : public TerminalTest {
protected:
    void SetUp() override
    {
        TerminalTest::SetUp();
        inputScreen({{5, 10, 10, 0x40, 0x00}, {12, 10, 10, 0x40, 0x00}});
    }
    RecordingHost host;
    TerminalInput input{t, host};
};

TEST_F(Input, KeysTheMapLeavesFree)
{
    struct Case {
        const char* name;
        uint32_t code;
        uint8_t mods;
        std::string text;
        std::string row5;   // what row 5 shows from column 10 after the key
        Cell cursor;
        bool marked;
        CellRect mark;
    };
    const Case cases[] = {
        {"text, controls dropped", 'A', 0, "ab\tc", "abc", {5, 13}, false, {}},
        {"Ctrl types nothing", 'X', mod::Ctrl, "x", "abc", {5, 13}, false, {}},
        {"Backspace", key::Backspace, 0, "", "ab", {5, 12}, false, {}},
        {"Shift+Right marks from the cursor", key::Right, mod::Shift, "", "ab", {5, 12}, true, {12, 12, 5, 5}},
        {"Shift+Right again", key::Right, mod::Shift, "", "ab", {5, 12}, true, {12, 13, 5, 5}},
        {"Ctrl+Down moves the mark", key::Down, mod::Ctrl, "", "ab", {5, 12}, true, {12, 13, 6, 6}},
        {"Alt+Down moves three rows", key::Down, mod::Alt, "", "ab", {8, 12}, true, {12, 13, 6, 6}},
        {"a plain key of the map hides the mark", key::Up, 0, "", "ab", {7, 12}, false, {}},
    };
    for (const Case& c : cases) {
        EXPECT_TRUE(input.keyPress(c.code, c.mods, c.text)) << c.name;
        input.keyRelease(c.code, false);
        EXPECT_EQ(shown(5, 10, int(c.row5.size()) + 1), c.row5 + " ") << c.name;
        EXPECT_EQ(cur(), c.cursor) << c.name << ": " << cur().row << "," << cur().col;
        EXPECT_EQ(input.selection().shown(), c.marked) << c.name;
        const CellRect r = input.selection().rect();
        if (c.marked) {
            EXPECT_EQ(std::tuple(r.left, r.right, r.top, r.bottom),
                      std::tuple(c.mark.left, c.mark.right, c.mark.top, c.mark.bottom))
                << c.name;
        }
    }
    EXPECT_EQ(host.offered, (std::vector<Chord>{{'X', mod::Ctrl}, {key::Down, mod::Ctrl}})) << "Ctrl chords go to the menu first";
}

TEST_F(Input, MenuShortcutsAndTheLockedKeyboard)
{
    host.takeMenu = true;
    EXPECT_TRUE(input.keyPress('V', mod::Ctrl, "v"));
    EXPECT_EQ(shown(5, 10, 1), " ") << "the menu took the chord";
    t.lockKeyboard();
    host.offered.clear();
    EXPECT_TRUE(input.keyPress('A', 0, "a")) << "keys are the terminal's even when locked";
    EXPECT_TRUE(input.keyPress('V', mod::Ctrl, "v"));
    EXPECT_TRUE(host.offered.empty());
    EXPECT_EQ(shown(5, 10, 1), " ");
}

TEST_F(Input, MouseMarksAndMovesTheCursor)
{
    EXPECT_TRUE(input.press({12, 15}));
    EXPECT_EQ(cur(), (Cell{12, 15}));
    input.drag({12, 15});
    EXPECT_FALSE(input.selection().shown()) << "a press is not a mark";
    input.drag({14, 20});
    input.release({14, 20});
    ASSERT_TRUE(input.selection().shown());
    EXPECT_EQ(cur(), (Cell{12, 15})) << "releasing a mark leaves the cursor";
    const CellRect r = input.selection().rect();
    EXPECT_EQ(std::tuple(r.left, r.right, r.top, r.bottom), std::tuple(15, 20, 12, 14));
    EXPECT_TRUE(input.copy().has_value());
    EXPECT_FALSE(input.selection().shown()) << "copying hides the mark";
    EXPECT_FALSE(input.copy().has_value());
    input.press({5, 11});
    input.release({5, 11});
    EXPECT_EQ(cur(), (Cell{5, 11}));
}

} // namespace
} // namespace zep::core::test
