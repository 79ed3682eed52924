// End to end against the demo host on 127.0.0.1: the real terminal login, the
// menu, the sign-on after "Fin de session" and the customer entry form.

#include "demohostfixture.h"

#include "zep/ui/Ufpostit.h"
#include "zep/core/channel/commandchannel.h"
#include "hostlink/testing/testcerts.h"

#include <QAction>
#include <QDate>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QScreen>
#include <QTextBlock>
#include <QTextEdit>

#include <fstream>

using namespace zeptest;
namespace fs = std::filesystem;

namespace {

class UiDemoHostTest : public DemoHostFixture {
protected:
    // Option 1 (the list), then F3 back: the menu's notes are collected, then sent again.
    void leaveAndComeBack()
    {
        auto* view = form->view();
        QTest::keyClick(view, Qt::Key_1);
        QTest::keyClick(view, Qt::Key_Return);
        ASSERT_TRUE(nextScreen());
        ASSERT_NE(row(1).find("Liste des clients"), std::string::npos);
        ASSERT_TRUE(waitFor([&] { return form->postits().count() == 0; })) << "collected when the screen changes";
        QTest::keyClick(view, Qt::Key_F3);
        ASSERT_TRUE(nextScreen());
        ASSERT_NE(row(1).find("Menu principal"), std::string::npos);
    }
    // A new note with a name, a date and "Appeler " + bold "Dupont", centred.
    zep::ui::Tfpostit* writeNote(const QString& name, const QString& date)
    {
        form->action("Crerunpostit1")->trigger();
        auto& table = form->postits();
        zep::ui::Tfpostit* note = table.note(table.count() - 1);
        QTest::keyClicks(note->jdate, name);
        note->jvdate->setText(date);
        QTextCursor c(note->re->document());
        c.insertText(QStringLiteral("Appeler "));
        QTextCharFormat bold;
        bold.setFontWeight(QFont::Bold);
        c.insertText(QStringLiteral("Dupont"), bold);
        note->re->selectAll();
        note->Centr1Click();
        return note;
    }
    // The demo host again, behind TLS with this certificate, tracing into trace.txt.
    void serveTls(const tlstest::Pem& cert)
    {
        const auto files = tlstest::write(cert, dir.string(), "host");
        server->stop();
        options.tlsCertificate = files.certificate;
        options.tlsKey = files.key;
        options.tracePath = (dir / "trace.txt").string();
        server = std::make_unique<demohost::Server>(options);
        std::string error;
        ASSERT_TRUE(server->start(&error)) << error;
    }
    static uint32_t keyColour(const zep::ui::Tfpostit* note)
    {
        return zep::ui::toBgr(note->jdate->palette().color(QPalette::Base));
    }
};

TEST_F(UiDemoHostTest, SignOnMenuAndEntryForm)
{
    logOn();
    EXPECT_TRUE(form->isVisible());
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_TRUE(form->windowTitle().contains(QStringLiteral(" Connecté à 127.0.0.1 (127.0.0.1) port ")));
    EXPECT_TRUE(form->windowTitle().endsWith(QStringLiteral(" Brouillé (non chiffré)   DSP01")));
    // The connection dialog's password was enough: the menu comes at once.
    EXPECT_NE(row(1).find("Menu principal"), std::string::npos);
    EXPECT_NE(row(18).find("Bienvenue, OPERATEUR."), std::string::npos) << row(18);

    // "Fin de session" brings the sign-on screen.
    auto* view = form->view();
    signOff();

    // Sign-on: the user field is monocase, the password keeps its case.
    QTest::keyClicks(view, "operateur");
    QTest::keyClick(view, Qt::Key_Tab);
    QTest::keyClicks(view, kPassword);
    QTest::keyClick(view, Qt::Key_Return);
    ASSERT_TRUE(nextScreen());
    Bytes expected = cat({{8, 64, 0xF1, 0x11, 7, 53}, ebcdic("OPERATEUR "), {0x11, 8, 53}, ebcdic(kPassword),
                          Bytes(9, 0x40)});
    EXPECT_EQ(lastRecord(), expected);
    EXPECT_NE(row(1).find("Menu principal"), std::string::npos);

    // Option 2: the entry form.
    QTest::keyClick(view, Qt::Key_2);
    QTest::keyClick(view, Qt::Key_Return);
    ASSERT_TRUE(nextScreen());
    EXPECT_NE(row(1).find(std::string("Cr\xE9" "er un client")), std::string::npos);
    ASSERT_EQ(form->terminal().screen.state.cursorRow, 4);
    ASSERT_EQ(form->terminal().screen.state.cursorCol, 24);

    // The number field takes digits only; Field Exit right-adjusts it with zeros.
    QTest::keyClick(view, Qt::Key_A, Qt::ShiftModifier);
    EXPECT_EQ(form->terminal().screen.state.cursorCol, 24);
    QTest::keyClicks(view, "42");
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Control, Qt::ControlModifier, 105, 0xffe4, 0);
    QApplication::sendEvent(view, &press);
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_Control, Qt::NoModifier, 105, 0xffe4, 0);
    QApplication::sendEvent(view, &release);
    EXPECT_EQ(row(4).substr(23, 5), "00042");
    EXPECT_EQ(form->terminal().screen.state.cursorRow, 6);
    QTest::keyClicks(view, "Dupont et fils");
    QTest::keyClick(view, Qt::Key_Tab);
    QTest::keyClicks(view, "Lyon");

    // ZEP_SCREENSHOTS=<folder> saves what the README shows: zep.png, then zep-erreur.png.
    auto screenshot = [&](const char* name) {
        if (const char* folder = std::getenv("ZEP_SCREENSHOTS")) {
            form->resize(888, 625);
            QCoreApplication::processEvents();
            form->grab().save(QString::fromLocal8Bit(folder) + "/" + name);
        }
    };
    screenshot("zep.png");

    // Enter without a category: the host shows error 0002; Help asks for its second level.
    QTest::keyClick(view, Qt::Key_Return);
    ASSERT_TRUE(nextScreen());
    EXPECT_TRUE(form->terminal().session.errorState);
    EXPECT_NE(row(24).find("Zone obligatoire"), std::string::npos) << row(24);
    screenshot("zep-erreur.png");
    QTest::keyClick(view, Qt::Key_F1, Qt::AltModifier);
    ASSERT_TRUE(nextScreen());
    Bytes help = lastRecord();
    ASSERT_EQ(help.size(), 5u);
    EXPECT_EQ(Bytes(help.begin() + 2, help.end()), (Bytes{0x03, 0x00, 0x02}));
    EXPECT_NE(row(24).find("sont obligatoires"), std::string::npos) << row(24);
}

