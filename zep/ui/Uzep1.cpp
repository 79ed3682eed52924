#include "Uzep1.h"

#include "Ufmaj.h"

#include "Uform.h"
#include "Ufracourci.h"
#include "Usysreq.h"
#include "attrtable.h"
#include "launcher.h"
#include "messages.h"

#include "common/paths.h"
#include "common/shell.h"
#include "common/text.h"
#include "hostlink/folders.h"
#include "hostlink/socket.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QFileDialog>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHostInfo>
#include <QLabel>
#include <QLineEdit>
#include <QNetworkInterface>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QScreen>
#include <QThread>
#include <QTimer>

#include <filesystem>

namespace zep::ui {

namespace {

constexpr const char* kFormCaption = "    ZEP Connexion";
constexpr const char* kUpdateCaption = "Contrôle de Version";
constexpr const char* kPackageManagerText =
    "Les mises à jour d'un programme installé viennent du gestionnaire de paquets : "
    "la mise à jour proposée par l'hôte n'est pas appliquée.";
constexpr const char* kProfileFilter = "Fichiers configuration ZEP (*.zep *.ZEP)";
constexpr const char* kPictureFilter = "Fichiers image (*.gif *.GIF *.jpg *.JPG *.jpeg *.bmp *.BMP)";

QString fromPc(const std::string& s) { return QString::fromStdString(cp1252ToUtf8(s)); }
std::string toPc(const QString& s) { return utf8ToCp1252(s.toStdString()); }

QLineEdit* digitsEdit(int maxLength)
{
    auto* e = new QLineEdit;
    e->setMaxLength(maxLength);
    e->setValidator(new QRegularExpressionValidator(QRegularExpression("[0-9]*"), e));
    return e;
}

} // namespace

Tfzep1::Tfzep1(AppState& app, const QString& profileArg) : app_(app), tools_(app)
{
    setObjectName("fzep1");
    hostlink::initsock();

    auto* grid = new QGridLayout(this);
    fullname = new QLineEdit;
    eadrip = new QLineEdit;
    for (QLineEdit* e : {fullname, eadrip}) {
        e->setReadOnly(true);
        e->setStyleSheet("color: red;");
    }
    ehote = new QLineEdit;
    eport = digitsEdit(5);
    eecran = new QLineEdit;
    eecran->setMaxLength(10);
    euser = new QLineEdit;
    euser->setMaxLength(10);
    emop = new QLineEdit;
    emop->setEchoMode(QLineEdit::Password);
    cbig = new QCheckBox(QStringLiteral("Uiliser Interface graphique "));
    cbig->setChecked(true);
    bcharge = new QPushButton(QStringLiteral("Configuration ?"));
    buimage = new QPushButton(QStringLiteral("Image ?"));
    ckeepa = new QCheckBox(QStringLiteral("Envoyer KeepAlive"));
    ekeepa = digitsEdit(2);
    ekeepa->setText("00");
    ekeepa->setMaximumWidth(40);
    bcon = new QPushButton(QStringLiteral("Connexion"));

    const std::pair<QWidget*, const char*> names[] = {
        {fullname, "fullname"}, {eadrip, "eadrip"}, {ehote, "ehote"}, {eport, "eport"},
        {eecran, "eecran"}, {euser, "euser"}, {emop, "emop"}, {cbig, "cbig"}, {bcharge, "bcharge"},
        {buimage, "buimage"}, {ckeepa, "ckeepa"}, {ekeepa, "ekeepa"}, {bcon, "bcon"}};
    for (auto [w, n] : names)
        w->setObjectName(n);

    int row = 0;
    grid->addWidget(fullname, row, 0, 1, 2);
    grid->addWidget(eadrip, row++, 2, 1, 2);
    grid->addWidget(new QLabel(QStringLiteral("Hôte (Nom ou Adresse IP)")), row, 0);
    grid->addWidget(ehote, row++, 1, 1, 3);
    grid->addWidget(new QLabel(QStringLiteral("Port")), row, 0);
    grid->addWidget(eport, row++, 1);
    grid->addWidget(new QLabel(QStringLiteral("Ecran ")), row, 0);
    grid->addWidget(eecran, row++, 1);
    grid->addWidget(new QLabel(QStringLiteral("Utilisateur")), row, 0);
    grid->addWidget(euser, row++, 1);
    grid->addWidget(new QLabel(QStringLiteral("Mot de passe")), row, 0);
    grid->addWidget(emop, row++, 1);
    grid->addWidget(cbig, row++, 0, 1, 2);
    auto* keep = new QHBoxLayout;
    keep->addWidget(ckeepa);
    keep->addWidget(new QLabel(QStringLiteral("toutes les ")));
    keep->addWidget(ekeepa);
    keep->addWidget(new QLabel(QStringLiteral("mn")));
    keep->addStretch();
    grid->addLayout(keep, row++, 0, 1, 4);
    grid->addWidget(bcharge, row, 0);
    grid->addWidget(buimage, row, 1);
    grid->addWidget(bcon, row++, 3);

    connect(bcon, &QPushButton::clicked, this, &Tfzep1::bconClick);
    connect(bcharge, &QPushButton::clicked, this, &Tfzep1::bchargeClick);
    connect(buimage, &QPushButton::clicked, this, &Tfzep1::buimageClick);
    connect(euser, &QLineEdit::textEdited, this, [this](const QString& t) {
        int pos = euser->cursorPosition();
        euser->setText(t.toUpper());
        euser->setCursorPosition(pos);
    });
    // Top-level: they stay usable while this dialog is disabled behind a session.
    sysreq_ = new Tfsysreq();
    fracourci_ = new Tfracourci();
    fmaj_ = new Tfmaj();

    // The local computer's name and its first IPv4 address.
    fullname->setText(QHostInfo::localHostName());
    for (const QHostAddress& a : QNetworkInterface::allAddresses())
        if (a.protocol() == QAbstractSocket::IPv4Protocol && !a.isLoopback()) {
            eadrip->setText(a.toString());
            break;
        }

    if (!profileArg.isEmpty()) {
        app_.profilePath = profileArg.toStdString();
        bcharge->hide();
    }
    getini();

    QString caption = QString::fromLatin1(kVersionLabel) + " " + kFormCaption;
    setWindowTitle(caption);
    QGuiApplication::setApplicationDisplayName(QString());
    QApplication::setApplicationName(caption);
    adjustSize();
    if (QScreen* s = QGuiApplication::primaryScreen()) {
        QRect g = s->availableGeometry();
        move(g.left() + (g.width() - width()) / 2, g.top() + (g.height() - height()) / 2);
    }
}

Tfzep1::~Tfzep1()
{
    delete sysreq_;
    delete fracourci_;
    delete fmaj_;
}

void Tfzep1::getini()
{
    Profile& p = app_.profile;
    if (!app_.profilePath.empty()) {
        readProfile(app_.profilePath, app_.programFolder, p);
        loadAtr(atrPathFor(app_.profilePath), app_.attributes);
    } else {
        readProfile(std::string(), app_.programFolder, p);
    }
    fieldsFromProfile();
}

void Tfzep1::fieldsFromProfile()
{
    const Profile& p = app_.profile;
    ehote->setText(fromPc(p.adresse));
    eport->setText(fromPc(p.port));
    eecran->setText(fromPc(upperCp1252(p.ecran)));
    euser->setText(fromPc(upperCp1252(p.user)));
    ckeepa->setChecked(p.bkeepa);
    ekeepa->setText(fromPc(p.tkeepa));
    cbig->setChecked(p.igraph);
}

void Tfzep1::profileFromFields()
{
    Profile& p = app_.profile;
    p.adresse = toPc(ehote->text());
    p.port = toPc(eport->text());
    p.ecran = toPc(eecran->text());
    p.user = toPc(euser->text());
    p.bkeepa = ckeepa->isChecked();
    p.tkeepa = toPc(ekeepa->text());
    p.igraph = cbig->isChecked();
}

void Tfzep1::setfocus()
{
    for (QLineEdit* e : {ehote, eport, euser, emop})
        if (e->text().isEmpty()) {
            e->setFocus();
            return;
        }
}

void Tfzep1::showEvent(QShowEvent* e)
{
    QWidget::showEvent(e);
    setfocus();
}

// Enter anywhere in the dialog clicks Connexion when it is enabled.
void Tfzep1::keyPressEvent(QKeyEvent* e)
{
    if ((e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) && bcon->isEnabled()) {
        bconClick();
        return;
    }
    QWidget::keyPressEvent(e);
}

void Tfzep1::bchargeClick()
{
    QString file = QFileDialog::getOpenFileName(this, QString(),
                                                QString::fromStdString(zep::userFilesFolder(app_.programFolder)),
                                                kProfileFilter);
    if (file.isEmpty())
        return;
    app_.profilePath = file.toStdString();
    getini();
    setfocus();
}

void Tfzep1::buimageClick()
{
    QString start = QString::fromStdString(picturePath(app_.profile, app_.programFolder));
    if (start.isEmpty())
        start = QString::fromStdString(app_.programFolder);
    QString file = QFileDialog::getOpenFileName(this, QString(), start, kPictureFilter);
    if (!file.isEmpty())
        app_.profile.image = file.toStdString();
}

void Tfzep1::bconClick()
{
    auto refuse = [this](QLineEdit* field, const char* text) {
        inform(this, kCaptionOh, QString::fromUtf8(text));
        field->setFocus();
    };
    if (ehote->text().isEmpty())
        return refuse(ehote, "Hôte invalide");
    if (eport->text().isEmpty())
        return refuse(eport, "Port invalide");
    if (euser->text().isEmpty())
        return refuse(euser, "Utilisateur invalide");
    if (emop->text().isEmpty())
        return refuse(emop, "Mot de passe obligatoire");
    if (ckeepa->isChecked()) {
        int minutes = ekeepa->text().toInt();
        if (minutes == 0)
            return refuse(ekeepa, "Temps KeepAlive invalide");
        app_.keepAlive = true;
        app_.keepAliveMinutes = minutes;
    } else {
        app_.keepAlive = false;
    }

    hostlink::TerminalLoginRequest req;
    req.host = toPc(ehote->text());
    req.port = toPc(eport->text());
    req.password = toPc(emop->text());
    req.user = toPc(euser->text());
    req.displayName = toPc(eecran->text());
    req.graphical = cbig->isChecked();
    req.updates = app_.profile.maj ? hostlink::TerminalLoginRequest::Updates::Ask
                                   : hostlink::TerminalLoginRequest::Updates::FromSettings;
    req.tls = app_.profile.tls;
    req.programFolder = app_.programFolder;
    req.programPath = app_.programPath;

    hostlink::TerminalSession session;
    session.titleLabel = kVersionLabel;
    auto result = hostlink::terminalOpen(req, *this, session);
    // The password is not kept once sent.
    volatile char* secret = req.password.data();
    for (std::size_t i = 0; i < req.password.size(); ++i)
        secret[i] = 0;
    tellPackageManagerUpdates();
    if (result == hostlink::TerminalLoginResult::UpdateRestart)
        return restartWithUpdate();
    if (result != hostlink::TerminalLoginResult::LoggedOn)
        return;
    profileFromFields();
    setEnabled(false);
    window_ = new Tzform(app_, *this, std::move(session));
    window_->FormCreate();
}

void Tfzep1::restartWithUpdate()
{
    enregconf();
    const std::string helper = app_.programFolder + "/zeprestart";
    if (startDetached({helper, app_.profilePath})) {
        QApplication::exit(0);
        return;
    }
    // Nobody would put the new program in place: the update is given up, so the
    // marker does not keep this program from starting again.
    std::error_code ec;
    std::filesystem::remove(app_.programPath + hostlink::kReplacementSuffix, ec);
    std::filesystem::remove(app_.programFolder + "/" + hostlink::kUpdateMarker, ec);
    inform(this, kCaptionOh,
           QStringLiteral("Mise à jour abandonnée : impossible de lancer ") + QString::fromStdString(helper));
    bcon->setEnabled(true);
}

Tzform* Tfzep1::sessionWindow() const { return window_; }

void Tfzep1::sessionShown()
{
    setEnabled(false);
    hide();
}

void Tfzep1::sessionClosed()
{
    setEnabled(true);
    bcon->setEnabled(true);
    QMetaObject::invokeMethod(this, &Tfzep1::sessionEnded, Qt::QueuedConnection);
}

void Tfzep1::sessionEnded()
{
    QApplication::setApplicationName(windowTitle());
    QTimer::singleShot(100, this, [this] {
        emop->clear();
        setEnabled(true);
        bcon->setEnabled(true);
        show();
        raise();
        activateWindow();
        setfocus();
    });
}

void Tfzep1::showAddress(const std::string& text) { eadrip->setText(fromPc(text)); }
void Tfzep1::setConnectEnabled(bool enabled) { bcon->setEnabled(enabled); }
void Tfzep1::showError(const std::string& text) { inform(this, kCaptionOh, fromPc(text)); }
void Tfzep1::showDisplayName(const std::string& text) { eecran->setText(fromPc(text)); }

void Tfzep1::showUpdateWindow(bool visible)
{
    fmaj_->setVisible(visible);
    if (visible)
        QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

void Tfzep1::showDownload(bool visible, const std::string& label, uint32_t size)
{
    fmaj_->showDownload(visible, fromPc(label), size);
}

void Tfzep1::setProgress(uint32_t received) { fmaj_->setProgress(received); }

void Tfzep1::updatesFromPackageManager()
{
    if (packageNotice_ == PackageNotice::None)
        packageNotice_ = PackageNotice::Due;
}

void Tfzep1::tellPackageManagerUpdates()
{
    if (packageNotice_ != PackageNotice::Due)
        return;
    packageNotice_ = PackageNotice::Told;
    inform(this, QString::fromUtf8(kUpdateCaption), QString::fromUtf8(kPackageManagerText));
}

bool Tfzep1::askConsent(const std::string& question)
{
    return ask(this, QString::fromUtf8(kCaptionConsent), fromPc(question), true);
}

void Tfzep1::updateRefused(const std::string& text)
{
    // Once the login is through: the host waits for nothing meanwhile.
    QMetaObject::invokeMethod(
        this, [this, t = fromPc(text)] { inform(this, QString::fromUtf8(kCaptionConsent), t); }, Qt::QueuedConnection);
}

bool Tfzep1::chooseProfilePath(int& shortcut)
{
    QFileDialog dlg(this, QString(), QString::fromStdString(zep::userFilesFolder(app_.programFolder)),
                    kProfileFilter);
    dlg.setAcceptMode(QFileDialog::AcceptSave);
    dlg.setDefaultSuffix("zep");
    if (dlg.exec() != QDialog::Accepted || dlg.selectedFiles().isEmpty())
        return false;
    app_.profilePath = dlg.selectedFiles().front().toStdString();
    shortcut = fracourci_->ask();
    return true;
}

void Tfzep1::saveOnExit()
{
    int shortcut = kNoShortcut;
    if (app_.profilePath.empty()) {
        if (ehote->text().isEmpty())
            return;
        if (!ask(this, kCaptionOh, QStringLiteral("Enregistrer la configuration ?")))
            return;
        if (!chooseProfilePath(shortcut))
            return;
    }
    profileFromFields();
    const std::string& path = app_.profilePath;
    writeConnection(path, app_.profile);
    if (shortcut != kNoShortcut)
        createShortcut(shortcut);
    if (app_.displayDirty) {
        writeDisplay(path, app_.profile);
        saveAtr(atrPathFor(path), app_.attributes);
        app_.displayDirty = false;
    }
}

void Tfzep1::createShortcut(int answer)
{
    // There is no desktop shared by all users here: both answers use the user's desktop.
    (void)answer;
    writeLauncher(desktopFolder(), app_.programPath, app_.profilePath);
}

void Tfzep1::enregconf()
{
    int shortcut = kNoShortcut;
    if (app_.profilePath.empty()) {
        if (ehote->text().isEmpty())
            return;
        if (!ask(this, kCaptionOh,
                 QStringLiteral("L'application doit redémarrer pour prendre en compte les modifications"
                                "\r\nEnregistrer la configuration ?")))
            return;
        if (!chooseProfilePath(shortcut))
            return;
    }
    profileFromFields();
    writeConnection(app_.profilePath, app_.profile);
    if (shortcut != kNoShortcut)
        runShortcutScript(shortcut);
}

void Tfzep1::runShortcutScript(int answer)
{
    std::string script = hostlink::cherchefic(app_.programFolder, "cl.sh");
    if (script.empty())
        return;
    namespace fs = std::filesystem;
    fs::path profile(app_.profilePath);
    std::vector<std::string> argv = {script, app_.profilePath, profile.stem().string() + ".desktop",
                                     "Raccourci vers " + profile.filename().string(),
                                     profile.parent_path().string()};
    if (answer == kShortcutAll)
        argv.push_back("A");
    startDetached(argv);
}

void Tfzep1::closeEvent(QCloseEvent* e)
{
    saveOnExit();
    e->accept();
    QApplication::quit();
}

} // namespace zep::ui
