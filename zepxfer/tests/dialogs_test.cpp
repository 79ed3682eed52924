#include "ui_fixture.h"

#include "zepxfer/batch.h"
#include "zepxfer/ui/Ufchoix1.h"
#include "zepxfer/ui/Ufchoixd.h"
#include "zepxfer/ui/Ufdbd.h"
#include "zepxfer/ui/Ufdifs.h"
#include "zepxfer/ui/Ufdsavf.h"
#include "zepxfer/ui/Ufubd.h"
#include "zepxfer/ui/Ufuifs.h"
#include "zepxfer/ui/Ufusavf.h"
#include "zepxfer/ui/interactive.h"

#include <QApplication>
#include <QCheckBox>
#include <QMessageBox>
#include <QGroupBox>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>

#include <future>

using namespace zepxfer;
using xfertest::Message;
using xfertest::XferDialogs;
namespace fs = std::filesystem;

namespace {

const QString kCheck = QStringLiteral(" Oh Oh Oh");
const QString kError = QStringLiteral(" Erreur");

// A database download with every field valid.
void validDbd(Tfdbd& f)
{
    f.reqsql->setPlainText(QStringLiteral("select * from clients"));
    f.tabh->setChecked(true);
    f.ficout->setText(QStringLiteral("/tmp/clients.txt"));
}

} // namespace

TEST_F(XferDialogs, DatabaseDownloadChecksInOrderWithFocus)
{
    struct Case {
        const char* what;
        std::function<void(Tfdbd&)> spoil;
        QString message;
        std::function<QWidget*(Tfdbd&)> focus;
    };
    const Case cases[] = {
        {"host", [](Tfdbd& f) { f.ehote->setText("   "); }, "Hôte invalide", [](Tfdbd& f) { return f.ehote; }},
        {"port", [](Tfdbd& f) { f.eport->clear(); }, "Port invalide", [](Tfdbd& f) { return f.eport; }},
        {"user", [](Tfdbd& f) { f.euser->clear(); }, "Utilisateur invalide", [](Tfdbd& f) { return f.euser; }},
        {"password", [](Tfdbd& f) { f.emop->setText(" "); }, "Mot de passe obligatoire",
         [](Tfdbd& f) { return f.emop; }},
        {"sql default", [](Tfdbd& f) { f.reqsql->setPlainText("  SELECT * from  "); }, "Requête SQL invalide",
         [](Tfdbd& f) { return f.reqsql; }},
        {"sql empty", [](Tfdbd& f) { f.reqsql->clear(); }, "Requête SQL invalide", [](Tfdbd& f) { return f.reqsql; }},
        {"type", [](Tfdbd& f) { f.tabh->setAutoExclusive(false); f.tabh->setChecked(false); },
         "Type de sortie invalide", [](Tfdbd& f) -> QWidget* { return f.csv; }},
        {"output", [](Tfdbd& f) { f.ficout->setText(" "); }, "Fichier de sortie invalide",
         [](Tfdbd& f) { return f.ficout; }},
    };
    for (const Case& c : cases) {
        Tfdbd f(state);
        showActive(&f);
        fillConnection(f);
        validDbd(f);
        c.spoil(f);
        for (QPushButton* b : {f.bok, f.benreg}) {
            f.ehote->setFocus();
            if (c.focus(f) == f.ehote)
                f.ficout->setFocus();
            b->click();
            Message m = last();
            EXPECT_EQ(m.caption, kCheck) << c.what;
            EXPECT_EQ(m.text, c.message) << c.what;
            EXPECT_EQ(QApplication::focusWidget(), c.focus(f)) << c.what;
        }
        EXPECT_TRUE(runs.empty()) << c.what;
    }
}

