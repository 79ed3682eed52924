// The key map: chord texts, lone modifiers, the default map against the fixed
// keyboard's records, a user's map file and its faults, and the keys it adds.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <unistd.h>

#include "common/inifile.h"
#include "fixture.h"
#include "zep/core/keys/keyactions.h"
#include "zep/core/keys/keymap.h"

namespace zep::core::test {
namespace {

namespace fs = std::filesystem;
using Bytes8 = std::vector<uint8_t>;

Chord chord(const char* text)
{
    auto c = parseChord(text);
    EXPECT_TRUE(c) << text;
    return c.value_or(Chord{});
}

TEST(KeyChord, PortableTextReadAndWritten)
{
    struct Case {
        const char* text;
        std::optional<Chord> chord;
        const char* written;
    };
    const Case cases[] = {
        {"Ctrl+R", Chord{'R', mod::Ctrl}, "Ctrl+R"},
        {" shift + ctrl + f1 ", Chord{key::function(1), mod::Ctrl | mod::Shift}, "Ctrl+Shift+F1"},
        {"Meta+Alt+Return", Chord{key::Return, mod::Meta | mod::Alt}, "Meta+Alt+Return"},
        {"Pause", Chord{key::Pause, 0}, "Pause"},
        {"Num+Enter", Chord{key::Enter, mod::Keypad}, "Num+Enter"},
        {"Num++", Chord{'+', mod::Keypad}, "Num++"},
        {"Ctrl++", Chord{'+', mod::Ctrl}, "Ctrl++"},
        {"+", Chord{'+', 0}, "+"},
        {"a", Chord{'A', 0}, "A"},
        {"Ctrl+\xC3\xA9", Chord{0xC9, mod::Ctrl}, "Ctrl+\xC3\x89"}, // é is keyed by É
        {"Escape", Chord{key::Escape, 0}, "Esc"},
        {"Insert", Chord{key::Insert, 0}, "Ins"},
        {"Backtab", Chord{key::Tab, mod::Shift}, "Shift+Tab"},
        {"F35", Chord{key::F35, 0}, "F35"},
        {"Control_R", Chord{key::ControlR, 0}, "Control_R"},
        {"alt_l", Chord{key::AltL, 0}, "Alt_L"},
        {"", std::nullopt, ""},
        {"Ctrl+", std::nullopt, ""},
        {"Hyper+A", std::nullopt, ""},
        {"Ctrl++A", std::nullopt, ""},
        {"F0", std::nullopt, ""},
        {"F36", std::nullopt, ""},
        {"F05", std::nullopt, ""},
        {"PageUp", std::nullopt, ""}, // Qt's name is PgUp
        {"Ctrl+Control_R", std::nullopt, ""},
        {"AB", std::nullopt, ""},
        {"Ctrl+\x01", std::nullopt, ""},
    };
    for (const Case& c : cases) {
        auto got = parseChord(c.text);
        EXPECT_EQ(got, c.chord) << "[" << c.text << "]";
        if (got) {
            EXPECT_EQ(chordText(*got), c.written) << c.text;
        }
    }
}

TEST(KeyChord, LoneModifiersByPressAndRelease)
{
    struct Step {
        bool press;
        uint32_t key;
        uint8_t mods;
        std::optional<Chord> fires;
    };
    struct Case {
        const char* name;
        std::vector<Step> steps;
    };
    const Case cases[] = {
        {"right Ctrl acts when pressed",
         {{true, key::ControlR, mod::Ctrl, Chord{key::ControlR, 0}}, {false, key::ControlR, 0, std::nullopt}}},
        {"Ctrl pressed over Shift is no chord", {{true, key::ControlL, mod::Ctrl | mod::Shift, std::nullopt}}},
        {"right Shift alone acts when released",
         {{true, key::ShiftR, mod::Shift, std::nullopt}, {false, key::ShiftR, 0, Chord{key::ShiftR, 0}}}},
        {"Shift held for a capital is no chord",
         {{true, key::ShiftL, mod::Shift, std::nullopt},
          {true, 'A', mod::Shift, Chord{'A', mod::Shift}},
          {false, 'A', mod::Shift, std::nullopt},
          {false, key::ShiftL, 0, std::nullopt}}},
        {"Alt then Shift is no chord",
         {{true, key::AltL, mod::Alt, std::nullopt},
          {true, key::ShiftL, mod::Alt | mod::Shift, std::nullopt},
          {false, key::ShiftL, mod::Alt, std::nullopt},
          {false, key::AltL, 0, std::nullopt}}},
        {"Backtab is Shift+Tab", {{true, key::Backtab, mod::Shift, Chord{key::Tab, mod::Shift}}}},
    };
    for (const Case& c : cases) {
        ChordReader r;
        for (std::size_t i = 0; i < c.steps.size(); ++i) {
            const Step& s = c.steps[i];
            auto got = s.press ? r.press(s.key, s.mods) : r.release(s.key);
            EXPECT_EQ(got, s.fires) << c.name << ", step " << i;
        }
    }
}

class KeyMapTest : public TerminalTest {
protected:
    // A field (5,10) length 3 holding "AB", cursor after it, READ MDT FIELDS.
    void typedForm()
    {
        view.sent.clear();
        inputScreen({{5, 10, 3, 0x40, 0x00}, {7, 2, 4, 0x40, 0x00}});
        type("AB");
    }
    Bytes8 withData(uint8_t aid) const { return {5, 12, aid, 0x11, 5, 10, hostOf('A'), hostOf('B'), 0x40}; }
};

TEST_F(KeyMapTest, DefaultMapSendsTheFixedKeyboardsRecords)
{
    struct Case {
        const char* chord;
        std::optional<KeyAction> action;
        Bytes8 record; // empty: nothing sent
        KeyOutcome outcome = KeyOutcome::Done;
    };
    const Case cases[] = {
        {"Return", KeyAction::Enter, withData(0xF1)},
        {"Num+Enter", KeyAction::Enter, withData(0xF1)},
        {"F1", functionAction(1), withData(0x31)},
        {"F12", functionAction(12), withData(0x3C)},
        {"Shift+F3", functionAction(15), withData(0xB3)},
        {"F13", functionAction(13), withData(0xB1)},
        {"Shift+F12", functionAction(24), withData(0xBC)},
        {"Meta+F5", functionAction(5), withData(0x35)},
        {"Alt+F1", KeyAction::Help, withData(0xF3)},
        {"Ctrl+Alt+F1", KeyAction::Help, withData(0xF3)},
        {"PgUp", KeyAction::PageUp, withData(0xF4)},
        {"PgDown", KeyAction::PageDown, withData(0xF5)},
        {"Esc", KeyAction::Attn, {5, 12, 0xFF}},
        {"Ctrl+Shift+Esc", KeyAction::Attn, {5, 12, 0xFF}},
        {"Alt+Esc", KeyAction::Attn, {5, 12, 0xFF}},
        {"Shift+Esc", KeyAction::SysReq, {}, KeyOutcome::SysReqDialog},
        {"Print", KeyAction::Print, {}, KeyOutcome::PrintScreen},
        {"Ctrl+Shift+Print", KeyAction::Print, {}, KeyOutcome::PrintScreen},
        {"Control_R", KeyAction::FieldExit, {}},
        {"Control_L", KeyAction::Reset, {}},
        {"Shift+Return", KeyAction::NewLine, {}},
        {"Ctrl+Shift+Num+Enter", KeyAction::NewLine, {}},
        {"Shift+Ins", KeyAction::Insert, {}},
        {"Del", KeyAction::Delete, {}},
        {"Tab", KeyAction::Tab, {}},
        {"Ctrl+Tab", KeyAction::Tab, {}},
        {"Backtab", KeyAction::BackTab, {}},
        {"Left", KeyAction::Left, {}},
        {"Down", KeyAction::Down, {}},
        // Keys the fixed keyboard left to the window or to nothing.
        {"Ctrl+F5", std::nullopt, {}},
        {"Alt+Tab", std::nullopt, {}},
        {"Shift+PgUp", std::nullopt, {}},
        {"Ctrl+Return", std::nullopt, {}},
        {"Shift+Left", std::nullopt, {}},
        {"Backspace", std::nullopt, {}},
        {"Home", std::nullopt, {}},
        {"Ctrl+C", std::nullopt, {}},
        {"Shift_R", std::nullopt, {}},
    };
    const KeyMap map = KeyMap::defaults();
    for (const Case& c : cases) {
        typedForm();
        auto action = map.find(chord(c.chord));
        EXPECT_EQ(action, c.action) << c.chord;
        if (!action || !c.action)
            continue;
        EXPECT_EQ(performKey(t, *action), c.outcome) << c.chord;
        if (c.record.empty()) {
            EXPECT_TRUE(view.sent.empty()) << c.chord;
        } else {
            ASSERT_EQ(view.sent.size(), 1u) << c.chord;
            EXPECT_EQ(view.sent[0], c.record) << c.chord;
            EXPECT_FALSE(t.session.keyboardUnlocked) << c.chord;
        }
    }
}

TEST_F(KeyMapTest, RemappedChordsSendTheirActions)
{
    auto result = readKeyMap(IniDocument("[window]\nf3=ignored\n[Clavier]\n; shop habits\n"
                                         "Enter = Control_R\nf3=Num+Enter; Ctrl+Q ;\nattn=Pause\n"));
    ASSERT_EQ(result.error, "");
    const KeyMap& map = result.map;
    struct Case {
        const char* chord;
        std::optional<KeyAction> action;
    };
    const Case cases[] = {
        {"Control_R", KeyAction::Enter},
        {"Return", std::nullopt}, // enter is named: only its own chords
        {"Num+Enter", functionAction(3)},
        {"Ctrl+Q", functionAction(3)},
        {"F3", std::nullopt},
        {"Pause", KeyAction::Attn},
        {"Esc", std::nullopt},
        {"Shift+Esc", KeyAction::SysReq}, // not named: its default stays
        {"Control_L", KeyAction::Reset},
        {"F4", functionAction(4)},
    };
    for (const Case& c : cases)
        EXPECT_EQ(map.find(chord(c.chord)), c.action) << c.chord;
    EXPECT_TRUE(map.chords(KeyAction::FieldExit).empty()) << "its right Ctrl went to enter";

    typedForm();
    performKey(t, *map.find(chord("Control_R")));
    ASSERT_EQ(view.sent.size(), 1u);
    EXPECT_EQ(view.sent[0], withData(0xF1));
    typedForm();
    performKey(t, *map.find(chord("Num+Enter")));
    ASSERT_EQ(view.sent.size(), 1u);
    EXPECT_EQ(view.sent[0], withData(0x33));
}

TEST(KeyMapFile, AFaultyMapGivesItsLineAndTheDefaultMap)
{
    struct Case {
        const char* text;
        const char* error;
    };
    const Case cases[] = {
        {"[clavier]\nenter=Ctrl+Foo\n", "ligne 2 : touche inconnue « Ctrl+Foo »"},
        {"[clavier]\r\nenter=Return\r\nfoo=F1\r\n", "ligne 3 : action inconnue « foo »"},
        {"[clavier]\nenter=F1\n\nf3=Esc;F1\n", "ligne 4 : la touche « F1 » est déjà donnée à « enter » ligne 2"},
        {"[clavier]\nenter=Return;return\n", "ligne 2 : la touche « return » est déjà donnée à « enter » ligne 2"},
        {"[clavier]\nenter=Return\nENTER=Esc\n", "ligne 3 : l'action « enter » figure déjà ligne 2"},
        {"[clavier]\nenter Return\n", "ligne 2 : ligne sans « = » : « enter Return »"},
    };
    for (const Case& c : cases) {
        KeyMapResult r = readKeyMap(IniDocument(c.text));
        EXPECT_EQ(r.error, c.error) << c.text;
        EXPECT_TRUE(r.map == KeyMap::defaults()) << c.text << ": never a half-read map";
    }
}

class KeyMapFiles : public ::testing::Test {
protected:
    void SetUp() override
    {
        dir = fs::temp_directory_path()
              / ("zepcore_keymap_" + std::to_string(::getpid()) + "_"
                 + ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    void TearDown() override { fs::remove_all(dir); }
    fs::path dir;
};

TEST_F(KeyMapFiles, LoadReportsTheFileAndSaveReadsBack)
{
    KeyMapResult missing = loadKeyMap((dir / "none.ini").string());
    EXPECT_EQ(missing.error, "");
    EXPECT_TRUE(missing.map == KeyMap::defaults());

    KeyMapResult folder = loadKeyMap(dir.string());
    EXPECT_EQ(folder.error, "Le fichier clavier « " + dir.string() + " » ne peut pas être lu.");

    const std::string path = (dir / "clavier.ini").string();
    {
        std::ofstream out(path);
        out << "; shipped by the administrator\n[autre]\nx=1\n[clavier]\nenter=Ctrl+Foo\n";
    }
    KeyMapResult bad = loadKeyMap(path);
    EXPECT_EQ(bad.error, "Fichier clavier « " + path + " », ligne 5 : touche inconnue « Ctrl+Foo ».");

    KeyMap map = KeyMap::defaults();
    map.bind(KeyAction::Enter, chord("Control_R"));
    map.bind(KeyAction::FieldPlus, chord("Num++"));
    map.bind(KeyAction::FieldMinus, chord("Num+-"));
    map.bind(functionAction(5), chord("Ctrl+\xC3\xA9"));
    map.setChords(KeyAction::Reset, {});
    ASSERT_TRUE(saveKeyMap(path, map));
    KeyMapResult back = loadKeyMap(path);
    EXPECT_EQ(back.error, "");
    EXPECT_TRUE(back.map == map);
    EXPECT_EQ(IniFile(path).read("autre", "x"), "1");
    EXPECT_EQ(IniFile(path).read("clavier", "enter"), "Return;Enter;Control_R");
    EXPECT_EQ(IniFile(path).read("clavier", "reset"), "");

    const std::string fresh = (dir / "new.ini").string();
    ASSERT_TRUE(saveKeyMap(fresh, KeyMap::defaults()));
    EXPECT_EQ(fs::status(fresh).permissions() & fs::perms::all, fs::perms::owner_read | fs::perms::owner_write);
    EXPECT_TRUE(loadKeyMap(fresh).map == KeyMap::defaults());
}

// Field+, Field-, Dup, Erase EOF, Erase Input, Home and Clear.
using AddedKeys = TerminalTest;

TEST_F(AddedKeys, FieldPlusAndFieldMinus)
{
    // Numeric-only right-adjust zero fill, an alphanumeric field.
    inputScreen({{5, 10, 5, 0x43, 0x05}, {7, 2, 3, 0x40, 0x00}});
    type("12");
    t.keyFieldMinus();
    EXPECT_EQ(host(5, 13), 0xF1);
    EXPECT_EQ(host(5, 14), 0xD2) << "negative zone on the units digit";
    EXPECT_EQ(cur(), (Cell{7, 2}));
    type("AB");
    t.keyFieldMinus();
    EXPECT_EQ(cur(), (Cell{7, 4})) << "refused outside a numeric field";
    t.keyFieldPlus();
    EXPECT_EQ(shown(7, 2, 3), "AB ");
    EXPECT_EQ(cur(), (Cell{5, 10}));
    t.sendAid(kButtonEnter);
    ASSERT_EQ(view.sent.size(), 1u);
    EXPECT_EQ(view.sent[0], (Bytes8{5, 10, 0xF1, 0x11, 5, 10, 0xF0, 0xF0, 0xF0, 0xF1, 0xD2, 0x11, 7, 2, hostOf('A'),
                                    hostOf('B'), 0x40}));
}

TEST_F(AddedKeys, DupFillsADupEnabledField)
{
    inputScreen({{5, 10, 4, 0x50, 0x00}, {7, 2, 3, 0x40, 0x00}, {9, 2, 3, 0x50, 0x40}});
    type("A");
    t.keyDup();
    EXPECT_EQ(cur(), (Cell{7, 2}));
    EXPECT_EQ(host(5, 11), 0x1C);
    EXPECT_EQ(host(5, 13), 0x1C);
    t.keyDup();
    EXPECT_EQ(cur(), (Cell{7, 2})) << "not dup-enabled: refused";
    t.keyTab();
    t.keyDup();
    EXPECT_EQ(cur(), (Cell{9, 4})) << "field exit required: waits on the last cell";
    EXPECT_TRUE(t.session.fieldExitPending);
    t.clickCell(1, 1);
    t.sendAid(kButtonEnter);
    ASSERT_EQ(view.sent.size(), 1u);
    EXPECT_EQ(view.sent[0],
              (Bytes8{1, 1, 0xF1, 0x11, 5, 10, hostOf('A'), 0x1C, 0x1C, 0x1C, 0x11, 9, 2, 0x1C, 0x1C, 0x1C}));
}

TEST_F(AddedKeys, EraseEofEraseInputAndHome)
{
    inputScreen({{5, 10, 4, 0x40, 0x00}, {7, 2, 3, 0x40, 0x00}});
    type("ABCD");
    type("XYZ");
    t.clickCell(5, 11);
    t.keyEraseEof();
    EXPECT_EQ(shown(5, 10, 4), "A   ");
    EXPECT_EQ(cur(), (Cell{5, 11}));
    t.keyHome();
    EXPECT_EQ(cur(), (Cell{5, 10}));
    t.clickCell(2, 2);
    t.screen.fieldTable[0].modified = 0;
    t.screen.fieldTable[1].modified = 0;
    t.keyEraseInput();
    EXPECT_EQ(shown(5, 10, 4), "    ");
    EXPECT_EQ(shown(7, 2, 3), "   ");
    EXPECT_EQ(cur(), (Cell{5, 10}));
    EXPECT_EQ(t.screen.fieldTable[0].modified, 1) << "the host learns of the erased text";
}

TEST_F(AddedKeys, ClearSendsItsAidWithoutData)
{
    inputScreen({{5, 10, 4, 0x40, 0x00}});
    type("AB");
    t.keyClear();
    ASSERT_EQ(view.sent.size(), 1u);
    EXPECT_EQ(view.sent[0], (Bytes8{5, 12, 0xBD}));
    EXPECT_FALSE(t.session.keyboardUnlocked);
    t.keyClear();
    EXPECT_EQ(view.sent.size(), 1u) << "locked: nothing more";
}

} // namespace
} // namespace zep::core::test
