#include "Ubase.h"

#include "common/paths.h"
#include "common/text.h"
#include "common/secret.h"
#include "zepxfer/password.h"

#include <QApplication>
#include <QCloseEvent>
#include <QEventLoop>
#include <QFileDialog>
#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QScreen>
#include <QVBoxLayout>

#include <thread>

namespace zepxfer {

namespace {

constexpr int kNameLength = 10;
const QString kDefaultPort = QStringLiteral("8889");

void defaultMessage(QWidget* parent, const QString& caption, const QString& text)
{
    QString shown = text;
    shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    QMessageBox box(QMessageBox::NoIcon, caption, shown, QMessageBox::Ok, parent);
    // Host answers and file names: never read as markup.
    box.setTextFormat(Qt::PlainText);
    box.exec();
}

// "description|pattern" into Qt's "description (patterns)".
QString qtFilter(const QString& filter)
{
    QString description = filter.section(QLatin1Char('|'), 0, 0);
    QString pattern = filter.section(QLatin1Char('|'), 1, 1);
    int open = description.lastIndexOf(QLatin1Char('('));
    int close = description.lastIndexOf(QLatin1Char(')'));
    if (open < 0 || close < open)
        return description + QStringLiteral(" (") + pattern + QLatin1Char(')');
    QString patterns = description.mid(open + 1, close - open - 1);
    for (const QString& p : {pattern, pattern.toLower(), pattern.toUpper()})
        if (!patterns.split(QLatin1Char(' ')).contains(p))
            patterns += QLatin1Char(' ') + p;
    return description.left(open + 1) + patterns + QLatin1Char(')');
}

QString defaultChooseFile(QWidget* parent, UiHooks::FileMode mode, const QString& proposed, const QString& filter)
{
    QString f = filter.isEmpty() ? QString() : qtFilter(filter);
    if (mode == UiHooks::FileMode::Save)
        return QFileDialog::getSaveFileName(parent, QString(), proposed, f);
    return QFileDialog::getOpenFileName(parent, QString(), proposed, f);
}

} // namespace

UiHooks defaultUiHooks()
{
    UiHooks h;
    h.message = defaultMessage;
    h.chooseFile = defaultChooseFile;
    h.run = runTransfer;
    return h;
}

std::string toPc(const QString& text) { return zep::utf8ToCp1252(text.toStdString()); }
QString fromPc(const std::string& bytes) { return QString::fromStdString(zep::cp1252ToUtf8(bytes)); }

void minimiseApplication()
{
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->isVisible() && !w->isMinimized())
            w->showMinimized();
}

void restoreApplication(QWidget* active)
{
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->isMinimized())
            w->showNormal();
    if (active) {
        active->raise();
        active->activateWindow();
    }
}

TransferForm::TransferForm(Kind kind, const QString& caption, AppState& state, QWidget* parent)
    : QDialog(parent), state_(state), kind_(kind), caption_(caption)
{
    setWindowTitle(caption);
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                   | Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);
    main_ = new QVBoxLayout(this);
    fields_ = new QFormLayout;
    main_->addLayout(fields_);

    ehote = new QLineEdit(this);
    ehote->setObjectName(QStringLiteral("ehote"));
    eport = new QLineEdit(kDefaultPort, this);
    eport->setObjectName(QStringLiteral("eport"));
    // eportKeyPress: digits only (typed or pasted).
    eport->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), eport));
    euser = new QLineEdit(this);
    euser->setObjectName(QStringLiteral("euser"));
    makeNameEdit(euser);
    emop = new QLineEdit(this);
    emop->setObjectName(QStringLiteral("emop"));
    emop->setEchoMode(QLineEdit::Password);
    addField(QStringLiteral("Hôte (Nom ou Adresse IP)"), ehote);
    addField(QStringLiteral("Port"), eport);
    addField(QStringLiteral("Utilisateur"), euser);
    addField(QStringLiteral("Mot de passe"), emop);
}

