#pragma once
// Batch mode: one transfer from a configuration file, without any window.

#include "transfer.h"

#include <string>

namespace zepxfer {

// Exit codes of the batch mode (the process status is the code modulo 256).
inline constexpr int kExitOk = 0;
inline constexpr int kExitTransferFailed = 1;   // the transfer ran but did not end in success
inline constexpr int kExitNotFound = -1;
inline constexpr int kExitBadExtension = -2;
inline constexpr int kExitBadQuoi = -3;
inline constexpr int kExitQuoiNotNumber = -4;
inline constexpr int kExitBadOutputType = -5;   // "typout" missing or not "1" to "5"
inline constexpr int kExitBadValue = -6;        // table upload: "mbropt" unknown, or a name over 10
inline constexpr int kExitNoLibrary = -7;       // libzeplink.so not found at start-up

struct BatchJob {
    int exitCode = kExitOk;
    Kind kind = Kind::SqlDownload;
    TransferRecord record;
    std::string error;   // why the configuration is refused (UTF-8)
};

// Reads the configuration at path (already resolved, a file-system path) into a job;
// no transfer runs.
BatchJob prepareBatch(const std::string& path);

// Runs the configuration; outcome gets the transfer's outcome text (windows-1252) or the
// reason of a refusal. Returns the exit code: kExitOk only when the transfer succeeded.
int runBatch(const std::string& path, const Context& ctx, std::string& outcome);

} // namespace zepxfer