TEST_F(XferDialogs, DatabaseDownloadRunsWithTrimmedFieldsAndShowsTheOutcome)
{
    Tfdbd f(state);
    showActive(&f);
    EXPECT_EQ(f.reqsql->toPlainText(), "select * from ") << "the default on activation";
    fillConnection(f);
    f.reqsql->setPlainText("  select * from t  ");
    f.excel->setChecked(true);
    f.ficout->setText("/tmp/out.xls");
    f.zipper->setChecked(true);
    f.bok->click();
    ASSERT_EQ(runs.size(), 1u);
    const TransferRecord& r = runs[0].record;
    EXPECT_EQ(runs[0].kind, Kind::SqlDownload);
    EXPECT_EQ(r.host, "as400");
    EXPECT_EQ(f.ehote->text(), "as400") << "the trimmed text is put back";
    EXPECT_EQ(r.password, "secret");
    EXPECT_EQ(r.hostObject, "select * from t");
    EXPECT_EQ(r.typeLetter, '5');
    EXPECT_EQ(r.firstLetter, 'O');
    EXPECT_EQ(r.secondLetter, 'N');
    EXPECT_EQ(r.pcFile, "/tmp/out.xls");
    Message m = last();
    EXPECT_EQ(m.caption, QStringLiteral(" Exécution"));
    EXPECT_EQ(m.text, "Transfert OK");
    EXPECT_FALSE(f.isMinimized()) << "restored after the run";
}

TEST_F(XferDialogs, TheHostsOutcomeIsShownAsText)
{
    // The closing message is the host's text: markup in it stays text.
    const std::string markup = "<h1>Fin</h1><img src=\"http://10.0.0.9/x.png\">";
    state.hooks.message = defaultUiHooks().message;
    state.hooks.run = [&](Kind, const Context&, const TransferRecord&, ResultArea& result) {
        std::copy(markup.begin(), markup.end(), result.begin());
        return 0;
    };
    Tfdbd f(state);
    f.show();
    fillConnection(f);
    validDbd(f);
    Qt::TextFormat format = Qt::AutoText;
    QString shown;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            format = box->textFormat();
            shown = box->text();
            box->done(QMessageBox::Ok);
        }
    });
    poll.start(20);
    f.bok->click();
    EXPECT_EQ(format, Qt::PlainText);
    EXPECT_EQ(shown, QString::fromStdString(markup));
}

TEST_F(XferDialogs, PortTakesDigitsOnlyAndEnterRuns)
{
    Tfdbd f(state);
    showActive(&f);
    f.eport->clear();
    QTest::keyClicks(f.eport, "80a8-9");
    EXPECT_EQ(f.eport->text(), "8089");
    QTest::keyClicks(f.euser, "quser");
    EXPECT_EQ(f.euser->text(), "QUSER");
    // Enter in the SQL memo makes no new line: it runs "Exécuter".
    f.reqsql->setFocus();
    QTest::keyClick(f.reqsql, Qt::Key_Return);
    EXPECT_EQ(f.reqsql->toPlainText(), "select * from ");
    EXPECT_EQ(last().text, "Hôte invalide");
}

TEST_F(XferDialogs, TheWindowShowsARunningTransfer)
{
    Tfdbd f(state);
    showActive(&f);
    fillConnection(f);
    validDbd(f);
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    bool busyShown = false, buttonsOff = false, minimised = false;
    state.hooks.run = [&](Kind, const Context&, const TransferRecord&, ResultArea& result) {
        released.wait();
        result[0] = 'K';
        return 0;
    };
    QTimer::singleShot(50, [&] {
        busyShown = f.busy->isVisibleTo(&f);
        minimised = f.isMinimized();
        buttonsOff = !f.bok->isEnabled() && !f.benreg->isEnabled() && !f.bcharge->isEnabled();
        f.reject();   // closing is refused while the transfer runs
        release.set_value();
    });
    f.bok->click();
    EXPECT_TRUE(busyShown);
    EXPECT_TRUE(buttonsOff);
    EXPECT_TRUE(minimised) << "the application is minimised while the transfer runs";
    EXPECT_FALSE(f.isMinimized());
    EXPECT_TRUE(f.isVisible());
    EXPECT_FALSE(f.busy->isVisibleTo(&f));
    EXPECT_TRUE(f.bok->isEnabled());
    EXPECT_EQ(last().text, "K");
}

