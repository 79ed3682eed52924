#include "Ufsetup.h"

#include "utilities/setup/core/ftpclient.h"
#include "utilities/setup/core/install.h"

#include "common/text.h"

#include <QApplication>
#include <QCloseEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QStatusBar>
#include <QStyle>
#include <QVBoxLayout>

namespace setup {

namespace {

constexpr int kClientWidth = 523;
constexpr int kClientHeight = 373;
constexpr int kNameLength = 10;

const QString kTextConnecting = QStringLiteral("Connexion en cours ....");
const QString kTextRequired = QStringLiteral("Zone obligatoire");
const QString kTextBadPort = QStringLiteral("Port invalide : un nombre entre 1 et 65535");
const QString kTextDone = QStringLiteral(" Installation Terminée ");
const QString kTextPlaceholder = QStringLiteral("Attention : ce programme ne contient pas le paquet serveur");

QMessageBox* plainBox(QWidget* parent, QMessageBox::Icon icon, const QString& caption, const QString& text)
{
    auto* box = new QMessageBox(icon, caption, text, QMessageBox::NoButton, parent);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setTextFormat(Qt::PlainText);
    return box;
}

void showMessage(QWidget* parent, const QString& caption, const QString& text)
{
    QMessageBox* box = plainBox(parent, QMessageBox::NoIcon, caption, text);
    box->setStandardButtons(QMessageBox::Ok);
    box->exec();
}

bool askYesNo(QWidget* parent, const QString& caption, const QString& text)
{
    QMessageBox* box = plainBox(parent, QMessageBox::Warning, caption, text);
    box->setStandardButtons(QMessageBox::Yes | QMessageBox::No);
    box->button(QMessageBox::Yes)->setText(QStringLiteral("Oui"));
    box->button(QMessageBox::No)->setText(QStringLiteral("Non"));
    box->setDefaultButton(QMessageBox::No);
    return box->exec() == QMessageBox::Yes;
}

QLineEdit* nameEdit(QWidget* parent, bool upper)
{
    auto* e = new QLineEdit(parent);
    e->setMaxLength(kNameLength);
    if (upper) {
        QObject::connect(e, &QLineEdit::textEdited, e, [e](const QString& t) {
            QString u = t.toUpper();
            if (u != t) {
                int at = e->cursorPosition();
                e->setText(u);
                e->setCursorPosition(at);
            }
        });
    }
    return e;
}

QLineEdit* passwordEdit(QWidget* parent)
{
    auto* e = new QLineEdit(parent);
    e->setEchoMode(QLineEdit::Password);
    e->setStyleSheet(QStringLiteral("lineedit-password-character: 42"));   // '*'
    return e;
}

} // namespace

SetupHooks& setupHooks()
{
    static SetupHooks hooks{showMessage, askYesNo};
    return hooks;
}

void resetSetupHooks() { setupHooks() = SetupHooks{showMessage, askYesNo}; }

QString fromPc(std::string_view bytes) { return QString::fromStdString(zep::cp1252ToUtf8(bytes)); }

std::string toPc(const QString& text) { return zep::utf8ToCp1252(text.toStdString()); }

// The installation's status texts and question, on this window.
class Tfsetup::View : public InstallView {
public:
    explicit View(Tfsetup& form) : form_(form) {}
    void status(const std::string& text) override { form_.status(QString::fromStdString(text)); }
    bool ask(const std::string& text) override
    {
        return setupHooks().ask(&form_, kCaptionError, QString::fromStdString(text));
    }

private:
    Tfsetup& form_;
};

Tfsetup::Tfsetup(Script script, TempFolder& folder, bool placeholder, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                          | Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint)
    , script_(std::move(script))
    , folder_(folder)
{
    setObjectName(QStringLiteral("fsetup"));
    caption_ = fromPc(script_.caption);
    setWindowTitle(caption_);
    setFixedSize(kClientWidth, kClientHeight);

    hote = new QLineEdit(this);
    port = new QLineEdit(QStringLiteral("21"), this);
    port->setValidator(new QIntValidator(0, 65535, port));
    port->setMaximumWidth(80);
    bib = nameEdit(this, true);
    bib->setText(fromPc(script_.library).toUpper().left(kNameLength));
    user = nameEdit(this, false);
    pwd = passwordEdit(this);
    usersst = nameEdit(this, false);
    pwdsst = passwordEdit(this);
    go = new QPushButton(QStringLiteral("OK"), this);
    go->setDefault(true);
    go->setMinimumWidth(100);
    sb = new QStatusBar(this);
    sb->setSizeGripEnabled(false);
    const std::pair<QLineEdit*, const char*> names[] = {{hote, "hote"}, {port, "port"}, {bib, "bib"}, {user, "user"},
        {pwd, "pwd"}, {usersst, "usersst"}, {pwdsst, "pwdsst"}};
    for (const auto& [edit, name] : names) {
        edit->setObjectName(QString::fromLatin1(name));
        // Enter in a field presses "OK", the window's default button.
        connect(edit, &QLineEdit::returnPressed, go, [this] {
            if (go->isEnabled())
                go->click();
        });
    }
    go->setObjectName(QStringLiteral("go"));
    sb->setObjectName(QStringLiteral("sb"));

    auto* fields = new QGridLayout;
    fields->setColumnStretch(1, 1);
    fields->setVerticalSpacing(10);
    const std::pair<QString, QLineEdit*> rows[] = {
        {QStringLiteral(" Hôte : Nom ou Adresse IP  "), hote},
        {QStringLiteral(" Port "), port},
        {QStringLiteral(" Bibliothèque "), bib},
        {QStringLiteral(" Profil "), user},
        {QStringLiteral(" Mot de Passe "), pwd},
        {QStringLiteral(" Profil SST"), usersst},
        {QStringLiteral(" Mot de Passe SST "), pwdsst},
    };
    int row = 0;
    for (const auto& [text, edit] : rows) {
        auto* label = new QLabel(text, this);
        label->setBuddy(edit);
        fields->addWidget(label, row, 0);
        fields->addWidget(edit, row, 1, Qt::AlignLeft);
        edit->setMinimumWidth(edit == port ? 80 : 220);
        if (edit == usersst || edit == pwdsst) {
            label->setVisible(script_.sst);
            edit->setVisible(script_.sst);
        }
        ++row;
    }

    auto* picture = new QLabel(this);
    picture->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxInformation).pixmap(24, 24));
    auto* notice = new QLabel(QStringLiteral(" Le serveur FTP AS400 doir être démarré "), this);
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(picture);
    bottom->addWidget(notice);
    bottom->addStretch(1);
    bottom->addWidget(go);

    auto* body = new QVBoxLayout;
    body->setContentsMargins(16, 16, 16, 8);
    body->addLayout(fields);
    body->addStretch(1);
    body->addLayout(bottom);

    auto* main = new QVBoxLayout(this);
    main->setContentsMargins(0, 0, 0, 0);
    main->setSpacing(0);
    main->addLayout(body, 1);
    main->addWidget(sb);

    setTabOrder(hote, port);
    setTabOrder(port, bib);
    setTabOrder(bib, user);
    setTabOrder(user, pwd);
    setTabOrder(pwd, usersst);
    setTabOrder(usersst, pwdsst);
    setTabOrder(pwdsst, go);
    hote->setFocus();

    connect(go, &QPushButton::clicked, this, &Tfsetup::goClick);
    if (placeholder)
        status(kTextPlaceholder);
}