void TransferForm::addField(const QString& label, QWidget* field)
{
    fields_->addRow(label, field);
}

void TransferForm::addWidget(QWidget* w)
{
    fields_->addRow(w);
}

void TransferForm::finishLayout()
{
    busy = new QProgressBar(this);
    busy->setObjectName(QStringLiteral("busy"));
    busy->setRange(0, 0);   // no known length: a moving bar
    busy->setFormat(QStringLiteral("Transfert en cours..."));
    busy->setTextVisible(true);
    busy->hide();
    main_->addWidget(busy);

    auto* buttons = new QHBoxLayout;
    bok = new QPushButton(QStringLiteral("Exécuter"), this);
    bok->setObjectName(QStringLiteral("bok"));
    benreg = new QPushButton(QStringLiteral("Enregistrer"), this);
    benreg->setObjectName(QStringLiteral("benreg"));
    bcharge = new QPushButton(QStringLiteral("Ouvrir"), this);
    bcharge->setObjectName(QStringLiteral("bcharge"));
    for (QPushButton* b : {bok, benreg, bcharge}) {
        b->setAutoDefault(false);
        buttons->addWidget(b);
    }
    main_->addLayout(buttons);
    connect(bok, &QPushButton::clicked, this, &TransferForm::bokClick);
    connect(benreg, &QPushButton::clicked, this, &TransferForm::benregClick);
    connect(bcharge, &QPushButton::clicked, this, &TransferForm::bchargeClick);

    adjustSize();
    setFixedSize(sizeHint());
    // Centred on the screen.
    if (QScreen* s = QGuiApplication::primaryScreen())
        move(s->availableGeometry().center() - rect().center());
}

void TransferForm::makeNameEdit(QLineEdit* edit)
{
    edit->setMaxLength(kNameLength);
    connect(edit, &QLineEdit::textEdited, edit, [edit](const QString& text) {
        QString upper = text.toUpper();
        if (upper != text) {
            int pos = edit->cursorPosition();
            edit->setText(upper);
            edit->setCursorPosition(pos);
        }
    });
}

void TransferForm::onDoubleClick(QLineEdit* edit, std::function<void()> handler)
{
    edit->setToolTip(QStringLiteral("Double Clic"));
    edit->installEventFilter(this);
    dblClick_.emplace_back(edit, std::move(handler));
}

void TransferForm::onClick(QLineEdit* edit, std::function<void()> handler)
{
    edit->installEventFilter(this);
    click_.emplace_back(edit, std::move(handler));
}

bool TransferForm::eventFilter(QObject* watched, QEvent* e)
{
    if (e->type() == QEvent::MouseButtonDblClick)
        for (auto& [obj, handler] : dblClick_)
            if (obj == watched) {
                handler();
                return true;
            }
    if (e->type() == QEvent::MouseButtonRelease)
        for (auto& [obj, handler] : click_)
            if (obj == watched) {
                handler();
                return true;
            }
    return QDialog::eventFilter(watched, e);
}

void TransferForm::chooseInto(QLineEdit* edit, UiHooks::FileMode mode)
{
    QString proposed = edit->text().trimmed();
    edit->setText(proposed);
    QString chosen = state_.hooks.chooseFile(this, mode, proposed, QString());
    if (!chosen.isEmpty())
        edit->setText(chosen);
}

void TransferForm::clearGroup(const std::vector<QRadioButton*>& buttons)
{
    for (QRadioButton* b : buttons) {
        b->setAutoExclusive(false);
        b->setChecked(false);
        b->setAutoExclusive(true);
    }
}

bool TransferForm::fail(const QString& text, QWidget* focus)
{
    state_.hooks.message(this, kCaptionCheck, text);
    if (focus)
        focus->setFocus(Qt::OtherFocusReason);
    return false;
}

QString TransferForm::trimBack(QLineEdit* edit)
{
    QString t = edit->text().trimmed();
    edit->setText(t);
    return t;
}

