#pragma once
// Everything before the window: the archive (the embedded one, or a file given on
// the command line), the private folder, the unpacking and the script.

#include "utilities/setup/core/archive.h"
#include "utilities/setup/core/script.h"

#include <QString>
#include <QStringList>

namespace setup {

struct Prepared {
    Script script;
    bool placeholder = false;   // the save file is the build's stand-in
};

// Caption of the messages shown before the script names the window.
inline const QString kStartCaption = QStringLiteral("setup");

// archivePath empty: the embedded archive. A failure shows its message (through the
// hooks) and returns false; folder is then already removed.
bool prepare(const QString& archivePath, TempFolder& folder, Prepared& out);

// The program: "setup [--archive FILE]". Returns the exit code.
int runSetup(const QStringList& args);

} // namespace setup
