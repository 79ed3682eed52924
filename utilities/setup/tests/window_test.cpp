// The window and the start-up without a server: fields, focus and Tab order, texts,
// start-up failures, and the temporary folder's life.

#include "fixture.h"

using namespace setuptest;

namespace {

class SetupWindow : public SetupFixture {};

TEST_F(SetupWindow, FocusStartsInTheHostAndTabFollowsTheFields)
{
    struct Case {
        const char* name;
        std::string script;
        std::vector<const char*> order;
    };
    const Case cases[] = {
        {"without SST", "Titre\r\nZEP\r\n", {"hote", "port", "bib", "user", "pwd", "go", "hote"}},
        {"with SST", "strsst\r\nTitre\r\nZEP\r\n", {"hote", "port", "bib", "user", "pwd", "usersst", "pwdsst", "go", "hote"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(open(zipArchive("tab.zip", {{"monscript.txt", c.script}})));
        window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
        EXPECT_EQ(window->usersst->isVisible(), std::string(c.name) == "with SST");
        for (std::size_t i = 0; i < c.order.size(); ++i) {
            ASSERT_TRUE(QApplication::focusWidget()) << i;
            EXPECT_EQ(QApplication::focusWidget()->objectName().toStdString(), c.order[i]) << "step " << i;
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        }
        fs::remove(dir_ / "tab.zip");
    }
}

TEST_F(SetupWindow, EmbeddedArchiveFillsTheWindow)
{
    ASSERT_TRUE(open());
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Installation du serveur Zep sur AS400"));
    EXPECT_EQ(window->size(), QSize(523, 373));
    EXPECT_EQ(window->port->text(), QStringLiteral("21"));
    EXPECT_EQ(window->bib->text(), QStringLiteral("ZEP"));
    EXPECT_FALSE(window->usersst->isVisible());
    EXPECT_FALSE(window->pwdsst->isVisible());
    EXPECT_EQ(window->pwd->echoMode(), QLineEdit::Password);
    // This build carries the stand-in save file, and says so.
    EXPECT_EQ(window->sb->currentMessage(),
              QStringLiteral("Attention : ce programme ne contient pas le paquet serveur"));
    // The library is typed in upper case, ten characters at most.
    window->bib->clear();
    QTest::keyClicks(window->bib, "zeplib_trop_long");
    EXPECT_EQ(window->bib->text(), QStringLiteral("ZEPLIB_TRO"));
    ASSERT_EQ(leftovers().size(), 1u);
    // Closing the window removes the folder.
    window->close();
    EXPECT_TRUE(leftovers().empty());
}

TEST_F(SetupWindow, EmptyLibraryOrPortIsRefusedBeforeConnecting)
{
    struct Case {
        const char* name;
        QString library, port;
        QString message;
        const char* focus;
    };
    const Case cases[] = {
        {"blank library", QStringLiteral("   "), QStringLiteral("21"), QStringLiteral("Zone obligatoire"), "bib"},
        {"empty port", QStringLiteral("ZEP"), QString(), QStringLiteral("Port invalide : un nombre entre 1 et 65535"), "port"},
        {"port zero", QStringLiteral("ZEP"), QStringLiteral("0"), QStringLiteral("Port invalide : un nombre entre 1 et 65535"), "port"},
    };
    ASSERT_TRUE(open(zipArchive("s.zip", {{"monscript.txt", "Titre\nZEP\n"}})));
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        messages.clear();
        window->hote->setFocus();
        window->bib->setText(c.library);
        window->port->setText(c.port);
        window->goClick();
        ASSERT_EQ(messages.size(), 1u);
        EXPECT_EQ(messages[0].caption, QStringLiteral("Titre"));
        EXPECT_EQ(messages[0].text, c.message);
        EXPECT_EQ(QApplication::focusWidget()->objectName().toStdString(), c.focus);
        EXPECT_TRUE(window->go->isEnabled());
        EXPECT_EQ(window->sb->currentMessage(), QString());
    }
}

TEST_F(SetupWindow, StartUpFailuresShowTheirMessageAndLeaveNothing)
{
    struct Case {
        const char* name;
        std::function<QString()> archive;
        QString textStart;
    };
    const Case cases[] = {
        {"missing file", [&] { return QString::fromStdString((dir_ / "absent.zip").string()); },
         QStringLiteral("Problème ouverture ") + QString::fromStdString((dir_ / "absent.zip").string())},
        {"not a ZIP", [&] {
             std::ofstream(dir_ / "faux.zip") << "pas une archive";
             return QString::fromStdString((dir_ / "faux.zip").string());
         },
         QStringLiteral("Problème ouverture ") + QString::fromStdString((dir_ / "tmp").string()) + QStringLiteral("/zepsetup-")},
        {"item leaving the folder", [&] { return zipArchive("evil.zip", {{"../evil", "x"}}); },
         QStringLiteral("Problème UnzipItem ../evil")},
        {"no script", [&] { return zipArchive("vide.zip", {{"ZEP_INSTAL.SVF", "x"}}); },
         QStringLiteral("Impossible de lire le script ")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        messages.clear();
        EXPECT_FALSE(open(c.archive()));
        ASSERT_EQ(messages.size(), 1u);
        EXPECT_EQ(messages[0].caption, QStringLiteral("setup"));
        EXPECT_TRUE(messages[0].text.startsWith(c.textStart)) << messages[0].text.toStdString();
        EXPECT_TRUE(leftovers().empty());
    }
    EXPECT_FALSE(fs::exists(dir_ / "evil"));
}

} // namespace
