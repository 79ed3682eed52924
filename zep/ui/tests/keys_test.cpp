// The session window's key map and hotspots: a user's map file, its faults, the
// Clavier... dialog, the key panel's tooltips, and clicks on "F3=..." texts.

#include "fixture.h"

#include "zep/ui/Ufclavier.h"
#include "zep/ui/Utouches.h"
#include "zep/ui/keyevents.h"

#include "common/inifile.h"

#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QToolTip>

#include <fstream>

using namespace zeptest;
namespace fs = std::filesystem;
using zep::core::Chord;
using zep::core::KeyAction;
namespace key = zep::core::key;
using zep::ui::chordLabel;
using zep::ui::chordsLabel;

namespace {

// The entry form with a row of key texts at the bottom.
Bytes keysForm()
{
    Bytes form = entryForm();
    form.resize(form.size() - 4); // before READ MDT FIELDS
    return cat({form, {0x11, 23, 2, 0x20}, ebcdic("F3=Fin   F12=Annuler   Entrer"), {0x04, 0x52, 0x00, 0x00}});
}

class UiKeysTest : public SessionFixture {
protected:
    std::string writeMap(const std::string& name, const std::string& text)
    {
        std::string path = (dir / name).string();
        std::ofstream(path, std::ios::binary) << text;
        return path;
    }
    void showKeysForm()
    {
        hostSends(0, keysForm());
        ASSERT_TRUE(waitFor([&] { return unlocked(); }));
    }
    void key(int k, Qt::KeyboardModifiers mods, quint32 scan = 0, quint32 keysym = 0)
    {
        QKeyEvent press(QEvent::KeyPress, k, mods, scan, keysym, 0);
        QApplication::sendEvent(form->view(), &press);
        QKeyEvent release(QEvent::KeyRelease, k, mods, scan, keysym, 0);
        QApplication::sendEvent(form->view(), &release);
    }
    void hover(zep::core::Cell cell)
    {
        QPointF at = form->view()->cellRect(cell.row, cell.col).center();
        QMouseEvent e(QEvent::MouseMove, at, form->view()->mapToGlobal(at), Qt::NoButton, Qt::NoButton,
                      Qt::NoModifier);
        QApplication::sendEvent(form->view(), &e);
    }
    void click(zep::core::Cell cell) { clickCell(form->view(), cell); }
    void doubleClick(zep::core::Cell cell) { clickCell(form->view(), cell, true); }
    void rightCtrl() { ctrlKey(true); }
};

TEST_F(UiKeysTest, TheProfilesMapSendsItsKeysAndThePanelShowsThem)
{
    state.profile.clavier = writeMap("atelier.ini", "[clavier]\nenter=Control_R\nf3=Num+Enter\nfieldexit=Ctrl+E\n");
    state.profile.touches = true;
    startSession();
    showEntryForm();
    ASSERT_TRUE(messages.empty()) << messages.front().toStdString();
    EXPECT_EQ(form->keymapPath(), state.profile.clavier);

    rightCtrl();
    EXPECT_EQ(clientRecord(), (Bytes{5, 10, 0xF1}));
    showEntryForm();
    key(Qt::Key_Enter, Qt::KeypadModifier, 104, 0xff8d);
    EXPECT_EQ(clientRecord(), (Bytes{5, 10, 0x33}));
    showEntryForm();
    key(Qt::Key_Return, Qt::NoModifier);
    key(Qt::Key_F3, Qt::NoModifier);
    EXPECT_FALSE(clientFrame(300).has_value()) << "Return and F3 are no longer bound";

    // Field Exit on Ctrl+E: the numeric field right-adjusts.
    QTest::keyClick(form->view(), Qt::Key_Tab);
    QTest::keyClick(form->view(), Qt::Key_Tab);
    QTest::keyClicks(form->view(), "7");
    key(Qt::Key_E, Qt::ControlModifier);
    EXPECT_EQ(hostCell(7, 6), 0xF7);
    EXPECT_EQ(cursor(), (zep::core::Cell{5, 10}));

    auto* panel = form->touches();
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->button(25)->toolTip(), chordLabel({key::ControlR, 0}));
    EXPECT_EQ(panel->button(3)->toolTip(), chordLabel({key::Enter, zep::core::mod::Keypad}));
    EXPECT_EQ(panel->button(13)->toolTip(),
              chordLabel({key::F1, zep::core::mod::Shift}) + " ; " + chordLabel({key::function(13), 0}));
}

