// What a script types: the text in windows-1252, and the reason a field refuses
// a character given before the terminal drops it. The reason must agree with
// what the terminal does: every case types the character and looks.

#include "zep/script/typing.h"

#include "zep/core/terminal/hosttable.h"

#include <gtest/gtest.h>

namespace zep::script {
namespace {

TEST(ToHostableText, Windows1252OrAReason)
{
    struct Case {
        std::string utf8;
        std::string pc;      // when taken
        const char* refused; // else
    };
    const Case cases[] = {
        {"Dupont", "Dupont", nullptr},
        {"Créé à Noël", "Cr\xE9\xE9 \xE0 No\xEBl", nullptr},
        {"5 €", "5 \x80", nullptr},
        {"", "", nullptr},
        {"☃", "", "Caractère « ☃ » impossible à envoyer : absent de la page de code 1252"},
        {"a\tb", "", "Caractère de contrôle 9 refusé dans le texte"},
        {"\xC3", "", "Texte incorrect : il n'est pas en UTF-8"},
        {"\xC0\xAF", "", "Texte incorrect : il n'est pas en UTF-8"},          // overlong '/'
        {"\xED\xA0\x80", "", "Texte incorrect : il n'est pas en UTF-8"},      // a surrogate
        {"\xC2\x81", "", "Caractère « \xC2\x81 » impossible à envoyer : absent de la page de code 1252"},
    };
    for (const Case& c : cases) {
        std::string pc;
        auto error = toHostableText(c.utf8, pc);
        if (c.refused) {
            ASSERT_TRUE(error) << c.utf8;
            EXPECT_EQ(*error, c.refused);
        } else {
            EXPECT_FALSE(error) << c.utf8 << ": " << *error;
            EXPECT_EQ(pc, c.pc);
        }
    }
}

class TypingRefusal : public ::testing::Test {
protected:
    core::TerminalDisplay display;
    core::TerminalTransport transport;
    core::Terminal t{display, transport};

    void SetUp() override { t.setHostTable(*core::hostTableForCcsid(297)); }

    // A 24 x 80 screen with one field at (5, 10) of length 3, the cursor on its
    // cell `at` (0-based), then an output field at (7, 10) and a READ MDT FIELDS.
    void screen(int ffw1, int ffw2, int at, bool insert = false, const char* content = "")
    {
        std::vector<uint8_t> b = {0x04, 0x40, 0x04, 0x11, 0x00, 0x18, 0x11, 5, 9, 0x1D, uint8_t(ffw1), uint8_t(ffw2),
                                  0x24, 0, 3};
        for (const char* p = content; *p; ++p)
            b.push_back(t.tabpc[uint8_t(*p)]);
        b.insert(b.end(), {0x11, 7, 9, 0x1D, 0x20, 0, 3, 0x04, 0x52, 0x00, 0x00});
        t.processScreenMessage(b);
        t.clickCell(5, 10 + at);
        if (insert)
            t.keyInsert();
    }
};

TEST_F(TypingRefusal, AgreesWithWhatTheTerminalDoes)
{
    struct Case {
        const char* name;
        int ffw1, ffw2, at;
        bool insert;
        const char* content;
        char typed;
        const char* refused; // the reason's start, or nullptr when typed
    };
    const Case cases[] = {
        {"alpha", 0x40, 0x00, 0, false, "", 'A', nullptr},
        {"monocase", 0x40, 0x20, 0, false, "", 'a', nullptr},
        {"numeric only, a digit", 0x43, 0x00, 0, false, "", '7', nullptr},
        {"numeric only, a sign", 0x43, 0x00, 0, false, "", '-', nullptr},
        {"numeric only, a letter", 0x43, 0x00, 0, false, "", 'A',
         "Caractère « A » refusé par la zone en ligne 5, colonne 10 (zone numérique"},
        {"digits only, a digit", 0x45, 0x00, 1, false, "", '1', nullptr},
        {"digits only, a comma", 0x45, 0x00, 1, false, "", ',',
         "Caractère « , » refusé par la zone en ligne 5, colonne 10 (chiffres seulement)"},
        {"numeric shift, last cell", 0x42, 0x00, 2, false, "", '1',
         "Caractère « 1 » refusé : la dernière position de la zone"},
        {"numeric shift, first cell", 0x42, 0x00, 0, false, "", '1', nullptr},
        {"bypass field", 0x60, 0x00, 0, false, "", 'A', "Curseur hors d'une zone de saisie (ligne 5, colonne 10)"},
        {"insert, room left", 0x40, 0x00, 0, true, "AB", 'X', nullptr},
        {"insert, field full", 0x40, 0x00, 0, true, "ABC", 'X', "Zone pleine en mode insertion en ligne 5, colonne 10"},
        {"insert, last cell", 0x40, 0x00, 2, true, "", 'X', "Zone pleine en mode insertion"},
    };
    for (const Case& c : cases) {
        screen(c.ffw1, c.ffw2, c.at, c.insert, c.content);
        auto reason = typingRefusal(t, uint8_t(c.typed));
        if (c.refused) {
            ASSERT_TRUE(reason) << c.name;
            EXPECT_EQ(reason->rfind(c.refused, 0), 0u) << c.name << ": " << *reason;
        } else {
            EXPECT_FALSE(reason) << c.name << ": " << *reason;
        }
        auto before = t.screen.hostBuffer;
        auto cursor = std::pair(t.screen.state.cursorRow, t.screen.state.cursorCol);
        t.typeChar(uint8_t(c.typed));
        bool dropped = before == t.screen.hostBuffer
            && cursor == std::pair(t.screen.state.cursorRow, t.screen.state.cursorCol);
        EXPECT_EQ(dropped, c.refused != nullptr) << c.name << ": the terminal does otherwise";
    }
}

TEST_F(TypingRefusal, OutsideEveryField)
{
    screen(0x40, 0x00, 0);
    t.clickCell(1, 1);
    auto reason = typingRefusal(t, 'A');
    ASSERT_TRUE(reason);
    EXPECT_EQ(*reason, "Curseur hors d'une zone de saisie (ligne 1, colonne 1) : « A » non tapé");
}

} // namespace
} // namespace zep::script
