#pragma once
// How the document libraries reach LibreOffice.
//
// They connect over a UNO pipe (a per-user Unix socket) named by ZEP_OFFICE_PIPE,
// "zep_office" by default. When nothing listens there they start soffice with
// --accept for that pipe and wait until it answers. Without ZEP_OFFICE_PROFILE
// soffice runs on the user's own LibreOffice profile, so a LibreOffice already
// open on it is asked to listen and is the one used, as Word is; with it, the
// given folder is the profile. ZEP_OFFICE_HEADLESS=1 starts it without a window
// (tests, benchmarks); ZEP_OFFICE_PROGRAM names another soffice.

#include <string>
#include <string_view>
#include <vector>

namespace zep::office {

inline constexpr const char* kDefaultPipeName = "zep_office";
inline constexpr int kDefaultStartTimeoutMs = 90'000;

struct Settings {
    std::string program = "soffice";
    std::string pipeName = kDefaultPipeName;
    std::string profileDir; // empty: the user's own LibreOffice profile
    bool headless = false;
    int startTimeoutMs = kDefaultStartTimeoutMs;
};

// Settings from the ZEP_OFFICE_* variables; a pipe name that is not valid is ignored.
Settings settingsFromEnvironment();

// Letters, digits, '_', '-' and '.', 1 to 64 of them: nothing that changes a connection string.
bool validPipeName(std::string_view name);

// "uno:pipe,name=<pipe>;urp;StarOffice.ComponentContext"
std::string connectionUrl(const Settings& settings);
// soffice's command line.
std::vector<std::string> startCommand(const Settings& settings);
// file:// URL of an absolute path, its bytes percent-encoded where a URL needs it.
std::string fileUrl(std::string_view absolutePath);

} // namespace zep::office
