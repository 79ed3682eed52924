// The side tools on their own: magnifier, attribute colours, calendar, opacity
// and calculator.

#include "fixture.h"

#include "zep/ui/Ufattr.h"
#include "zep/ui/Ufcalend.h"
#include "zep/ui/Uloupe.h"
#include "zep/ui/Utrans.h"
#include "zep/ui/calculator.h"
#include "zep/ui/messages.h"
#include "zep/ui/screenview.h"

#include <QApplication>
#include <QCalendarWidget>
#include <QClipboard>
#include <QColorDialog>
#include <QPainter>
#include <QPushButton>
#include <QScrollBar>
#include <QTableView>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>

using namespace zep::ui;
using namespace zeptest;
namespace fs = std::filesystem;

namespace {

// ---- Magnifier ----

// Every pixel a colour of its own.
QRgb patternAt(int x, int y) { return qRgb(x & 0xFF, y & 0xFF, (((x >> 8) << 4) | (y >> 8)) & 0xFF); }

class Pattern : public QWidget {
protected:
    void paintEvent(QPaintEvent*) override
    {
        QImage img(size(), QImage::Format_RGB32);
        for (int y = 0; y < height(); ++y)
            for (int x = 0; x < width(); ++x)
                img.setPixel(x, y, patternAt(x, y));
        QPainter(this).drawImage(0, 0, img);
    }
};

TEST(UiLoupeSource, AreaDividedByTheFactorAndStoppedAtTheEdges)
{
    const QSize window(888, 600), area(220, 225);
    struct Case {
        const char* name;
        int factor;
        QPoint at;
        QRect expected;
    } cases[] = {
        {"factor 1, own scale", 1, {400, 300}, {290, 188, 220, 225}},
        {"factor 4: 55 x 56", 4, {400, 300}, {373, 272, 55, 56}},
        {"near the right edge", 4, {880, 300}, {833, 272, 55, 56}},
        {"near the bottom edge", 4, {400, 590}, {373, 544, 55, 56}},
        {"bottom-right corner", 2, {887, 599}, {778, 488, 110, 112}},
        {"near the left and top edges", 4, {10, 5}, {0, 0, 55, 56}},
        {"factor 0 counts as 1", 0, {400, 300}, {290, 188, 220, 225}},
        {"negative factor counts as 1", -3, {400, 300}, {290, 188, 220, 225}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(loupeSource(area, c.factor, c.at, window), c.expected) << c.name;
}

class UiLoupeTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ensureApp();
        source.resize(640, 400);
        source.move(0, 0);
        source.show();
        profile.gros = 1;
        profile.loupeLeft = 700;
        profile.loupeTop = 40;
        loupe = std::make_unique<Tfloupe>(profile);
        loupe->setSource(&source);
        loupe->switchOn();
        ASSERT_TRUE(waitFor([&] { return loupe->findChild<QWidget*>("Image1")->size() == QSize(220, 225); }));
    }
    // Compares the magnified picture with the source pixels of the rectangle:
    // one sample in the middle of each enlarged source pixel.
    void expectMagnified(QRect src, const char* name)
    {
        const QImage& pic = loupe->picture();
        ASSERT_EQ(pic.size(), QSize(220, 225)) << name;
        ASSERT_EQ(loupe->lastSource(), src) << name;
        int mismatches = 0;
        for (int j = 0; j < src.height(); j += 3)
            for (int i = 0; i < src.width(); i += 3) {
                int X = int((i + 0.5) * pic.width() / src.width());
                int Y = int((j + 0.5) * pic.height() / src.height());
                if (pic.pixel(X, Y) != patternAt(src.left() + i, src.top() + j) && ++mismatches < 4)
                    ADD_FAILURE() << name << ": pixel " << X << "," << Y << " is not source " << src.left() + i
                                  << "," << src.top() + j;
            }
    }
    QPoint global(int x, int y) { return source.mapToGlobal(QPoint(x, y)); }

    struct App {
        App() { ensureApp(); }
    } app;
    Pattern source;
    Profile profile;
    std::unique_ptr<Tfloupe> loupe;
};

TEST_F(UiLoupeTest, ShowsTheSourceAroundThePoint)
{
    struct Case {
        const char* name;
        int factor;
        QPoint at;
        QRect src;
    } cases[] = {
        {"factor 1", 1, {300, 200}, {190, 88, 220, 225}},
        {"factor 4", 4, {300, 200}, {273, 172, 55, 56}},
        {"right edge", 4, {639, 200}, {585, 172, 55, 56}},
        {"bottom edge", 4, {300, 399}, {273, 344, 55, 56}},
    };
    for (const Case& c : cases) {
        profile.gros = c.factor;
        loupe->magnify(global(c.at.x(), c.at.y()));
        expectMagnified(c.src, c.name);
    }
}

TEST_F(UiLoupeTest, PostedPositionsShowTheLastOne)
{
    profile.gros = 2;
    loupe->postPosition(global(100, 100));
    loupe->postPosition(global(500, 300));
    ASSERT_TRUE(waitFor([&] { return !loupe->picture().isNull(); }));
    expectMagnified(QRect(445, 244, 110, 112), "last position");
}

TEST_F(UiLoupeTest, PlusAndMinusChangeTheFactorAndTitle)
{
    loupe->magnify(global(300, 200));
    QTest::keyClicks(loupe.get(), "+++");
    EXPECT_EQ(loupe->factor(), 4);
    EXPECT_EQ(loupe->windowTitle(), QStringLiteral("Loupe grossissement : 4"));
    expectMagnified(QRect(273, 172, 55, 56), "after +++");
    QTest::keyClicks(loupe.get(), "-----");
    EXPECT_EQ(loupe->factor(), 1);
    EXPECT_EQ(loupe->windowTitle(), QStringLiteral("Loupe grossissement : 1"));
}

TEST_F(UiLoupeTest, ClosingSwitchesOffAndKeepsThePlace)
{
    bool off = false;
    QObject::connect(loupe.get(), &Tfloupe::switchedOff, [&] { off = true; });
    loupe->move(120, 80);
    loupe->resize(300, 310);
    ASSERT_TRUE(waitFor([&] { return loupe->size() == QSize(300, 310); }));
    loupe->close();
    EXPECT_TRUE(off);
    EXPECT_FALSE(loupe->isOn());
    EXPECT_EQ(profile.loupeLeft, 120);
    EXPECT_EQ(profile.loupeTop, 80);
    EXPECT_EQ(profile.loupeWidth, 300);
    EXPECT_EQ(profile.loupeHeight, 310);

    // On again: the kept place, and a stored factor below 1 becomes 1.
    profile.gros = 0;
    loupe->switchOn();
    EXPECT_EQ(loupe->pos(), QPoint(120, 80));
    EXPECT_EQ(loupe->size(), QSize(300, 310));
    EXPECT_EQ(loupe->factor(), 1);
}

// ---- Attribute colours ----

class UiAttrTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ensureApp();
        current = builtinAttrTable();
        current[0x02].text = 0x123456;
        dlg = std::make_unique<Tfattr>(current, builtinSwitch);
    }
    // Opens the dialog modally; body runs inside it and must end it.
    int run(std::function<void()> body)
    {
        QTimer::singleShot(0, [&] {
            waitFor([&] { return dlg->isVisible(); });
            body();
        });
        return dlg->exec();
    }
    QColor textOf(uint8_t a) { return dlg->label(a)->palette().color(QPalette::WindowText); }
    QColor backOf(uint8_t a) { return dlg->label(a)->palette().color(QPalette::Window); }
    void click(uint8_t a, Qt::KeyboardModifiers m = Qt::NoModifier)
    {
        QTest::mouseClick(dlg->label(a), Qt::LeftButton, m);
    }

    AttrTable current;
    bool builtinSwitch = false;
    std::unique_ptr<Tfattr> dlg;
};