TEST_F(UiDemoHostTest, WrongPasswordIsRefusedOnTheSignOnScreen)
{
    logOn();
    signOff();
    auto* view = form->view();
    QTest::keyClicks(view, "operateur");
    QTest::keyClick(view, Qt::Key_Tab);
    QTest::keyClicks(view, "mauvais");
    QTest::keyClick(view, Qt::Key_Return);
    ASSERT_TRUE(nextScreen());
    EXPECT_TRUE(form->terminal().session.errorState);
    EXPECT_NE(row(24).find("mot de passe incorrect"), std::string::npos) << row(24);
}

TEST_F(UiDemoHostTest, ClosingTheSessionBringsTheDialogBack)
{
    logOn();
    form->close();
    ASSERT_TRUE(waitFor([&] { return form.isNull(); }));
    ASSERT_TRUE(waitFor([&] { return dialog->isVisible(); }));
    EXPECT_TRUE(dialog->emop->text().isEmpty());
    EXPECT_EQ(dialog->euser->text(), QString::fromLatin1(kUser));
    EXPECT_EQ(messages.size(), 1u); // "Fermer la connexion ?"
}


// The key texts of each demo host screen, and what a double click on one sends.
TEST_F(UiDemoHostTest, HotspotsOfEachScreenSendTheirKeys)
{
    using zep::core::Hotspot;
    logOn();
    auto* view = form->view();
    struct Page {
        const char* option; // typed on the menu to reach it
        const char* title;
        std::vector<Hotspot> spots;
        std::size_t pressed;  // the spot double-clicked
        uint8_t aid;
    };
    const Page pages[] = {
        {nullptr, "Menu principal", {{23, 3, 17, 3}}, 0, 0x33},
        {"1", "Liste des clients", {{23, 3, 9, 3}, {23, 15, 8, 6}, {23, 26, 17, 10}, {23, 46, 11, 12}}, 3, 0x3C},
        {"2", "Cr\xE9" "er un client", {{23, 3, 9, 3}, {23, 15, 11, 12}}, 0, 0x33},
        {"3", "Menu principal", {{14, 24, 11, 12}}, 0, 0x3C},
        {"4", "Clients et commandes", {{26, 3, 9, 3}, {26, 15, 11, 12}, {26, 29, 33, 25}}, 2, 0xF1},
    };
    for (const Page& p : pages) {
        if (p.option) {
            QTest::keyClicks(view, p.option);
            QTest::keyClick(view, Qt::Key_Return);
            ASSERT_TRUE(nextScreen()) << p.title;
        }
        ASSERT_NE(row(1).find(p.title), std::string::npos) << row(1);
        EXPECT_EQ(form->terminal().hotspots(), p.spots) << p.title;
        const zep::core::Cell was{form->terminal().screen.state.cursorRow, form->terminal().screen.state.cursorCol};
        const Hotspot& h = p.spots[p.pressed];
        clickCell(view, {h.row, h.col + h.length - 1}, true);
        ASSERT_TRUE(nextScreen()) << p.title;
        Bytes sent = lastRecord();
        ASSERT_GE(sent.size(), 3u);
        EXPECT_EQ(Bytes(sent.begin(), sent.begin() + 3), (Bytes{uint8_t(was.row), uint8_t(was.col), p.aid})) << p.title;
        if (p.aid == 0x33 && !p.option) {
            // F3 on the menu ends the session: the sign-on screen names no key.
            EXPECT_TRUE(form->terminal().hotspots().empty());
            QTest::keyClicks(view, "operateur");
            QTest::keyClick(view, Qt::Key_Tab);
            QTest::keyClicks(view, kPassword);
            QTest::keyClick(view, Qt::Key_Return);
            ASSERT_TRUE(nextScreen());
        }
        if (std::string(p.title) == "Clients et commandes")
            continue;
        ASSERT_NE(row(1).find("Menu principal"), std::string::npos) << p.title << ": " << row(1);
    }
}

