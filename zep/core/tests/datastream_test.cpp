// The 5250 interpreter over small byte streams.

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <regex>
#include <string>

#include "fixture.h"

namespace zep::core::test {
namespace {

using Datastream = TerminalTest;

TEST_F(Datastream, ClearThenWriteFromRowOneWithoutReadStaysLocked)
{
    run(stream()({0x04, 0x40, 0x04, 0x11, 0x00, 0x08, 0x11, 0x01, 0x01}).text("HELLO"));
    EXPECT_EQ(t.screen.rows(), 24);
    EXPECT_EQ(shown(1, 1, 5), "HELLO");
    EXPECT_EQ(t.session.wtdCC2, 0x08);
    EXPECT_FALSE(t.session.keyboardUnlocked);
    EXPECT_TRUE(view.locked);
    EXPECT_EQ(view.redraws, 0); // deferred write "Non"
}

TEST_F(Datastream, FieldsAreLaidOutWithoutARead)
{
    // The view only reads: a screen drawn later (a resize) finds the visible
    // fields' ends and blanks in place, the hidden field untouched.
    Bytes b = stream();
    b({0x04, 0x40, 0x04, 0x11, 0x00, 0x08});
    b({0x11, 5, 9, 0x1D, 0x40, 0x00, 0x24, 0x00, 0x04});
    b({0x11, 7, 9, 0x1D, 0x40, 0x00, 0x27, 0x00, 0x04});
    run(b);
    EXPECT_FALSE(t.session.keyboardUnlocked);
    EXPECT_EQ((Cell{t.screen.fieldTable[0].endRow, t.screen.fieldTable[0].endCol}), (Cell{5, 13}));
    EXPECT_EQ(host(5, 10), 0x40);
    EXPECT_EQ(t.screen.fieldTable[1].endRow, 0);
    EXPECT_EQ(host(7, 10), 0x00);
}

TEST_F(Datastream, ClearCommandsSetTheGeometry)
{
    struct Case {
        std::initializer_list<int> bytes;
        int rows, cols;
    };
    const Case cases[] = {
        {{0x04, 0x20, 0x00}, 27, 132},
        {{0x04, 0x20, 0x80}, 24, 80},
        {{0x04, 0x40}, 24, 80},
    };
    for (const Case& c : cases) {
        t.screen.setGeometry(27, 132);
        t.screen.state.fieldCount = 3;
        t.screen.hostBuffer[500] = 0xC1;
        t.interpretCommands(stream()(c.bytes));
        EXPECT_EQ(t.screen.rows(), c.rows);
        EXPECT_EQ(t.screen.cols(), c.cols);
        EXPECT_EQ(t.screen.state.bufferSize, c.rows * c.cols);
        EXPECT_EQ(t.screen.state.lastCol, c.cols);
        EXPECT_EQ(t.screen.state.fieldCount, 0);
        EXPECT_EQ(t.screen.hostBuffer[500], 0x00);
        EXPECT_EQ(t.screen.hostBuffer[1], 0x20);
    }
    // Any other parameter keeps the geometry but still clears.
    t.screen.state.fieldCount = 3;
    t.screen.hostBuffer[500] = 0xC1;
    t.interpretCommands(stream()({0x04, 0x20, 0x41}));
    EXPECT_EQ(t.screen.cols(), 80);
    EXPECT_EQ(t.screen.state.fieldCount, 0);
    EXPECT_EQ(t.screen.hostBuffer[500], 0x00);
}

TEST_F(Datastream, RepeatToAddressAndEraseToAddress)
{
    run(stream()({0x04, 0x40, 0x04, 0x11, 0, 0, 0x11, 5, 1, 0x02, 5, 10, 0x00}));
    for (int c = 1; c <= 10; ++c)
        EXPECT_EQ(host(5, c), 0x40) << c;
    EXPECT_EQ(host(5, 11), 0x00);

    struct Case {
        std::initializer_list<int> types;
        uint8_t expected;
    };
    const Case cases[] = {{{0x01, 0x02}, 0xC1}, {{0x00}, 0x00}, {{0x01, 0xFF}, 0x00}};
    for (const Case& c : cases) {
        Bytes b = stream();
        b({0x04, 0x11, 0, 0, 0x11, 6, 1}).text("AAAAA")({0x11, 6, 1, 0x03, 6, 4, int(c.types.size() + 1)})(c.types);
        t.interpretCommands(b);
        EXPECT_EQ(host(6, 4), c.expected);
        EXPECT_EQ(host(6, 5), hostOf('A'));
    }
}

TEST_F(Datastream, StartOfFieldReusesTheEntryAtTheSameStart)
{
    // SF at (3,9): field at (3,10), FFW 48 00 (MDT on arrival).
    run(stream()({0x04, 0x40, 0x04, 0x11, 0, 0, 0x11, 3, 9, 0x1D, 0x48, 0x00, 0x24, 0, 5}).text("AB"));
    ASSERT_EQ(t.screen.state.fieldCount, 1);
    EXPECT_EQ(t.screen.fieldTable[0].modified, 1);
    EXPECT_EQ(t.screen.fieldTable[0].col, 10);
    EXPECT_EQ(host(3, 9), 0x24);
    EXPECT_EQ(host(3, 10), hostOf('A'));

    t.interpretCommands(stream()({0x04, 0x11, 0, 0, 0x11, 3, 9, 0x1D, 0x40, 0x00, 0x20, 0, 7}));
    ASSERT_EQ(t.screen.state.fieldCount, 1);
    EXPECT_EQ(t.screen.fieldTable[0].modified, 0);
    EXPECT_EQ(t.screen.fieldTable[0].length, 7);
    EXPECT_EQ(t.screen.fieldTable[0].attribute, 0x20);

    // An output-only field (no FFW) keeps isInput 0; an FCW alone makes it input.
    t.interpretCommands(stream()({0x04, 0x11, 0, 0, 0x11, 4, 1, 0x1D, 0x22, 0, 3, 0x11, 5, 1, 0x1D, 0x81, 0x01, 0x20, 0, 3}));
    ASSERT_EQ(t.screen.state.fieldCount, 3);
    EXPECT_EQ(t.screen.fieldTable[1].isInput, 0);
    EXPECT_EQ(t.screen.fieldTable[2].isInput, 1);
    EXPECT_EQ(t.screen.fieldTable[2].fcw1, 0x81);
}

TEST_F(Datastream, StartOfHeaderKeyBits)
{
    t.session.keyDataIncluded[4] = 0;
    t.interpretCommands(stream()({0x04, 0x11, 0, 0, 0x01, 7, 0, 0, 0, 0, 0x80, 0x00, 0x01}));
    for (int k = 0; k < 24; ++k) {
        bool cleared = k == 0 || k == 23; // F1 and F24
        EXPECT_EQ(t.session.keyDataIncluded[k], cleared ? 0 : 1) << "F" << k + 1;
    }
    // A shorter header stops early: only byte 5 is read.
    t.interpretCommands(stream()({0x04, 0x11, 0, 0, 0x01, 5, 0, 0, 0, 0, 0x01}));
    EXPECT_EQ(t.session.keyDataIncluded[16], 0); // F17
    EXPECT_EQ(t.session.keyDataIncluded[0], 1);
}

TEST_F(Datastream, WriteToDisplayControlCharacterNullsFields)
{
    struct Case {
        int cc1;
        bool modifiedNulled, plainNulled, bypassNulled;
    };
    const Case cases[] = {
        {0x40, false, false, false},
        {0x80, true, false, false},
        {0xC0, true, false, false},
        {0xA0, true, true, true},
        {0xE0, true, true, true},
    };
    for (const Case& c : cases) {
        Bytes b = stream();
        b({0x04, 0x40, 0x04, 0x11, 0, 0});
        b({0x11, 2, 1, 0x1D, 0x48, 0x00, 0x20, 0, 2}).text("MM");
        b({0x11, 3, 1, 0x1D, 0x40, 0x00, 0x20, 0, 2}).text("PP");
        b({0x11, 4, 1, 0x1D, 0x60, 0x00, 0x20, 0, 2}).text("BB");
        b({0x04, 0x11, c.cc1, 0x00});
        t.interpretCommands(b);
        EXPECT_EQ(host(2, 2) == 0, c.modifiedNulled) << std::hex << c.cc1;
        EXPECT_EQ(host(3, 3) == 0, c.plainNulled) << std::hex << c.cc1;
        EXPECT_EQ(host(4, 2) == 0, c.bypassNulled) << std::hex << c.cc1;
        EXPECT_EQ(t.screen.fieldTable[0].modified, 1) << "MDT is never reset";
    }
}

TEST_F(Datastream, WriteErrorCodePlacement)
{
    // A window restricting the cursor does not move the message off the last screen row.
    t.screen.state.firstRow = 5;
    t.screen.state.lastRow = 10;
    t.screen.state.firstCol = 20;
    t.screen.state.lastCol = 40;
    Bytes b = stream();
    b({0x04, 0x21}).text("ERREUR")({0x04, 0x40 - 0x40 + 0x50});
    t.interpretCommands(b);
    EXPECT_TRUE(t.session.errorState);
    EXPECT_EQ(t.session.errorLineRow, 24);
    EXPECT_EQ(t.screen.state.cursorRow, 10);
    EXPECT_EQ(t.screen.state.cursorCol, 20);
    EXPECT_EQ(host(24, 1), hostOf('E'));
    EXPECT_EQ(host(24, 6), hostOf('R'));

    // With IC before and after the text.
    t.interpretCommands(stream()({0x04, 0x21, 0x13, 3, 4}).text("X")({0x13, 7, 8}));
    EXPECT_EQ(t.screen.state.icRow, 7);
    EXPECT_EQ(t.screen.state.cursorCol, 8);

    // To the window: row lastRow from the start column, first byte unconditionally.
    t.interpretCommands(stream()({0x04, 0x22, 25, 0x00, 0x21}).text("W")({0x04, 0x50}));
    EXPECT_EQ(t.session.errorLineRow, 10);
    EXPECT_EQ(host(10, 25), 0x21);
    EXPECT_EQ(host(10, 26), hostOf('W'));

    // A stream that begins with a command clears the error state.
    run(stream()({0x04, 0x11, 0, 0}));
    EXPECT_FALSE(t.session.errorState);
}

TEST_F(Datastream, ErrorLineIsPaintedWhenNoReadFollows)
{
    // The host answers a key with the error line and a 0xFF message: no read, no new screen.
    struct Case {
        const char* name;
        std::vector<int> command;
        int row;
    };
    const Case cases[] = {
        {"WRITE ERROR CODE", {0x04, 0x21, 0x22}, 24},
        {"WRITE ERROR CODE TO WINDOW", {0x04, 0x22, 3, 0x00, 0x22}, 24},
    };
    for (const Case& c : cases) {
        inputScreen({{5, 10, 3, 0x40, 0x00}});
        int redraws = view.redraws;
        view.repainted.clear();
        Bytes b = stream();
        for (int x : c.command)
            b({x});
        run(b.text("Erreur"));
        EXPECT_EQ(view.redraws, redraws) << c.name << ": deferred write \"Non\" draws no screen";
        ASSERT_EQ(view.repainted.size(), 80u) << c.name;
        EXPECT_EQ(view.repainted.front(), (Cell{c.row, 1})) << c.name;
        EXPECT_NE(shown(c.row, 1, 12).find("Erreur"), std::string::npos) << c.name;
        t.hostUnlock();
        EXPECT_TRUE(t.session.keyboardUnlocked) << c.name;
    }
}

TEST_F(Datastream, AGeometryChangeRefitsTheFont)
{
    struct Step {
        const char* name;
        std::vector<int> clear;
        bool fit;
    };
    const Step steps[] = {
        {"first screen", {0x04, 0x40}, true},
        {"same geometry", {0x04, 0x40}, false},
        {"27 x 132", {0x04, 0x20, 0x00}, true},
        {"still 27 x 132", {0x04, 0x20, 0x00}, false},
        {"back to 24 x 80", {0x04, 0x20, 0x80}, true},
    };
    for (const Step& s : steps) {
        Bytes b = stream();
        for (int x : s.clear)
            b({x});
        run(b({0x04, 0x11, 0, 0, 0x11, 1, 1}).text("X")({0x04, 0x42, 0, 0}));
        ASSERT_FALSE(view.fits.empty()) << s.name;
        EXPECT_EQ(view.fits.back(), s.fit) << s.name;
    }
}

TEST_F(Datastream, StructuredFieldsAreSkippedWithoutReply)
{
    t.session.debug = true;
    Bytes b = stream();
    b({0x04, 0xF3, 0x00, 0x05, 0xD9, 0x70, 0x00}); // 5250 query
    b({0x04, 0x23, 0x00, 0x00});                   // ROLL
    b({0x04, 0x11, 0x00, 0x00, 0x11, 1, 1, 0x15, 0x00, 0x06, 0xD9, 0x53, 0xAA, 0xBB}).text("Z");
    b({0x04, 0xF4, 0x04, 0x40});
    t.interpretCommands(b);
    EXPECT_TRUE(view.sent.empty());
    EXPECT_EQ(view.debugTexts, (std::vector<std::string>{"ROLL 0x23", "case 0X53 : // DEFINE SCROLL BAR FIELD",
                                                         "WRITE SINGLE STRUCTURED FIELD 0xF4"}));
    EXPECT_EQ(view.unlockedDuringDebug, (std::vector<bool>{true, true, true})) << "unlocked while the box is open";
    EXPECT_FALSE(t.session.keyboardUnlocked);
    // After the structured field the data lands one cell after the address.
    EXPECT_EQ(t.screen.hostBuffer[t.screen.offset(1, 2)], 0x20); // cleared by the final CLEAR UNIT
}

TEST_F(Datastream, TruncatedStreamsAndAddressesOffTheScreen)
{
    struct Case {
        const char* name;
        std::vector<int> tail; // after CLEAR UNIT and a WTD header
    };
    const Case cases[] = {
        {"inside SBA data", {0x11, 2, 1, 0xC1, 0xC2}},
        {"inside SF header", {0x11, 2, 1, 0x1D, 0x40}},
        {"inside SF data", {0x11, 2, 1, 0x1D, 0x40, 0x00, 0x20, 0x00, 0x09, 0xC1}},
        {"inside an SBA", {0x11, 2}},
        {"inside RA", {0x11, 2, 1, 0x02, 2}},
        {"inside EA", {0x11, 2, 1, 0x03, 2, 5, 9, 0x00}},
        {"inside a WDSF", {0x11, 2, 1, 0x15, 0x01, 0x00, 0xD9, 0x51}},
        {"inside TD", {0x10, 0x40, 0x00, 0xC1}},
        {"inside SOH", {0x01, 7, 0}},
    };
    for (const Case& c : cases) {
        Bytes b = stream();
        b({0x04, 0x40, 0x04, 0x11, 0x00, 0x00});
        for (int x : c.tail)
            b({x});
        run(b);
        EXPECT_NE(t.screen.state.cursorRow, 0) << c.name << ": the cursor was placed at the end";
        EXPECT_FALSE(t.session.keyboardUnlocked) << c.name;
    }
    // A truncated WRITE ERROR CODE still records the error.
    run(stream()({0x04, 0x21, 0x22, 0xC1}));
    EXPECT_TRUE(t.session.errorState);

    // Row or column 0 and beyond the geometry are not written; the next order still works.
    run(stream()({0x04, 0x40, 0x04, 0x11, 0, 0, 0x11, 0, 5, 0xC1, 0x11, 25, 1, 0xC2, 0x11, 3, 81, 0xC3, 0x11, 3, 3, 0xC4}));
    EXPECT_EQ(host(3, 3), 0xC4);
    EXPECT_EQ(host(1, 1), 0x00);
    EXPECT_EQ(host(4, 1), 0x00);
}

TEST_F(Datastream, DataBeforeTheFirstAddressLandsOnTheCursorCell)
{
    struct Case {
        const char* name;
        std::vector<int> before; // a message before, that leaves the cursor somewhere
        std::vector<int> wtd;    // orders of a WTD after CC1 CC2
        Cell c;                  // where "C" lands; "D" follows it
    };
    const Case cases[] = {
        {"after CLEAR UNIT", {}, {0xC3, 0xC4}, {1, 1}},
        {"IC does not move the address", {}, {0x13, 9, 9, 0xC3, 0xC4}, {1, 1}},
        {"on the cursor of the last screen", {0x04, 0x11, 0, 0, 0x13, 5, 10, 0x04, 0x42, 0, 0}, {0xC3, 0xC4}, {5, 10}},
        {"after SBA, one cell after the address", {}, {0x11, 3, 3, 0x13, 9, 9, 0xC3, 0xC4}, {3, 4}},
    };
    for (const Case& c : cases) {
        // CLEAR UNIT, then the message before when there is one, else the WTD in the same message.
        std::vector<int> bytes = {0x04, 0x40};
        auto send = [&] {
            Bytes b = stream();
            for (int x : bytes)
                b({x});
            run(b);
            bytes.clear();
        };
        if (!c.before.empty()) {
            bytes.insert(bytes.end(), c.before.begin(), c.before.end());
            send();
        }
        bytes.insert(bytes.end(), {0x04, 0x11, 0x00, 0x00});
        bytes.insert(bytes.end(), c.wtd.begin(), c.wtd.end());
        send();
        EXPECT_EQ(shown(c.c.row, c.c.col, 2), "CD") << c.name;
    }
}

TEST_F(Datastream, BytesWithoutACharacterShowAsBlanks)
{
    // 0xFF as data, a control through RA, a control first in an error message.
    Bytes b = stream();
    b({0x04, 0x40, 0x04, 0x11, 0x00, 0x00, 0x11, 1, 1, 0xC1, 0xFF, 0xC2, 0x11, 2, 1, 0x02, 2, 3, 0x05, 0xC3});
    b({0x04, 0x21, 0x06, 0xC4});
    run(b);
    EXPECT_EQ(shown(1, 1, 3), "A B");
    EXPECT_EQ(shown(2, 1, 4), "   C");
    EXPECT_EQ(shown(24, 1, 2), " D");
    t.screen.hostBuffer[t.screen.offset(1, 2)] = 0xFF;
    EXPECT_EQ(t.shownChar(1, 2), ' ') << "before the next rebuild too";
    // Every PC byte goes to the host and back unchanged.
    for (int pc = 0; pc < 256; ++pc)
        EXPECT_EQ(t.tabhote[t.tabpc[pc]], pc) << pc;
}

TEST_F(Datastream, ScreenImageMessageIsTraced)
{
    t.session.log = true;
    std::vector<uint8_t> image(48 + 1920);
    writeSavedImage(t.screen, image);
    t.processScreenMessage(image);
    EXPECT_TRUE(std::regex_match(view.traced, std::regex("Serveur=>Client \\d\\d:\\d\\d:\\d\\d Restore Screen NB octets : 1968\r\n")))
        << view.traced;
}

TEST_F(Datastream, UnknownCommandResynchronisesOnTheNextPair)
{
    run(stream()({0x04, 0x99, 0x04, 0x20, 0x00}));
    EXPECT_EQ(t.screen.cols(), 132);
}

TEST_F(Datastream, MessageLineFastPathPaintsAtOnce)
{
    inputScreen({{5, 10, 3, 0x40, 0x00}});
    t.session.deferredWrite = DeferredWrite::Repaint; // screens without a read are drawn
    int redraws = view.redraws;
    view.repainted.clear();
    Bytes b = stream();
    b({0x04, 0x11, 0x00, 0x00, 0x11, 24, 1, 0x22}).text("Message court");
    ASSERT_LT(b.bytes().size(), 110u);
    run(b);
    EXPECT_EQ(view.redraws, redraws);
    EXPECT_EQ(view.repainted.size(), 13u);
    EXPECT_EQ(t.screen.displayBuffer[t.screen.offset(24, 2)], 'M');
    EXPECT_FALSE(t.session.messageLinePainted);

    // The same text in a long message is not painted at once.
    Bytes longer = stream();
    longer({0x04, 0x11, 0x00, 0x00, 0x11, 24, 1, 0x22}).text(std::string(120, 'x'));
    view.repainted.clear();
    run(longer);
    EXPECT_TRUE(view.repainted.empty());
    EXPECT_EQ(view.redraws, redraws + 1);
}

TEST_F(Datastream, ReadCommandUnlocksAndPlacesTheCursor)
{
    struct Case {
        const char* name;
        std::vector<int> orders;
        Cell cursor;
    };
    const Case cases[] = {
        {"no IC, no field", {}, {1, 1}},
        {"IC", {0x13, 7, 9}, {7, 9}},
        {"first non-bypass field", {0x11, 3, 4, 0x1D, 0x60, 0, 0x20, 0, 2, 0x11, 6, 4, 0x1D, 0x40, 0, 0x20, 0, 2}, {6, 5}},
    };
    for (const Case& c : cases) {
        Bytes b = stream();
        b({0x04, 0x40, 0x04, 0x11, 0x00, 0x00});
        for (int x : c.orders)
            b({x});
        b({0x04, 0x42, 0x00, 0x01});
        run(b);
        EXPECT_EQ((Cell{t.screen.state.cursorRow, t.screen.state.cursorCol}), c.cursor) << c.name;
        EXPECT_TRUE(t.session.keyboardUnlocked) << c.name;
        EXPECT_EQ(t.session.readMode, ReadMode::InputFields);
        EXPECT_TRUE(view.mw) << "CC2 0x01 of the read shows MW";
    }
    EXPECT_EQ(view.firstScreens, 1);
}

TEST_F(Datastream, FieldsAreSortedByPositionAfterEachScreen)
{
    Bytes b = stream();
    b({0x04, 0x40, 0x04, 0x11, 0, 0});
    for (Cell c : {Cell{9, 2}, Cell{3, 40}, Cell{3, 10}, Cell{12, 1}})
        b({0x11, c.row, c.col - 1, 0x1D, 0x40, 0, 0x20, 0, 2});
    b({0x04, 0x42, 0, 0});
    run(b);
    std::vector<Cell> order;
    for (const FieldRecord& f : t.screen.fields())
        order.push_back({f.row, f.col});
    EXPECT_EQ(order, (std::vector<Cell>{{3, 10}, {3, 40}, {9, 2}, {12, 1}}));
    EXPECT_EQ(t.screen.fieldTable[2].index, 2);

    // An entry with the reserved byte set sorts after all others.
    t.screen.fieldTable[0].reserved18 = 1;
    t.sortFields();
    EXPECT_EQ(t.screen.fieldTable[3].col, 10);
}

TEST_F(Datastream, FieldTableHoldsAtMost1800Entries)
{
    t.interpretCommands(stream()({0x04, 0x20, 0x00}));
    Bytes b = stream();
    b({0x04, 0x11, 0x00, 0x00});
    for (int k = 0; k < 1801; ++k) {
        int off = k; // each field starts on the next attribute
        b({0x11, off / 132 + 1, off % 132 + 1, 0x1D, 0x40, 0x00, 0x20, 0x00, 0x01});
    }
    t.interpretCommands(b);
    EXPECT_EQ(t.screen.state.fieldCount, 1800);
    EXPECT_EQ(t.screen.hostBuffer[1800], 0x20); // the 1801st attribute is still written
}

TEST_F(Datastream, CreateWindowRestrictsTheUsableArea)
{
    Bytes b = stream();
    b({0x04, 0x40, 0x04, 0x11, 0x00, 0x00, 0x11, 2, 1}).text(std::string(240, 'A'));
    // WDSF CREATE WINDOW at (4, 10): flags 0x80, depth 5, width 30.
    b({0x11, 4, 10, 0x15, 0x00, 0x09, 0xD9, 0x51, 0x80, 0x00, 0x00, 5, 30});
    t.interpretCommands(b);
    const ScreenState& st = t.screen.state;
    EXPECT_EQ(st.windowCol, 10);
    EXPECT_EQ(st.windowRow, 4);
    EXPECT_EQ(st.firstRow, 5);
    EXPECT_EQ(st.firstCol, 13);
    EXPECT_EQ(st.lastRow, 9);
    EXPECT_EQ(st.lastCol, 42);
    EXPECT_EQ(host(4, 10), 0x00);
    EXPECT_EQ(host(4, 9), hostOf('A'));
    EXPECT_EQ(host(10, 45), 0x00);
    EXPECT_EQ(host(11, 10), 0x00) << "untouched row, cleared earlier";

    // A window too large for the screen still leaves the area inside it.
    t.interpretCommands(stream()({0x04, 0x11, 0, 0, 0x11, 20, 70, 0x15, 0x00, 0x09, 0xD9, 0x51, 0x80, 0, 0, 200, 250}));
    EXPECT_LE(st.lastRow, 24);
    EXPECT_LE(st.lastCol, 80);
    EXPECT_LE(st.firstCol, st.lastCol);
}

TEST_F(Datastream, SelectionFieldChoicesBecomeOneCellFields)
{
    Bytes b = stream();
    b({0x04, 0x40, 0x04, 0x11, 0x00, 0x00, 0x11, 3, 5});
    Bytes sf = stream();
    sf({0xD9, 0x50});
    sf({0, 0, 0, 0x01, 0, 0, 0, 0, 0, 0, 0, 2, 1, 0, 0, 0}); // menu bar, 2 choices a row, padding 1
    sf({15, 0x01, 0x00, 0, 0, 0, 0, 0, 0, 0, 0x22, 0, 0, 0, 0x27}); // presentation: available 22, unavailable 27
    sf({7, 0x10, 0x00, 0x00, 0x00}).text("Un");
    sf({9, 0x10, 0x80, 0x00, 0x00}).text("Deux");
    sf({10, 0x10, 0x40, 0x00, 0x00}).text("Trois");
    std::vector<uint8_t> body = sf.bytes();
    b({0x15, int(body.size() + 2) >> 8, int(body.size() + 2) & 0xFF});
    for (uint8_t x : body)
        b({x});
    b({0x04, 0x42, 0x00, 0x00});
    run(b);

    ASSERT_EQ(t.screen.state.fieldCount, 2);
    const FieldRecord& un = t.screen.fieldTable[0];
    EXPECT_EQ((Cell{un.row, un.col}), (Cell{3, 6}));
    EXPECT_EQ(un.length, 1);
    EXPECT_EQ(un.isSelection, 1);
    EXPECT_EQ(un.attribute, 0x22);
    EXPECT_EQ(host(3, 5), 0x22);
    EXPECT_EQ(shown(3, 6, 2), "Un");
    // "Un" + attribute + 2 nulls, then the unavailable "Deux" at column 11.
    EXPECT_EQ(host(3, 11), 0x27);
    // Two choices a row: the third goes to the next row at the starting column.
    const FieldRecord& trois = t.screen.fieldTable[1];
    EXPECT_EQ((Cell{trois.row, trois.col}), (Cell{4, 6}));
    EXPECT_EQ(shown(4, 6, 5), "Trois");

    // Typing into a menu-bar choice is refused.
    t.screen.state.cursorRow = 3;
    t.screen.state.cursorCol = 6;
    t.typeChar('x');
    EXPECT_EQ(shown(3, 6, 1), "U");
}

TEST_F(Datastream, ReadImmediateSendsAnAidRecordAtOnce)
{
    inputScreen({{5, 10, 3, 0x48, 0x00}});
    view.sent.clear();
    run(stream()({0x04, 0x72}));
    ASSERT_EQ(view.sent.size(), 1u);
    const std::vector<uint8_t>& r = view.sent[0];
    ASSERT_EQ(r.size(), 3u + 3);
    EXPECT_EQ(r[2], 0x00);
    EXPECT_EQ(r[3], 0x40); // the null cells of the field go as blanks
    EXPECT_EQ(t.session.readMode, ReadMode::None);
}

TEST_F(Datastream, SaveAndRestoreScreenRoundTrip)
{
    inputScreen({{5, 10, 3, 0x40, 0x00}, {7, 2, 4, 0x40, 0x00}});
    t.screen.hostBuffer[t.screen.offset(5, 10)] = hostOf('Q');
    view.sent.clear();
    run(stream()({0x04, 0x02}));
    ASSERT_EQ(view.sent.size(), 1u);
    std::vector<uint8_t> image = view.sent[0];
    EXPECT_EQ(image.size(), 48u + 1920 + 2 * 28);

    run(stream()({0x04, 0x40}));
    EXPECT_EQ(t.screen.state.fieldCount, 0);

    Bytes restore = stream();
    restore({0x04, 0x12});
    for (uint8_t x : image)
        restore({x});
    run(restore);
    EXPECT_EQ(t.screen.state.fieldCount, 2);
    EXPECT_EQ(host(5, 10), hostOf('Q'));
    EXPECT_TRUE(t.session.keyboardUnlocked);

    // The image alone as a message: restored, keyboard stays locked.
    run(stream()({0x04, 0x40}));
    t.processScreenMessage(image);
    EXPECT_EQ(t.screen.state.fieldCount, 2);
    EXPECT_FALSE(t.session.keyboardUnlocked);

    // A partial restore after its two length bytes; a truncated image is refused.
    Bytes partial = stream();
    partial({0x04, 0x13, 0x00, 0x00});
    for (std::size_t k = 0; k + 1 < image.size(); ++k)
        partial({image[k]});
    run(stream()({0x04, 0x40}));
    run(partial);
    EXPECT_EQ(t.screen.state.fieldCount, 0);
}

// Real IBM i streams: the screens must read as tn5250 shows them (map 297).
std::vector<uint8_t> readBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST_F(Datastream, RealStreamsMatchTn5250)
{
    const std::string dir = std::string(ZEP_SHARED_DIR) + "/real5250/rteplugin-login/";
    if (!std::ifstream(dir + "001.bin"))
        GTEST_SKIP() << "no real streams here";
    struct Case {
        const char* name;
        Cell cursor;
        bool unlocked; // 002 is only a query: no read
    };
    const Case cases[] = {{"001", {6, 53}, true}, {"002", {6, 53}, false}, {"003", {20, 7}, true}, {"004", {20, 7}, true}};
    for (const Case& c : cases) {
        t.processScreenMessage(readBytes(dir + c.name + ".bin"));
        std::ifstream expected(dir + c.name + ".tn5250-map297.txt");
        std::string line;
        for (int row = 1; row <= 24 && std::getline(expected, line); ++row) {
            if (!line.empty() && line.back() == '\r')
                line.pop_back();
            EXPECT_EQ(shown(row, 1, 80), line) << c.name << " row " << row;
        }
        EXPECT_EQ((Cell{t.screen.state.cursorRow, t.screen.state.cursorCol}), c.cursor) << c.name;
        EXPECT_EQ(t.session.keyboardUnlocked, c.unlocked) << c.name;
        EXPECT_TRUE(view.sent.empty()) << "the query is not answered";
    }
}

} // namespace
} // namespace zep::core::test
