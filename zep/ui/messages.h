#pragma once
// Message boxes of the terminal client, with a hook that tests use to answer them.

#include <QMessageBox>
#include <QString>

#include <functional>

namespace zep::ui {

constexpr const char* kCaptionOh = " Oh Oh Oh";
constexpr const char* kCaptionOhBang = " Oh Oh Oh !!!";
constexpr const char* kCaptionConsent = " Autorisation de l'hôte";
constexpr const char* kNotYet = "Pas (encore) developpée";

// Answers a box instead of showing it: receives caption and text, returns the button.
using MessageHook = std::function<QMessageBox::StandardButton(const QString&, const QString&)>;
void setMessageHook(MessageHook hook);

// Information box with OK.
void inform(QWidget* parent, const QString& caption, const QString& text);
// Yes/No question; defaultNo puts the default on No.
bool ask(QWidget* parent, const QString& caption, const QString& text, bool defaultNo = false);

} // namespace zep::ui
