#include "postits.h"

#include "messages.h"

#include "common/text.h"

#include <QAction>
#include <QFileDialog>
#include <QGuiApplication>
#include <QLineEdit>
#include <QScreen>
#include <QTextEdit>

namespace zep::ui {

PostitTable::PostitTable(QWidget* session, QAction* shown, Hooks hooks)
    : session_(session), shown_(shown), hooks_(std::move(hooks))
{
}

PostitTable::~PostitTable()
{
    closing_ = true;
    destroyPostits();
}

Tfpostit* PostitTable::newNote()
{
    auto* note = new Tfpostit(session_);
    note->request = [this, note](std::string_view action) {
        if (hooks_.send)
            hooks_.send(core::postitRequest(action, hooks_.screen ? hooks_.screen() : std::string(), note->name(),
                                            note->date()));
    };
    if (hooks_.pointer)
        QObject::connect(note, &Tfpostit::pointerMoved, note, hooks_.pointer);
    notes_.emplace_back(note);
    return note;
}

QPoint PostitTable::arrangedPosition(const Tfpostit* note, int i) const
{
    QScreen* sc = session_->screen() ? session_->screen() : QGuiApplication::primaryScreen();
    const int screenWidth = sc ? sc->geometry().x() + sc->geometry().width() : 1024;
    const int step = note->height() - note->re->height() + 20;
    return {screenWidth - note->width(), step * i + session_->geometry().top() + 10};
}

// ---- Menu ----

void PostitTable::create()
{
    Tfpostit* target = nullptr;
    for (const auto& n : notes_)
        if (n && n->jdate->text().isEmpty()) {
            target = n;
            break;
        }
    if (!target && count() < kMaxPostits)
        target = newNote();
    if (!target)
        return;
    target->show();
    target->raise();
    target->activateWindow();
    target->jdate->setFocus();
}

void PostitTable::toggleShown()
{
    const bool show = shown_->isChecked();
    for (const auto& n : notes_)
        if (n && !n->jdate->text().isEmpty())
            n->setVisible(show);
    if (!notes_.empty())
        shown_->setChecked(!show);
    session_->activateWindow();
    session_->setFocus();
}

void PostitTable::maskAll()
{
    for (const auto& n : notes_)
        if (n && !n->jdate->text().isEmpty())
            n->toggleMasked();
}

void PostitTable::reorganise()
{
    for (int i = 0; i < count(); ++i) {
        Tfpostit* n = notes_[std::size_t(i)];
        if (!n || n->jdate->text().trimmed().isEmpty())
            continue;
        n->move(arrangedPosition(n, i));
        n->masked = false;
        n->show();
        n->re->setFocus();
    }
    shown_->setChecked(false);
    session_->activateWindow();
    session_->setFocus();
}

// ---- Command channel ----

void PostitTable::createPostit(const std::string& name, const std::string& date, const std::string& rtf)
{
    if (closing_)
        return;
    Tfpostit* note = nullptr;
    if (count() < kMaxPostits) {
        note = newNote();
    } else {
        // A full table takes the note in the first free slot, else drops it.
        for (const auto& n : notes_)
            if (n && n->jdate->text().isEmpty() && !n->isVisible()) {
                note = n;
                break;
            }
        if (!note)
            return;
    }
    note->setHostKeys(name, date);
    note->loadRtf(rtf);
}

void PostitTable::destroyPostits()
{
    // Later: a note may be running a dialog of its own right now.
    for (auto& n : notes_)
        if (n) {
            n->hide();
            n->deleteLater();
        }
    notes_.clear();
}

void PostitTable::arrangePostits()
{
    if (closing_)
        return;
    for (int i = 0; i < count(); ++i) {
        Tfpostit* n = notes_[std::size_t(i)];
        if (!n)
            continue;
        n->move(arrangedPosition(n, i));
        n->due = n->dueToday();
        n->colourKeys(n->due ? core::kNoteDueColour : core::kNoteHeldColour);
        n->show();
        n->re->setFocus();
    }
    session_->activateWindow();
    session_->setFocus();
}

std::optional<core::PostitContent> PostitTable::postitContent(const std::string& name, const std::string& date)
{
    if (closing_)
        return std::nullopt;
    for (int i = 0; i < count(); ++i) {
        Tfpostit* n = notes_[std::size_t(i)];
        if (n && n->name() == name && trim(n->date()) == date)
            return core::PostitContent{i, n->rtf(), n->due};
    }
    return std::nullopt;
}

void PostitTable::postitHeld(int slot)
{
    if (closing_ || slot < 0 || slot >= count() || !notes_[std::size_t(slot)])
        return;
    notes_[std::size_t(slot)]->setHeld();
    notes_[std::size_t(slot)]->colourKeys(core::kNoteHeldColour);
}

void PostitTable::colourPostit(int slot, uint32_t colour)
{
    if (closing_ || slot < 0 || slot >= count() || !notes_[std::size_t(slot)])
        return;
    notes_[std::size_t(slot)]->colourKeys(colour);
}

std::optional<std::string> PostitTable::chooseFile()
{
    if (closing_)
        return std::nullopt;
    QString file = QFileDialog::getOpenFileName(session_, QStringLiteral("Ouvrir"));
    if (file.isEmpty())
        return std::nullopt;
    return file.toStdString();
}

void PostitTable::repaint()
{
    if (!closing_ && hooks_.repaint)
        hooks_.repaint();
}

bool PostitTable::askUser(const std::string& question)
{
    return !closing_ && ask(session_, QString::fromUtf8(kCaptionConsent), QString::fromStdString(cp1252ToUtf8(question)), true);
}

void PostitTable::showNotice(const std::string& text)
{
    if (!closing_)
        inform(session_, QString::fromUtf8(kCaptionConsent), QString::fromStdString(cp1252ToUtf8(text)));
}

} // namespace zep::ui
