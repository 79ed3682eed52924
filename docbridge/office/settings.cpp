#include "docbridge/office/settings.h"

#include <cstdlib>

namespace zep::office {

namespace {

constexpr size_t kMaxPipeName = 64;

std::string envText(const char* name)
{
    const char* v = std::getenv(name);
    return v ? std::string(v) : std::string();
}

bool isUrlSafe(unsigned char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
           c == '_' || c == '.' || c == '~' || c == '/';
}

} // namespace

Settings settingsFromEnvironment()
{
    Settings s;
    if (std::string pipe = envText("ZEP_OFFICE_PIPE"); validPipeName(pipe))
        s.pipeName = pipe;
    s.profileDir = envText("ZEP_OFFICE_PROFILE");
    s.headless = envText("ZEP_OFFICE_HEADLESS") == "1";
    if (std::string program = envText("ZEP_OFFICE_PROGRAM"); !program.empty())
        s.program = program;
    return s;
}

bool validPipeName(std::string_view name)
{
    if (name.empty() || name.size() > kMaxPipeName)
        return false;
    for (char c : name) {
        bool ok = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' ||
                  c == '-' || c == '.';
        if (!ok)
            return false;
    }
    return true;
}

std::string connectionUrl(const Settings& settings)
{
    return "uno:pipe,name=" + settings.pipeName + ";urp;StarOffice.ComponentContext";
}

std::vector<std::string> startCommand(const Settings& settings)
{
    std::vector<std::string> argv{settings.program};
    if (settings.headless) {
        argv.emplace_back("--headless");
        argv.emplace_back("--invisible");
    }
    argv.emplace_back("--norestore");
    argv.emplace_back("--nodefault");
    argv.emplace_back("--nologo");
    argv.emplace_back("--nolockcheck");
    if (!settings.profileDir.empty())
        argv.push_back("-env:UserInstallation=" + fileUrl(settings.profileDir));
    argv.push_back("--accept=pipe,name=" + settings.pipeName + ";urp;");
    return argv;
}

std::string fileUrl(std::string_view absolutePath)
{
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string url = "file://";
    for (char ch : absolutePath) {
        auto c = static_cast<unsigned char>(ch);
        if (isUrlSafe(c)) {
            url += ch;
        } else {
            url += '%';
            url += kHex[c >> 4];
            url += kHex[c & 0x0F];
        }
    }
    return url;
}

} // namespace zep::office
