#pragma once
// The files the desktop reads about the suite, written below a data folder: the
// user's ($XDG_DATA_HOME, by the registrar) or the system's (/usr/share, by a package).

#include <string>
#include <vector>

namespace zep::assocreg {

// mime/packages/zep.xml. Each writer returns an empty text, or the French reason of the failure.
std::string writeMimePackage(const std::string& dataDir);
// icons/hicolor/<size>/{apps,mimetypes}/*.png
std::string writeIcons(const std::string& dataDir);
// applications/<file>
std::string writeDesktopEntry(const std::string& dataDir, const std::string& file,
                              const std::vector<std::string>& lines);

// The desktop entries of an installed package: Exec names the program on the PATH;
// the terminal client also shows in the applications menu, the transfer tool only
// opens its files.
std::vector<std::string> systemEntry(const std::string& program);
// Everything a package installs for every user below dataDir (/usr/share).
std::string writeSystemFiles(const std::string& dataDir);

} // namespace zep::assocreg
