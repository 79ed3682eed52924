#include "Uform.h"

#include "Usysreq.h"
#include "Utouches.h"
#include "Uzep1.h"
#include "appstate.h"
#include "messages.h"
#include "screenview.h"

#include "common/paths.h"
#include "common/text.h"
#include "hostlink/codepage.h"
#include "hostlink/folders.h"
#include "hostlink/socket.h"
#include "zep/core/linksend.h"
#include "zep/core/trace.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QCloseEvent>
#include <QDesktopServices>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QStatusBar>
#include <QThread>
#include <QUrl>

#include <cstring>
#include <filesystem>
#include <sys/socket.h>

namespace zep::ui {

namespace {
constexpr int kPanelWidths[6] = {20, 200, 150, 150, 150, 50};
constexpr int kMsPerMinute = 60000;
constexpr const char* kVendorSite = "https://www.qornet.fr";
} // namespace

// Blocks on the session socket and hands every message to the window thread,
// waiting until it has been handled.
class ReceiveThread : public QThread {
public:
    explicit ReceiveThread(Tzform* form) : form_(form) {}

protected:
    void run() override
    {
        msleep(100);
        form_->receiveRunning_ = true;
        const hostlink::LinkState& link = form_->session_.link;
        while (!form_->closing_) {
            uint8_t type = 0;
            if (link.receive(&type, 1) <= 0)
                break;
            if (type == kTypeUnlock) {
                onWindow([this] { form_->hostUnlock(); });
                continue;
            }
            onWindow([this, type] { form_->traceType(type); });
            if (type == kTypeScreen) {
                form_->buffer_.fill(0);
                int n = link.receive(form_->buffer_.data(), hostlink::kMessageCapacity);
                if (n <= 0)
                    break;
                form_->bufferLength_ = n;
                onWindow([this] { form_->screenMessage(); });
            } else if (type == kTypeObjects || type == kTypeScreenPicture || type == kTypeSessionPicture) {
                onWindow([this, type] { form_->guiMessage(type); });
            } else if (type == kTypeHostText) {
                form_->buffer_.fill(0);
                int n = link.receive(form_->buffer_.data(), hostlink::kMessageCapacity);
                if (n <= 0)
                    break;
                onWindow([this, n] { form_->hostText(n); });
            } else if (type == kTypeIndicator) {
                uint8_t value = 0;
                if (link.receive(&value, 1) <= 0)
                    break;
                onWindow([this, value] { form_->indicator(value); });
            }
        }
        form_->receiveRunning_ = false;
        QMetaObject::invokeMethod(form_, [f = form_] { f->connectionLost(); }, Qt::QueuedConnection);
    }

private:
    // Runs fn on the window thread and waits; nothing once the window is closing.
    template <class F>
    void onWindow(F fn)
    {
        if (form_->closing_)
            return;
        Tzform* form = form_;
        QMetaObject::invokeMethod(
            form_,
            [form, fn] {
                if (!form->cleanedUp_)
                    fn();
            },
            Qt::BlockingQueuedConnection);
    }
    Tzform* form_;
};

Tzform::Tzform(const hostlink::TerminalSession& session) : term_(*this), session_(session)
{
    setObjectName("zform");
    setAttribute(Qt::WA_DeleteOnClose);
    app().window = this;
    term_.setHostTable(session_.link.tabhote);
    term_.session.debug = app().profile.debug;
    term_.session.log = app().profile.log;
    term_.session.deferredWrite = core::DeferredWrite(app().profile.dfrwrt);
    term_.session.keyDataIncluded.fill(1);
    term_.session.keyboardUnlocked = false;

    view_ = new ScreenView(term_, this);
    setCentralWidget(view_);
    view_->status = [this](int p, const QString& t) {
        if (p >= 0 && p < 6)
            panels_[p]->setText(t);
    };
    const Profile& prof = app().profile;
    view_->cadre = prof.cadre;
    view_->regle = prof.regle;
    view_->rulerColour = fromBgr(uint32_t(prof.couleurRegle));
    if (!prof.fontname.empty()) {
        QFont f(QString::fromStdString(cp1252ToUtf8(prof.fontname)));
        f.setBold(prof.fontstyle & kStyleBold);
        f.setItalic(prof.fontstyle & kStyleItalic);
        f.setUnderline(prof.fontstyle & kStyleUnder);
        f.setStrikeOut(prof.fontstyle & kStyleStrike);
        view_->setBaseFont(f);
    }
    std::string picture = picturePath(prof, app().programFolder);
    if (!picture.empty() && view_->loadPicture(QString::fromStdString(picture)))
        view_->pictureOn = true;

    QFont panelFont(QStringLiteral("Courier New"));
    panelFont.setStyleHint(QFont::TypeWriter);
    panelFont.setBold(true);
    statusBar()->setFont(panelFont);
    for (int i = 0; i < 6; ++i) {
        panels_[i] = new QLabel(this);
        panels_[i]->setObjectName(QStringLiteral("panel%1").arg(i));
        panels_[i]->setMinimumWidth(kPanelWidths[i]);
        panels_[i]->setFrameShape(QFrame::Panel);
        panels_[i]->setFrameShadow(QFrame::Sunken);
        statusBar()->addWidget(panels_[i], i == 5 ? 1 : 0);
    }
    panels_[2]->setText(QStringLiteral("Recouvrement"));
    setMinimumSize(kMinWidth, kMinHeight);

    keepa_.setObjectName("keepa");
    keepa_.setInterval(180000);
    connect(&keepa_, &QTimer::timeout, this, &Tzform::keepaTimer);
    buildMenu();
}

Tzform::~Tzform()
{
    // Destroyed without a close (program end): stop the receive thread first.
    if (receiver_) {
        closing_ = true;
        if (session_.link.sock >= 0)
            ::shutdown(session_.link.sock, SHUT_RDWR);
        while (!receiver_->wait(QDeadlineTimer(20)))
            QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        delete receiver_;
        hostlink::closeSocket(session_.link.sock);
    }
    if (filterInstalled_)
        qApp->removeEventFilter(this);
    if (app().window == this)
        app().window = nullptr;
}

QAction* Tzform::action(const char* name) const { return findChild<QAction*>(QString::fromLatin1(name)); }

void Tzform::buildMenu()
{
    popmen1_ = new QMenu(this);
    popmen1_->setObjectName("popmen1");
    auto add = [this](QMenu* menu, const char* name, const QString& text, const QKeySequence& key,
                      auto slot, bool enabled = true) {
        QAction* a = menu->addAction(text);
        a->setObjectName(name);
        a->setShortcut(key);
        a->setShortcutVisibleInContextMenu(true);
        a->setEnabled(enabled);
        if constexpr (!std::is_same_v<decltype(slot), std::nullptr_t>)
            connect(a, &QAction::triggered, this, slot);
        return a;
    };
    const QString Ctrl = QStringLiteral("Ctrl+");
    add(popmen1_, "Transparence1", QStringLiteral("Opacité"), QKeySequence(Ctrl + "O"), nullptr, false);
    add(popmen1_, "Police1", QStringLiteral("Police"), QKeySequence(Ctrl + "F"), &Tzform::Police1Click);
    add(popmen1_, "Attributs1", QStringLiteral("Attributs"), QKeySequence(Ctrl + "A"), nullptr, false);
    add(popmen1_, "Cadre1", QStringLiteral("Cadre"), QKeySequence(Ctrl + "K"), &Tzform::Cadre1Click)
        ->setCheckable(true);
    add(popmen1_, "Changerdimagedefond1", QStringLiteral("Changer d'image de fond"), QKeySequence(Ctrl + "I"),
        &Tzform::Changerdimagedefond1Click);
    add(popmen1_, "Loupe1", QStringLiteral("Loupe"), QKeySequence(Ctrl + "L"), nullptr, false);
    add(popmen1_, "regle", QStringLiteral("Règle"), QKeySequence(Ctrl + "R"), &Tzform::regleClick)->setCheckable(true);
    add(popmen1_, "mcolregle", QStringLiteral("Couleur Règle"), QKeySequence(Ctrl + "S"), &Tzform::mcolregleClick);
    QMenu* touches = popmen1_->addMenu(QStringLiteral("Touches"));
    touches->menuAction()->setObjectName("Touches1");
    add(touches, "Touches2", QStringLiteral("Afficher les Touches"), QKeySequence(Ctrl + "T"), &Tzform::Touches2Click)
        ->setCheckable(true);
    add(touches, "Conserver1", QStringLiteral("Garder la place"), QKeySequence(Ctrl + "G"), &Tzform::Conserver1Click)
        ->setCheckable(true);
    QMenu* dfrwrt = popmen1_->addMenu(QStringLiteral("Ecriture différée"));
    dfrwrt->menuAction()->setObjectName("Ecriturediffre1");
    auto* group = new QActionGroup(this);
    const char* names[3] = {"dfrwrt0", "dfrwrt1", "dfrwrt2"};
    const QString texts[3] = {QStringLiteral("Non"), QStringLiteral("Oui sans image"), QStringLiteral("Oui avec image")};
    for (int i = 0; i < 3; ++i) {
        QAction* a = add(dfrwrt, names[i], texts[i], QKeySequence(), nullptr);
        a->setCheckable(true);
        group->addAction(a);
        connect(a, &QAction::triggered, this, [this, i] { dfrwrtClick(i); });
    }
    QMenu* edition = popmen1_->addMenu(QStringLiteral("Edition"));
    edition->menuAction()->setObjectName("Edition1");
    add(edition, "Copier1", QStringLiteral("Copier"), QKeySequence(Ctrl + "C"), &Tzform::Copier1Click);
    add(edition, "CopierAjout1", QStringLiteral("Copier Ajout"), QKeySequence(QStringLiteral("Shift+Ctrl+C")),
        &Tzform::CopierAjout1Click);
    add(edition, "Coller1", QStringLiteral("Coller"), QKeySequence(Ctrl + "V"), &Tzform::Coller1Click);
    add(edition, "Collerdansunezone1", QStringLiteral("Coller dans une zone"),
        QKeySequence(QStringLiteral("Shift+Ctrl+V")), &Tzform::Collerdansunezone1Click);
    add(popmen1_, "appsys", QStringLiteral("Appel  Système"), QKeySequence(), &Tzform::appsysClick);
    add(popmen1_, "Attn1", QStringLiteral("Attn"), QKeySequence(), &Tzform::Attn1Click);
    add(popmen1_, "Print1", QStringLiteral("Print"), QKeySequence(), &Tzform::printClick);
    add(popmen1_, "printWindows1", QStringLiteral("print Windows"), QKeySequence(Ctrl + "P"),
        &Tzform::printWindows1Click);
    add(popmen1_, "Calendrier1", QStringLiteral("Calendrier"), QKeySequence(Ctrl + "B"), nullptr, false);
    add(popmen1_, "calwin", QStringLiteral("Calculette Windows"), QKeySequence(Ctrl + "D"), nullptr, false);
    QMenu* postit = popmen1_->addMenu(QStringLiteral("Post It"));
    postit->menuAction()->setObjectName("PostIt1");
    add(postit, "Crerunpostit1", QStringLiteral("Créer un postit"), QKeySequence(QStringLiteral("Ctrl+Alt+P")), nullptr, false);
    add(postit, "Afficherlespostit1", QStringLiteral("Cacher/Afficher les postit"),
        QKeySequence(QStringLiteral("Ctrl+Alt+A")), nullptr, false);
    add(postit, "MasquerlesPostit1", QStringLiteral("Masquer les Postit"), QKeySequence(QStringLiteral("Ctrl+Alt+M")),
        nullptr, false);
    add(postit, "RorgansiserlesPostit1", QStringLiteral("Réorganiser les Postit"),
        QKeySequence(QStringLiteral("Ctrl+Alt+R")), nullptr, false);
    add(popmen1_, "qor", QStringLiteral(" Q.O.R."), QKeySequence(Ctrl + "W"), &Tzform::qorClick);

    const Profile& p = app().profile;
    action("Cadre1")->setChecked(p.cadre);
    action("regle")->setChecked(p.regle);
    action("Touches2")->setChecked(p.touches);
    action("Conserver1")->setChecked(p.conservTouches);
    action(names[std::clamp(p.dfrwrt, 0, 2)])->setChecked(true);

    view_->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(view_, &QWidget::customContextMenuRequested, this, [this](const QPoint& pos) {
        popmen1Popup();
        popmen1_->popup(view_->mapToGlobal(pos));
    });
}

void Tzform::FormCreate()
{
    const Profile& p = app().profile;
    applyMaximumHeight();
    move(p.left, p.top);
    resize(p.width, p.height);
    if (p.winmax)
        setWindowState(Qt::WindowMaximized);
    tempFolder_ = app().programFolder + "/zeptemp/"
                  + std::to_string(reinterpret_cast<quintptr>(QThread::currentThreadId()));

    receiver_ = new ReceiveThread(this);
    receiver_->start();
    if (app().keepAlive)
        keepa_.setInterval(app().keepAliveMinutes * kMsPerMinute);

    const auto& s = session_;
    auto pc = [](const std::string& t) { return QString::fromStdString(cp1252ToUtf8(t)); };
    QString title = pc(s.titleLabel) + QStringLiteral(" Connecté à ") + pc(s.hostText) + " (" + pc(s.dotted)
                    + ") port " + pc(s.portText);
    if (s.link.brouillage == 1)
        title += QStringLiteral(" Crypté");
    title += "   " + pc(s.deviceName);
    while (title.endsWith(QLatin1Char(' ')))
        title.chop(1);
    setWindowTitle(title);
    QApplication::setApplicationName(QStringLiteral("ZEP ") + title);

    if (p.log) {
        std::string path = app().programFolder + "/" + traceFileName(s.hostText, s.portText, s.deviceName);
        trace_.open(path);
    }
}

// ---- Messages from the receive thread ----

void Tzform::traceType(uint8_t type)
{
    if (trace_.isOpen())
        trace_.serverType(type, core::traceTime());
}

void Tzform::screenMessage()
{
    if (trace_.isOpen())
        trace_.frameDump(std::span<const uint8_t>(buffer_.data(), std::size_t(bufferLength_)), term_.tabhote);
    keepa_.stop();
    term_.processScreenMessage(std::span<const uint8_t>(buffer_.data(), std::size_t(bufferLength_)));
    if (app().keepAlive && term_.session.readPending)
        startKeepAlive();
}

void Tzform::guiMessage(uint8_t type)
{
    // Graphical objects and pictures come with a later part of the client: the
    // keyboard is locked and released around the message as for any other.
    keepa_.stop();
    term_.lockKeyboard();
    panels_[0]->setText(QStringLiteral("X"));
    (void)type;
    panels_[0]->clear();
    term_.unlockKeyboard();
    if (app().keepAlive)
        startKeepAlive();
}

void Tzform::hostUnlock()
{
    if (term_.session.keyboardUnlocked)
        return;
    panels_[0]->clear();
    // A 0xFF answering Attn or System Request would put back an empty saved read
    // and leave Enter unable to send: a read still pending is kept.
    core::ReadMode pending = term_.session.readMode;
    term_.hostUnlock();
    if (term_.session.readMode == core::ReadMode::None)
        term_.session.readMode = pending;
}

void Tzform::hostText(int length)
{
    int n = std::min(length, hostlink::kMessageCapacity);
    hostlink::traduit(unsigned(n), buffer_.data(), term_.tabhote.data());
    std::string text(reinterpret_cast<const char*>(buffer_.data()), std::size_t(n));
    panels_[5]->setText(QString::fromStdString(cp1252ToUtf8(text)));
    idecran_ = text.size() > 10 ? text.substr(10, 10) : std::string();
}

void Tzform::indicator(uint8_t value)
{
    if (value == kIndicatorOn) {
        panels_[3]->setText(QStringLiteral("MW"));
        QApplication::beep();
    } else if (value == kIndicatorOff) {
        panels_[3]->clear();
    }
}

void Tzform::connectionLost()
{
    if (!cleanedUp_)
        close();
}

// ---- Keep-alive ----

void Tzform::startKeepAlive()
{
    keepa_.start();
}

void Tzform::keepaTimer()
{
    std::string now = core::traceTime();
    if (trace_.isOpen())
        trace_.keepAlive(now);
    uint8_t byte = kKeepAlive;
    session_.link.send(&byte, 1);
    panels_[4]->setText(QStringLiteral("Dernier Keep Alive à ") + QString::fromStdString(now));
}

// ---- TerminalView ----

void Tzform::repaintCell(int row, int col, uint8_t attribute) { view_->repaintCell(row, col, attribute); }

void Tzform::redrawAll(bool fitFont)
{
    if (fitFont)
        view_->fitFont();
    view_->renderScreen();
}

void Tzform::placeCaret(int, int) { view_->drawCaret(); }

void Tzform::showMessageWaiting(bool on) { indicator(on ? kIndicatorOn : kIndicatorOff); }

void Tzform::statusText(core::StatusPanel panel, std::string_view text)
{
    int i = int(panel);
    if (i >= 0 && i < 6)
        panels_[i]->setText(QString::fromStdString(cp1252ToUtf8(text)));
}

void Tzform::debugText(std::string_view text)
{
    inform(this, QStringLiteral(" Debug"), QString::fromStdString(cp1252ToUtf8(text)));
}

void Tzform::trace(std::string_view text) { trace_.append(text); }

void Tzform::sendRecord(std::span<const uint8_t> record) { core::sendInboundRecord(session_.link, record); }

void Tzform::keyboardLocked(bool locked)
{
    if (locked) {
        keepa_.stop();
        panels_[0]->setText(QStringLiteral("X"));
        view_->setCursor(Qt::WaitCursor);
    } else {
        panels_[0]->clear();
        view_->unsetCursor();
    }
    if (touches_)
        touches_->setEnabled(!locked);
}

void Tzform::firstScreen()
{
    if (!filterInstalled_) {
        qApp->installEventFilter(this);
        filterInstalled_ = true;
    }
    if (app().dialog) {
        app().dialog->setEnabled(false);
        app().dialog->hide();
    }
    show();
    if (!touches_) {
        touches_ = new Tftouches(this, app().profile.flatButtons);
        placeTouches();
        if (app().profile.touches)
            touches_->show();
    }
    activateWindow();
    view_->setFocus();
}

void Tzform::focusWindow()
{
    activateWindow();
    view_->setFocus();
}

void Tzform::placeTouches()
{
    if (!touches_)
        return;
    QRect g = frameGeometry();
    int h = int(std::lround(0.12 * g.height())) - statusBar()->height();
    touches_->setGeometry(g.left(), g.top() + g.height(), g.width(), std::max(h, 20));
}

// ---- Window events ----

void Tzform::keepProfileGeometry()
{
    if (isMinimized() || isMaximized())
        return;
    Profile& p = app().profile;
    p.top = geometry().top();
    p.left = geometry().left();
    p.width = width();
    p.height = height();
}

void Tzform::resizeEvent(QResizeEvent* e)
{
    QMainWindow::resizeEvent(e);
    keepProfileGeometry();
    placeTouches();
}

void Tzform::moveEvent(QMoveEvent* e)
{
    QMainWindow::moveEvent(e);
    keepProfileGeometry();
    placeTouches();
}

void Tzform::applyMaximumHeight()
{
    // With the key panel kept in place the maximised window leaves it 12% of the height.
    QScreen* sc = screen();
    if (app().profile.conservTouches && sc) {
        double h = sc->availableGeometry().height();
        setMaximumHeight(int(std::lround(h - 0.12 * h + statusBar()->height())));
    } else {
        setMaximumHeight(QWIDGETSIZE_MAX);
    }
}

void Tzform::changeEvent(QEvent* e)
{
    QMainWindow::changeEvent(e);
    if (e->type() == QEvent::WindowStateChange) {
        applyMaximumHeight();
        // Minimising the session window minimises the whole application.
        if (isMinimized())
            for (QWidget* w : QApplication::topLevelWidgets())
                if (w != this && w->isVisible() && w->isWindow() && !w->isMinimized())
                    w->showMinimized();
    }
    if (e->type() == QEvent::ActivationChange && isActiveWindow())
        view_->drawCaret();
}

bool Tzform::FormCloseQuery()
{
    if (!receiveRunning_)
        return true;
    if (!ask(this, QStringLiteral(" Oh Oh Oh Fermeture"), QStringLiteral("Fermer la connexion ?"), true))
        return false;
    if (session_.link.sock >= 0)
        ::shutdown(session_.link.sock, SHUT_RDWR);
    if (!session_.idsession.empty() && session_.commandSock >= 0)
        ::shutdown(session_.commandSock, SHUT_RDWR);
    return true;
}

void Tzform::closeEvent(QCloseEvent* e)
{
    if (cleanedUp_) {
        e->accept();
        return;
    }
    if (!FormCloseQuery()) {
        e->ignore();
        return;
    }
    FormClose();
    e->accept();
}

void Tzform::FormClose()
{
    if (cleanedUp_)
        return;
    cleanedUp_ = true;
    closing_ = true;
    trace_.close();
    keepa_.stop();
    if (touches_) {
        delete touches_;
        touches_ = nullptr;
    }
    // The receive thread is blocked in a receive on the socket shut down here,
    // or waits for this thread: keep serving it until it ends.
    if (session_.link.sock >= 0)
        ::shutdown(session_.link.sock, SHUT_RDWR);
    if (receiver_) {
        while (!receiver_->wait(QDeadlineTimer(20)))
            QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        delete receiver_;
        receiver_ = nullptr;
    }
    hostlink::closeSocket(session_.link.sock);
    if (session_.commandSock >= 0)
        hostlink::closeSocket(session_.commandSock);
    if (filterInstalled_) {
        qApp->removeEventFilter(this);
        filterInstalled_ = false;
    }
    Profile& p = app().profile;
    if (isMaximized()) {
        p.winmax = true;
    } else {
        p.winmax = false;
        keepProfileGeometry();
    }
    p.cadre = view_->cadre;
    p.regle = view_->regle;
    p.couleurRegle = int(toBgr(view_->rulerColour));
    hostlink::suprep(tempFolder_);
    app().displayDirty = true;
    if (Tfzep1* d = app().dialog) {
        d->setEnabled(true);
        d->bcon->setEnabled(true);
        QMetaObject::invokeMethod(d, &Tfzep1::sessionEnded, Qt::QueuedConnection);
    }
}

// ---- Menu commands ----

void Tzform::printClick() { inform(this, kCaptionOhBang, QString::fromUtf8(kNotYet)); }

void Tzform::qorClick() { QDesktopServices::openUrl(QUrl(QString::fromLatin1(kVendorSite))); }

void Tzform::dfrwrtClick(int mode)
{
    term_.session.deferredWrite = core::DeferredWrite(mode);
    app().profile.dfrwrt = mode;
    const char* names[3] = {"dfrwrt0", "dfrwrt1", "dfrwrt2"};
    action(names[mode])->setChecked(true);
}

void Tzform::Cadre1Click()
{
    view_->cadre = !view_->cadre;
    action("Cadre1")->setChecked(view_->cadre);
    view_->renderScreen();
}

void Tzform::regleClick()
{
    view_->regle = !view_->regle;
    action("regle")->setChecked(view_->regle);
    view_->renderScreen();
}

void Tzform::Touches2Click()
{
    Profile& p = app().profile;
    p.touches = !p.touches;
    action("Touches2")->setChecked(p.touches);
    if (!touches_)
        return;
    if (p.touches) {
        placeTouches();
        touches_->show();
        activateWindow();
    } else {
        touches_->hide();
    }
}

void Tzform::Conserver1Click()
{
    Profile& p = app().profile;
    p.conservTouches = !p.conservTouches;
    action("Conserver1")->setChecked(p.conservTouches);
    applyMaximumHeight();
    if (isMaximized())
        resize(width(), 2000);
}

} // namespace zep::ui
