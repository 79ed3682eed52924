// The connection dialog: checks before connecting, digits-only edits, the exit
// save, and the shortcut prompt.

#include "fixture.h"

#include "zep/ui/Ufmaj.h"
#include "zep/ui/Ufracourci.h"

#include "common/inifile.h"

#include <QApplication>
#include <QCheckBox>
#include <QMessageBox>
#include <QLabel>
#include <QProgressBar>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

#include <fstream>
#include <functional>

using namespace zeptest;
namespace fs = std::filesystem;

namespace {

class UiDialogTest : public SessionFixture {};

TEST_F(UiDialogTest, ConnectChecksFieldsInOrder)
{
    struct Case {
        const char *host, *port, *user, *password;
        bool keep;
        const char* minutes;
        const char* message;
        const char* focus;
    } cases[] = {
        {"", "4400", "U", "P", false, "00", "Hôte invalide", "ehote"},
        {"h", "", "U", "P", false, "00", "Port invalide", "eport"},
        {"h", "4400", "", "P", false, "00", "Utilisateur invalide", "euser"},
        {"h", "4400", "U", "", false, "00", "Mot de passe obligatoire", "emop"},
        {"h", "4400", "U", "P", true, "00", "Temps KeepAlive invalide", "ekeepa"},
        {"h", "", "", "", true, "00", "Port invalide", "eport"},
    };
    for (const Case& c : cases) {
        messages.clear();
        dialog->ehote->setText(QString::fromUtf8(c.host));
        dialog->eport->setText(QString::fromUtf8(c.port));
        dialog->euser->setText(QString::fromUtf8(c.user));
        dialog->emop->setText(QString::fromUtf8(c.password));
        dialog->ckeepa->setChecked(c.keep);
        dialog->ekeepa->setText(QString::fromUtf8(c.minutes));
        dialog->activateWindow();
        dialog->bconClick();
        ASSERT_EQ(messages.size(), 1u) << c.message;
        EXPECT_EQ(messages[0], QStringLiteral(" Oh Oh Oh|") + QString::fromUtf8(c.message));
        QWidget* focus = dialog->focusWidget();
        EXPECT_EQ(focus ? focus->objectName() : QString(), QString::fromLatin1(c.focus)) << c.message;
        EXPECT_EQ(dialog->sessionWindow(), nullptr);
    }
}

TEST_F(UiDialogTest, DigitsOnlyEditsAndUpperCaseUser)
{
    QTest::keyClicks(dialog->eport, "44a0-0");
    EXPECT_EQ(dialog->eport->text(), QStringLiteral("4400"));
    dialog->ekeepa->clear();
    QTest::keyClicks(dialog->ekeepa, "1x23");
    EXPECT_EQ(dialog->ekeepa->text(), QStringLiteral("12"));
    QTest::keyClicks(dialog->euser, "qsecofr");
    EXPECT_EQ(dialog->euser->text(), QStringLiteral("QSECOFR"));
    EXPECT_EQ(dialog->eecran->maxLength(), 10);
    EXPECT_EQ(dialog->emop->echoMode(), QLineEdit::Password);
}

TEST_F(UiDialogTest, EnterClicksConnexion)
{
    QTest::keyClick(dialog->eecran, Qt::Key_Return);
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0], QStringLiteral(" Oh Oh Oh|Hôte invalide"));
    messages.clear();
    dialog->bcon->setEnabled(false);
    QTest::keyClick(dialog->eecran, Qt::Key_Return);
    EXPECT_TRUE(messages.empty());
}

TEST_F(UiDialogTest, ExitWithoutProfileAndEmptyHostAsksNothing)
{
    dialog->ehote->clear();
    dialog->saveOnExit();
    EXPECT_TRUE(messages.empty());
    EXPECT_TRUE(fs::is_empty(dir));
}

TEST_F(UiDialogTest, ExitWithoutProfileAsksAndNoWritesNothing)
{
    dialog->ehote->setText("h");
    answer = QMessageBox::No;
    dialog->saveOnExit();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0], QStringLiteral(" Oh Oh Oh|Enregistrer la configuration ?"));
    EXPECT_TRUE(state.profilePath.empty());
    EXPECT_TRUE(fs::is_empty(dir));
}

