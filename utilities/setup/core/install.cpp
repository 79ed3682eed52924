#include "install.h"

#include "script.h"

#include "common/text.h"

#include <dirent.h>
#include <sys/stat.h>

#include <memory>

namespace setup {

namespace {

constexpr const char* kTextInstalling = "Installation en cours ....";

std::string shown(std::string_view pcText) { return zep::cp1252ToUtf8(pcText); }

// A file name of the unpacked archive: no folder part, nothing that leaves it.
bool plainName(std::string_view name)
{
    return !name.empty() && name != "." && name != ".." && name.find('/') == std::string_view::npos
        && name.find('\0') == std::string_view::npos;
}

void replaceAll(std::string& text, std::string_view what, std::string_view by)
{
    if (what.empty())
        return;
    for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + by.size()))
        text.replace(at, what.size(), by);
}

struct DirCloser {
    void operator()(DIR* d) const { ::closedir(d); }
};

} // namespace

std::string replaceLibrary(std::string_view text, std::string_view library)
{
    static constexpr std::string_view kLib = "&LIB";
    std::string out;
    std::size_t i = 0;
    while (i < text.size()) {
        if (text.size() - i >= kLib.size() && zep::equalsNoCase(text.substr(i, kLib.size()), kLib)) {
            out += library;
            i += kLib.size();
        } else {
            out += text[i++];
        }
    }
    return out;
}

std::string sstCall(std::string_view library, std::string_view user, std::string_view password)
{
    // A quote inside a quoted value is doubled on the host's command line.
    std::string quoted(password);
    replaceAll(quoted, "'", "''");
    std::string call = "rcmd call ";
    call += library;
    call += "/calsysm (";
    call += user;
    call += " '";
    call += quoted;
    call += "')";
    return call;
}

std::string findLocalFile(const std::string& folder, const std::string& name)
{
    std::string exact = folder + "/" + name;
    struct stat st;
    if (::lstat(exact.c_str(), &st) == 0)
        return exact;
    // The archive's names come from a system that ignores case.
    if (std::unique_ptr<DIR, DirCloser> dir{::opendir(folder.c_str())}) {
        while (dirent* e = ::readdir(dir.get()))
            if (zep::equalsNoCase(e->d_name, name))
                return folder + "/" + e->d_name;
    }
    return exact;
}

InstallResult runInstallation(const std::vector<std::string>& lines, const InstallParams& params,
                              FtpCommands& ftp, InstallView& view)
{
    view.status(kTextInstalling);
    if (!ftp.binary())
        return {InstallEnd::Failed, ftp.errorText()};

    for (std::size_t i = 0; i < lines.size(); ++i) {
        const std::string& line = lines[i];
        if (isComment(line))
            continue;
        Instruction ins = splitInstruction(line);
        if (ins.keyword == "FIN")
            break;

        bool monitored = false;
        std::string label;
        if (i + 1 < lines.size()) {
            std::string next = zep::upperCp1252(zep::trim(lines[i + 1]));
            if (next.starts_with("MONMSG")) {
                monitored = true;
                if (next.size() > 6) {
                    label = zep::trim(std::string_view(next).substr(6));
                    ++i;
                }
            }
        }

        if (ins.keyword == "COMMANDE:") {
            std::string command = replaceLibrary(ins.argument, params.library);
            view.status(shown(command));
            FtpReply reply;
            if (!ftp.command(command, reply))
                return {InstallEnd::Failed, ftp.errorText()};
            if (!reply.failed())
                continue;
            if (!label.empty()) {
                // A label that names no later line: go on after the "MONMSG" line.
                for (std::size_t j = i; j < lines.size(); ++j) {
                    if (zep::upperCp1252(lines[j]) == label) {
                        i = j;
                        break;
                    }
                }
                continue;
            }
            if (monitored)
                continue;
            if (!view.ask(displayText(reply.text()) + "\n\n Continuer ???"))
                return {InstallEnd::Stopped, {}};
        } else if (ins.keyword == "UPLOAD:") {
            std::string_view arg = ins.argument;
            std::size_t blank = arg.find(' ');
            std::string local(arg.substr(0, blank));
            std::string rest = blank == std::string_view::npos ? std::string() : std::string(zep::trim(arg.substr(blank + 1)));
            if (!plainName(local))
                return {InstallEnd::Failed, "Nom de fichier invalide dans le script : " + shown(local)};
            std::string path = findLocalFile(params.folder, local);
            std::string remote = params.library + rest;
            view.status(shown(path + " -> " + remote));
            if (!ftp.store(path, remote))
                return {InstallEnd::Failed, ftp.errorText()};
        }
    }

    if (!params.sstUser.empty()) {
        view.status(shown("rcmd call " + params.library + "/calsysm"));
        if (!ftp.checked(sstCall(params.library, params.sstUser, params.sstPassword))) {
            // The server may repeat the command in its reply: never show the password.
            std::string text = ftp.errorText();
            std::string pwd = shown(params.sstPassword);
            std::string doubled = pwd;
            replaceAll(doubled, "'", "''");
            replaceAll(text, doubled, "****");
            replaceAll(text, pwd, "****");
            return {InstallEnd::Failed, text};
        }
    }
    return {InstallEnd::Done, {}};
}

} // namespace setup
