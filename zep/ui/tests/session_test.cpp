// The session window against a scripted host on a socketpair: screens, typing,
// AID records, keep-alive, trace, lost connection and the profile written on exit.

#include "fixture.h"

#include <QTest>

#include "zep/ui/Usysreq.h"
#include "zep/ui/Utouches.h"

#include "common/inifile.h"

#include <QClipboard>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QCheckBox>
#include <QTimer>

#include <fstream>
#include <regex>
#include <sstream>

using namespace zeptest;
namespace fs = std::filesystem;

namespace {

class UiSessionTest : public SessionFixture {};

TEST_F(UiSessionTest, FirstScreenShowsTheWindowAndHidesTheDialog)
{
    startSession();
    EXPECT_FALSE(form->isVisible()); // created hidden
    showEntryForm();
    EXPECT_TRUE(form->isVisible());
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_EQ(form->windowTitle(), QStringLiteral("V 2.0.0 Connecté à localhost (127.0.0.1) port 4400   DSP01"));
    EXPECT_EQ(form->panel(1)->text(), QStringLiteral("Lig/Col : 5 / 10"));
    EXPECT_EQ(form->panel(2)->text(), QStringLiteral("Recouvrement"));
    const auto& s = form->terminal().screen;
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&s.displayBuffer[2]), 15), "SAISIE COMMANDE");
    EXPECT_GE(form->view()->fullRenders, 1);
}

TEST_F(UiSessionTest, TypingRepaintsOneCellAndEnterSendsTheRecord)
{
    startSession();
    showEntryForm();
    auto* view = form->view();
    int renders = view->fullRenders, cells = view->cellRepaints;
    QTest::keyClick(view, Qt::Key_A);
    EXPECT_EQ(view->cellRepaints, cells + 1);
    EXPECT_EQ(view->fullRenders, renders);
    QTest::keyClicks(view, "bc");
    EXPECT_EQ(cursor(), (zep::core::Cell{6, 2})); // filled: on to the next field
    QTest::keyClick(view, Qt::Key_Return);
    EXPECT_FALSE(unlocked());
    EXPECT_EQ(clientRecord(), (Bytes{0x06, 0x02, 0xF1, 0x11, 0x05, 0x0A, 0x81, 0x82, 0x83}));
}