TEST_F(UiAttrTest, LabelsForTheDisplayAttributes)
{
    int count = 0;
    for (int a = 0x20; a <= 0x3F; ++a) {
        AttrLabel* l = dlg->label(uint8_t(a));
        if ((a & 7) == 7) {
            EXPECT_EQ(l, nullptr) << std::hex << a;
            continue;
        }
        ASSERT_NE(l, nullptr) << std::hex << a;
        ++count;
        EXPECT_EQ(l->text(), QString::number(a, 16).toUpper());
        EXPECT_EQ(l->font().underline(), (a & 7) >= 4) << std::hex << a;
        EXPECT_TRUE(l->font().bold());
    }
    EXPECT_EQ(count, 28);
}

TEST_F(UiAttrTest, ClicksEditTheWorkingCopy)
{
    WhenShown<QColorDialog> answer([](QColorDialog* d) {
        d->setCurrentColor(QColor(0x11, 0x22, 0x33));
        d->accept();
    });
    int result = run([&] {
        // Opening shows the current table.
        EXPECT_EQ(textOf(0x22), fromBgr(0x123456));
        EXPECT_EQ(backOf(0x21), fromBgr(0x00FF00));
        EXPECT_EQ(backOf(0x20), QColor(Qt::black));
        EXPECT_EQ(dlg->focusWidget(), dlg->findChild<QPushButton*>("Fermer"));

        click(0x20);
        EXPECT_EQ(answer.seen, 1);
        EXPECT_EQ(dlg->working()[0x00].text, 0x332211u);
        EXPECT_EQ(textOf(0x20), QColor(0x11, 0x22, 0x33));

        click(0x21, Qt::ShiftModifier); // reverse image: the background
        EXPECT_EQ(answer.seen, 2);
        EXPECT_EQ(dlg->working()[0x01].background, 0x332211u);
        EXPECT_EQ(dlg->working()[0x01].text, 0u);
        EXPECT_EQ(backOf(0x21), QColor(0x11, 0x22, 0x33));

        click(0x22, Qt::ShiftModifier); // no background: nothing opens
        click(0x22, Qt::ShiftModifier | Qt::ControlModifier);
        EXPECT_EQ(answer.seen, 2);
        EXPECT_EQ(dlg->working()[0x02], current[0x02]);

        click(0x22, Qt::ControlModifier); // back to the built-in colours
        EXPECT_EQ(dlg->working()[0x02], builtinAttrTable()[0x02]);
        EXPECT_EQ(textOf(0x22), fromBgr(0xFFFFFF));
        dlg->findChild<QPushButton*>("valider")->click();
    });
    EXPECT_EQ(result, Tfattr::kValidated);
    EXPECT_EQ(current[0x00].text, 0x332211u);
    EXPECT_EQ(current[0x01].background, 0x332211u);
    EXPECT_EQ(current[0x02], builtinAttrTable()[0x02]);
}

