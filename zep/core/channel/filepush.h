#pragma once
// A file the host pushes on the command channel, written under the session's
// private folder: a header frame (text flag, name), "OK" or a French refusal,
// the blocks, "OK" or a refusal, a closing frame.

#include "common/safefile.h"
#include "hostlink/link.h"

#include <sys/types.h>

#include <optional>
#include <string>
#include <string_view>

namespace zep::core {

// The local path of a host file name under folder ('\' and '/' both separate),
// or empty when the name would lead outside it: an absolute name (a leading '/'
// or '\', a drive letter), a ".." component, a control character, or nothing
// left once "." and empty components are dropped.
std::string confinedPath(const std::string& folder, std::string_view hostName);

struct PushHeader {
    bool ended = false; // a 1-byte header: nothing is written, nothing answered
    bool text = false;  // blocks translated through the host table
    std::string name;   // as the host gave it, windows-1252, trimmed
};

// Receives the header frame; nullopt when the connection is lost.
std::optional<PushHeader> receivePushHeader(const hostlink::LinkState& link, hostlink::MessageBuffer& buffer);

// Answers a header with a French text (windows-1252) in place of "OK"; the host
// sends no block then. False when the connection is lost.
bool refusePush(const hostlink::LinkState& link, hostlink::MessageBuffer& buffer, std::string_view text);

enum class PushResult {
    Written,  // complete, answered "OK" twice
    Refused,  // answered with a French text in place of an "OK"
    Lost,     // the connection ended; a partial file stays, unopened
};

struct PushOutcome {
    PushResult result = PushResult::Lost;
    std::string path; // the local file (UTF-8)
    // The file written, to be found again without a path: its folder and name.
    Fd folder;
    std::string leaf;
    dev_t device = 0;
    ino_t inode = 0;
};

// Runs the rest of the transfer announced by header into folder (made on first
// use), using buffer. Host texts are windows-1252 after translation; local names
// are UTF-8. Nothing is written outside folder, no link is followed, folders are
// 0700 and the file 0600 whatever the umask; a file growing past
// hostlink::kMaxHostFile is dropped and refused once its blocks have passed.
PushOutcome receivePushedFile(const hostlink::LinkState& link, hostlink::MessageBuffer& buffer,
                              const PushHeader& header, TemporaryFolder& folder);

// Whether folder/leaf is still the file the outcome wrote.
bool isWrittenFile(const PushOutcome& written);

} // namespace zep::core