TEST_F(UiDemoHostTest, ANoteComesBackWithItsScreen)
{
    toMenu();
    zep::ui::Tfpostit* note = writeNote(QStringLiteral("  rappel client"), QStringLiteral("99/99/99"));
    note->sb2Click();
    // The host asked for the content: the key fields are read-only and light steel blue.
    ASSERT_TRUE(waitFor([&] { return note->jdate->isReadOnly() && keyColour(note) == zep::core::kNoteHeldColour; }));
    EXPECT_EQ(note->jdate->text(), QStringLiteral("RAPPEL CLIENT"));

    leaveAndComeBack();
    auto& table = form->postits();
    ASSERT_TRUE(waitFor([&] { return table.count() == 1 && table.note(0)->isVisible(); }));
    note = table.note(0);
    EXPECT_EQ(note->jdate->text(), QStringLiteral("RAPPEL CLIENT"));
    EXPECT_EQ(note->jvdate->text(), QStringLiteral("99/99/99"));
    EXPECT_TRUE(note->jdate->isReadOnly());
    EXPECT_EQ(keyColour(note), zep::core::kNoteHeldColour);
    // Read back from the editor: the text, the bold word, the centred paragraph.
    EXPECT_EQ(note->re->toPlainText(), QStringLiteral("Appeler Dupont"));
    QTextBlock block = note->re->document()->begin();
    EXPECT_EQ(block.blockFormat().alignment() & Qt::AlignHorizontal_Mask, Qt::AlignHCenter);
    std::vector<std::pair<QString, bool>> runs;
    for (auto it = block.begin(); !it.atEnd(); ++it)
        runs.emplace_back(it.fragment().text(), it.fragment().charFormat().fontWeight() >= QFont::Bold);
    EXPECT_EQ(runs, (std::vector<std::pair<QString, bool>>{{QStringLiteral("Appeler "), false},
                                                           {QStringLiteral("Dupont"), true}}));
    if (const char* shot = std::getenv("ZEP_POSTIT_SCREENSHOT")) {
        QTest::qWait(300);
        QGuiApplication::primaryScreen()->grabWindow(0).save(QString::fromLocal8Bit(shot));
    }
}

