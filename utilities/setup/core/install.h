#pragma once
// The installation walk: the script's instructions played over an FTP session.

#include "ftpclient.h"

#include <string>
#include <string_view>
#include <vector>

namespace setup {

// Where the walk meets the user. Texts are UTF-8.
class InstallView {
public:
    virtual ~InstallView() = default;
    virtual void status(const std::string& text) = 0;
    // A failed command without "MONMSG": true to go on.
    virtual bool ask(const std::string& text) = 0;
};

struct InstallParams {
    std::string library;       // trimmed, windows-1252
    std::string folder;        // the unpacked archive
    std::string sstUser;       // empty: no SST call
    std::string sstPassword;
};

enum class InstallEnd {
    Done,      // the script ran to its end or to "FIN", and the SST call when asked
    Stopped,   // the user chose not to go on after a failed command
    Failed,    // error holds the text for the error box
};

struct InstallResult {
    InstallEnd end = InstallEnd::Done;
    std::string error;
};

// Binary mode, the instructions, then the SST call.
InstallResult runInstallation(const std::vector<std::string>& lines, const InstallParams& params,
                              FtpCommands& ftp, InstallView& view);

// text with every "&LIB", in any case, replaced by library.
std::string replaceLibrary(std::string_view text, std::string_view library);
// The SST call with the password quoted for the host's command line.
std::string sstCall(std::string_view library, std::string_view user, std::string_view password);
// The path of name in folder; a file whose name differs only in case counts.
std::string findLocalFile(const std::string& folder, const std::string& name);

} // namespace setup