TEST_F(XferDialogs, SaveWritesTheKindsExtensionAndKeepsOtherKeys)
{
    // Another kind's configuration already there: its keys stay.
    write("job.dlc", "[hote]\nadresse=old\n[transfert]\nquoi=30\nbib=\"QGPL\"\nsavf=\"S1\"\n");
    struct Case { QString chosen; std::string file; };
    const Case cases[] = {
        {QString::fromStdString(path("job.txt")), path("job.dlc")},
        {QString::fromStdString(path("other")), path("other.dlc")},
        {QString::fromStdString(path("up.ulc")), path("up.dlc")},
    };
    for (const Case& c : cases) {
        Tfdbd f(state);
        fillConnection(f);
        validDbd(f);
        f.reqsql->setPlainText("select \"A\" from t");
        choices.push_back(c.chosen);
        f.benreg->click();
        EXPECT_TRUE(messages.empty()) << (messages.empty() ? QString() : messages[0].text).toStdString();
        EXPECT_EQ(filters.back(), "Fichiers configuration ZEPXFER (*.dlc)|*.DLC");
        EXPECT_EQ(state.currentConfig, c.file);
        ASSERT_TRUE(fs::exists(c.file)) << c.file;
        zep::IniDocument doc(read(c.file));
        EXPECT_EQ(doc.value("transfert", "quoi"), "10");
        EXPECT_EQ(doc.value("hote", "adresse"), "as400");
        EXPECT_EQ(doc.value("hote", "user"), "QUSER");
        EXPECT_FALSE(doc.value("hote", "mop").empty());
        EXPECT_EQ(doc.value("transfert", "typout"), "3");
        EXPECT_EQ(unquoteValue(doc.value("transfert", "reqsql")), "select \"A\" from t");
    }
    zep::IniDocument kept(read(path("job.dlc")));
    EXPECT_EQ(kept.value("transfert", "bib"), "QGPL");
    EXPECT_EQ(kept.value("transfert", "savf"), "S1");
    // The next save proposes the current configuration.
    Tfdbd f(state);
    fillConnection(f);
    validDbd(f);
    f.benreg->click();
    EXPECT_EQ(proposals.back().toStdString(), path("up.dlc"));
}

TEST_F(XferDialogs, ADialogPasswordIsReadBackByTheBatchMode)
{
    Tfuifs f(state);
    fillConnection(f);
    f.emop->setText("p\"w é ");
    f.ficout->setText(QString::fromStdString(write("in.txt", "x")));
    f.ficifs->setText("dir/x.txt");
    choices.push_back(QString::fromStdString(path("up")));
    f.benreg->click();
    EXPECT_EQ(filters.back(), "Fichiers configuration ZEPXFER (*.ulc)|*.ULC");
    BatchJob job = prepareBatch(path("up.ulc"));
    ASSERT_EQ(job.exitCode, 0) << job.error;
    EXPECT_EQ(job.record.password, "p\"w \xE9") << "trimmed like the field";
    EXPECT_EQ(job.record.hostObject, "/dir/x.txt") << "saving puts the / in front";
    EXPECT_EQ(f.ficifs->text(), "/dir/x.txt");
}

TEST_F(XferDialogs, LoadRefusesOtherKindsAndFillsAllButThePassword)
{
    write("ifs.dlc", "[transfert]\nquoi=20\n");
    write("up.ulc", "[transfert]\nquoi=10\n");
    write("none.dlc", "[hote]\nadresse=x\n");
    write("nan.dlc", "[transfert]\nquoi=dix\n");
    write("db.dlc", "[hote]\nadresse=h1\nport=1234\nuser=U1\nmop=00\ntls=O\nempreinte=AB:CD\n[transfert]\nquoi=10\n"
                    "reqsql=\"select \"\"X\"\" from t\"\ntypout=4\nnficout=\"/tmp/a b.txt\"\nzipper=o\nentete=O\n");
    const std::string wrong = "\r\nn'est pas une configuration DownLoad Base de Données.";
    struct Case { std::string file; QString text; };
    const Case cases[] = {
        {path("ifs.dlc"), QString::fromStdString("Le fichier\r\n" + path("ifs.dlc") + wrong)},
        {path("up.ulc"), QString::fromStdString("Le fichier\r\n" + path("up.ulc") + wrong)},
        {path("none.dlc"), QString::fromStdString("Le fichier\r\n" + path("none.dlc")
                                                  + "\r\nne peut être traité par cette application.")},
        {path("nan.dlc"), QStringLiteral("'dix' n'est pas une valeur entière correcte")},
    };
    Tfdbd f(state);
    f.emop->setText("typed");
    for (const Case& c : cases) {
        choices.push_back(QString::fromStdString(c.file));
        f.bcharge->click();
        Message m = last();
        EXPECT_EQ(m.caption, kError) << c.file;
        EXPECT_EQ(m.text, c.text) << c.file;
        EXPECT_EQ(f.ehote->text(), "") << "nothing filled";
    }
    choices.push_back(QString::fromStdString(path("db.dlc")));
    f.bcharge->click();
    EXPECT_TRUE(messages.empty());
    EXPECT_EQ(f.ehote->text(), "h1");
    EXPECT_EQ(f.eport->text(), "1234");
    EXPECT_EQ(f.euser->text(), "U1");
    EXPECT_EQ(f.emop->text(), "typed") << "the password is not read";
    EXPECT_EQ(f.reqsql->toPlainText(), "select \"X\" from t");
    EXPECT_TRUE(f.dosdir->isChecked());
    EXPECT_EQ(f.ficout->text(), "/tmp/a b.txt");
    EXPECT_TRUE(f.zipper->isChecked());
    EXPECT_TRUE(f.entete->isChecked());
    EXPECT_EQ(state.currentConfig, path("db.dlc"));

    // The configuration's TLS keys go with each run, and into a copy saved elsewhere.
    f.bok->click();
    ASSERT_EQ(runs.size(), 1u);
    EXPECT_EQ(runs[0].record.tls.tls, "O");
    EXPECT_EQ(runs[0].record.tls.empreinte, "AB:CD");
    choices.push_back(QString::fromStdString(path("copie.dlc")));
    f.benreg->click();
    zep::IniDocument copy(read(path("copie.dlc")));
    EXPECT_EQ(copy.value("hote", "tls"), "O");
    EXPECT_EQ(copy.value("hote", "empreinte"), "AB:CD");
}

