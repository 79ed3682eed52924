#pragma once
// The caption of a session window.

#include <QString>

#include "hostlink/login.h"

namespace zep::ui {

// Title label + " Connecté à " + host + " (" + address + ") port " + port, how the
// connection is protected (" Chiffré (TLS)", or " Brouillé (non chiffré)" when the
// frames are only scrambled), three blanks and the device; trailing blanks removed.
QString sessionCaption(const hostlink::TerminalSession& s);

} // namespace zep::ui
