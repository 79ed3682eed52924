// Under a real X server (Xvfb): left and right Ctrl told apart by their native
// keys typed through xdotool, the magnifier under a covering window, and the
// opacity property of the X windows.

#include "fixture.h"

#include "zep/ui/Uloupe.h"
#include "zep/ui/Utouches.h"
#include "zep/ui/Utrans.h"
#include "zep/ui/sidetools.h"

#include "common/shell.h"

#include <QLabel>
#include <QPainter>
#include <QProcess>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>

using namespace zeptest;

namespace {

class UiX11Test : public SessionFixture {
protected:
    void SetUp() override
    {
        if (qEnvironmentVariableIsEmpty("ZEP_TEST_DISPLAY"))
            GTEST_SKIP() << "ZEP_TEST_DISPLAY not set";
        SessionFixture::SetUp();
    }
    // xdotool on the session window.
    bool xdo(std::vector<std::string> args)
    {
        args.insert(args.begin(), "xdotool");
        return zep::runAndWait(args) == 0;
    }
};

TEST_F(UiX11Test, RightCtrlIsFieldExitAndLeftCtrlIsReset)
{
    startSession();
    showEntryForm();
    QTest::keyClick(form->view(), Qt::Key_Tab);
    QTest::keyClick(form->view(), Qt::Key_Tab);
    ASSERT_EQ(cursor(), (zep::core::Cell{7, 2}));
    std::string wid = std::to_string(form->winId());
    ASSERT_TRUE(xdo({"mousemove", "--window", wid, "100", "100"}));
    ASSERT_TRUE(xdo({"windowfocus", "--sync", wid}));
    ASSERT_TRUE(waitFor([&] { return form->isActiveWindow(); }, 10000));

    ASSERT_TRUE(xdo({"type", "--delay", "30", "12"}));
    ASSERT_TRUE(waitFor([&] { return hostCell(7, 3) == 0xF2; }, 10000));
    ASSERT_TRUE(xdo({"key", "105"})); // Control_R alone
    ASSERT_TRUE(waitFor([&] { return cursor() == zep::core::Cell{5, 10}; }, 10000));
    const uint8_t zeroFilled[] = {0xF0, 0xF0, 0xF0, 0xF1, 0xF2};
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(hostCell(7, 2 + i), zeroFilled[i]) << "column " << 2 + i;

    // Left Ctrl alone: Reset clears the error line.
    hostSends(0, cat({{0x04, 0x21, 0x28}, ebcdic("0012 Valeur incorrecte")}));
    hostSends(0xFF);
    ASSERT_TRUE(waitFor([&] { return unlocked() && hostCell(24, 2) == 0xF0; }));
    ASSERT_TRUE(xdo({"key", "37"})); // Control_L alone
    ASSERT_TRUE(waitFor([&] { return hostCell(24, 2) == 0x00; }, 10000));

    // Esc is Attn (Enter would wait for a read: the host's 0xFF gave none back).
    auto c = cursor();
    ASSERT_TRUE(xdo({"key", "Escape"}));
    EXPECT_EQ(clientRecord(), (Bytes{uint8_t(c.row), uint8_t(c.col), 0xFF}));
}

// The X property that carries a window's opacity, as xprop prints it.
std::string opacityProperty(QWidget* w)
{
    QProcess p;
    p.start("xprop", {"-id", QString::number(w->winId()), "_NET_WM_WINDOW_OPACITY"});
    p.waitForFinished(10000);
    return p.readAllStandardOutput().trimmed().toStdString();
}

TEST_F(UiX11Test, MagnifierCopiesTheSessionWindowNotWhatCoversIt)
{
    state.profile.gros = 1;
    state.profile.loupeLeft = 1000;
    startSession();
    showEntryForm();
    form->move(0, 0);
    ASSERT_TRUE(waitFor([&] { return form->isVisible() && form->size() == QSize(888, 625); }, 10000));

    // A red window over the right half of the session window.
    QWidget cover(nullptr, Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    QPalette pal = cover.palette();
    pal.setColor(QPalette::Window, Qt::red);
    cover.setPalette(pal);
    cover.setAutoFillBackground(true);
    cover.setGeometry(QRect(form->mapToGlobal(QPoint(300, 0)), QSize(588, 625)));
    cover.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&cover, 10000));

    form->Loupe1Click();
    zep::ui::Tfloupe* loupe = dialog->tools().loupeOn();
    ASSERT_NE(loupe, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(loupe, 10000));
    // The real pointer, over the part of the session window left uncovered.
    std::string wid = std::to_string(form->winId());
    ASSERT_TRUE(xdo({"mousemove", "--window", wid, "250", "300"}));
    const QRect src(140, 188, 220, 225);
    ASSERT_TRUE(waitFor([&] { return loupe->lastSource() == src; }, 10000)) << loupe->lastSource().x();

    QImage own = form->grab(src).toImage().convertToFormat(QImage::Format_RGB32);
    QImage shown = loupe->picture();
    ASSERT_EQ(shown.size(), src.size());
    EXPECT_EQ(shown, own);
    // The screen shows red there; the magnifier does not.
    QImage screen = form->screen()->grabWindow(0).toImage();
    QPoint covered = form->mapToGlobal(QPoint(340, 300));
    EXPECT_EQ(screen.pixelColor(covered), QColor(Qt::red));
    int red = 0;
    for (int y = 0; y < shown.height(); ++y)
        for (int x = 0; x < shown.width(); ++x)
            red += shown.pixelColor(x, y) == QColor(Qt::red);
    EXPECT_EQ(red, 0);
}

TEST_F(UiX11Test, OpacityReachesTheXWindowsOfBothWindows)
{
    state.profile.touches = true;
    startSession();
    showEntryForm();
    QWidget* panel = form->touches();
    ASSERT_NE(panel, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(panel, 10000));
    zep::ui::Tftrans& dlg = dialog->tools().opacity();
    std::string whileClear[2];
    QTimer::singleShot(0, [&] {
        waitFor([&] { return dlg.isVisible(); }, 10000);
        dlg.sbtrans()->setValue(0);
        QCoreApplication::processEvents();
        whileClear[0] = opacityProperty(form);
        whileClear[1] = opacityProperty(panel);
        dlg.findChild<QPushButton*>("banu")->click();
    });
    form->Transparence1Click();
    EXPECT_EQ(whileClear[0], "_NET_WM_WINDOW_OPACITY(CARDINAL) = 0");
    EXPECT_EQ(whileClear[1], "_NET_WM_WINDOW_OPACITY(CARDINAL) = 0");
    QCoreApplication::processEvents();
    for (QWidget* w : {static_cast<QWidget*>(form.data()), panel})
        EXPECT_EQ(opacityProperty(w).find("= 0"), std::string::npos) << opacityProperty(w);
}

} // namespace

int main(int argc, char** argv)
{
    QByteArray display = qgetenv("ZEP_TEST_DISPLAY");
    if (!display.isEmpty()) {
        qputenv("DISPLAY", display);
        qputenv("QT_QPA_PLATFORM", "xcb");
    }
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