bool TransferForm::fileExists(const QString& path)
{
    return QFileInfo(path).isFile();
}

bool TransferForm::checkConnection()
{
    QString host = trimBack(ehote), port = trimBack(eport), user = trimBack(euser), mop = trimBack(emop);
    if (host.isEmpty())
        return fail(QStringLiteral("Hôte invalide"), ehote);
    if (port.isEmpty())
        return fail(QStringLiteral("Port invalide"), eport);
    if (user.isEmpty())
        return fail(QStringLiteral("Utilisateur invalide"), euser);
    if (mop.isEmpty())
        return fail(QStringLiteral("Mot de passe obligatoire"), emop);
    return true;
}

void TransferForm::bokClick()
{
    if (running_ || !checkConnection() || !checkTransfer(false))
        return;
    TransferRecord r;
    r.host = toPc(ehote->text());
    r.port = toPc(eport->text());
    r.user = toPc(euser->text());
    r.password = toPc(emop->text());
    r.tls = tls_;
    fillRecord(r);
    runRecord(r);
}

void TransferForm::setBusy(bool on)
{
    running_ = on;
    busy->setVisible(on);
    for (QPushButton* b : {bok, benreg, bcharge})
        b->setEnabled(!on);
    setWindowTitle(on ? caption_ + QStringLiteral(" - transfert en cours...") : caption_);
    if (on)
        QApplication::setOverrideCursor(Qt::BusyCursor);
    else
        QApplication::restoreOverrideCursor();
}

void TransferForm::runRecord(const TransferRecord& r)
{
    Context ctx{state_.programFolder, state_.libraryPath};
    ResultArea result;
    result.fill(0);
    auto run = state_.hooks.run;
    minimiseApplication();
    setBusy(true);
    // The transfer blocks on the network: it runs on a worker while the window keeps
    // drawing its busy bar.
    QEventLoop loop;
    std::thread worker([&] {
        run(kind_, ctx, r, result);
        QMetaObject::invokeMethod(&loop, "quit", Qt::QueuedConnection);
    });
    loop.exec(QEventLoop::ExcludeUserInputEvents);
    worker.join();
    setBusy(false);
    restoreApplication(this);
    state_.hooks.message(this, kCaptionRun, fromPc(outcomeText(result)));
}

void TransferForm::benregClick()
{
    if (running_ || !checkConnection() || !checkTransfer(true))
        return;
    Direction dir = directionOf(kind_);
    const char* ext = dir == Direction::Download ? kDownloadExt : kUploadExt;
    QString proposed = state_.currentConfig.empty()
                           ? QString::fromStdString(zep::userFilesFolder(state_.programFolder) + "/")
                           : QString::fromStdString(state_.currentConfig);
    QString chosen = state_.hooks.chooseFile(this, UiHooks::FileMode::Save, proposed, saveFilter());
    if (chosen.isEmpty())
        return;
    std::string path = withExtension(chosen.toStdString(), ext);
    state_.currentConfig = path;

    std::vector<ConfigEntry> entries;
    std::string mop = protectPassword(toPc(emop->text()));
    if (mop.empty()) {
        state_.hooks.message(this, kCaptionError,
                          QStringLiteral("Impossible de protéger le mot de passe (clé ")
                              + QString::fromStdString(zep::secretKeyPath()) + QStringLiteral(")"));
        return;
    }
    entries.push_back({kSectionHote, "mop", mop});
    if (!euser->text().trimmed().isEmpty())
        entries.push_back({kSectionHote, "user", toPc(euser->text())});
    entries.push_back({kSectionHote, "port", toPc(eport->text())});
    entries.push_back({kSectionHote, "adresse", toPc(ehote->text())});
    if (tls_.tls)
        entries.push_back({kSectionHote, "tls", *tls_.tls});
    if (tls_.empreinte)
        entries.push_back({kSectionHote, "empreinte", *tls_.empreinte});
    entries.push_back({kSectionTransfert, "quoi", std::to_string(quoiOf(kind_))});
    for (ConfigEntry& e : transferEntries())
        entries.push_back(std::move(e));

    std::string tooLong;
    switch (saveConfig(path, entries, &tooLong)) {
    case SaveResult::Ok:
        break;
    case SaveResult::TooLong:
        state_.hooks.message(this, kCaptionError,
                          QStringLiteral("Valeur trop longue pour être enregistrée (") + QString::fromStdString(tooLong)
                              + QStringLiteral(", 1023 caractères au plus)"));
        break;
    case SaveResult::Failed:
        state_.hooks.message(this, kCaptionError,
                          QStringLiteral("Impossible d'enregistrer la configuration\r\n") + QString::fromStdString(path));
        break;
    }
}

