#pragma once
// Host file names mapped into the data folder: IFS paths under <data>/ifs,
// save files "/qsys.lib/<LIB>.lib/<SAVF>.file" under <data>/qsys.lib. Nothing
// may lead outside those folders.

#include <string>

namespace demohost {

// Host object names: 1 to 10 of A-Z 0-9 _ # @ $ (upper-cased by the caller).
bool validObjectName(const std::string& name);

struct HostPath {
    bool ok = false;
    std::string local; // absolute path inside the data folder
    std::string shown; // the host form, for messages
    std::string error; // French reason when refused
};

// Maps a host path (UTF-8). The result stays inside <dataFolder>/ifs or
// <dataFolder>/qsys.lib even through symbolic links; "..", NUL and
// malformed save-file names are refused.
HostPath resolveHostPath(const std::string& dataFolder, const std::string& hostPath);

} // namespace demohost
