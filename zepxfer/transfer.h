#pragma once
// The four transfer routines shared by the dialogs and the batch mode. Each clears the
// result area, loads libzeplink.so, runs, leaves the outcome text (windows-1252) in the
// area and returns one of the results below.

#include "config.h"

#include "hostlink/tlsconfig.h"

#include <array>
#include <string>

namespace zepxfer {

// 32,767 bytes of text and room for its terminating zero.
inline constexpr std::size_t kResultCapacity = 32768;
using ResultArea = std::array<char, kResultCapacity>;

// Texts are windows-1252, as the library takes them.
struct TransferRecord {
    std::string host;
    std::string port;
    std::string user;
    std::string password;
    std::string saveFile;     // save file name; table upload: the file padded to 10
    std::string library;      // padded to 10 for the table upload
    std::string hostObject;   // SQL statement, host path, or member padded to 10
    char typeLetter = 0;      // SQL output type "1" to "5"
    std::string pcFile;
    char firstLetter = 'N';   // ZIP letter; table upload: "O" for EXCEL (not used)
    char secondLetter = 'N';  // header / translation letter; table upload: "1" ADD, "0" REPLACE
    hostlink::TlsKeys tls;    // tls and empreinte of the configuration's [hote], over tls.ini's
};

// Results of the transfer routines.
inline constexpr int kTransferDone = 0;     // the transfer ran to its end
inline constexpr int kTransferFailed = -1;  // no exchange (library, script, connection, login) or a lost connection
inline constexpr int kTransferStopped = 1;  // the exchange took place, but the host refused or stopped the
                                            // transfer, or the PC file could not be read or written

struct Context {
    std::string programFolder;
    std::string libraryPath;
};

inline constexpr const char* kScriptToSheet = "zexcel1.sh";
inline constexpr const char* kScriptFromSheet = "zexcel2.sh";

int sqlDownload(const Context& ctx, const TransferRecord& r, ResultArea& result);
int fileDownload(const Context& ctx, const TransferRecord& r, ResultArea& result);
int fileUpload(const Context& ctx, const TransferRecord& r, ResultArea& result);
int tableUpload(const Context& ctx, const TransferRecord& r, ResultArea& result);
// The routine of the kind.
int runTransfer(Kind kind, const Context& ctx, const TransferRecord& r, ResultArea& result);

// The area's text up to its first zero byte.
std::string outcomeText(const ResultArea& result);
// Spreadsheet files the table upload converts to tab-separated text first.
bool isSpreadsheet(std::string_view pcFile);
// Base of the library's work folder: this user's private folder for run-time files
// ($XDG_RUNTIME_DIR/zep, else ~/.cache/zep), never the program folder (read-only once
// installed); the temporary folder when no private one can be made.
std::string workBase();

} // namespace zepxfer
