#pragma once
// The key panel: F1-F24, Enter, Help and the two roll keys under the session window.

#include "zep/core/keys/keymap.h"

#include <QWidget>

#include <vector>

class QPushButton;

namespace zep::ui {

class Tzform;

constexpr int kPanelButtons = 28;
constexpr int kPanelColumns = 14;

class Tftouches : public QWidget {
    Q_OBJECT
public:
    Tftouches(Tzform* form, bool flat);
    // Button of number n (1-28).
    QPushButton* button(int n) const { return buttons_.at(std::size_t(n - 1)); }
    // Name and caption of button n: "sb01" / "F01" ... "sb25" / "Enter".
    static QString buttonName(int n);
    static QString buttonCaption(int n);
    // The key map's action for button n.
    static core::KeyAction buttonAction(int n);
    // Each button's tooltip: the chords its action has in the map.
    void setTips(const core::KeyMap& map);

protected:
    void resizeEvent(QResizeEvent* e) override;

private:
    void layoutButtons();
    std::vector<QPushButton*> buttons_;
};

} // namespace zep::ui
