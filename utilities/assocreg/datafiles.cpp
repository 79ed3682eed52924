#include "datafiles.h"

#include "files.h"
#include "icons.h"
#include "templates.h"

#include <utility>

namespace zep::assocreg {

namespace {

// Sets the keys of an entry: a value replaces the key's line (added at the end when
// missing), an empty value removes it.
std::vector<std::string> withKeys(std::vector<std::string> lines,
                                  const std::vector<std::pair<std::string, std::string>>& keys)
{
    for (const auto& [key, value] : keys) {
        bool found = false;
        for (auto it = lines.begin(); it != lines.end();) {
            if (it->rfind(key + "=", 0) != 0) {
                ++it;
                continue;
            }
            found = true;
            if (value.empty()) {
                it = lines.erase(it);
            } else {
                *it = key + "=" + value;
                ++it;
            }
        }
        if (!found && !value.empty())
            lines.push_back(key + "=" + value);
    }
    return lines;
}

} // namespace

std::string writeMimePackage(const std::string& dataDir)
{
    return writeWhole(dataDir + "/mime/packages/zep.xml", joinLines(mimeinfo()));
}

std::string writeIcons(const std::string& dataDir)
{
    for (const IconFile& icon : iconFiles()) {
        std::string error = writeWhole(dataDir + "/" + icon.path, {reinterpret_cast<const char*>(icon.data), icon.size});
        if (!error.empty())
            return error;
    }
    return {};
}

std::string writeDesktopEntry(const std::string& dataDir, const std::string& file,
                              const std::vector<std::string>& lines)
{
    return writeWhole(dataDir + "/applications/" + file, joinLines(lines));
}

std::vector<std::string> systemEntry(const std::string& program)
{
    if (program == "zep")
        return withKeys(fillTemplate(lbreg(), program), {{"Comment", "Terminal 5250 des hôtes IBM i"},
                                                         {"NoDisplay", ""},
                                                         {"Categories", "Network;RemoteAccess;"},
                                                         {"Keywords", "5250;AS400;IBM i;terminal;"}});
    return fillTemplate(lbreg2(), program);
}

std::string writeSystemFiles(const std::string& dataDir)
{
    std::string error = writeMimePackage(dataDir);
    if (error.empty())
        error = writeIcons(dataDir);
    for (const char* program : {"zep", "zepxfer"}) {
        if (error.empty())
            error = writeDesktopEntry(dataDir, std::string(program) + ".desktop", systemEntry(program));
    }
    return error;
}

} // namespace zep::assocreg