TEST_F(UiAttrTest, CancelledColourAndAbandonKeepTheTable)
{
    WhenShown<QColorDialog> cancel([](QColorDialog* d) {
        d->setCurrentColor(Qt::red);
        d->reject();
    });
    const AttrTable before = current;
    int result = run([&] {
        click(0x20);
        EXPECT_EQ(cancel.seen, 1);
        EXPECT_EQ(dlg->working(), before);
        dlg->findChild<QPushButton*>("retablir")->click();
        EXPECT_EQ(dlg->working(), builtinAttrTable());
        EXPECT_EQ(textOf(0x22), fromBgr(0xFFFFFF));
        dlg->findChild<QPushButton*>("Fermer")->click();
    });
    EXPECT_EQ(result, Tfattr::kAbandoned);
    EXPECT_EQ(current, before);

    // Reopened: the working copy starts again from the current table.
    result = run([&] {
        EXPECT_EQ(dlg->working(), before);
        EXPECT_EQ(textOf(0x22), fromBgr(0x123456));
        QTest::keyClick(dlg.get(), Qt::Key_Escape);
    });
    EXPECT_EQ(result, Tfattr::kAbandoned);
}

TEST_F(UiAttrTest, TemporarySwitchTogglesAndValiderTurnsItOff)
{
    const QString toDefault = QStringLiteral("Utiliser attributs par défault");
    const QString toUser = QStringLiteral("Utiliser attributs utilisateur");
    int result = run([&] {
        EXPECT_EQ(dlg->temporaire()->text(), toDefault);
        dlg->temporaire()->click();
    });
    EXPECT_EQ(result, Tfattr::kSwitched);
    EXPECT_TRUE(builtinSwitch);
    result = run([&] {
        EXPECT_EQ(dlg->temporaire()->text(), toUser);
        dlg->temporaire()->click();
    });
    EXPECT_EQ(result, Tfattr::kSwitched);
    EXPECT_FALSE(builtinSwitch);

    builtinSwitch = true;
    result = run([&] { dlg->findChild<QPushButton*>("valider")->click(); });
    EXPECT_EQ(result, Tfattr::kValidated);
    EXPECT_FALSE(builtinSwitch);
}