TEST_F(UiDialogTest, ProfileOnTheCommandLineIsWrittenBackWithoutQuestion)
{
    std::string path = (dir / "p.zep").string();
    {
        std::ofstream(path) << "[hote]\nadresse=as400\nport=23\necran=ecr01\nuser=bob\nbkeepa=O\ntkeepa=05\n";
    }
    delete dialog;
    dialog = new zep::ui::Tfzep1(state, QString::fromStdString(path));
    EXPECT_TRUE(dialog->bcharge->isHidden());
    EXPECT_EQ(dialog->ehote->text(), QStringLiteral("as400"));
    EXPECT_EQ(dialog->eecran->text(), QStringLiteral("ECR01"));
    EXPECT_EQ(dialog->euser->text(), QStringLiteral("BOB"));
    EXPECT_TRUE(dialog->ckeepa->isChecked());
    EXPECT_EQ(dialog->ekeepa->text(), QStringLiteral("05"));
    dialog->eport->setText("8470");
    dialog->saveOnExit();
    EXPECT_TRUE(messages.empty());
    zep::IniFile ini(path);
    EXPECT_EQ(ini.read("hote", "port"), "8470");
    EXPECT_EQ(ini.read("hote", "ecran"), "ECR01");
    EXPECT_FALSE(ini.has("window", "width")); // no session since the start
    EXPECT_FALSE(fs::exists(dir / "p.atr"));
}

TEST_F(UiDialogTest, ShortcutPromptAnswers)
{
    auto* prompt = dialog->shortcutPrompt();
    struct Case {
        bool allUsers;
        const char* button;
        int result;
    } cases[] = {{true, "boui", 3}, {false, "boui", 2}, {true, "bnon", 1}};
    for (const Case& c : cases) {
        prompt->allUsers()->setChecked(c.allUsers);
        QTimer::singleShot(0, prompt, [prompt, &c] { prompt->findChild<QPushButton*>(c.button)->click(); });
        EXPECT_EQ(prompt->ask(), c.result) << c.button << c.allUsers;
    }
}

} // namespace

namespace {

TEST_F(UiDialogTest, HostTextsWithMarkupAreShownAsText)
{
    // A host text that Qt would take for rich text: a heading and a picture to load.
    std::string markup = "<h1 style=\"font-size:400px\">Mot de passe expir\xE9</h1><img src=\"http://10.0.0.9/x.png\">";
    zep::ui::setMessageHook({});
    struct Case {
        const char* what;
        std::function<void()> show;
    } cases[] = {
        {"error of the login", [&] { static_cast<hostlink::TerminalLoginUi&>(*dialog).showError(markup); }},
        {"question", [&] { zep::ui::ask(dialog, QStringLiteral(" Oh Oh Oh"), QString::fromLatin1(markup.c_str())); }},
    };
    for (const Case& c : cases) {
        QMessageBox* seen = nullptr;
        QString shownText;
        int height = 0;
        Qt::TextFormat format = Qt::AutoText;
        QTimer::singleShot(0, [&] {
            seen = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!seen)
                return;
            format = seen->textFormat();
            shownText = seen->text();
            height = seen->sizeHint().height();
            if (std::getenv("ZEP_SHOT"))
                seen->grab().save(QStringLiteral("/tmp/zep-plain-box.png"));
            seen->done(QMessageBox::No);
        });
        c.show();
        ASSERT_NE(seen, nullptr) << c.what;
        EXPECT_EQ(format, Qt::PlainText) << c.what;
        EXPECT_EQ(shownText, QString::fromLatin1(markup.c_str())) << c.what;
        EXPECT_LT(height, 300) << c.what << ": the heading did not grow the box";
    }
}

TEST_F(UiDialogTest, UpdateWindowShowsEachDownload)
{
    hostlink::TerminalLoginUi& ui = *dialog;
    zep::ui::Tfmaj* fmaj = dialog->updateWindow();
    ui.showUpdateWindow(true);
    EXPECT_TRUE(fmaj->isVisible());
    EXPECT_EQ(fmaj->windowTitle(), QString::fromUtf8("Contrôle de Version"));
    EXPECT_FALSE(fmaj->pb->isVisible());

    ui.showDownload(true, "T\xE9l\xE9" "chargement /opt/zep/zep", 3000000000u); // beyond an int
    EXPECT_TRUE(fmaj->pb->isVisible());
    EXPECT_EQ(fmaj->Label1->text(), QString::fromUtf8("Téléchargement /opt/zep/zep"));
    ui.setProgress(1500000000u);
    EXPECT_NEAR(fmaj->pb->value() * 2, fmaj->pb->maximum(), 2);
    ui.setProgress(3000000000u);
    EXPECT_EQ(fmaj->pb->value(), fmaj->pb->maximum());

    ui.showDownload(false, {}, 0);
    EXPECT_FALSE(fmaj->pb->isVisible());
    EXPECT_FALSE(fmaj->Label1->isVisible());
    ui.showUpdateWindow(false);
    EXPECT_FALSE(fmaj->isVisible());
}

} // namespace
