#include "demohost/hostpath.h"

#include "demohost/users.h"

#include "common/text.h"

#include <filesystem>
#include <vector>

namespace fs = std::filesystem;

namespace demohost {

namespace {
constexpr const char* kIfsFolder = "ifs";
constexpr const char* kQsysFolder = "qsys.lib";

bool endsWith(const std::string& s, const std::string& suffix)
{
    return s.size() > suffix.size() && zep::lowerAscii(s.substr(s.size() - suffix.size())) == suffix;
}

// True when p, with its links resolved as far as it exists, stays under root.
bool inside(const fs::path& root, const fs::path& p)
{
    std::error_code ec;
    fs::path r = fs::weakly_canonical(root, ec);
    if (ec)
        return false;
    fs::path q = fs::weakly_canonical(p, ec);
    if (ec)
        return false;
    auto rel = q.lexically_relative(r);
    return !rel.empty() && *rel.begin() != "..";
}
} // namespace

bool validObjectName(const std::string& name) { return validUserName(name); }

HostPath resolveHostPath(const std::string& dataFolder, const std::string& hostPath)
{
    HostPath out;
    out.shown = hostPath;
    auto refuse = [&](const std::string& why) {
        out.error = "Chemin refusé : " + hostPath + " (" + why + ")";
        return out;
    };
    if (hostPath.find('\0') != std::string::npos)
        return refuse("caractère nul");
    std::vector<std::string> parts;
    std::size_t pos = 0;
    while (pos <= hostPath.size()) {
        std::size_t slash = hostPath.find('/', pos);
        if (slash == std::string::npos)
            slash = hostPath.size();
        std::string part = hostPath.substr(pos, slash - pos);
        pos = slash + 1;
        if (part.empty() || part == ".")
            continue;
        if (part == "..")
            return refuse("\"..\" interdit");
        parts.push_back(part);
    }
    if (parts.empty())
        return refuse("aucun fichier nommé");

    fs::path root;
    fs::path local;
    if (zep::lowerAscii(parts[0]) == kQsysFolder) {
        if (parts.size() != 3 || !endsWith(parts[1], ".lib") || !endsWith(parts[2], ".file"))
            return refuse("un fichier de sauvegarde s'écrit /qsys.lib/BIBLIO.lib/FICHIER.file");
        std::string lib = normaliseUser(parts[1].substr(0, parts[1].size() - 4));
        std::string savf = normaliseUser(parts[2].substr(0, parts[2].size() - 5));
        if (!validObjectName(lib) || !validObjectName(savf))
            return refuse("nom de bibliothèque ou de fichier incorrect");
        root = fs::path(dataFolder) / kQsysFolder;
        local = root / (lib + ".lib") / (savf + ".file");
        out.shown = "/qsys.lib/" + lib + ".lib/" + savf + ".file";
    } else {
        root = fs::path(dataFolder) / kIfsFolder;
        local = root;
        for (auto& p : parts)
            local /= p;
    }
    if (!inside(root, local))
        return refuse("en dehors des dossiers du serveur");
    out.ok = true;
    out.local = local.string();
    return out;
}

} // namespace demohost