TEST_F(XferDialogs, IfsSlashIsAddedOnDownloadRunAndUploadSaveOnly)
{
    Tfdifs d(state);
    fillConnection(d);
    d.ficifs->setText(" home/a.txt ");
    d.ficout->setText("/tmp/a.txt");
    d.entete->setChecked(true);
    d.bok->click();
    ASSERT_EQ(runs.size(), 1u);
    EXPECT_EQ(runs[0].record.hostObject, "/home/a.txt");
    EXPECT_EQ(runs[0].record.secondLetter, 'O');
    EXPECT_EQ(d.ficifs->text(), "/home/a.txt");
    // Saving checks the output file before the IFS path; running the other way round.
    d.ficifs->clear();
    d.ficout->clear();
    d.benreg->click();
    EXPECT_EQ(last().text, "Fichier de sortie invalide");
    d.bok->click();
    EXPECT_EQ(last().text, "Fichier IFS invalide");
    // A backslash cannot be typed into the IFS path.
    QTest::keyClicks(d.ficifs, "a\\b");
    EXPECT_EQ(d.ficifs->text(), "ab");

    Tfuifs u(state);
    fillConnection(u);
    u.ficout->setText(QString::fromStdString(write("in.txt", "data")));
    u.ficifs->setText("home/b.txt");
    u.bok->click();
    ASSERT_EQ(runs.size(), 2u);
    EXPECT_EQ(runs[1].record.hostObject, "home/b.txt") << "running sends it as typed";
    EXPECT_EQ(u.ficifs->text(), "home/b.txt");
    u.ficout->setText(QString::fromStdString(path("missing.txt")));
    u.bok->click();
    EXPECT_EQ(last().text, "Fichier d'entrée inexistant");
    u.ficout->clear();
    u.bok->click();
    EXPECT_EQ(last().text, "Fichier d'entrée invalide");
}

TEST_F(XferDialogs, SaveFileDialogsBuildTheHostPath)
{
    Tfdsavf d(state);
    fillConnection(d);
    d.bib->setText(" QGPL ");
    d.savf->setText(" SAV1");
    d.ficout->setText("/tmp/s.savf");
    d.bok->click();
    ASSERT_EQ(runs.size(), 1u);
    EXPECT_EQ(runs[0].record.hostObject, "/qsys.lib/QGPL.lib/SAV1.file");
    EXPECT_EQ(runs[0].record.secondLetter, 'N');

    Tfusavf u(state);
    fillConnection(u);
    u.bib->setText("L");
    u.savf->setText("S");
    u.benreg->click();
    EXPECT_EQ(last().text, "Fichier d'entrée") << "the save's own wording";
    u.bok->click();
    EXPECT_EQ(last().text, "Fichier d'entrée invalide");
    u.ficout->setText(QString::fromStdString(write("s.savf", "x")));
    u.savf->clear();
    u.bok->click();
    EXPECT_EQ(last().text, "SAVF invalide");
    u.savf->setText("S");
    choices.push_back(QString::fromStdString(path("s")));
    u.benreg->click();
    EXPECT_EQ(filters.back(), "Fichiers configuration ZEPXFER (*.ulc)|*.Ulc");
    zep::IniDocument doc(read(path("s.ulc")));
    EXPECT_EQ(doc.value("transfert", "quoi"), "30");
    EXPECT_EQ(doc.value("transfert", "bib"), "L");
}

