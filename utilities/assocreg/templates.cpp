#include "templates.h"

namespace zep::assocreg {

const std::vector<std::string>& lbreg()
{
    // No menu entry: the entry exists for opening files, as the file manager's "Open with".
    static const std::vector<std::string> lines{
        "[Desktop Entry]",
        "Type=Application",
        "Name=zep",
        "GenericName=Terminal 5250",
        "Comment=Ouvre les configurations ZEP",
        "Exec=ZOZO %f",
        "Icon=zep",
        "MimeType=application/x-zep;",
        "NoDisplay=true",
        "Terminal=false",
    };
    return lines;
}

const std::vector<std::string>& lbreg2()
{
    static const std::vector<std::string> lines{
        "[Desktop Entry]",
        "Type=Application",
        "Name=zepxfer",
        "GenericName=Transferts IBM i",
        "Comment=Ouvre les configurations DLC et ULC",
        "Exec=ZOZO %f",
        "Icon=zepxfer",
        "MimeType=application/x-zep-dlc;application/x-zep-ulc;",
        "NoDisplay=true",
        "Terminal=false",
    };
    return lines;
}

const std::vector<std::string>& mimeinfo()
{
    // Globs are matched without case; both spellings are listed for readers that do not.
    static const std::vector<std::string> lines{
        R"(<?xml version="1.0" encoding="UTF-8"?>)",
        R"(<mime-info xmlns="http://www.freedesktop.org/standards/shared-mime-info">)",
        R"(  <mime-type type="application/x-zep">)",
        R"(    <comment>Configuration ZEP</comment>)",
        R"(    <sub-class-of type="text/plain"/>)",
        R"(    <icon name="application-x-zep"/>)",
        R"(    <glob pattern="*.zep"/>)",
        R"(    <glob pattern="*.ZEP"/>)",
        R"(  </mime-type>)",
        R"(  <mime-type type="application/x-zep-dlc">)",
        R"(    <comment>Configuration DLC</comment>)",
        R"(    <sub-class-of type="text/plain"/>)",
        R"(    <icon name="application-x-zep-dlc"/>)",
        R"(    <glob pattern="*.dlc"/>)",
        R"(    <glob pattern="*.DLC"/>)",
        R"(  </mime-type>)",
        R"(  <mime-type type="application/x-zep-ulc">)",
        R"(    <comment>Configuration ULC</comment>)",
        R"(    <sub-class-of type="text/plain"/>)",
        R"(    <icon name="application-x-zep-ulc"/>)",
        R"(    <glob pattern="*.ulc"/>)",
        R"(    <glob pattern="*.ULC"/>)",
        R"(  </mime-type>)",
        R"(</mime-info>)",
    };
    return lines;
}

std::vector<std::string> fillTemplate(const std::vector<std::string>& lines, std::string_view value)
{
    std::vector<std::string> out = lines;
    for (std::string& line : out) {
        auto at = line.find(kPlaceholder);
        if (at != std::string::npos)
            line.replace(at, kPlaceholder.size(), value);
    }
    return out;
}

std::string joinLines(const std::vector<std::string>& lines)
{
    std::string text;
    for (const std::string& line : lines)
        text.append(line).push_back('\n');
    return text;
}

} // namespace zep::assocreg
