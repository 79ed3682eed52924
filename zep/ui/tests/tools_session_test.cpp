// The side tools from the session window's menu: the magnifier fed by the pointer
// and the caret, the attribute colours in the renderer and the ".atr" file, the
// calendar, the opacity of both windows and the calculator.

#include "fixture.h"

#include "zep/ui/Ufattr.h"
#include "zep/ui/Ufcalend.h"
#include "zep/ui/Uloupe.h"
#include "zep/ui/Utouches.h"
#include "zep/ui/Utrans.h"
#include "zep/ui/sidetools.h"

#include "common/inifile.h"

#include <QColorDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QScrollBar>

#include <fstream>
#include <iterator>

using namespace zeptest;
using namespace zep::ui;
namespace fs = std::filesystem;

namespace {

class UiToolsSessionTest : public SessionFixture {
protected:
    // A session on the entry form with a background picture, so that the window's
    // image differs from place to place.
    void start()
    {
        QImage picture(256, 256, QImage::Format_RGB32);
        for (int y = 0; y < 256; ++y)
            for (int x = 0; x < 256; ++x)
                picture.setPixel(x, y, qRgb(x, y, (x * 7 + y * 13) & 0xFF));
        std::string file = (dir / "fond.png").string();
        ASSERT_TRUE(picture.save(QString::fromStdString(file)));
        state.profile.image = file;
        startSession();
        showEntryForm();
        ASSERT_TRUE(waitFor([&] { return form->isVisible() && form->size() == QSize(888, 625); }));
    }
    Tfloupe* loupeOn() { return dialog->tools().loupeOn(); }
    // The window's own image of the rectangle, enlarged to the magnifier's area.
    QImage ownImage(QRect src, QSize area)
    {
        QImage own = form->grab().toImage().convertToFormat(QImage::Format_RGB32);
        QImage part(src.size(), QImage::Format_RGB32);
        part.fill(Qt::black);
        QPainter(&part).drawImage(QPoint(0, 0), own, src);
        return part.scaled(area, Qt::IgnoreAspectRatio, Qt::FastTransformation);
    }
    // Pixels of exactly this colour in the cells of a row.
    int pixelsOf(const QImage& img, QColor colour, int row, int firstCol, int lastCol)
    {
        QRect r = form->view()->cellRect(row, firstCol).united(form->view()->cellRect(row, lastCol));
        int n = 0;
        for (int y = r.top(); y <= r.bottom(); ++y)
            for (int x = r.left(); x <= r.right(); ++x)
                n += img.pixelColor(x, y) == colour;
        return n;
    }
};

TEST_F(UiToolsSessionTest, MenuItemsAreEnabledAndTheCalculatorSaysWhenThereIsNone)
{
    start();
    for (const char* name : {"Loupe1", "Attributs1", "Calendrier1", "calwin", "Transparence1"})
        EXPECT_TRUE(form->action(name)->isEnabled()) << name;
    EXPECT_TRUE(form->action("Loupe1")->isCheckable());

    std::string path = qEnvironmentVariable("PATH").toStdString();
    fs::create_directories(dir / "empty");
    ::setenv("PATH", (dir / "empty").c_str(), 1);
    ::unsetenv("ZEP_CALCULATOR");
    form->action("calwin")->trigger();
    ::setenv("PATH", path.c_str(), 1);
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_TRUE(messages[0].startsWith(QStringLiteral(" Oh Oh Oh|Aucune calculatrice trouvée")));
}

TEST_F(UiToolsSessionTest, MagnifierShowsTheWindowAroundThePointer)
{
    state.profile.gros = 1;
    state.profile.loupeLeft = 900;
    start();
    form->action("Loupe1")->trigger();
    Tfloupe* loupe = loupeOn();
    ASSERT_NE(loupe, nullptr);
    EXPECT_TRUE(form->action("Loupe1")->isChecked());
    EXPECT_EQ(loupe->windowTitle(), QStringLiteral("Loupe grossissement : 1"));
    const QSize area(220, 225);
    ASSERT_TRUE(waitFor([&] { return loupe->findChild<QLabel*>("Image1")->size() == area; }));

    struct Case {
        const char* name;
        int factor;
        QPoint at; // in the session window
        QRect src;
    } cases[] = {
        {"factor 1, own scale", 1, {400, 300}, {290, 188, 220, 225}},
        {"factor 4", 4, {400, 300}, {373, 272, 55, 56}},
        {"near the right edge", 4, {880, 300}, {833, 272, 55, 56}},
        {"near the bottom edge", 4, {400, 620}, {373, 569, 55, 56}},
    };
    for (const Case& c : cases) {
        while (loupe->factor() < c.factor)
            QTest::keyClick(loupe, Qt::Key_Plus);
        while (loupe->factor() > c.factor)
            QTest::keyClick(loupe, Qt::Key_Minus);
        // Over the status bar the window's own coordinates count, as over the screen.
        QWidget* under = form->childAt(c.at);
        ASSERT_NE(under, nullptr) << c.name;
        QTest::mouseMove(under, under->mapFrom(form, c.at));
        ASSERT_TRUE(waitFor([&] { return loupe->lastSource() == c.src; })) << c.name;
        EXPECT_EQ(loupe->picture(), ownImage(c.src, area)) << c.name;
    }
    // "-" at 1 stays at 1.
    QTest::keyClicks(loupe, "-----");
    EXPECT_EQ(loupe->factor(), 1);
}

TEST_F(UiToolsSessionTest, MagnifierFollowsTheCaretAndTheKeyPanel)
{
    state.profile.touches = true;
    state.profile.gros = 2;
    start();
    form->Loupe1Click();
    Tfloupe* loupe = loupeOn();
    ASSERT_NE(loupe, nullptr);

    for (int i = 0; i < 3; ++i) // round the three fields, back to (5, 10)
        QTest::keyClick(form->view(), Qt::Key_Tab);
    ASSERT_EQ(cursor(), (zep::core::Cell{5, 10}));
    QRect cell = form->view()->cellRect(5, 10);
    QPoint caret = form->view()->mapTo(form, QPoint(cell.left(), cell.top() + cell.height()));
    ASSERT_TRUE(waitFor([&] { return loupe->lastSource().contains(caret); }));
    EXPECT_LE((loupe->lastSource().center() - caret).manhattanLength(), 2);

    // A pointer moving over the key panel.
    QPushButton* f3 = form->touches()->button(3);
    QTest::mouseMove(f3, QPoint(5, 5));
    QPoint over = form->mapFromGlobal(f3->mapToGlobal(QPoint(5, 5)));
    ASSERT_TRUE(waitFor([&] { return loupe->lastSource().bottom() == form->height() - 1; }));
    EXPECT_EQ(loupe->lastSource().left(), over.x() - 55);

    // Closing the magnifier unchecks the menu item and stops the feed.
    loupe->close();
    EXPECT_FALSE(form->action("Loupe1")->isChecked());
    EXPECT_EQ(loupeOn(), nullptr);
}

TEST_F(UiToolsSessionTest, MagnifierKeysWrittenOnExitAndReadBack)
{
    std::string path = (dir / "site.zep").string();
    state.profilePath = path;
    dialog->ehote->setText("localhost");
    start();
    form->Loupe1Click();
    Tfloupe* loupe = loupeOn();
    ASSERT_NE(loupe, nullptr);
    QTest::keyClicks(loupe, "+++");
    loupe->move(30, 40);
    loupe->resize(320, 330);
    ASSERT_TRUE(waitFor([&] { return loupe->size() == QSize(320, 330) && loupe->pos() == QPoint(30, 40); }));
    form->close(); // the magnifier stays open: the program goes on
    ASSERT_TRUE(waitFor([&] { return form.isNull(); }));
    dialog->close();

    zep::IniFile ini(path);
    EXPECT_EQ(ini.read("loupe", "gros"), "5");
    EXPECT_EQ(ini.read("loupe", "left"), "30");
    EXPECT_EQ(ini.read("loupe", "top"), "40");
    EXPECT_EQ(ini.read("loupe", "width"), "320");
    EXPECT_EQ(ini.read("loupe", "height"), "330");

    state.profile = Profile{};
    Tfzep1 again(state, QString::fromStdString(path));
    Tfloupe& next = again.tools().loupe();
    next.switchOn();
    EXPECT_EQ(next.factor(), 5);
    EXPECT_EQ(next.pos(), QPoint(30, 40));
    EXPECT_EQ(next.size(), QSize(320, 330));
}

TEST_F(UiToolsSessionTest, AttributeColoursRedrawTheScreenAndGoToTheAtrFile)
{
    std::string path = (dir / "site.zep").string();
    state.profilePath = path;
    dialog->ehote->setText("localhost");
    start();
    // Row 1 holds "SAISIE COMMANDE" under attribute 0x22 (white).
    const QColor white(255, 255, 255), orange(255, 128, 0);
    QImage before = form->view()->grab().toImage();
    ASSERT_GT(pixelsOf(before, white, 1, 3, 17), 0);

    int renders = form->view()->fullRenders;
    {
        WhenShown<QColorDialog> colour([&](QColorDialog* d) {
            d->setCurrentColor(orange);
            d->accept();
        });
        WhenShown<Tfattr> validate([&](Tfattr* d) {
            QTest::mouseClick(d->label(0x22), Qt::LeftButton);
            d->findChild<QPushButton*>("valider")->click();
        });
        form->action("Attributs1")->trigger();
        ASSERT_EQ(validate.seen, 1);
        ASSERT_EQ(colour.seen, 1);
    }
    EXPECT_GT(form->view()->fullRenders, renders);
    EXPECT_EQ(state.attributes[2].text, 0x0080FFu);
    QImage edited = form->view()->grab().toImage();
    EXPECT_GT(pixelsOf(edited, orange, 1, 3, 17), 0);
    EXPECT_EQ(pixelsOf(edited, white, 1, 3, 17), 0);

    // The temporary switch: the built-in colours, the user's table kept.
    renders = form->view()->fullRenders;
    {
        WhenShown<Tfattr> useDefault([&](Tfattr* d) { d->temporaire()->click(); });
        form->action("Attributs1")->trigger();
        ASSERT_EQ(useDefault.seen, 1);
    }
    EXPECT_TRUE(state.builtinColours);
    EXPECT_GT(form->view()->fullRenders, renders);
    QImage builtin = form->view()->grab().toImage();
    EXPECT_GT(pixelsOf(builtin, white, 1, 3, 17), 0);
    EXPECT_EQ(pixelsOf(builtin, orange, 1, 3, 17), 0);
    EXPECT_EQ(state.attributes[2].text, 0x0080FFu);

    // "Abandonner" changes nothing and draws nothing again.
    renders = form->view()->fullRenders;
    {
        WhenShown<Tfattr> abandon([&](Tfattr* d) { d->findChild<QPushButton*>("Fermer")->click(); });
        form->action("Attributs1")->trigger();
        ASSERT_EQ(abandon.seen, 1);
    }
    EXPECT_EQ(form->view()->fullRenders, renders);
    EXPECT_TRUE(state.builtinColours);

    form->close();
    ASSERT_TRUE(waitFor([&] { return form.isNull(); }));
    dialog->close();

    // The file holds the table byte for byte, and reads back to it.
    std::ifstream in(dir / "site.atr", std::ios::binary);
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    uint8_t expected[kAttrFileSize];
    encodeAtr(state.attributes, expected);
    ASSERT_EQ(bytes.size(), std::size_t(kAttrFileSize));
    EXPECT_TRUE(std::equal(bytes.begin(), bytes.end(), expected));
    EXPECT_EQ(bytes[24], 0xFF); // entry 2: 0x0080FF, little-endian
    EXPECT_EQ(bytes[25], 0x80);
    EXPECT_EQ(bytes[26], 0x00);
    const AttrTable saved = state.attributes;
    state.attributes = builtinAttrTable();
    Tfzep1 again(state, QString::fromStdString(path));
    EXPECT_EQ(state.attributes, saved);
}

TEST_F(UiToolsSessionTest, CalendarTogglesAndHandsTheActivationBack)
{
    start();
    Tzfcalend& cal = dialog->tools().calendar();
    form->action("Calendrier1")->trigger();
    EXPECT_TRUE(cal.isVisible());
    cal.activateWindow();
    EXPECT_TRUE(waitFor([&] { return form->isActiveWindow(); }));
    form->action("Calendrier1")->trigger();
    EXPECT_FALSE(cal.isVisible());
}

TEST_F(UiToolsSessionTest, OpacityOfBothWindows)
{
    state.profile.touches = true;
    start();
    QWidget* panel = form->touches();
    ASSERT_NE(panel, nullptr);
    WhenShown<Tftrans> clear([&](Tftrans* d) {
        d->sbtrans()->setValue(0);
        EXPECT_EQ(form->windowOpacity(), 0.0);
        EXPECT_EQ(panel->windowOpacity(), 0.0);
        d->findChild<QPushButton*>("banu")->click();
    });
    form->action("Transparence1")->trigger();
    ASSERT_EQ(clear.seen, 1);
    EXPECT_EQ(form->windowOpacity(), 1.0);
    EXPECT_EQ(panel->windowOpacity(), 1.0);
}

} // namespace
