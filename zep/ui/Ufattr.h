#pragma once
// The attribute colour dialog: text and background colour of each 5250 display
// attribute, and the switch that shows the built-in colours for a while.

#include "attrtable.h"

#include <QDialog>
#include <QLabel>

#include <optional>
#include <vector>

class QPushButton;

namespace zep::ui {

// A label that reports a left click with the modifiers held.
class AttrLabel : public QLabel {
    Q_OBJECT
public:
    AttrLabel(uint8_t attribute, QWidget* parent);
    uint8_t attribute() const { return attribute_; }

signals:
    void clicked(Qt::KeyboardModifiers modifiers);

protected:
    void mouseReleaseEvent(QMouseEvent* e) override;

private:
    uint8_t attribute_;
};

class Tfattr : public QDialog {
    Q_OBJECT
public:
    // Results of exec().
    enum Result : int { kAbandoned = 1, kValidated = 2, kSwitched = 3 };

    // current: the table the screen draws with; builtinSwitch: while true the
    // screen draws with the built-in table instead.
    Tfattr(AttrTable& current, bool& builtinSwitch, QWidget* parent = nullptr);

    const AttrTable& working() const { return working_; }
    // The label of an attribute 0x20-0x3E (none for the non-display ones).
    AttrLabel* label(uint8_t attribute) const;
    QPushButton* temporaire() const { return temporaire_; }

public slots:
    void labelClick(uint8_t attribute, Qt::KeyboardModifiers modifiers);
    void retablirClick();
    void validerClick();
    void temporaireClick();
    void FermerClick();

protected:
    void showEvent(QShowEvent* e) override;
    void reject() override;

private:
    void paintLabel(AttrLabel* l);
    std::optional<QColor> chooseColour(const QColor& start);

    AttrTable& current_;
    bool& builtinSwitch_;
    AttrTable working_;
    std::vector<AttrLabel*> labels_;
    QPushButton* temporaire_;
    QPushButton* fermer_;
};

} // namespace zep::ui
