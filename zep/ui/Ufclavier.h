#pragma once
// The keyboard dialog ("Clavier..."): press a chord, pick an action, see what the
// chord already does, restore the defaults, import and export a map file.

#include "zep/core/keys/keymap.h"

#include <QDialog>
#include <QLineEdit>

#include <optional>
#include <vector>

class QLabel;
class QTableWidget;

namespace zep::ui {

// Shows the next chord pressed in it, a modifier alone included; takes every key.
class ChordEdit : public QLineEdit {
    Q_OBJECT
public:
    explicit ChordEdit(QWidget* parent = nullptr);
    std::optional<core::Chord> chord() const { return chord_; }
    void setChord(std::optional<core::Chord> c);

signals:
    void chordChanged();

protected:
    bool event(QEvent* e) override;

private:
    core::ChordReader reader_;
    std::optional<core::Chord> chord_;
};

class Tfclavier : public QDialog {
    Q_OBJECT
public:
    // A chord the window keeps for itself (a menu shortcut), with its menu text.
    struct Reserved {
        core::Chord chord;
        QString label;
    };

    Tfclavier(const core::KeyMap& map, std::vector<Reserved> reserved, QWidget* parent = nullptr);

    const core::KeyMap& map() const { return map_; }
    QTableWidget* table() const { return table_; }
    ChordEdit* chordEdit() const { return edit_; }
    QLabel* conflict() const { return conflict_; }
    void selectAction(core::KeyAction a);

    // Without the file dialogs, for the buttons and the tests; false after a message.
    bool importFrom(const QString& path);
    bool exportTo(const QString& path);

public slots:
    void battribuerClick();
    void bretirerClick();
    void bdefautClick();
    void bimporterClick();
    void bexporterClick();

private:
    std::optional<core::KeyAction> selectedAction() const;
    void refresh();
    void showConflict();

    core::KeyMap map_;
    std::vector<Reserved> reserved_;
    QTableWidget* table_;
    ChordEdit* edit_;
    QLabel* conflict_;
};

} // namespace zep::ui
