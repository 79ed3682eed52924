#include "launcher.h"

#include <QStandardPaths>

#include <filesystem>
#include <fstream>

namespace zep::ui {

namespace fs = std::filesystem;

std::string quoteExecArg(const std::string& arg)
{
    // Inside double quotes, " ` $ \ take a backslash; the value string then
    // doubles every backslash, and a literal % is written %%.
    std::string quoted = "\"";
    for (char c : arg) {
        if (c == '"' || c == '`' || c == '$' || c == '\\')
            quoted += '\\';
        quoted += c;
    }
    quoted += '"';
    std::string out;
    for (char c : quoted) {
        if (c == '\\')
            out += "\\\\";
        else if (c == '%')
            out += "%%";
        else
            out += c;
    }
    return out;
}

namespace {
// Line breaks would end the key early.
std::string oneLine(std::string s)
{
    for (char& c : s)
        if (c == '\n' || c == '\r')
            c = ' ';
    return s;
}
} // namespace

std::string desktopEntry(const std::string& zepPath, const std::string& profilePath)
{
    std::string name = fs::path(profilePath).filename().string();
    std::string stem = fs::path(profilePath).stem().string();
    std::string text = "[Desktop Entry]\n";
    text += "Type=Application\n";
    text += "Name=" + oneLine(stem) + "\n";
    text += "Comment=Raccourci vers " + oneLine(name) + "\n";
    text += "Exec=" + oneLine(quoteExecArg(zepPath) + " " + quoteExecArg(profilePath)) + "\n";
    text += "Path=" + oneLine(fs::path(profilePath).parent_path().string()) + "\n";
    text += "Terminal=false\n";
    return text;
}

bool writeLauncher(const std::string& folder, const std::string& zepPath, const std::string& profilePath)
{
    std::error_code ec;
    fs::create_directories(folder, ec);
    fs::path target = fs::path(folder) / (fs::path(profilePath).stem().string() + ".desktop");
    {
        std::ofstream out(target, std::ios::trunc);
        out << desktopEntry(zepPath, profilePath);
        if (!out)
            return false;
    }
    fs::permissions(target, fs::perms::owner_exec | fs::perms::group_exec | fs::perms::others_exec,
                    fs::perm_options::add, ec);
    return true;
}

std::string desktopFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::DesktopLocation).toStdString();
}

} // namespace zep::ui
