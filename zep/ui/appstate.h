#pragma once
// What the connection dialog and its session windows share for one run of zep:
// made by main and handed to the dialog, which hands it to each session window.

#include "attrtable.h"
#include "profile.h"

#include <string>

namespace zep::ui {

constexpr const char* kVersionLabel = "V 2.0.0";

struct AppState {
    std::string programFolder;
    std::string programPath;
    std::string profilePath;      // empty until a profile is opened, saved or given
    Profile profile;
    AttrTable attributes = builtinAttrTable();
    bool builtinColours = false;  // the attribute dialog's switch: draw with the built-in table
    bool keepAlive = false;       // taken by bconClick
    int keepAliveMinutes = 0;
    bool displayDirty = false;    // a session window closed since the last save
};

} // namespace zep::ui