// ---- Calendar ----

TEST(UiCalendarTest, ClickCopiesTheDate)
{
    ensureApp();
    EXPECT_EQ(calendarText(QDate(2024, 3, 5)), QStringLiteral("05/03/24"));
    EXPECT_EQ(calendarText(QDate(1999, 12, 31)), QStringLiteral("31/12/99"));

    Tzfcalend cal;
    EXPECT_EQ(cal.windowTitle(), QStringLiteral("  Calendrier"));
    EXPECT_TRUE(cal.windowFlags() & Qt::WindowStaysOnTopHint);
    cal.show();
    cal.mcal()->setSelectedDate(QDate(2024, 3, 5));
    QApplication::clipboard()->setText(QStringLiteral("avant"));
    auto* table = cal.mcal()->findChild<QTableView*>();
    ASSERT_NE(table, nullptr);
    ASSERT_TRUE(waitFor([&] { return table->isVisible() && table->currentIndex().isValid(); }));
    QRect cell = table->visualRect(table->currentIndex());
    QTest::mouseClick(table->viewport(), Qt::LeftButton, Qt::NoModifier, cell.center());
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("05/03/24"));
}

TEST(UiCalendarTest, ActivationIsHandedBack)
{
    ensureApp();
    Tzfcalend cal;
    int activated = 0;
    QObject::connect(&cal, &Tzfcalend::activated, [&] { ++activated; });
    cal.show();
    cal.activateWindow();
    EXPECT_TRUE(waitFor([&] { return activated > 0; }));
}

// ---- Opacity ----