QString TransferForm::saveFilter() const
{
    return directionOf(kind_) == Direction::Download ? QStringLiteral("Fichiers configuration ZEPXFER (*.dlc)|*.DLC")
                                                     : QStringLiteral("Fichiers configuration ZEPXFER (*.ulc)|*.ULC");
}

QString TransferForm::openFilter() const { return saveFilter(); }

QString TransferForm::wrongKindText(const QString& path) const
{
    return QStringLiteral("Le fichier\r\n") + path + QStringLiteral("\r\nn'est pas une configuration ") + kindName()
           + QLatin1Char('.');
}

void TransferForm::bchargeClick()
{
    if (running_)
        return;
    QString proposed = state_.currentConfig.empty()
                           ? QString::fromStdString(zep::userFilesFolder(state_.programFolder) + "/")
                           : QString::fromStdString(state_.currentConfig);
    QString chosen = state_.hooks.chooseFile(this, UiHooks::FileMode::Open, proposed, openFilter());
    if (chosen.isEmpty())
        return;
    std::string path = chosen.toStdString();
    state_.currentConfig = path;
    zep::IniDocument doc = zep::IniFile(path).load();
    Quoi quoi = readQuoi(doc);
    if (quoi.state == QuoiState::Missing) {
        state_.hooks.message(this, kCaptionError,
                          QStringLiteral("Le fichier\r\n") + chosen
                              + QStringLiteral("\r\nne peut être traité par cette application."));
        return;
    }
    if (quoi.state == QuoiState::NotNumber) {
        state_.hooks.message(this, kCaptionError, QString::fromStdString(notANumberText(quoi.text)));
        return;
    }
    // The extension tells the direction: an upload file is not a download configuration.
    std::optional<Direction> dir = directionOfPath(path);
    if (quoi.value != quoiOf(kind_) || dir != directionOf(kind_)) {
        state_.hooks.message(this, kCaptionError, wrongKindText(chosen));
        return;
    }
    loadFrom(path);
}

void TransferForm::loadFrom(const std::string& path)
{
    zep::IniDocument doc = zep::IniFile(path).load();
    ehote->setText(fromPc(doc.value(kSectionHote, "adresse")));
    eport->setText(fromPc(doc.value(kSectionHote, "port")));
    euser->setText(fromPc(doc.value(kSectionHote, "user")));
    tls_ = hostlink::readTlsKeys(doc, kSectionHote);
    loadTransfer(doc);
}

void TransferForm::keyPressEvent(QKeyEvent* e)
{
    // FormKeyPress: Enter runs "Exécuter" when that button is enabled.
    if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) {
        if (bok && bok->isEnabled())
            bokClick();
        return;
    }
    QDialog::keyPressEvent(e);
}

void TransferForm::changeEvent(QEvent* e)
{
    // The minimise command minimises the whole application.
    if (e->type() == QEvent::WindowStateChange && isMinimized())
        minimiseApplication();
    QDialog::changeEvent(e);
}

void TransferForm::closeEvent(QCloseEvent* e)
{
    if (running_) {
        e->ignore();
        return;
    }
    QDialog::closeEvent(e);
}

void TransferForm::reject()
{
    if (!running_)
        QDialog::reject();
}

} // namespace zepxfer