TEST_F(XferDialogs, TableUploadDefaultsChecksAndPadding)
{
    Tfubd f(state);
    showActive(&f);
    EXPECT_EQ(f.mbr->text(), "*FIRST");
    EXPECT_FALSE(f.ajouter->isChecked() || f.remplacer->isChecked());
    fillConnection(f);
    f.ficout->setText(QString::fromStdString(write("in.txt", "a\tb\n")));
    f.bib->setText("MYLIB ");
    f.fichier->setText("CLIENTS");
    f.bib->setFocus();
    f.bok->click();
    EXPECT_EQ(last().text, "Type de fichier invalide");
    EXPECT_EQ(QApplication::focusWidget(), f.bib) << "focus stays where it was";
    f.tabh->setChecked(true);
    f.bok->click();
    EXPECT_EQ(last().text, "Option de membre invalide");
    EXPECT_EQ(QApplication::focusWidget(), f.ajouter);
    f.remplacer->setChecked(true);
    f.bok->click();
    ASSERT_EQ(runs.size(), 1u);
    const TransferRecord& r = runs[0].record;
    EXPECT_EQ(f.bib->text(), "MYLIB");
    EXPECT_EQ(r.library, "MYLIB     ");
    EXPECT_EQ(r.saveFile, "CLIENTS   ");
    EXPECT_EQ(r.hostObject, "*FIRST    ");
    EXPECT_EQ(r.secondLetter, '0');
    EXPECT_EQ(r.firstLetter, 'N');

    choices.push_back(QString::fromStdString(path("t.txt")));
    f.benreg->click();
    EXPECT_EQ(filters.back(), "Fichiers configuration ZEPXFER (*.ulc)|*.Ulc");
    zep::IniDocument doc(read(path("t.ulc")));
    EXPECT_EQ(doc.value("transfert", "typfic"), "TABH");
    EXPECT_EQ(doc.value("transfert", "bib"), "MYLIB");
    EXPECT_EQ(doc.value("transfert", "mbropt"), "REPLACE");

    // An unknown option loads as none chosen, and the next run stops on it.
    write("bad.ulc", "[transfert]\nquoi=10\nnficout=\"" + path("in.txt")
                         + "\"\ntypfic=\"EXCEL\"\nbib=\"L\"\nfichier=\"F\"\nmembre=\"M\"\nmbropt=\"MERGE\"\n");
    choices.push_back(QString::fromStdString(path("bad.ulc")));
    f.bcharge->click();
    EXPECT_TRUE(f.excel->isChecked());
    EXPECT_FALSE(f.ajouter->isChecked() || f.remplacer->isChecked());
    fillConnection(f);
    f.bok->click();
    EXPECT_EQ(last().text, "Option de membre invalide");
    write("ifs.ulc", "[transfert]\nquoi=20\n");
    choices.push_back(QString::fromStdString(path("ifs.ulc")));
    f.bcharge->click();
    EXPECT_EQ(last().text, QString::fromStdString("Le fichier\r\n" + path("ifs.ulc")
                                                  + "\r\nn'est pas une configuration UpLoad Base de données."));
}

TEST_F(XferDialogs, ChoiceDialogs)
{
    Tfchoix1 c1;
    EXPECT_EQ(c1.windowTitle(), " DownLoad / UpLoad");
    QTimer::singleShot(0, c1.upload, &QRadioButton::click);
    EXPECT_EQ(c1.exec(), 20);
    Tfchoixd cd;
    QTimer::singleShot(0, cd.savf, &QRadioButton::click);
    EXPECT_EQ(cd.exec(), 30);
    QTimer::singleShot(0, &cd, &QDialog::reject);
    EXPECT_EQ(cd.exec(), 0);
}

