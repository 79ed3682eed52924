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
    QMessageBox::information(parent, caption, text, QMessageBox::Ok);
}

bool ask(QWidget* parent, const QString& caption, const QString& text, bool defaultNo)
{
    if (hook())
        return hook()(caption, text) == QMessageBox::Yes;
    QMessageBox box(QMessageBox::Question, caption, text, QMessageBox::Yes | QMessageBox::No, parent);
    box.setDefaultButton(defaultNo ? QMessageBox::No : QMessageBox::Yes);
    return box.exec() == QMessageBox::Yes;
}

} // namespace zep::ui