TEST_F(UiDemoHostTest, ANoteDueTodayIsRed)
{
    QLocale::setDefault(QLocale(QLocale::French, QLocale::France));
    toMenu();
    const QString today = QDate::currentDate().toString(QStringLiteral("dd/MM/yy"));
    zep::ui::Tfpostit* note = writeNote(QStringLiteral("ECHEANCE"), today);
    note->sb2Click();
    ASSERT_TRUE(waitFor([&] { return keyColour(note) == zep::core::kNoteDueColour; }));
    leaveAndComeBack();
    auto& table = form->postits();
    ASSERT_TRUE(waitFor([&] { return table.count() == 1 && table.note(0)->isVisible(); }));
    EXPECT_EQ(table.note(0)->jvdate->text(), today);
    EXPECT_EQ(keyColour(table.note(0)), zep::core::kNoteDueColour);
    QLocale::setDefault(QLocale::system());
}

TEST_F(UiDemoHostTest, ADeletedNoteDoesNotComeBack)
{
    toMenu();
    zep::ui::Tfpostit* note = writeNote(QStringLiteral("A JETER"), QStringLiteral("99/99/99"));
    note->sb2Click();
    ASSERT_TRUE(waitFor([&] { return keyColour(note) == zep::core::kNoteHeldColour; }));
    note->sb3Click();
    EXPECT_FALSE(note->isVisible());
    EXPECT_TRUE(note->jdate->text().isEmpty());
    EXPECT_FALSE(note->jdate->isReadOnly());
    leaveAndComeBack();
    // The menu's notes would follow its screen: give them the time, then none is there.
    QTest::qWait(500);
    EXPECT_EQ(form->postits().count(), 0);
}

// Option 7 pushes a document to the PC. Without the user's leave for this host it
// is refused and the user told; the profile's commandes=O asks once, the answer
// goes to tls.ini, and the file written is handed to the desktop's opener, not run.
TEST_F(UiDemoHostTest, APushedDocumentNeedsTheUsersLeaveForTheHost)
{
    fs::create_directories(dir / "bin");
    std::ofstream(dir / "bin/xdg-open") << "#!/bin/sh\nprintf '%s\\n' \"$@\" > \"" << (dir / "ouvert.part").string()
                                        << "\" && mv \"" << (dir / "ouvert.part").string() << "\" \""
                                        << (dir / "ouvert").string() << "\"\n";
    fs::permissions(dir / "bin/xdg-open", fs::perms::owner_all);
    const QByteArray oldPath = qgetenv("PATH");
    qputenv("PATH", QByteArray((dir / "bin").c_str()) + ":" + oldPath);
    auto screenHas = [&](const std::string& text) {
        for (int r = 1; r <= 24; ++r)
            if (row(r).find(text) != std::string::npos)
                return true;
        return false;
    };
    auto option7 = [&] {
        QTest::keyClick(form->view(), Qt::Key_7);
        QTest::keyClick(form->view(), Qt::Key_Return);
        EXPECT_TRUE(waitFor([&] { return screenHas("Document Bienvenue.txt envoy") || screenHas("Envoi refus"); },
                            15000));
    };
    const QString port = QString::number(server->port());

    toMenu();
    option7();
    EXPECT_TRUE(screenHas("Envoi refus\xE9 : Fichier refus\xE9 : l'utilisateur n'autorise pas")) << row(18);
    ASSERT_TRUE(waitFor([&] { return !messages.empty(); }));
    EXPECT_TRUE(messages[0].startsWith(QStringLiteral(" Autorisation de l'hôte|L'hôte 127.0.0.1 (port ") + port
                                       + QStringLiteral(") a demandé d'exécuter une commande ou d'ouvrir un fichier "
                                                        "sur ce poste : refusé. Pour l'autoriser : commandes=O")))
        << messages[0].toStdString();
    EXPECT_FALSE(fs::exists(fs::path(form->tempFolder()) / "Bienvenue.txt"));
    form->close();
    ASSERT_TRUE(waitFor([&] { return form.isNull() && dialog->bcon->isEnabled(); }));
    messages.clear();

    // The profile asks; the user says yes (the message hook answers yes).
    state.profile.commandes = true;
    logOn();
    option7();
    EXPECT_TRUE(screenHas("Document Bienvenue.txt envoy")) << row(18);
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_TRUE(messages[0].startsWith(QStringLiteral(" Autorisation de l'hôte|L'hôte 127.0.0.1 (port ") + port
                                       + QStringLiteral(") demande à exécuter des commandes sur ce poste.\n\nLa "
                                                        "liaison n'est pas chiffrée")))
        << messages[0].toStdString();
    std::ifstream settings(dir / "config/zep/tls.ini");
    EXPECT_EQ(std::string((std::istreambuf_iterator<char>(settings)), {}),
              "[127.0.0.1:" + port.toStdString() + "]\ncommandes=O\n");
    const fs::path pushed = fs::path(form->tempFolder()) / "Bienvenue.txt";
    ASSERT_TRUE(waitFor([&] { return fs::exists(dir / "ouvert"); }, 15000));
    std::ifstream opened(dir / "ouvert");
    EXPECT_EQ(std::string((std::istreambuf_iterator<char>(opened)), {}), pushed.string() + "\n");
    EXPECT_EQ(fs::status(pushed).permissions() & fs::perms::all, fs::perms::owner_read | fs::perms::owner_write);
    EXPECT_EQ(pushed.parent_path().parent_path(), dir / "cache/zep") << "the session folder is the user's own";
    const fs::path session = pushed.parent_path();
    form->close();
    ASSERT_TRUE(waitFor([&] { return form.isNull(); }));
    EXPECT_FALSE(fs::exists(session)) << "removed with the session";
    qputenv("PATH", oldPath);
}