TEST_F(XferDialogs, CommandLineConfigurationOpensItsDialog)
{
    write("job.ulc", "[hote]\nadresse=h\n[transfert]\nquoi=30\nbib=\"B\"\nsavf=\"S\"\nnficout=\"/tmp/x\"\n");
    auto form = openConfiguration(" job.ulc ", state);
    ASSERT_TRUE(form);
    EXPECT_EQ(form->kind(), Kind::SavfUpload);
    EXPECT_EQ(form->windowTitle(), "UpLoad SAVF");
    EXPECT_EQ(form->ehote->text(), "h");
    EXPECT_EQ(state.currentConfig, path("job.ulc"));

    write("a.txt", "[transfert]\nquoi=10\n");
    write("odd.dlc", "[transfert]\nquoi=40\n");
    struct Case { std::string arg; QString text; };
    const Case cases[] = {
        {"nothere.dlc", QString::fromStdString("Fichier\r\n" + path("nothere.dlc") + "\r\nintrouvable")},
        {path("a.txt"), QString::fromStdString("Le fichier\r\n" + path("a.txt")
                                               + "\r\nne peut être traité par cette application.")},
        {"odd.dlc", QString()},
    };
    for (const Case& c : cases) {
        EXPECT_FALSE(openConfiguration(c.arg, state)) << c.arg;
        Message m = last();
        EXPECT_EQ(m.text, c.text) << c.arg;
    }
}

TEST_F(XferDialogs, ChoicesLeadToTheKindsDialog)
{
    struct Case { bool upload; int kind; Kind expected; QString title; };
    const Case cases[] = {
        {false, 10, Kind::SqlDownload, " Download"},
        {true, 20, Kind::IfsUpload, "UpLoad"},
        {true, 30, Kind::SavfUpload, "UpLoad"},
    };
    for (const Case& c : cases) {
        std::optional<Kind> opened;
        QString kindTitle;
        QTimer driver;
        // Answers whichever modal dialog is up, as a user would.
        QObject::connect(&driver, &QTimer::timeout, [&] {
            QWidget* w = QApplication::activeModalWidget();
            if (auto* d = qobject_cast<Tfchoix1*>(w)) {
                (c.upload ? d->upload : d->download)->click();
            } else if (auto* k = qobject_cast<Tfchoixd*>(w)) {
                kindTitle = k->windowTitle();
                (c.kind == 10 ? k->bd : c.kind == 20 ? k->ifs : k->savf)->click();
            } else if (auto* f = qobject_cast<TransferForm*>(w)) {
                opened = f->kind();
                f->reject();
            }
        });
        driver.start(10);
        EXPECT_EQ(runInteractive(CommandLine{Mode::Choice, ""}, state), 0);
        EXPECT_EQ(kindTitle, c.title);
        EXPECT_EQ(opened, c.expected);
    }
}

TEST_F(XferDialogs, AFailedSaveIsTold)
{
    Tfdbd f(state);
    fillConnection(f);
    validDbd(f);
    struct Case { QString chosen; std::string sql; QString starts; };
    const Case cases[] = {
        {QString::fromStdString(path("no/such/folder/job")), "select 1", "Impossible d'enregistrer la configuration\r\n"},
        {QString::fromStdString(path("long")), "select '" + std::string(1100, 'x') + "'",
         "Valeur trop longue pour être enregistrée (reqsql"},
    };
    for (const Case& c : cases) {
        f.reqsql->setPlainText(QString::fromStdString(c.sql));
        choices.push_back(c.chosen);
        f.benreg->click();
        Message m = last();
        EXPECT_EQ(m.caption, kError);
        EXPECT_TRUE(m.text.startsWith(c.starts)) << m.text.toStdString();
    }
    EXPECT_FALSE(fs::exists(path("long.dlc"))) << "a value the file cannot give back whole is not written";
}

TEST_F(XferDialogs, FileFieldsOpenTheFileDialog)
{
    Tfdbd d(state);
    showActive(&d);
    d.ficout->setText("  /tmp/propose.csv ");
    choices.push_back("/tmp/choisi.csv");
    QTest::mouseDClick(d.ficout, Qt::LeftButton);
    ASSERT_EQ(proposals.size(), 1u);
    EXPECT_EQ(proposals[0], "/tmp/propose.csv");
    EXPECT_EQ(d.ficout->text(), "/tmp/choisi.csv");
    QTest::mouseDClick(d.ficout, Qt::LeftButton);   // cancelled: the field stays
    EXPECT_EQ(d.ficout->text(), "/tmp/choisi.csv");

    Tfuifs u(state);
    showActive(&u);
    choices.push_back("/tmp/entree.txt");
    QTest::mouseClick(u.ficout, Qt::LeftButton);   // a single click here
    EXPECT_EQ(u.ficout->text(), "/tmp/entree.txt");
}
