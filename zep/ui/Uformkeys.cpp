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
#include "zep/core/keys/keyactions.h"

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

constexpr Qt::KeyboardModifiers kChordMods = Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier;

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
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::ShortcutOverride:
        if (!terminal().session.keyboardUnlocked)
            return true;
        if (e->type() == QEvent::ShortcutOverride) {
            e->accept();
            return true;
        }
        return e->type() == QEvent::KeyPress ? keyPress(static_cast<QKeyEvent*>(e))
                                             : keyRelease(static_cast<QKeyEvent*>(e));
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

bool Tzform::keyPress(QKeyEvent* e)
{
    const uint32_t code = keyCode(*e);
    if (std::optional<core::Chord> chord = chords_.press(code, modifierBits(e->modifiers())))
        if (std::optional<core::KeyAction> a = keymap_.find(*chord)) {
            runKey(*a, *chord, code);
            return true;
        }

    // Keys the map does not bind: menu shortcuts, selection, word moves, Backspace, text.
    const int key = e->key();
    const Qt::KeyboardModifiers mods = e->modifiers() & kChordMods;
    if ((mods & Qt::ControlModifier) && menuShortcut(key, mods))
        return true;

    if (mods == Qt::NoModifier)
        view_->removeSelection();

    const bool shift = mods & Qt::ShiftModifier, ctrl = mods & Qt::ControlModifier, alt = mods & Qt::AltModifier;
    switch (key) {
    case Qt::Key_Backspace:
        terminal().keyBackspace();
        return true;
    case Qt::Key_Left:
    case Qt::Key_Right:
    case Qt::Key_Up:
    case Qt::Key_Down: {
        const int dcol = key == Qt::Key_Left ? -1 : key == Qt::Key_Right ? 1 : 0;
        const int drow = key == Qt::Key_Up ? -1 : key == Qt::Key_Down ? 1 : 0;
        if (ctrl && view_->selectionShown()) {
            view_->moveSelection(dcol, drow);
        } else if (shift) {
            core::Cell cur = {terminal().screen.state.cursorRow, terminal().screen.state.cursorCol};
            if (!view_->selectionShown()) {
                view_->startSelection(cur);
                view_->extendSelection(cur);
            } else {
                core::Cell c = view_->selectionCurrent();
                view_->extendSelection({c.row + drow, c.col + dcol});
            }
        } else if (alt) {
            terminal().moveCursor(key == Qt::Key_Left    ? core::Move::WordLeft
                                  : key == Qt::Key_Right ? core::Move::WordRight
                                  : key == Qt::Key_Up    ? core::Move::Up3
                                                         : core::Move::Down3);
        }
        view_->drawCaret();
        return true;
    }
    default:
        break;
    }

    // F-keys, Return and the other named keys bring no text; Ctrl chords type nothing.
    const QString text = e->text();
    if (!text.isEmpty() && !ctrl)
        typeText(text);
    return true;
}

// A key of the map. Editing keys pressed without a modifier remove the selection,
// as every plain key of the window does.
void Tzform::runKey(core::KeyAction a, const core::Chord& chord, uint32_t key)
{
    using A = core::KeyAction;
    static constexpr A kEditing[] = {A::Up,  A::Down,      A::Left,     A::Right,    A::Insert,     A::Delete,
                                     A::NewLine, A::FieldPlus, A::FieldMinus, A::Dup, A::EraseEof, A::EraseInput,
                                     A::Home};
    if (chord.mods == 0 && !core::isLoneModifier(chord.key)
        && std::find(std::begin(kEditing), std::end(kEditing), a) != std::end(kEditing))
        view_->removeSelection();
    if (a == A::FieldExit)
        fieldExitKey_ = key;
    switch (core::performKey(terminal(), a)) {
    case core::KeyOutcome::SysReqDialog:
        appsysClick();
        break;
    case core::KeyOutcome::PrintScreen:
        printClick();
        break;
    case core::KeyOutcome::Done:
        break;
    }
}

// The menu item whose shortcut is this chord, triggered when enabled. The shortcuts
// are those the menu declares: the keyboard filter sees the keys before Qt does.
bool Tzform::menuShortcut(int key, Qt::KeyboardModifiers mods)
{
    const QKeySequence chord(QKeyCombination(mods, Qt::Key(key)));
    for (QAction* a : popmen1_->findChildren<QAction*>()) {
        if (a->shortcut() != chord)
            continue;
        if (key == Qt::Key_C || key == Qt::Key_V)
            popmen1Popup();
        if (a->isEnabled())
            a->trigger();
        return true;
    }
    return false;
}

void Tzform::typeText(const QString& text)
{
    for (QChar ch : text) {
        std::string pc = utf8ToCp1252(QString(ch).toStdString());
        if (pc.size() != 1)
            continue;
        uint8_t b = uint8_t(pc[0]);
        if (b < 0x20 || b == 0x7F)
            continue;
        terminal().typeChar(b);
    }
}