void Tfsetup::status(const QString& text)
{
    status_ = text;
    sb->showMessage(text);
    // A long command does not fit in the bar; the tip shows it whole, escaped, as
    // tips would read tags in it.
    sb->setToolTip(text.isEmpty() ? QString() : QStringLiteral("<p>%1</p>").arg(text.toHtmlEscaped()));
}

bool Tfsetup::tick(std::uint64_t done, std::uint64_t total)
{
    if (total > 0)
        sb->showMessage(status_ + QStringLiteral(" : %1 %").arg(done * 100 / total));
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    return !closeRequested_;
}

void Tfsetup::goClick()
{
    if (running_)
        return;
    QString library = bib->text().trimmed();
    if (library.isEmpty()) {
        bib->setFocus();
        setupHooks().message(this, caption_, kTextRequired);
        return;
    }
    bool number = false;
    int portNumber = port->text().trimmed().toInt(&number);
    if (!number || portNumber < 1 || portNumber > 65535) {
        port->setFocus();
        setupHooks().message(this, caption_, kTextBadPort);
        return;
    }
    install(toPc(library), toPc(hote->text()), portNumber);
}

void Tfsetup::install(const std::string& library, const std::string& host, int portNumber)
{
    running_ = true;
    go->setEnabled(false);
    status(kTextConnecting);
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);

    FtpClient ftp(setupHooks().ftpTimeoutMs, setupHooks().ftpReplyTimeoutMs);
    ftp.setTick([this](std::uint64_t done, std::uint64_t total) { return tick(done, total); });
    if (!ftp.connect(host, portNumber) || !ftp.login(toPc(user->text()), toPc(pwd->text()))) {
        QString text = QString::fromStdString(ftp.errorText());
        status(ftp.error() == FtpError::ConnectionFailed ? status_ + text : text);
        ftp.quit();
        running_ = false;
        go->setEnabled(true);
        if (closeRequested_)
            close();
        return;
    }

    InstallParams params{library, folder_.path(), {}, {}};
    QString sstUser = usersst->text().trimmed();
    if (script_.sst && !sstUser.isEmpty()) {
        params.sstUser = toPc(sstUser);
        params.sstPassword = toPc(pwdsst->text());
    }
    View view(*this);
    InstallResult result = runInstallation(script_.lines, params, ftp, view);
    ftp.quit();
    running_ = false;
    switch (result.end) {
    case InstallEnd::Done:
        go->setEnabled(true);
        setupHooks().message(this, caption_, kTextDone);
        close();
        break;
    case InstallEnd::Stopped:
        close();
        break;
    case InstallEnd::Failed:
        // The run stops here; "OK" stays disabled, as after any failed step.
        status(QString::fromStdString(result.error).replace(QLatin1Char('\n'), QLatin1Char(' ')));
        if (closeRequested_) {
            close();
            break;
        }
        setupHooks().message(this, kCaptionError, QString::fromStdString(result.error));
        break;
    }
}

void Tfsetup::closeEvent(QCloseEvent* e)
{
    if (running_) {
        closeRequested_ = true;
        e->ignore();
        return;
    }
    folder_.remove();
    e->accept();
}

} // namespace setup
