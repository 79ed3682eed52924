#pragma once
// The caption of a session window.

#include <QString>

#include "hostlink/login.h"

namespace zep::ui {

// Title label + " Connecté à " + host + " (" + address + ") port " + port, " Crypté" when
// frames are scrambled, three blanks and the device; trailing blanks removed.
QString sessionCaption(const hostlink::TerminalSession& s);

} // namespace zep::ui
