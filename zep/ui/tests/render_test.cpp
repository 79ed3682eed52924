// The renderer on its own: font fitting, attribute colours, field frames, caret and ruler.

#include "fixture.h"

using namespace zeptest;

namespace {

class UiRenderTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ensureApp();
        term.setHostTable(hostTable());
        term.screen.setGeometry(24, 80);
        term.screen.clearHostBuffer();
        view = std::make_unique<zep::ui::ScreenView>(term, selection, attributes);
        // As the session window wires it: the model keeps the view's cell size.
        view->cellSize = [this](int width, int height) { term.setCellSize(width, height); };
        view->resize(800, 480);
    }
    // Puts host bytes from (row, col).
    void put(int row, int col, const Bytes& bytes)
    {
        for (std::size_t i = 0; i < bytes.size(); ++i)
            term.screen.hostBuffer[std::size_t(term.screen.offset(row, col + int(i)))] = bytes[i];
    }
    zep::core::FieldRecord& addField(int row, int col, int length, uint8_t attribute)
    {
        auto& f = term.screen.fieldTable[term.screen.state.fieldCount++];
        f = {};
        f.row = uint16_t(row);
        f.col = uint16_t(col);
        f.length = uint16_t(length);
        f.attribute = attribute;
        f.ffw1 = 0x40;
        f.isInput = 1;
        put(row, col - 1, {attribute});
        return f;
    }
    // What the end of a screen message does, then a full redraw.
    QImage render()
    {
        term.rebuildDisplay();
        term.layoutFields();
        view->renderScreen();
        return view->grab().toImage();
    }
    QColor at(const QImage& img, int row, int col, int dx = 1, int dy = 1)
    {
        QRect r = view->cellRect(row, col);
        return img.pixelColor(r.left() + dx, r.top() + dy);
    }

    zep::core::TerminalDisplay display;
    zep::core::TerminalTransport transport;
    zep::core::Terminal term{display, transport};
    zep::core::Selection selection;
    zep::ui::AttrTable attributes = zep::ui::builtinAttrTable();
    std::unique_ptr<zep::ui::ScreenView> view;
};

TEST_F(UiRenderTest, WideScreenFitsTheWidth)
{
    term.screen.setGeometry(27, 132);
    view->resize(1056, 600);
    view->fitFont();
    EXPECT_LE(132 * view->cellWidth(), 1056);
    EXPECT_LE(27 * view->cellHeight(), 600);
    EXPECT_LE(view->cellWidth(), 8);
    QFont bigger = view->screenFont();
    bigger.setPointSize(bigger.pointSize() + 1);
    QFontMetrics fm(bigger);
    EXPECT_TRUE(132 * fm.horizontalAdvance(QLatin1Char('A')) > 1056 || 27 * fm.height() > 600);
}

TEST_F(UiRenderTest, ReverseAttributePaintsTheCellAndNonDisplayHidesText)
{
    put(2, 1, cat({{0x21}, ebcdic("AB"), {0x20}}));
    put(3, 1, cat({{0x27}, ebcdic("HIDDEN"), {0x20}}));
    put(4, 1, cat({{0x22}, ebcdic("WHITE")}));
    QImage img = render();
    EXPECT_EQ(at(img, 2, 2), QColor(0, 255, 0)); // 0x21: black on green
    EXPECT_EQ(at(img, 2, 4), QColor(0, 0, 0));   // after the 0x20 attribute: nothing painted
    for (int col = 2; col <= 7; ++col)
        for (int y = 0; y < view->cellHeight(); ++y)
            for (int x = 0; x < view->cellWidth(); ++x)
                ASSERT_EQ(at(img, 3, col, x, y), QColor(0, 0, 0)) << "hidden text drawn at column " << col;
    bool white = false;
    for (int y = 0; y < view->cellHeight() && !white; ++y)
        for (int x = 0; x < view->cellWidth() && !white; ++x)
            white = at(img, 4, 2, x, y) == QColor(255, 255, 255);
    EXPECT_TRUE(white);
}

TEST_F(UiRenderTest, FramesSkipNonDisplayFields)
{
    addField(5, 10, 4, 0x24);
    addField(7, 10, 4, 0x3F);
    term.screen.state.cursorRow = 1;
    term.screen.state.cursorCol = 1;
    view->cadre = true;
    QImage img = render();
    EXPECT_EQ(at(img, 5, 10, 0, 2), QColor(255, 0, 0)); // red frame on the left edge
    EXPECT_EQ(at(img, 7, 10, 0, 2), QColor(0, 0, 0));
    EXPECT_EQ(term.screen.fieldTable[0].endCol, 13);
    EXPECT_EQ(term.screen.fieldTable[1].endRow, 0); // a hidden field gets no end
}

TEST_F(UiRenderTest, CaretFillsTheLowerHalfInInsertMode)
{
    term.screen.state.cursorRow = 10;
    term.screen.state.cursorCol = 20;
    QImage img = render();
    int h = view->cellHeight();
    EXPECT_EQ(term.screen.state.caretHeight, h);
    EXPECT_EQ(at(img, 10, 20, 1, 1), QColor(0, 255, 0));

    term.session.keyboardUnlocked = true;
    term.keyInsert();
    view->drawCaret();
    img = view->grab().toImage();
    EXPECT_EQ(term.screen.state.caretHeight, h / 2);
    EXPECT_EQ(at(img, 10, 20, 1, 1), QColor(0, 0, 0));
    EXPECT_EQ(at(img, 10, 20, 1, h - 2), QColor(0, 255, 0));
}

TEST_F(UiRenderTest, RulerFollowsTheCursor)
{
    view->regle = true;
    view->rulerColour = QColor(255, 0, 255);
    term.screen.state.cursorRow = 5;
    term.screen.state.cursorCol = 10;
    QImage img = render();
    int w = view->cellWidth(), h = view->cellHeight();
    EXPECT_EQ(img.pixelColor(9 * w, 15 * h + 3), QColor(255, 0, 255)); // vertical line, far below
    EXPECT_EQ(img.pixelColor(40 * w + 3, 5 * h), QColor(255, 0, 255)); // horizontal line, far right

    term.screen.state.cursorRow = 8;
    term.screen.state.cursorCol = 30;
    view->drawCaret();
    img = view->grab().toImage();
    EXPECT_EQ(img.pixelColor(9 * w, 15 * h + 3), QColor(0, 0, 0));
    EXPECT_EQ(img.pixelColor(29 * w, 15 * h + 3), QColor(255, 0, 255));
    EXPECT_EQ(img.pixelColor(60 * w + 3, 8 * h), QColor(255, 0, 255));
}

} // namespace