TEST_F(UiSessionTest, TabOrderWrapsBothWays)
{
    startSession();
    showEntryForm();
    auto* view = form->view();
    const zep::core::Cell order[] = {{6, 2}, {7, 2}, {5, 10}, {6, 2}};
    for (auto expected : order) {
        QTest::keyClick(view, Qt::Key_Tab);
        EXPECT_EQ(cursor(), expected);
    }
    QTest::keyClick(view, Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_EQ(cursor(), (zep::core::Cell{5, 10}));
    QTest::keyClick(view, Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_EQ(cursor(), (zep::core::Cell{7, 2}));
}

TEST_F(UiSessionTest, FieldExitRightAdjustsAndNumericFieldRefusesALetter)
{
    startSession();
    showEntryForm();
    auto* view = form->view();
    QTest::keyClick(view, Qt::Key_Tab);
    uint8_t before = hostCell(6, 2);
    QTest::keyClick(view, Qt::Key_X, Qt::ShiftModifier);
    EXPECT_EQ(hostCell(6, 2), before);
    EXPECT_EQ(cursor(), (zep::core::Cell{6, 2}));
    EXPECT_EQ(form->terminal().screen.fields()[1].modified, 0);

    QTest::keyClick(view, Qt::Key_Tab);
    QTest::keyClicks(view, "12");
    ctrlKey(true);
    const uint8_t zeroFilled[] = {0xF0, 0xF0, 0xF0, 0xF1, 0xF2};
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(hostCell(7, 2 + i), zeroFilled[i]) << "column " << 2 + i;
    EXPECT_EQ(cursor(), (zep::core::Cell{5, 10}));
    QTest::keyClick(view, Qt::Key_Return);
    EXPECT_EQ(clientRecord(), (Bytes{0x05, 0x0A, 0xF1, 0x11, 0x07, 0x02, 0xF0, 0xF0, 0xF0, 0xF1, 0xF2}));
}

TEST_F(UiSessionTest, HelpInErrorSendsThePackedErrorCode)
{
    startSession();
    showEntryForm();
    // Error line "0012 ..." on row 24, then the host gives the keyboard back.
    hostSends(0, cat({{0x04, 0x21, 0x28}, ebcdic("0012 Valeur incorrecte")}));
    hostSends(0xFF);
    ASSERT_TRUE(waitFor([&] { return unlocked() && form->terminal().session.errorState; }));
    auto c = cursor();
    QTest::keyClick(form->view(), Qt::Key_F1, Qt::AltModifier);
    EXPECT_EQ(clientRecord(), (Bytes{uint8_t(c.row), uint8_t(c.col), 0x03, 0x00, 0x12}));
}

TEST_F(UiSessionTest, LeftCtrlResetClearsTheErrorLine)
{
    startSession();
    showEntryForm();
    hostSends(0, cat({{0x04, 0x21, 0x28}, ebcdic("0012 Valeur incorrecte")}));
    hostSends(0xFF);
    ASSERT_TRUE(waitFor([&] { return unlocked() && form->terminal().session.errorState; }));
    EXPECT_EQ(hostCell(24, 2), 0xF0);
    ctrlKey(false);
    for (int col = 1; col <= 80; ++col)
        ASSERT_EQ(hostCell(24, col), 0x00) << "column " << col;
    EXPECT_TRUE(form->terminal().session.errorState); // Reset does not clear it
}

TEST_F(UiSessionTest, DeferredWriteDecidesWhatAScreenWithoutReadShows)
{
    const Bytes noRead = cat({{0x04, 0x11, 0x00, 0x00, 0x11, 0x02, 0x02}, ebcdic("PATIENTEZ")});
    struct Case {
        int mode;
        bool drawn;
    } cases[] = {{0, false}, {2, true}};
    startSession();
    showEntryForm();
    for (const Case& c : cases) {
        form->dfrwrtClick(c.mode);
        int renders = form->view()->fullRenders;
        hostSends(0, noRead);
        ASSERT_TRUE(waitFor([&] { return !unlocked(); }));
        hostSends(5, ebcdic("SYNC")); // handled after the screen: the screen is done
        ASSERT_TRUE(waitFor([&] { return form->panel(5)->text() == QStringLiteral("SYNC"); }));
        EXPECT_EQ(form->view()->fullRenders > renders, c.drawn) << "mode " << c.mode;
        form->panel(5)->clear();
    }
}

TEST_F(UiSessionTest, SystemRequestGoesThroughItsDialog)
{
    startSession();
    showEntryForm();
    auto* dlg = dialog->sysreq();
    QTimer::singleShot(0, dlg, [dlg] {
        QTest::keyClicks(dlg->enumsys(), "3a45");
        EXPECT_EQ(dlg->enumsys()->text(), QStringLiteral("34"));
        dlg->Button1Click();
    });
    QTest::keyClick(form->view(), Qt::Key_Escape, Qt::ShiftModifier);
    EXPECT_EQ(clientRecord(), (Bytes{0x05, 0x0A, 0x00, 0xF3, 0xF4}));
}

TEST_F(UiSessionTest, SystemRequestCancelledSendsNothing)
{
    startSession();
    showEntryForm();
    auto* dlg = dialog->sysreq();
    QTimer::singleShot(0, dlg, [dlg] { dlg->Button2Click(); });
    form->appsysClick();
    EXPECT_TRUE(unlocked());
    EXPECT_FALSE(clientFrame(300).has_value());
}

TEST_F(UiSessionTest, EscSendsAttnAndARefusalKeepsThePendingRead)
{
    startSession();
    showEntryForm();
    QTest::keyClick(form->view(), Qt::Key_Escape);
    EXPECT_EQ(clientRecord(), (Bytes{0x05, 0x0A, 0xFF}));
    // The host turns Attn down with 0xFF: Enter still answers the screen's read.
    hostSends(0xFF);
    ASSERT_TRUE(waitFor([&] { return unlocked(); }));
    QTest::keyClick(form->view(), Qt::Key_Return);
    EXPECT_EQ(clientRecord(), (Bytes{0x05, 0x0A, 0xF1}));
}

TEST_F(UiSessionTest, CopyAndPaste)
{
    startSession();
    showEntryForm();
    auto* view = form->view();
    // Select "SAISIE" on row 1 from the keyboard.
    form->terminal().clickCell(1, 3);
    // The first Shift+arrow starts the selection on the cursor cell.
    for (int i = 0; i < 6; ++i)
        QTest::keyClick(view, Qt::Key_Right, Qt::ShiftModifier);
    ASSERT_TRUE(view->selectionShown());
    form->popmen1Popup();
    EXPECT_TRUE(form->action("Copier1")->isEnabled());
    QTest::keyClick(view, Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("SAISIE"));
    EXPECT_FALSE(view->selectionShown());

    // Paste needs the cursor in a field.
    form->popmen1Popup();
    EXPECT_FALSE(form->action("Coller1")->isEnabled());
    QGuiApplication::clipboard()->setText(QStringLiteral("xy"));
    form->terminal().clickCell(5, 10);
    form->popmen1Popup();
    EXPECT_TRUE(form->action("Coller1")->isEnabled());
    QTest::keyClick(view, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(hostCell(5, 10), 0xA7);
    EXPECT_EQ(hostCell(5, 11), 0xA8);
    EXPECT_EQ(cursor(), (zep::core::Cell{5, 10}));
}

TEST_F(UiSessionTest, MouseDragSelectsAndClickMovesTheCursor)
{
    startSession();
    showEntryForm();
    auto* view = form->view();
    QRect from = view->cellRect(1, 3), to = view->cellRect(2, 8);
    QTest::mousePress(view, Qt::LeftButton, Qt::NoModifier, from.center());
    QMouseEvent move(QEvent::MouseMove, QPointF(to.center()), view->mapToGlobal(QPointF(to.center())), Qt::NoButton,
                     Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(view, &move);
    QTest::mouseRelease(view, Qt::LeftButton, Qt::NoModifier, to.center());
    ASSERT_TRUE(view->selectionShown());
    auto r = view->selection();
    EXPECT_EQ(std::tuple(r.left, r.right, r.top, r.bottom), std::tuple(3, 8, 1, 2));
    form->Copier1Click();
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("SAISIE\r\n      "));

    QTest::mouseClick(view, Qt::LeftButton, Qt::NoModifier, view->cellRect(6, 3).center());
    EXPECT_EQ(cursor(), (zep::core::Cell{6, 3}));
    EXPECT_EQ(form->panel(1)->text(), QStringLiteral("Lig/Col : 6 / 3"));
}

TEST_F(UiSessionTest, InputIsSwallowedWhileTheKeyboardIsLocked)
{
    startSession();
    showEntryForm();
    QTest::keyClick(form->view(), Qt::Key_Return);
    clientRecord();
    ASSERT_FALSE(unlocked());
    uint8_t before = hostCell(5, 10);
    QTest::keyClicks(form->view(), "zz");
    QTest::keyClick(form->view(), Qt::Key_Tab);
    EXPECT_EQ(hostCell(5, 10), before);
    EXPECT_EQ(cursor(), (zep::core::Cell{5, 10}));
    EXPECT_FALSE(clientFrame(200).has_value());
    // 0xFF gives it back with the pending read.
    hostSends(0xFF);
    ASSERT_TRUE(waitFor([&] { return unlocked(); }));
    QTest::keyClick(form->view(), Qt::Key_Return);
    EXPECT_EQ(clientRecord().size(), 3u);
}

TEST_F(UiSessionTest, StatusMessagesFromTheHost)
{
    startSession();
    showEntryForm();
    hostSends(6); // unknown: ignored, the next byte is a type again
    hostSends(5, ebcdic("ABCDEFGHIJKLMNOPQRSTUVWXYZ"));
    ASSERT_TRUE(waitFor([&] { return !form->panel(5)->text().isEmpty(); }));
    EXPECT_EQ(form->panel(5)->text(), QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZ"));
    EXPECT_EQ(form->idecran(), "KLMNOPQRST");
    hostSends(5, ebcdic("SHORT"));
    ASSERT_TRUE(waitFor([&] { return form->panel(5)->text() == QStringLiteral("SHORT"); }));
    EXPECT_EQ(form->idecran(), "");

    hostSends(3, {0x03});
    ASSERT_TRUE(waitFor([&] { return form->panel(3)->text() == QStringLiteral("MW"); }));
    hostSends(3, {0x04});
    hostSends(5, ebcdic("X"));
    ASSERT_TRUE(waitFor([&] { return form->panel(5)->text() == QStringLiteral("X"); }));
    EXPECT_EQ(form->panel(3)->text(), QStringLiteral("MW"));
    hostSends(3, {0x05});
    ASSERT_TRUE(waitFor([&] { return form->panel(3)->text().isEmpty(); }));
}

TEST_F(UiSessionTest, KeepAliveAfterAQuietInterval)
{
    state.keepAlive = true;
    state.keepAliveMinutes = 1;
    state.profile.log = true;
    startSession();
    EXPECT_EQ(form->session().keepAlive().interval(), std::chrono::milliseconds(60000));
    form->session().keepAlive().setInterval(std::chrono::milliseconds(300));
    showEntryForm();
    EXPECT_TRUE(form->session().keepAlive().active());
    auto frame = clientFrame(5000);
    ASSERT_TRUE(frame.has_value());
    EXPECT_EQ(*frame, Bytes{0x02});
    EXPECT_TRUE(form->panel(4)->text().startsWith(QStringLiteral("Dernier Keep Alive à ")));

    // A screen without a read leaves the timer stopped.
    hostSends(0, cat({{0x04, 0x11, 0x00, 0x00, 0x11, 0x02, 0x02}, ebcdic("INFO")}));
    ASSERT_TRUE(waitFor([&] { return !form->session().keepAlive().active(); }));
    EXPECT_FALSE(clientFrame(700).has_value());

    form->close();
    ASSERT_TRUE(waitFor([&] { return form.isNull(); }));
    std::ifstream in(dir / "state/zep/localhost_4400_DSP01.txt", std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    EXPECT_TRUE(std::regex_search(text.str(), std::regex("\r\nKeep Alive Client=>Serveur \\d\\d:\\d\\d:\\d\\d 02\r\n")));
}

TEST_F(UiSessionTest, TraceFileLines)
{
    state.profile.log = true;
    startSession();
    showEntryForm();
    QTest::keyClick(form->view(), Qt::Key_Return);
    clientRecord();
    form->close();
    ASSERT_TRUE(waitFor([&] { return form.isNull(); }));

    std::ifstream in(dir / "state/zep/localhost_4400_DSP01.txt", std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    std::string text = ss.str();
    Bytes screen = entryForm();
    std::smatch m;
    ASSERT_TRUE(std::regex_search(text, m, std::regex("^\r\nServeur=>Client \\d\\d:\\d\\d:\\d\\d 00 (\\d+)\r\n")))
        << text.substr(0, 200);
    EXPECT_EQ(std::stoul(m[1]), screen.size());
    // First dump line: 16 bytes in hex, " = ", their text.
    std::string first = text.substr(std::size_t(m.length(0)), text.find("\r\n", std::size_t(m.length(0))) - std::size_t(m.length(0)));
    EXPECT_EQ(first.substr(0, 48), " 04 40 04 11 00 08 11 01 02 22 E2 C1 C9 E2 C9 C5");
    EXPECT_EQ(first.substr(48), " = " + std::string(10, ' ') + "SAISIE"); // bytes below 0x40: host blank
    EXPECT_NE(text.find("\r\nClient=>Serveur "), std::string::npos);
}

TEST_F(UiSessionTest, LostConnectionClosesTheWindowAndBringsTheDialogBack)
{
    startSession();
    showEntryForm();
    dialog->emop->setText("secret");
    dialog->ehote->setText("localhost");
    host.close();
    ASSERT_TRUE(waitFor([&] { return form.isNull(); }));
    ASSERT_TRUE(waitFor([&] { return dialog->isVisible(); }));
    EXPECT_TRUE(dialog->isEnabled());
    EXPECT_TRUE(dialog->bcon->isEnabled());
    EXPECT_TRUE(dialog->emop->text().isEmpty());
    EXPECT_EQ(dialog->ehote->text(), QStringLiteral("localhost"));
    EXPECT_TRUE(messages.empty()); // no question
    EXPECT_TRUE(state.displayDirty);
}

TEST_F(UiSessionTest, ClosingAsksFirstAndNoKeepsTheSession)
{
    startSession();
    showEntryForm();
    answer = QMessageBox::No;
    form->close();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0], QStringLiteral(" Oh Oh Oh Fermeture|Fermer la connexion ?"));
    EXPECT_TRUE(form->isVisible());
    answer = QMessageBox::Yes;
    form->close();
    ASSERT_TRUE(waitFor([&] { return form.isNull(); }));
    ASSERT_TRUE(waitFor([&] { return dialog->isVisible(); }));
}

TEST_F(UiSessionTest, ProfileWrittenOnExitAndReadBack)
{
    std::string path = (dir / "site.zep").string();
    state.profilePath = path;
    dialog->ehote->setText("localhost");
    dialog->eport->setText("4400");
    dialog->eecran->setText("DSP01");
    dialog->euser->setText("QUSER");
    startSession();
    showEntryForm();
    form->Cadre1Click();
    form->regleClick();
    form->dfrwrtClick(2);
    form->resize(900, 700);
    form->close();
    ASSERT_TRUE(waitFor([&] { return form.isNull(); }));
    dialog->close();

    zep::IniFile ini(path);
    EXPECT_EQ(ini.read("hote", "adresse"), "localhost");
    EXPECT_EQ(ini.read("hote", "port"), "4400");
    EXPECT_EQ(ini.read("hote", "ecran"), "DSP01");
    EXPECT_EQ(ini.read("hote", "user"), "QUSER");
    EXPECT_EQ(ini.read("window", "cadre"), "O");
    EXPECT_EQ(ini.read("window", "regle"), "O");
    EXPECT_EQ(ini.read("window", "dfrwrt"), "2");
    EXPECT_EQ(ini.read("window", "width"), "900");
    EXPECT_EQ(ini.read("window", "height"), "700");
    EXPECT_FALSE(ini.has("hote", "mop"));
    EXPECT_EQ(fs::file_size(dir / "site.atr"), 384u);

    // A new dialog on that profile shows the same fields and hides "Configuration ?".
    state.profile = zep::ui::Profile{};
    zep::ui::Tfzep1 again(state, QString::fromStdString(path));
    EXPECT_EQ(again.ehote->text(), QStringLiteral("localhost"));
    EXPECT_EQ(again.euser->text(), QStringLiteral("QUSER"));
    EXPECT_TRUE(again.bcharge->isHidden());
    EXPECT_TRUE(state.profile.cadre);
    EXPECT_EQ(state.profile.width, 900);
}

TEST_F(UiSessionTest, KeyPanelButtonsSendTheirAid)
{
    state.profile.touches = true;
    startSession();
    showEntryForm();
    auto* panel = form->touches();
    ASSERT_NE(panel, nullptr);
    EXPECT_TRUE(panel->isVisible());
    EXPECT_EQ(panel->button(15)->objectName(), QStringLiteral("sb15"));
    EXPECT_EQ(panel->button(3)->text(), QStringLiteral("F03"));
    EXPECT_EQ(panel->button(26)->text(), QStringLiteral("Aide"));
    panel->button(15)->click(); // F15 carries the fields: no modified field, three bytes
    EXPECT_EQ(clientRecord(), (Bytes{0x05, 0x0A, 0xB3}));
    EXPECT_FALSE(panel->isEnabled());
}

TEST_F(UiSessionTest, MinimisingTheSessionMinimisesTheApplication)
{
    startSession();
    showEntryForm();
    QWidget other; // another window of the application, like the key panel
    other.show();
    form->showMinimized();
    QTRY_VERIFY_WITH_TIMEOUT(other.isMinimized(), 5000);
}

} // namespace
