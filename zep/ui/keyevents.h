#pragma once
// Qt key events as chords of the key map, and chords as the user reads them.

#include "zep/core/keys/keymap.h"

#include <QKeySequence>
#include <QString>

#include <optional>
#include <vector>

class QKeyEvent;

namespace zep::ui {

// The key of an event: a lone Ctrl, Shift or Alt by its side (X11 native virtual
// key, else scan code), Qt's key otherwise.
uint32_t keyCode(const QKeyEvent& e);
uint8_t modifierBits(Qt::KeyboardModifiers mods);

// The chord of a menu shortcut (its first key).
std::optional<core::Chord> chordOf(const QKeySequence& s);

// "Maj+F1", "Entrée", "Ctrl droit": Qt's own names in the user's language, ours for
// a modifier alone.
QString chordLabel(const core::Chord& c);
// The chords of an action joined by " ; ", or "Aucune touche".
QString chordsLabel(const std::vector<core::Chord>& chords);

} // namespace zep::ui
