#pragma once
// The shortcut prompt: none, for this user, or for all users.

#include <QDialog>

class QCheckBox;

namespace zep::ui {

enum ShortcutAnswer : int { kNoShortcut = 1, kShortcutUser = 2, kShortcutAll = 3 };

class Tfracourci : public QDialog {
    Q_OBJECT
public:
    explicit Tfracourci(QWidget* parent = nullptr);
    // Shows the prompt modally and returns its answer.
    int ask();
    QCheckBox* allUsers() const { return cball_; }

public slots:
    void bouiClick();
    void bnonClick();

private:
    QCheckBox* cball_;
};

} // namespace zep::ui
