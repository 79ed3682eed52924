#include "messages.h"

namespace zep::ui {

namespace {
MessageHook& hook()
{
    static MessageHook h;
    return h;
}
} // namespace

void setMessageHook(MessageHook h) { hook() = std::move(h); }

void inform(QWidget* parent, const QString& caption, const QString& text)
{
    if (hook()) {
        hook()(caption, text);
        return;
    }
    QMessageBox box(QMessageBox::Information, caption, text, QMessageBox::Ok, parent);
    // Texts come from the host and from files: never read as markup.
    box.setTextFormat(Qt::PlainText);
    box.exec();
}

bool ask(QWidget* parent, const QString& caption, const QString& text, bool defaultNo)
{
    if (hook())
        return hook()(caption, text) == QMessageBox::Yes;
    QMessageBox box(QMessageBox::Question, caption, text, QMessageBox::Yes | QMessageBox::No, parent);
    box.setTextFormat(Qt::PlainText);
    box.setDefaultButton(defaultNo ? QMessageBox::No : QMessageBox::Yes);
    return box.exec() == QMessageBox::Yes;
}

} // namespace zep::ui
