#pragma once
// The texts assocreg installs: two desktop-entry templates whose "ZOZO" stands for the
// program path, and the shared-mime-info package of the three file types.

#include <string>
#include <string_view>
#include <vector>

namespace zep::assocreg {

inline constexpr std::string_view kPlaceholder = "ZOZO";

// One file type and the desktop entry that opens it.
struct FileType {
    std::string_view mime;
    std::string_view extension;
    std::string_view desktopId;
};

inline constexpr FileType kFileTypes[] = {
    {"application/x-zep", "zep", "zep.desktop"},
    {"application/x-zep-dlc", "dlc", "zepxfer.desktop"},
    {"application/x-zep-ulc", "ulc", "zepxfer.desktop"},
};

// Desktop entry of the terminal client (zep.desktop).
const std::vector<std::string>& lbreg();
// Desktop entry of the transfer tool, for downloads and uploads (zepxfer.desktop).
const std::vector<std::string>& lbreg2();
// shared-mime-info package of .zep, .dlc and .ulc.
const std::vector<std::string>& mimeinfo();

// The template with the first "ZOZO" of every line replaced by value.
std::vector<std::string> fillTemplate(const std::vector<std::string>& lines, std::string_view value);
// The lines as a file text, each ended by a line feed.
std::string joinLines(const std::vector<std::string>& lines);

} // namespace zep::assocreg
