#include "registrar.h"

#include "datafiles.h"
#include "execline.h"
#include "process.h"
#include "templates.h"

#include "common/inifile.h"
#include "common/shell.h"

#include <cstdlib>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace zep::assocreg {

namespace {

const char* const kPrograms[] = {"zep", "zepxfer"};

std::string homeFolder()
{
    const char* home = std::getenv("HOME");
    if (home && *home)
        return home;
    const passwd* pw = getpwuid(getuid());
    return pw && pw->pw_dir ? pw->pw_dir : "/";
}

std::string envOr(const char* name, const std::string& fallback)
{
    const char* v = std::getenv(name);
    return v && *v ? std::string(v) : fallback;
}

// Runs a desktop tool; empty when it succeeded, else what went wrong and how to mend it.
std::string runTool(const std::vector<std::string>& argv, const std::string& package)
{
    if (findOnPath({argv[0]}).empty())
        return "Programme " + argv[0] + " introuvable : installez le paquet " + package + ".";
    Captured r = runCaptured(argv);
    if (r.status == 0)
        return {};
    std::string text = argv[0] + " a échoué";
    if (r.status > 0)
        text += " (code " + std::to_string(r.status) + ")";
    while (!r.output.empty() && (r.output.back() == '\n' || r.output.back() == ' '))
        r.output.pop_back();
    if (!r.output.empty())
        text += " : " + r.output;
    return text;
}

} // namespace

Places Places::fromEnvironment(std::string programFolder)
{
    const std::string home = homeFolder();
    return {std::move(programFolder), envOr("XDG_DATA_HOME", home + "/.local/share"),
            envOr("XDG_CONFIG_HOME", home + "/.config")};
}

bool Registrar::run(const Report& report)
{
    struct Action {
        const char* title;
        std::string (Registrar::*work)() const;
    };
    static const Action actions[] = {
        {"Programmes zep et zepxfer", &Registrar::checkPrograms},
        {"Types de fichiers .zep, .dlc et .ulc", &Registrar::writeMimePackage},
        {"Icônes", &Registrar::writeIcons},
        {"Entrées zep.desktop et zepxfer.desktop", &Registrar::writeDesktopEntries},
        {"Base des types de fichiers", &Registrar::updateMimeDatabase},
        {"Base des applications", &Registrar::updateDesktopDatabase},
        {"Programmes par défaut", &Registrar::setDefaults},
    };
    for (const Action& a : actions) {
        Step step{a.title, false, (this->*a.work)()};
        step.ok = step.detail.empty();
        if (report)
            report(step);
        if (!step.ok)
            return false;
    }
    return true;
}

std::string Registrar::checkPrograms() const
{
    for (const char* name : kPrograms) {
        std::string path = places_.programFolder + "/" + name;
        struct stat st;
        if (stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode) || access(path.c_str(), X_OK) != 0)
            return "Programme introuvable : " + path;
        if (!execQuote(path))
            return "Un fichier .desktop ne peut pas désigner ce chemin (caractère de contrôle, "
                   "% ou texte non UTF-8) : " + path;
    }
    return {};
}

std::string Registrar::writeMimePackage() const { return assocreg::writeMimePackage(places_.dataHome); }

std::string Registrar::writeIcons() const { return assocreg::writeIcons(places_.dataHome); }

std::string Registrar::writeDesktopEntries() const
{
    struct Entry {
        const char* program;
        const char* file;
        const std::vector<std::string>& lines;
    };
    const Entry entries[] = {{"zep", "zep.desktop", lbreg()}, {"zepxfer", "zepxfer.desktop", lbreg2()}};
    for (const Entry& e : entries) {
        auto exec = execQuote(places_.programFolder + "/" + e.program);
        std::string error = writeDesktopEntry(places_.dataHome, e.file, fillTemplate(e.lines, exec.value_or("")));
        if (!error.empty())
            return error;
    }
    return {};
}

std::string Registrar::updateMimeDatabase() const
{
    return runTool({"update-mime-database", places_.dataHome + "/mime"}, "shared-mime-info");
}

std::string Registrar::updateDesktopDatabase() const
{
    return runTool({"update-desktop-database", places_.dataHome + "/applications"}, "desktop-file-utils");
}

std::string Registrar::setDefaults() const
{
    for (const char* id : {"zep.desktop", "zepxfer.desktop"}) {
        std::vector<std::string> argv{"xdg-mime", "default", id};
        for (const FileType& t : kFileTypes) {
            if (t.desktopId == id)
                argv.emplace_back(t.mime);
        }
        std::string error = runTool(argv, "xdg-utils");
        if (!error.empty())
            return error;
    }
    // xdg-mime reports success even when it could not write its list: read it back.
    const std::string list = places_.configHome + "/mimeapps.list";
    IniDocument doc = IniFile(list).load();
    for (const FileType& t : kFileTypes) {
        std::string value = doc.value("Default Applications", t.mime);
        if (value.substr(0, value.find(';')) != t.desktopId)
            return "Le programme par défaut des fichiers ." + std::string(t.extension)
                   + " n'a pas été enregistré dans " + list + ".";
    }
    return {};
}

} // namespace zep::assocreg