TEST_F(UiKeysTest, AFaultyMapIsReportedAndTheTerminalsOwnKeyboardServes)
{
    fs::create_directories(dir / "config" / "zep");
    const std::string path = (dir / "config" / "zep" / "clavier.ini").string();
    std::ofstream(path) << "[clavier]\nenter=Control_R\nreset=Ctrl+Foo\n";
    startSession();
    showEntryForm();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0], QString::fromUtf8(" Oh Oh Oh|Fichier clavier « ") + QString::fromStdString(path)
                               + QString::fromUtf8(" », ligne 3 : touche inconnue « Ctrl+Foo ».\n"
                                                   "Le clavier par défaut est utilisé."));
    QTest::keyClick(form->view(), Qt::Key_Return);
    EXPECT_EQ(clientRecord(), (Bytes{5, 10, 0xF1}));
}

TEST_F(UiKeysTest, DoubleClickOnAHotspotSendsItsKeyWithTheCursorKept)
{
    startSession();
    showKeysForm();
    auto& term = form->terminal();
    ASSERT_EQ(term.hotspots().size(), 2u) << "'Entrer' alone names no key";
    auto* view = form->view();

    hover({23, 4});
    EXPECT_EQ(view->cursor().shape(), Qt::PointingHandCursor);
    QPoint at = view->cellRect(23, 14).center();
    QHelpEvent tip(QEvent::ToolTip, at, view->mapToGlobal(at));
    QApplication::sendEvent(view, &tip);
    EXPECT_EQ(QToolTip::text(), QStringLiteral("Double-clic : F12"));
    hover({1, 4});
    EXPECT_NE(view->cursor().shape(), Qt::PointingHandCursor);

    click({23, 15});
    EXPECT_EQ(cursor(), (zep::core::Cell{23, 15})) << "one click only places the cursor";
    EXPECT_FALSE(clientFrame(200).has_value());
    QTest::keyClick(view, Qt::Key_Tab);
    ASSERT_EQ(cursor(), (zep::core::Cell{5, 10}));

    doubleClick({23, 3});
    EXPECT_EQ(clientRecord(), (Bytes{5, 10, 0x33}));
    EXPECT_EQ(view->cursor().shape(), Qt::WaitCursor);
}

TEST_F(UiKeysTest, OneClickPressesAHotspotWhenTheProfileSaysSo)
{
    state.profile.hotclic = 1;
    startSession();
    showKeysForm();
    click({23, 12});
    EXPECT_EQ(clientRecord(), (Bytes{5, 10, 0x3C}));
}

TEST_F(UiKeysTest, HotspotsSwitchedOffAreText)
{
    state.profile.hotspots = false;
    startSession();
    showKeysForm();
    hover({23, 4});
    EXPECT_NE(form->view()->cursor().shape(), Qt::PointingHandCursor);
    doubleClick({23, 12});
    EXPECT_FALSE(clientFrame(200).has_value());
    EXPECT_EQ(cursor(), (zep::core::Cell{23, 12}));
}

// Keys pressed in the dialog's chord edit, as X11 reports them.
void pressIn(QWidget* w, int k, Qt::KeyboardModifiers mods, quint32 scan = 0, quint32 keysym = 0)
{
    QKeyEvent press(QEvent::KeyPress, k, mods, scan, keysym, 0);
    QApplication::sendEvent(w, &press);
    QKeyEvent release(QEvent::KeyRelease, k, Qt::NoModifier, scan, keysym, 0);
    QApplication::sendEvent(w, &release);
}

