#pragma once
// Process-wide state of the terminal client, shared by the dialog and the session window.

#include "attrtable.h"
#include "profile.h"

#include "hostlink/login.h"

#include <string>

namespace zep::ui {

class Tfzep1;
class Tzform;

constexpr const char* kVersionLabel = "V 2.0.0";

struct AppState {
    std::string programFolder;
    std::string programPath;
    std::string profilePath;      // empty until a profile is opened, saved or given
    Profile profile;
    AttrTable attributes = builtinAttrTable();
    bool keepAlive = false;       // taken by bconClick
    int keepAliveMinutes = 0;
    bool displayDirty = false;    // a session window closed since the last save
    hostlink::TerminalSession session;
    Tfzep1* dialog = nullptr;
    Tzform* window = nullptr;     // current session window
};

AppState& app();

} // namespace zep::ui
