// Keyboard, mouse, clipboard and the display options of the session window.

#include "Uform.h"

#include "Ufgif.h"
#include "Usysreq.h"
#include "Utouches.h"
#include "Ufclavier.h"
#include "keyevents.h"
#include "messages.h"
#include "screenview.h"
#include "sessionhost.h"

#include "common/paths.h"
#include "common/text.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QColorDialog>
#include <QFileDialog>
#include <QFontDialog>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QToolTip>
#include <QWindow>

#include <algorithm>
#include <cerrno>

namespace zep::ui {

namespace {

constexpr const char* kPictureFilter = "Fichiers image (*.gif *.GIF *.jpg *.JPG *.jpeg *.bmp *.BMP)";

std::string clipboardPc()
{
    return utf8ToCp1252(QGuiApplication::clipboard()->text().toStdString());
}

} // namespace

bool Tzform::eventFilter(QObject* obj, QEvent* e)
{
    auto* w = qobject_cast<QWidget*>(obj);
    if (!w || cleanedUp_)
        return false;
    bool ours = w == this || isAncestorOf(w) || (touches_ && (w == touches_ || touches_->isAncestorOf(w)));
    if (!ours)
        return false;
    switch (e->type()) {
    case QEvent::ShortcutOverride:
        // The keys are the terminal's, shortcuts included: they come as key presses.
        if (terminal().session.keyboardUnlocked)
            e->accept();
        return true;
    case QEvent::KeyPress: {
        auto* k = static_cast<QKeyEvent*>(e);
        return controller_->keyPress(keyCode(*k), modifierBits(k->modifiers()), utf8ToCp1252(k->text().toStdString()));
    }
    case QEvent::KeyRelease: {
        auto* k = static_cast<QKeyEvent*>(e);
        return controller_->keyRelease(keyCode(*k), k->isAutoRepeat());
    }
    case QEvent::MouseMove:
        feedLoupe(static_cast<QMouseEvent*>(e)->globalPosition().toPoint());
        [[fallthrough]];
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::Wheel:
    case QEvent::ContextMenu:
        // The objects act without the host: a locked keyboard does not stop them.
        if (qobject_cast<Tfgif*>(w))
            return false;
        if (!terminal().session.keyboardUnlocked)
            return true;
        return mouseEvent(obj, e);
    case QEvent::ToolTip:
        return obj == view_ && hotspotTip(static_cast<QHelpEvent*>(e));
    default:
        return false;
    }
}

// The menu item whose shortcut is this chord, triggered when enabled. The shortcuts
// are those the menu declares: the keyboard filter sees the keys before Qt does.
bool Tzform::menuShortcut(const core::Chord& chord)
{
    for (QAction* a : popmen1_->findChildren<QAction*>()) {
        if (chordOf(a->shortcut()) != chord)
            continue;
        if (chord.key == uint32_t(Qt::Key_C) || chord.key == uint32_t(Qt::Key_V))
            popmen1Popup();
        if (a->isEnabled())
            a->trigger();
        return true;
    }
    return false;
}

bool Tzform::mouseEvent(QObject* obj, QEvent* e)
{
    if (obj != view_)
        return false;
    auto* me = dynamic_cast<QMouseEvent*>(e);
    if (!me)
        return false;
    const core::Cell cell = view_->cellAt(me->position().toPoint());
    switch (e->type()) {
    case QEvent::MouseButtonPress:
        if (me->button() != Qt::LeftButton)
            return false;
        if (me->modifiers() & Qt::ControlModifier) {
            if (QWindow* wh = windowHandle())
                wh->startSystemMove();
            return true;
        }
        if (me->modifiers() & Qt::ShiftModifier) {
            if (QWindow* wh = windowHandle())
                wh->startSystemResize(Qt::BottomEdge | Qt::RightEdge);
            return true;
        }
        return controller_->mousePress(cell);
    case QEvent::MouseButtonDblClick:
        return me->button() == Qt::LeftButton && controller_->mouseDoubleClick(cell);
    case QEvent::MouseMove:
        if (me->buttons() & Qt::LeftButton)
            controller_->mouseDrag(cell);
        else
            updateHotspotCursor(me->position().toPoint());
        return true;
    case QEvent::MouseButtonRelease:
        if (me->button() == Qt::LeftButton)
            controller_->mouseRelease(cell);
        return true;
    default:
        return false;
    }
}

// The key a hotspot sends, said when the pointer rests on it.
bool Tzform::hotspotTip(QHelpEvent* e)
{
    const core::Hotspot* h =
        terminal().session.keyboardUnlocked ? controller_->hotspotAt(view_->cellAt(e->pos())) : nullptr;
    if (!h) {
        QToolTip::hideText();
        return false;
    }
    const QString key = h->button == core::kButtonEnter ? QStringLiteral("Entrée") : QStringLiteral("F%1").arg(h->button);
    QToolTip::showText(e->globalPos(),
                       (app_.profile.hotclic == 1 ? QStringLiteral("Clic : ") : QStringLiteral("Double-clic : ")) + key,
                       view_);
    return true;
}

void Tzform::updateHotspotCursor(QPoint pos)
{
    const bool over = view_->rect().contains(pos) && controller_->hotspotAt(view_->cellAt(pos));
    if (over)
        view_->setCursor(Qt::PointingHandCursor);
    else if (view_->cursor().shape() == Qt::PointingHandCursor)
        view_->unsetCursor();
}

void Tzform::sendAid(int button)
{
    const bool shift = QGuiApplication::keyboardModifiers() & Qt::ShiftModifier;
    controller_->sendAid(button, shift);
}

void Tzform::popmen1Popup()
{
    const bool sel = view_->selectionShown();
    action("Copier1")->setEnabled(sel);
    action("CopierAjout1")->setEnabled(sel);
    const bool paste = !QGuiApplication::clipboard()->text().isEmpty() && terminal().cursorInField();
    action("Coller1")->setEnabled(paste);
    action("Collerdansunezone1")->setEnabled(paste);
}

void Tzform::Copier1Click()
{
    if (std::optional<std::string> text = controller_->copy())
        QGuiApplication::clipboard()->setText(QString::fromStdString(cp1252ToUtf8(*text)));
}

void Tzform::CopierAjout1Click()
{
    if (!view_->selectionShown())
        return;
    if (std::optional<std::string> text = controller_->copyAppend(clipboardPc()))
        QGuiApplication::clipboard()->setText(QString::fromStdString(cp1252ToUtf8(*text)));
}

void Tzform::Coller1Click() { controller_->paste(clipboardPc()); }

void Tzform::Collerdansunezone1Click() { controller_->pasteInField(clipboardPc()); }

void Tzform::appsysClick() { controller_->systemRequest(); }

std::optional<std::string> Tzform::systemRequestOption()
{
    Tfsysreq* dlg = host_.sysreq();
    if (!dlg)
        return std::nullopt;
    view_->setCaretVisible(false);
    int r = dlg->run();
    view_->setCaretVisible(true);
    if (r == Tfsysreq::kResultOk)
        return utf8ToCp1252(dlg->enumsys()->text().toStdString());
    view_->drawCaret();
    return std::nullopt;
}

void Tzform::Attn1Click() { controller_->attn(); }

void Tzform::Police1Click()
{
    bool ok = false;
    QFont f = QFontDialog::getFont(&ok, view_->screenFont(), this, QString(), QFontDialog::MonospacedFonts);
    if (!ok)
        return;
    Profile& p = app_.profile;
    p.fontname = utf8ToCp1252(f.family().toStdString());
    p.fontstyle = (f.bold() ? unsigned(kStyleBold) : 0u) | (f.italic() ? unsigned(kStyleItalic) : 0u)
                  | (f.underline() ? unsigned(kStyleUnder) : 0u) | (f.strikeOut() ? unsigned(kStyleStrike) : 0u);
    view_->setBaseFont(f);
    view_->fitFont();
    view_->renderScreen();
}

void Tzform::mcolregleClick()
{
    QColor c = QColorDialog::getColor(view_->rulerColour, this);
    if (!c.isValid())
        return;
    view_->rulerColour = c;
    app_.profile.couleurRegle = int(toBgr(c));
    if (view_->regle)
        view_->renderScreen();
}

void Tzform::Changerdimagedefond1Click()
{
    QString start = QString::fromStdString(picturePath(app_.profile, app_.programFolder));
    QString file = QFileDialog::getOpenFileName(this, QString(), start, kPictureFilter);
    if (file.isEmpty())
        return;
    app_.profile.image = file.toStdString();
    app_.profile.noimage = false;
    userPictureOn_ = true;
    // A picture of the host's own keeps its place.
    const core::PictureState& host = graphics().pictures();
    if (!host.screenPicture.empty() || !host.sessionPicture.empty())
        return;
    if (view_->loadPicture(file)) {
        view_->pictureOn = true;
        view_->renderScreen();
    }
}

void Tzform::printWindows1Click()
{
    QPrinter printer(QPrinter::HighResolution);
    QPrintDialog dlg(&printer, this);
    if (dlg.exec() != QDialog::Accepted)
        return;
    QPixmap shot = grab();
    if (shot.isNull()) {
        inform(this, kCaptionOhBang, QStringLiteral("Erreur N° %1").arg(errno));
        return;
    }
    QPainter painter(&printer);
    QRect page = painter.viewport();
    QRect target = page;
    if (printer.pageLayout().orientation() == QPageLayout::Portrait)
        target.setHeight(int(qint64(page.width()) * shot.height() / std::max(1, shot.width())));
    painter.drawPixmap(target, shot);
}

} // namespace zep::ui
