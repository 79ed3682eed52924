// A dialog's run through the real libzeplink.so against the demo host.

#include "ui_fixture.h"

#include "demohost/server.h"
#include "zepxfer/ui/Ufdbd.h"
#include "zepxfer/ui/Ufubd.h"

#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>

using namespace zepxfer;
using xfertest::XferDialogs;
namespace fs = std::filesystem;

TEST_F(XferDialogs, RunsAgainstTheDemoHostAndShowsTheServersOutcome)
{
    ASSERT_TRUE(demohost::addUser(path("host"), "DEMO", "s3cret"));
    demohost::Options o;
    o.dataFolder = path("host");
    demohost::Server server(o);
    ASSERT_TRUE(server.start());
    for (const char* f : {"zexcel1.sh", "zexcel2.sh"})
        fs::copy_file(fs::path(ZEP_BIN_DIR) / f, dir_ / f);
    state.libraryPath = (fs::path(ZEP_BIN_DIR) / "libzeplink.so").string();
    state.hooks.run = runTransfer;

    auto connect = [&](TransferForm& f, const char* password) {
        f.ehote->setText("127.0.0.1");
        f.eport->setText(QString::number(server.port()));
        f.euser->setText("DEMO");
        f.emop->setText(password);
    };
    Tfdbd f(state);
    connect(f, "s3cret");
    f.reqsql->setPlainText("SELECT ID FROM customers WHERE ID = 7");
    f.csv->setChecked(true);
    f.ficout->setText(QString::fromStdString(path("sept.csv")));
    f.bok->click();
    xfertest::Message m = last();
    EXPECT_EQ(m.caption, QStringLiteral(" Exécution"));
    EXPECT_TRUE(m.text.startsWith(QStringLiteral("Extraction terminée"))) << m.text.toStdString();
    EXPECT_EQ(read(path("sept.csv")), "\"7\"\r\n");

    connect(f, "faux");
    f.bok->click();
    m = last();
    EXPECT_EQ(m.caption, QStringLiteral(" Exécution"));
    EXPECT_FALSE(m.text.isEmpty()) << "the login refusal is shown";
    EXPECT_FALSE(m.text.startsWith(QStringLiteral("Extraction")));

    // The table upload tells a missing input file itself.
    Tfubd u(state);
    connect(u, "s3cret");
    u.ficout->setText(QString::fromStdString(path("absent.txt")));
    u.tabh->setChecked(true);
    u.bib->setText("DEMO");
    u.fichier->setText("F");
    u.ajouter->setChecked(true);
    u.bok->click();
    EXPECT_EQ(last().text, QString::fromStdString("Fichier " + path("absent.txt") + " introuvable"));
    server.stop();
}