TEST_F(UiKeysTest, TheClavierDialogMovesAChordShowsConflictsAndSavesTheMap)
{
    state.profile.touches = true;
    startSession();
    showEntryForm();
    QString beforeAssign, menuConflict;
    WhenShown<zep::ui::Tfclavier> answerDialog([&](zep::ui::Tfclavier* d) {
        QWidget* edit = d->chordEdit();
        pressIn(edit, Qt::Key_Control, Qt::ControlModifier, 105, 0xffe4);
        beforeAssign = d->conflict()->text();
        d->selectAction(KeyAction::Enter);
        d->findChild<QPushButton*>("battribuer")->click();
        pressIn(edit, Qt::Key_R, Qt::ControlModifier);
        menuConflict = d->conflict()->text();
        d->findChild<QPushButton*>("bok")->click();
    });
    form->Clavier1Click();
    EXPECT_EQ(answerDialog.seen, 1);
    EXPECT_EQ(beforeAssign, QStringLiteral("Ctrl droit est attribuée à « Fin de zone » : l'attribuer la lui retire."));
    EXPECT_TRUE(menuConflict.contains(QStringLiteral("du menu « Règle »"))) << menuConflict.toStdString();

    EXPECT_EQ(form->keymap().find({key::ControlR, 0}), KeyAction::Enter);
    EXPECT_TRUE(form->keymap().chords(KeyAction::FieldExit).empty());
    const std::string saved = (dir / "config" / "zep" / "clavier.ini").string();
    EXPECT_EQ(form->keymapPath(), saved);
    EXPECT_EQ(zep::IniFile(saved).read("clavier", "enter"), "Return;Enter;Control_R");
    EXPECT_EQ(form->touches()->button(25)->toolTip(),
              chordsLabel({{key::Return, 0}, {key::Enter, 0}, {key::ControlR, 0}}));
    rightCtrl();
    EXPECT_EQ(clientRecord(), (Bytes{5, 10, 0xF1}));
}

TEST_F(UiKeysTest, TheClavierDialogRestoresImportsAndExports)
{
    zep::core::KeyMap start = zep::core::KeyMap::defaults();
    start.setChords(KeyAction::Attn, {{key::Pause, 0}});
    zep::ui::Tfclavier d(start, {});
    EXPECT_EQ(d.table()->item(int(KeyAction::Attn), 1)->text(), chordLabel({key::Pause, 0}));
    EXPECT_EQ(d.table()->item(int(KeyAction::Dup), 1)->text(), QStringLiteral("Aucune touche"));

    pressIn(d.chordEdit(), Qt::Key_Shift, Qt::ShiftModifier, 62, 0xffe2);
    EXPECT_EQ(d.chordEdit()->chord(), (Chord{key::ShiftR, 0})) << "a Shift alone is taken when released";
    EXPECT_EQ(d.conflict()->text(), chordLabel({key::ShiftR, 0}) + QStringLiteral(" est libre."));
    d.selectAction(KeyAction::Dup);
    d.battribuerClick();
    EXPECT_EQ(d.map().find({key::ShiftR, 0}), KeyAction::Dup);
    d.bretirerClick();
    EXPECT_FALSE(d.map().find({key::ShiftR, 0}));

    const QString out = QString::fromStdString((dir / "export.ini").string());
    ASSERT_TRUE(d.exportTo(out));
    d.bdefautClick();
    EXPECT_TRUE(d.map() == zep::core::KeyMap::defaults());
    ASSERT_TRUE(d.importFrom(out));
    EXPECT_TRUE(d.map() == start);

    std::ofstream(dir / "bad.ini") << "[clavier]\nf1=F1;F2;F1\n";
    EXPECT_FALSE(d.importFrom(QString::fromStdString((dir / "bad.ini").string())));
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_TRUE(messages[0].endsWith(QString::fromUtf8(
        "ligne 2 : la touche « F1 » est déjà donnée à « f1 » ligne 2.")))
        << messages[0].toStdString();
    EXPECT_TRUE(d.map() == start) << "a faulty file changes nothing";
    EXPECT_FALSE(d.exportTo(QString::fromStdString((dir / "none" / "x.ini").string())));
}

} // namespace
