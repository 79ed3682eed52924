#include "Uform.h"

#include "Ufattr.h"
#include "Ufcalend.h"
#include "Ufclavier.h"
#include "Ufgif.h"
#include "Uloupe.h"
#include "Utouches.h"
#include "Utrans.h"
#include "calculator.h"
#include "caption.h"
#include "keyevents.h"
#include "messages.h"
#include "screenview.h"
#include "sessionhost.h"
#include "sidetools.h"

#include "common/paths.h"
#include "common/shell.h"
#include "common/text.h"
#include "docbridge/office/officestart.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QCloseEvent>
#include <QCursor>
#include <QDesktopServices>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QStatusBar>
#include <QUrl>

namespace zep::ui {

namespace {
constexpr int kPanelWidths[6] = {20, 200, 150, 150, 150, 50};
constexpr const char* kVendorSite = "https://www.qornet.fr";
// How long a start of the office may take before another one is tried.
constexpr std::chrono::seconds kOfficeStartTime{90};
} // namespace

Tzform::Tzform(AppState& app, SessionHost& host, hostlink::TerminalSession login) : app_(app), host_(host)
{
    setObjectName("zform");
    setAttribute(Qt::WA_DeleteOnClose);
    const Profile& prof = app_.profile;
    session::SessionSettings settings;
    settings.programFolder = app_.programFolder;
    settings.keepAliveMinutes = app_.keepAlive ? app_.keepAliveMinutes : 0;
    settings.log = prof.log;
    // The program folder may be read-only: the trace goes with the user's logs.
    if (settings.log)
        settings.traceFolder = zep::userStateFolder();
    settings.debug = prof.debug;
    settings.deferredWrite = core::DeferredWrite(prof.dfrwrt);
    settings.hotspots = prof.hotspots;
    settings.hotspotDoubleClick = prof.hotclic == 2;
    settings.askCommands = prof.commandes;
    controller_ = std::make_unique<session::SessionController>(std::move(login), settings, *this, *this, handover_);
    core::Terminal& term = controller_->terminal();

    view_ = new ScreenView(term, controller_->selection(), app_.attributes, this);
    objectWindows_ = std::make_unique<ObjectWindows>(view_, app_.programFolder);
    objectWindows_->shown = [this](const core::GraphicObject& o) { warmOffice(o); };
    view_->cellSize = [this, t = &term](int width, int height) {
        t->setCellSize(width, height);
        // The objects follow the grid (message 8890).
        objectWindows_->relayoutVisible();
    };
    term.setCellSize(view_->cellWidth(), view_->cellHeight());
    setCentralWidget(view_);
    view_->status = [this](int p, const QString& t) {
        if (p >= 0 && p < 6)
            panels_[p]->setText(t);
    };
    view_->caretShown = [this](QPoint global) { feedLoupe(global); };
    view_->builtinColours = app_.builtinColours;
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
    std::string picture = picturePath(prof, app_.programFolder);
    if (!picture.empty() && view_->loadPicture(QString::fromStdString(picture)))
        view_->pictureOn = true;
    userPictureOn_ = view_->pictureOn;

    QFont panelFont(QStringLiteral("Courier New"));
    panelFont.setStyleHint(QFont::TypeWriter);
    panelFont.setBold(true);
    statusBar()->setFont(panelFont);
    for (int i = 0; i < 6; ++i) {
        panels_[i] = new QLabel(this);
        panels_[i]->setObjectName(QStringLiteral("panel%1").arg(i));
        panels_[i]->setTextFormat(Qt::PlainText); // the host's status text among them
        panels_[i]->setMinimumWidth(kPanelWidths[i]);
        panels_[i]->setFrameShape(QFrame::Panel);
        panels_[i]->setFrameShadow(QFrame::Sunken);
        statusBar()->addWidget(panels_[i], i == 5 ? 1 : 0);
    }
    panels_[2]->setText(QStringLiteral("Recouvrement"));
    // Pointer moves over the status bar feed the magnifier too.
    statusBar()->setMouseTracking(true);
    for (QLabel* l : panels_)
        l->setMouseTracking(true);
    setMinimumSize(kMinWidth, kMinHeight);
    buildMenu();
    loadKeymap();

    SideTools& tools = host_.tools();
    // Message 8812: the calendar hands the activation back.
    connect(&tools.calendar(), &Tzfcalend::activated, this, [this] { focusWindow(); }, Qt::QueuedConnection);
    if (Tfloupe* loupe = tools.loupeOn()) {
        loupe->setSource(this);
        connect(loupe, &Tfloupe::switchedOff, this, &Tzform::loupeOff, Qt::UniqueConnection);
    }
    action("Loupe1")->setChecked(tools.loupeOn() != nullptr);

    PostitTable::Hooks hooks;
    hooks.send = [this](const core::PostitRequest& r) { controller_->sendPostitRequest(r); };
    hooks.screen = [this] { return controller_->idecran(); };
    hooks.repaint = [this] { view_->update(); };
    hooks.pointer = [this](QPoint global) { feedLoupe(global); };
    postits_ = std::make_unique<PostitTable>(this, action("Afficherlespostit1"), std::move(hooks));
    controller_->openCommandChannel(*postits_, desktop_);
}

Tzform::~Tzform()
{
    // Destroyed without a close (program end): the session's threads end first.
    postits_->closing();
    controller_->close();
    if (filterInstalled_)
        qApp->removeEventFilter(this);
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
    add(popmen1_, "Transparence1", QStringLiteral("Opacité"), QKeySequence(Ctrl + "O"), &Tzform::Transparence1Click);
    add(popmen1_, "Police1", QStringLiteral("Police"), QKeySequence(Ctrl + "F"), &Tzform::Police1Click);
    add(popmen1_, "Attributs1", QStringLiteral("Attributs"), QKeySequence(Ctrl + "A"), &Tzform::Attributs1Click);
    add(popmen1_, "Cadre1", QStringLiteral("Cadre"), QKeySequence(Ctrl + "K"), &Tzform::Cadre1Click)
        ->setCheckable(true);
    add(popmen1_, "Changerdimagedefond1", QStringLiteral("Changer d'image de fond"), QKeySequence(Ctrl + "I"),
        &Tzform::Changerdimagedefond1Click);
    add(popmen1_, "Loupe1", QStringLiteral("Loupe"), QKeySequence(Ctrl + "L"), &Tzform::Loupe1Click)->setCheckable(true);
    add(popmen1_, "regle", QStringLiteral("Règle"), QKeySequence(Ctrl + "R"), &Tzform::regleClick)->setCheckable(true);
    add(popmen1_, "mcolregle", QStringLiteral("Couleur Règle"), QKeySequence(Ctrl + "S"), &Tzform::mcolregleClick);
    QMenu* touches = popmen1_->addMenu(QStringLiteral("Touches"));
    touches->menuAction()->setObjectName("Touches1");
    add(touches, "Touches2", QStringLiteral("Afficher les Touches"), QKeySequence(Ctrl + "T"), &Tzform::Touches2Click)
        ->setCheckable(true);
    add(touches, "Conserver1", QStringLiteral("Garder la place"), QKeySequence(Ctrl + "G"), &Tzform::Conserver1Click)
        ->setCheckable(true);
    add(touches, "Clavier1", QStringLiteral("Clavier..."), QKeySequence(), &Tzform::Clavier1Click);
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
    add(popmen1_, "Calendrier1", QStringLiteral("Calendrier"), QKeySequence(Ctrl + "B"), &Tzform::Calendrier1Click);
    add(popmen1_, "calwin", QStringLiteral("Calculette Windows"), QKeySequence(Ctrl + "D"), &Tzform::calwinClick);
    QMenu* postit = popmen1_->addMenu(QStringLiteral("Post It"));
    postit->menuAction()->setObjectName("PostIt1");
    add(postit, "Crerunpostit1", QStringLiteral("Créer un postit"), QKeySequence(QStringLiteral("Ctrl+Alt+P")),
        &Tzform::Crerunpostit1Click);
    add(postit, "Afficherlespostit1", QStringLiteral("Cacher/Afficher les postit"),
        QKeySequence(QStringLiteral("Ctrl+Alt+A")), &Tzform::Afficherlespostit1Click)
        ->setCheckable(true);
    add(postit, "MasquerlesPostit1", QStringLiteral("Masquer les Postit"), QKeySequence(QStringLiteral("Ctrl+Alt+M")),
        &Tzform::MasquerlesPostit1Click);
    add(postit, "RorgansiserlesPostit1", QStringLiteral("Réorganiser les Postit"),
        QKeySequence(QStringLiteral("Ctrl+Alt+R")), &Tzform::RorgansiserlesPostit1Click);
    add(popmen1_, "qor", QStringLiteral(" Q.O.R."), QKeySequence(Ctrl + "W"), &Tzform::qorClick);

    const Profile& p = app_.profile;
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
    const Profile& p = app_.profile;
    applyMaximumHeight();
    move(p.left, p.top);
    resize(p.width, p.height);
    if (p.winmax)
        setWindowState(Qt::WindowMaximized);

    QString title = sessionCaption(controller_->session().login());
    setWindowTitle(title);
    QApplication::setApplicationName(QStringLiteral("ZEP ") + title);

    controller_->start();
}

// ---- GraphicsDisplay ----

void Tzform::objectsChanged(const core::ObjectTable& table) { objectWindows_->sync(table); }

void Tzform::loadBackground(const std::string& path)
{
    hostBackground_ = path;
    if (path.empty()) {
        // The user's own picture, when the user has one on.
        std::string own = picturePath(app_.profile, app_.programFolder);
        view_->pictureOn = userPictureOn_ && !own.empty() && view_->loadPicture(QString::fromStdString(own));
    } else if (view_->loadPicture(QString::fromStdString(path))) {
        // The host's pictures show whether or not the user has a picture of his own.
        view_->pictureOn = true;
    }
    view_->renderScreen();
}

void Tzform::remeasureBackground()
{
    // The picture shown did not change; its size was measured when it was loaded.
}

void Tzform::warmOffice(const core::GraphicObject& o)
{
    if (!app_.profile.bureautique || (o.kind != core::kKindWord && o.kind != core::kKindExcel))
        return;
    // One start at a time: the office takes a few seconds to answer.
    auto now = std::chrono::steady_clock::now();
    if (officeWarmed_ && now - *officeWarmed_ < kOfficeStartTime)
        return;
    if (office::officePipeAnswers(office::settingsFromEnvironment()))
        return;
    officeWarmed_ = now;
    // Not checked: without it the first document simply takes longer.
    startDetached({app_.programFolder + "/interne/officewarm"});
}

void Tzform::connectionLost()
{
    if (!cleanedUp_)
        close();
}

void Tzform::selectionChanged() { view_->update(); }

// ---- TerminalDisplay ----

void Tzform::repaintCell(int row, int col, uint8_t attribute) { view_->repaintCell(row, col, attribute); }

void Tzform::redrawAll(bool fitFont)
{
    if (fitFont)
        view_->fitFont();
    view_->renderScreen();
}

void Tzform::placeCaret(int, int) { view_->drawCaret(); }

void Tzform::showMessageWaiting(bool on)
{
    if (on) {
        panels_[int(core::StatusPanel::MessageWaiting)]->setText(QStringLiteral("MW"));
        QApplication::beep();
    } else {
        panels_[int(core::StatusPanel::MessageWaiting)]->clear();
    }
}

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

void Tzform::keyboardLocked(bool locked)
{
    if (locked) {
        panels_[0]->setText(QStringLiteral("X"));
        view_->setCursor(Qt::WaitCursor);
    } else {
        panels_[0]->clear();
        view_->unsetCursor();
        updateHotspotCursor(view_->mapFromGlobal(QCursor::pos()));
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
    host_.sessionShown();
    show();
    if (!touches_) {
        touches_ = new Tftouches(this, app_.profile.flatButtons);
        touches_->setTips(keymap());
        touches_->setMouseTracking(true);
        for (QWidget* w : touches_->findChildren<QWidget*>())
            w->setMouseTracking(true);
        placeTouches();
        if (app_.profile.touches)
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
    Profile& p = app_.profile;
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
    if (app_.profile.conservTouches && sc) {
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
    if (!controller_->running())
        return true;
    if (!ask(this, QStringLiteral(" Oh Oh Oh Fermeture"), QStringLiteral("Fermer la connexion ?"), true))
        return false;
    controller_->shutdown();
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
    if (touches_) {
        delete touches_;
        touches_ = nullptr;
    }
    postits_->closing();
    postits_->destroyPostits();
    controller_->close();
    objectWindows_->destroyAll();
    controller_->graphics().clearObjects();
    if (filterInstalled_) {
        qApp->removeEventFilter(this);
        filterInstalled_ = false;
    }
    Profile& p = app_.profile;
    if (isMaximized()) {
        p.winmax = true;
    } else {
        p.winmax = false;
        keepProfileGeometry();
    }
    p.cadre = view_->cadre;
    p.regle = view_->regle;
    p.couleurRegle = int(toBgr(view_->rulerColour));
    app_.displayDirty = true;
    host_.sessionClosed();
}

// ---- Menu commands ----

void Tzform::printClick() { inform(this, kCaptionOhBang, QString::fromUtf8(kNotYet)); }

void Tzform::printScreen() { printClick(); }

void Tzform::qorClick() { QDesktopServices::openUrl(QUrl(QString::fromLatin1(kVendorSite))); }

void Tzform::Crerunpostit1Click() { postits_->create(); }

void Tzform::Afficherlespostit1Click()
{
    // The item's check mark is the table's to set: undo the toggle of the click.
    QAction* a = action("Afficherlespostit1");
    a->setChecked(!a->isChecked());
    postits_->toggleShown();
    view_->drawCaret();
}

void Tzform::MasquerlesPostit1Click() { postits_->maskAll(); }

void Tzform::RorgansiserlesPostit1Click() { postits_->reorganise(); }

void Tzform::dfrwrtClick(int mode)
{
    terminal().session.deferredWrite = core::DeferredWrite(mode);
    app_.profile.dfrwrt = mode;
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
    Profile& p = app_.profile;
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

void Tzform::Loupe1Click()
{
    Tfloupe& loupe = host_.tools().loupe();
    if (loupe.isOn()) {
        loupe.close();
        return;
    }
    loupe.setSource(this);
    connect(&loupe, &Tfloupe::switchedOff, this, &Tzform::loupeOff, Qt::UniqueConnection);
    loupe.switchOn();
    action("Loupe1")->setChecked(true);
    focusWindow();
    view_->drawCaret();
}

void Tzform::loupeOff() { action("Loupe1")->setChecked(false); }

void Tzform::feedLoupe(QPoint global)
{
    if (Tfloupe* loupe = host_.tools().loupeOn())
        loupe->postPosition(global);
}

void Tzform::Attributs1Click()
{
    int result = host_.tools().attributes().exec();
    if (result == Tfattr::kValidated || result == Tfattr::kSwitched) {
        view_->builtinColours = app_.builtinColours;
        view_->renderScreen();
    }
}

void Tzform::Calendrier1Click()
{
    Tzfcalend& cal = host_.tools().calendar();
    cal.setVisible(!cal.isVisible());
}

void Tzform::calwinClick() { startCalculator(this); }

void Tzform::Transparence1Click()
{
    host_.tools().opacity().execFor({this, touches_});
    view_->drawCaret();
}

// The user's key map, or the one the profile names; a faulty one is reported and
// the terminal's own keyboard is used.
void Tzform::loadKeymap()
{
    keymapPath_ = keyMapPath(app_.profile, app_.profilePath);
    if (keymapPath_.empty())
        return;
    core::KeyMapResult r = core::loadKeyMap(keymapPath_);
    controller_->setKeyMap(r.map);
    if (!r.error.empty())
        inform(this, QString::fromUtf8(kCaptionOh),
               QString::fromStdString(r.error) + QStringLiteral("\nLe clavier par défaut est utilisé."));
}

void Tzform::Clavier1Click()
{
    std::vector<Tfclavier::Reserved> reserved;
    for (QAction* a : popmen1_->findChildren<QAction*>())
        if (auto c = chordOf(a->shortcut()))
            reserved.push_back({*c, a->text()});
    Tfclavier dlg(keymap(), std::move(reserved), this);
    if (dlg.exec() != QDialog::Accepted || dlg.map() == keymap())
        return;
    controller_->setKeyMap(dlg.map());
    if (touches_)
        touches_->setTips(keymap());
    if (app_.profile.clavier.empty())
        makeUserConfigFolder();
    if (keymapPath_.empty() || !core::saveKeyMap(keymapPath_, keymap()))
        inform(this, QString::fromUtf8(kCaptionOh),
               QStringLiteral("Le fichier clavier « ") + QString::fromStdString(keymapPath_)
                   + QStringLiteral(" » n'a pas pu être écrit : le clavier ne vaut que pour cette session."));
}

void Tzform::Conserver1Click()
{
    Profile& p = app_.profile;
    p.conservTouches = !p.conservTouches;
    action("Conserver1")->setChecked(p.conservTouches);
    applyMaximumHeight();
    if (isMaximized())
        resize(width(), 2000);
}

} // namespace zep::ui