// The same host behind TLS, its self-signed certificate pinned in the profile.
TEST_F(UiDemoHostTest, TlsSessionWithThePinnedCertificateOnly)
{
    const auto cert = tlstest::selfSigned({"127.0.0.1"});
    serveTls(cert);

    // Another certificate's fingerprint: refused before the password leaves.
    state.profile.tls = {std::string("O"), std::string(64, 'A')};
    connectClick();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_TRUE(messages[0].startsWith(QStringLiteral(" Oh Oh Oh|Connexion TLS à 127.0.0.1 sur le port ")));
    EXPECT_TRUE(messages[0].contains(QStringLiteral("l'empreinte du certificat de l'hôte n'est pas celle attendue")))
        << messages[0].toStdString();
    EXPECT_FALSE(dialog->sessionWindow());
    EXPECT_TRUE(dialog->bcon->isEnabled());
    messages.clear();

    state.profile.tls = {std::string("O"), hostlink::fingerprintText(tlstest::fingerprintOf(cert.certificate))};
    logOn();
    EXPECT_TRUE(form->windowTitle().endsWith(QStringLiteral(" Chiffré (TLS)   DSP01")))
        << form->windowTitle().toStdString();
    EXPECT_NE(row(1).find("Menu principal"), std::string::npos);
    signOff();

    std::ifstream trace(dir / "trace.txt");
    std::string line, first;
    while (std::getline(trace, line))
        if (line.find(" #1 ") != std::string::npos)
            first += line + "\n";
    EXPECT_NE(first.find("TLS refusé"), std::string::npos) << first;
    EXPECT_EQ(first.find("octets"), std::string::npos) << "no frame either way: " << first;
}

// A profile is a file people hand over: tls=N in it does not turn off the TLS
// the user's tls.ini asks for this host. Refused before any connection.
TEST_F(UiDemoHostTest, AProfileCannotTurnOffTheTlsOfTlsIni)
{
    const auto cert = tlstest::selfSigned({"127.0.0.1"});
    serveTls(cert);
    fs::create_directories(dir / "config/zep");
    std::ofstream(dir / "config/zep/tls.ini")
        << "[127.0.0.1:" << server->port() << "]\ntls=O\nempreinte="
        << hostlink::fingerprintText(tlstest::fingerprintOf(cert.certificate)) << "\n";

    state.profile.tls = {std::string("N"), std::nullopt};
    connectClick();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0], QStringLiteral(" Oh Oh Oh|Réglage TLS refusé pour 127.0.0.1 : le fichier demande tls=N, "
                                          "mais tls.ini exige TLS pour cet hôte"));
    EXPECT_FALSE(dialog->sessionWindow());
    std::ifstream trace(dir / "trace.txt");
    const std::string traced((std::istreambuf_iterator<char>(trace)), {});
    EXPECT_EQ(traced.find("connexion"), std::string::npos) << "the host saw no connection: " << traced;
    messages.clear();

    state.profile.tls = {};
    logOn();
    EXPECT_TRUE(form->windowTitle().endsWith(QStringLiteral(" Chiffré (TLS)   DSP01")))
        << form->windowTitle().toStdString();
}

} // namespace