bool Tzform::keyRelease(QKeyEvent* e)
{
    const uint32_t code = keyCode(*e);
    if (e->isAutoRepeat())
        return true;
    if (code == fieldExitKey_) {
        terminal().keyFieldExitReleased();
        fieldExitKey_ = 0;
    }
    if (std::optional<core::Chord> chord = chords_.release(code))
        if (std::optional<core::KeyAction> a = keymap_.find(*chord)) {
            runKey(*a, *chord, code);
            return true;
        }
    return core::isLoneModifier(code);
}

bool Tzform::mouseEvent(QObject* obj, QEvent* e)
{
    if (obj != view_)
        return false;
    if (e->type() == QEvent::MouseButtonPress) {
        auto* me = static_cast<QMouseEvent*>(e);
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
        core::Cell c = view_->cellAt(me->position().toPoint());
        const core::Cell cursor{terminal().screen.state.cursorRow, terminal().screen.state.cursorCol};
        if (app_.profile.hotspots && app_.profile.hotclic == 1)
            if (const core::Hotspot* h = terminal().hotspotAt(c.row, c.col)) {
                terminal().pressHotspot(*h, cursor);
                return true;
            }
        cursorBeforePress_ = cursor;
        mouseDown_ = true;
        pressCell_ = c;
        if (view_->selectionShown()) {
            view_->removeSelection();
            terminal().clickCell(c.row, c.col);
        } else if (terminal().screen.inUsableArea(c.row, c.col)) {
            terminal().clickCell(c.row, c.col);
            view_->startSelection(c);
        }
        view_->drawCaret();
        return true;
    }
    if (e->type() == QEvent::MouseButtonDblClick) {
        auto* me = static_cast<QMouseEvent*>(e);
        if (me->button() != Qt::LeftButton || !app_.profile.hotspots || app_.profile.hotclic != 2)
            return false;
        core::Cell c = view_->cellAt(me->position().toPoint());
        const core::Hotspot* h = terminal().hotspotAt(c.row, c.col);
        if (!h)
            return false;
        mouseDown_ = false;
        view_->removeSelection();
        terminal().pressHotspot(*h, cursorBeforePress_);
        return true;
    }
    if (e->type() == QEvent::MouseMove) {
        auto* me = static_cast<QMouseEvent*>(e);
        if (!(me->buttons() & Qt::LeftButton))
            updateHotspotCursor(me->position().toPoint());
        if (mouseDown_ && (me->buttons() & Qt::LeftButton)) {
            core::Cell c = view_->cellAt(me->position().toPoint());
            if (!(c == pressCell_) || view_->selectionShown())
                view_->extendSelection(c);
        }
        return true;
    }
    if (e->type() == QEvent::MouseButtonRelease) {
        auto* me = static_cast<QMouseEvent*>(e);
        if (me->button() == Qt::LeftButton && mouseDown_) {
            mouseDown_ = false;
            core::Cell c = view_->cellAt(me->position().toPoint());
            if (!view_->selectionShown() && terminal().screen.inUsableArea(c.row, c.col)) {
                terminal().clickCell(c.row, c.col);
                view_->drawCaret();
            }
        }
        return true;
    }
    return false;
}

// The key a hotspot sends, said when the pointer rests on it.
bool Tzform::hotspotTip(QHelpEvent* e)
{
    const core::Cell c = view_->cellAt(e->pos());
    const core::Hotspot* h = app_.profile.hotspots && terminal().session.keyboardUnlocked
                                 ? terminal().hotspotAt(c.row, c.col)
                                 : nullptr;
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
    const bool over = app_.profile.hotspots && view_->rect().contains(pos)
                      && terminal().hotspotAt(view_->cellAt(pos).row, view_->cellAt(pos).col);
    if (over)
        view_->setCursor(Qt::PointingHandCursor);
    else if (view_->cursor().shape() == Qt::PointingHandCursor)
        view_->unsetCursor();
}

void Tzform::sendAid(int button)
{
    const bool shift = QGuiApplication::keyboardModifiers() & Qt::ShiftModifier;
    terminal().sendAid(button, shift);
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
    if (!view_->selectionShown())
        return;
    std::string text = terminal().copyText(view_->selection());
    QGuiApplication::clipboard()->setText(QString::fromStdString(cp1252ToUtf8(text)));
    view_->removeSelection();
}

void Tzform::CopierAjout1Click()
{
    if (!view_->selectionShown())
        return;
    std::string text = terminal().copyAppendText(clipboardPc(), view_->selection());
    QGuiApplication::clipboard()->setText(QString::fromStdString(cp1252ToUtf8(text)));
    view_->removeSelection();
}

void Tzform::Coller1Click()
{
    terminal().paste(clipboardPc());
    view_->drawCaret();
}

void Tzform::Collerdansunezone1Click()
{
    terminal().pasteInField(clipboardPc());
    view_->drawCaret();
}

void Tzform::appsysClick()
{
    Tfsysreq* dlg = host_.sysreq();
    if (!dlg)
        return;
    view_->setCaretVisible(false);
    int r = dlg->run();
    view_->setCaretVisible(true);
    if (r == Tfsysreq::kResultOk)
        terminal().sysReq(utf8ToCp1252(dlg->enumsys()->text().toStdString()));
    else
        view_->drawCaret();
}

void Tzform::Attn1Click() { terminal().attn(); }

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
    const core::PictureState& host = graphics_->pictures();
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