TEST(UiOpacityTest, BothWindowsFollowTheScrollBar)
{
    ensureApp();
    QWidget session, panel;
    session.show();
    panel.show();
    Tftrans dlg;
    EXPECT_EQ(dlg.windowTitle(), QStringLiteral(" Opacité"));
    EXPECT_EQ(dlg.sbtrans()->maximum(), 255);
    EXPECT_EQ(dlg.sbtrans()->pageStep(), 40);

    QTimer::singleShot(0, [&] {
        waitFor([&] { return dlg.isVisible(); });
        EXPECT_EQ(dlg.sbtrans()->value(), 255);
        EXPECT_EQ(dlg.focusWidget(), dlg.findChild<QPushButton*>("banu"));
        dlg.sbtrans()->setValue(0);
        EXPECT_EQ(session.windowOpacity(), 0.0);
        EXPECT_EQ(panel.windowOpacity(), 0.0);
        dlg.sbtrans()->setValue(102);
        dlg.findChild<QPushButton*>("bok")->click();
    });
    EXPECT_EQ(dlg.execFor({&session, &panel}), QDialog::Accepted);
    EXPECT_NEAR(session.windowOpacity(), 0.4, 0.01);
    EXPECT_NEAR(panel.windowOpacity(), 0.4, 0.01);

    // Reopened on the window as it is; "Opaque" and Esc bring both back.
    for (bool esc : {false, true}) {
        dlg.sbtrans()->setValue(0);
        QTimer::singleShot(0, [&] {
            waitFor([&] { return dlg.isVisible(); });
            EXPECT_EQ(dlg.sbtrans()->value(), 0);
            if (esc)
                QTest::keyClick(&dlg, Qt::Key_Escape);
            else
                dlg.findChild<QPushButton*>("banu")->click();
        });
        session.setWindowOpacity(0.0);
        dlg.execFor({&session, &panel});
        EXPECT_EQ(session.windowOpacity(), 1.0) << (esc ? "Esc" : "Opaque");
        EXPECT_EQ(panel.windowOpacity(), 1.0) << (esc ? "Esc" : "Opaque");
        EXPECT_EQ(dlg.sbtrans()->value(), 255);
    }
}

// ---- Calculator ----

class UiCalculatorTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ensureApp();
        dir = fs::temp_directory_path() / ("zep_calc_" + std::to_string(::getpid()));
        fs::create_directories(dir);
        const char* p = std::getenv("PATH");
        oldPath = p ? p : "";
        ::setenv("PATH", dir.c_str(), 1);
        ::unsetenv("ZEP_CALCULATOR");
        setMessageHook([this](const QString& caption, const QString& text) {
            messages.push_back(caption + "|" + text);
            return QMessageBox::Ok;
        });
    }
    void TearDown() override
    {
        setMessageHook(nullptr);
        ::setenv("PATH", oldPath.c_str(), 1);
        ::unsetenv("ZEP_CALCULATOR");
        fs::remove_all(dir);
    }
    // An executable script that leaves its arguments in a file.
    std::string script(const std::string& name)
    {
        fs::path p = dir / name;
        std::ofstream(p) << "#!/bin/sh\necho \"$@\" > \"" << (dir / (name + ".ran")).string() << "\"\n";
        fs::permissions(p, fs::perms::owner_all);
        return p.string();
    }

    fs::path dir;
    std::string oldPath;
    std::vector<QString> messages;
};

TEST_F(UiCalculatorTest, CommandFromTheUserOrThePath)
{
    EXPECT_TRUE(calculatorCommand(nullptr).empty());
    std::string xcalc = script("xcalc");
    std::string kcalc = script("kcalc");
    struct Case {
        const char* name;
        const char* override;
        std::vector<std::string> expected;
    } cases[] = {
        {"first of the list on the PATH", nullptr, {kcalc}},
        {"blank override", "   ", {kcalc}},
        {"override with its arguments", "qalculate-gtk --mode 'a b'", {"qalculate-gtk", "--mode", "a b"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(calculatorCommand(c.override), c.expected) << c.name;
}

TEST_F(UiCalculatorTest, StartsItOrSaysWhy)
{
    startCalculator(nullptr);
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_TRUE(messages[0].startsWith(QStringLiteral(" Oh Oh Oh|Aucune calculatrice trouvée"))) << messages[0].toStdString();

    ::setenv("ZEP_CALCULATOR", "nulle-part-calc", 1);
    startCalculator(nullptr);
    ASSERT_EQ(messages.size(), 2u);
    EXPECT_EQ(messages[1], QStringLiteral(" Oh Oh Oh|La calculatrice nulle-part-calc ne démarre pas"));

    ::unsetenv("ZEP_CALCULATOR");
    script("galculator");
    startCalculator(nullptr);
    EXPECT_EQ(messages.size(), 2u);
    EXPECT_TRUE(waitFor([&] { return fs::exists(dir / "galculator.ran"); }));
}

} // namespace
