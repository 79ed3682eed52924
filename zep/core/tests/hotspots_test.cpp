// Hotspots: which texts name a key, where they lie, and the AID a click sends.

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>

#include "fixture.h"

namespace zep::core::test {
namespace {

using Bytes8 = std::vector<uint8_t>;

// Rows of windows-1252 text, blank-padded to the longest; '#' marks a cell no
// hotspot may cover.
std::vector<Hotspot> spotsIn(const std::vector<std::string>& rows)
{
    std::size_t cols = 0;
    for (const std::string& r : rows)
        cols = std::max(cols, r.size());
    std::vector<uint8_t> cells;
    for (std::string r : rows) {
        r.resize(cols, ' ');
        for (char c : r)
            cells.push_back(c == '#' ? 0 : uint8_t(c));
    }
    return findHotspots(cells, int(rows.size()), int(cols));
}

TEST(Hotspots, TextsThatNameAKey)
{
    struct Case {
        const char* name;
        std::vector<std::string> rows;
        std::vector<Hotspot> spots;
    };
    const Case cases[] = {
        {"IBM i command keys",
         {" F3=Exit   F4=Prompt   F12=Cancel   F13=Information Assistant  "},
         {{1, 2, 7, 3}, {1, 12, 9, 4}, {1, 24, 10, 12}, {1, 37, 25, 13}}},
        {"French labels, a text that is no key",
         {"F6=Cr\xE9" "er   F10=Copie d'\xE9" "cran   Pg suiv/pr\xE9" "c"},
         {{1, 1, 8, 6}, {1, 12, 17, 10}}},
        {"Enter in both languages and cases",
         {"Entr\xE9" "e=Enregistrer le commentaire  ENTER=Suite  entr\xC9" "e-Valider"},
         {{1, 1, 33, 25}, {1, 36, 11, 25}, {1, 49, 14, 25}}},
        {"PF keys, '-' and blank separators, one blank between two keys",
         {"PF5=Refresh F3-Exit F7 Back pf24=Fin"},
         {{1, 1, 11, 5}, {1, 13, 7, 3}, {1, 21, 7, 7}, {1, 29, 8, 24}}},
        {"a marked cell or the row's end ends a label",
         {"F3=Ex#it     F9=Rappel", "F2=Deux      F11=X     "},
         {{1, 1, 5, 3}, {1, 14, 9, 9}, {2, 1, 7, 2}, {2, 14, 5, 11}}},
        {"not keys",
         {"XF3=A F25=B F0=C F123=D F3=  E F3X=F Fin F3 ", "F1=                 F2= # F4=                  "},
         {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(spotsIn(c.rows), c.spots) << c.name;
}

std::vector<uint8_t> readBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class TerminalHotspots : public TerminalTest {};

TEST_F(TerminalHotspots, RealIbmScreensAndTheAidEachSends)
{
    const std::string dir = std::string(ZEP_SHARED_DIR) + "/real5250/rteplugin-login/";
    if (!std::ifstream(dir + "001.bin"))
        GTEST_SKIP() << "no real streams here";
    struct Case {
        const char* name;
        std::vector<Hotspot> spots;
    };
    const std::vector<Hotspot> common = {{22, 2, 7, 3}, {22, 12, 9, 4}, {22, 24, 11, 9}, {22, 38, 10, 12},
                                         {22, 51, 25, 13}};
    std::vector<Hotspot> mainMenu = common, userTasks = common;
    mainMenu.push_back({23, 2, 20, 23});
    userTasks.push_back({23, 2, 20, 16});
    const Case cases[] = {{"001", {}}, {"003", mainMenu}, {"004", userTasks}};
    for (const Case& c : cases) {
        const Bytes8 stream = readBytes(dir + c.name + ".bin");
        t.processScreenMessage(stream);
        EXPECT_EQ(t.hotspots(), c.spots) << c.name;
        // A click on each sends its AID with the cursor where it was (the command line).
        for (const Hotspot& h : c.spots) {
            t.processScreenMessage(stream);
            view.sent.clear();
            const Cell was{t.screen.state.cursorRow, t.screen.state.cursorCol};
            const Hotspot* at = t.hotspotAt(h.row, h.col + h.length - 1);
            ASSERT_NE(at, nullptr) << c.name;
            EXPECT_EQ(*at, h) << c.name;
            t.clickCell(h.row, h.col + 1);
            t.pressHotspot(h, was);
            ASSERT_EQ(view.sent.size(), 1u) << c.name;
            EXPECT_EQ(view.sent[0], (Bytes8{uint8_t(was.row), uint8_t(was.col), aidForButton(h.button)}))
                << c.name << " F" << h.button;
        }
    }
}

TEST_F(TerminalHotspots, InputFieldsAndHiddenTextAreNoHotspots)
{
    run(stream()({0x04, 0x40, 0x04, 0x11, 0x00, 0x18})({0x11, 2, 2})
            .text("F3=Fin")({0x11, 4, 9, 0x1D, 0x40, 0x00, 0x24, 0x00, 0x0A})
            .text("F5=Valeur")({0x11, 6, 2, 0x27})
            .text("F6=Secret")({0x20, 0x11, 8, 2})
            .text("F12=Annuler")({0x04, 0x52, 0x00, 0x00}));
    EXPECT_EQ(t.hotspots(), (std::vector<Hotspot>{{2, 2, 6, 3}, {8, 2, 11, 12}}));
    EXPECT_EQ(t.hotspotAt(4, 10), nullptr);
    EXPECT_EQ(t.hotspotAt(2, 8), nullptr);

    // Reset clears the error line, and its hotspots with it.
    run(stream()({0x04, 0x21}).text("Tapez F1=Aide")({0x04, 0x52, 0, 0}));
    ASSERT_NE(t.hotspotAt(24, 8), nullptr);
    EXPECT_EQ(t.hotspotAt(24, 8)->button, 1);
    t.keyReset();
    EXPECT_EQ(t.hotspotAt(24, 8), nullptr);
}

} // namespace
} // namespace zep::core::test
