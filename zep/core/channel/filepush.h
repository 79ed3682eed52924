#pragma once
// A file the host pushes on the command channel, written under the session's
// temporary folder: a header frame (text flag, name), "OK" or a French refusal,
// the blocks, "OK", a closing frame.

#include "hostlink/link.h"

#include <string>
#include <string_view>

namespace zep::core {

// The local path of a host file name under folder ('\' and '/' both separate),
// or empty when the name would lead outside it: an absolute name (a leading '/'
// or '\', a drive letter), a ".." component, or nothing left once "." and empty
// components are dropped.
std::string confinedPath(const std::string& folder, std::string_view hostName);

enum class PushResult {
    Written,  // complete, answered "OK" twice
    Refused,  // answered with a French text in place of "OK"
    Ended,    // a 1-byte header: nothing written, nothing answered
    Lost,     // the connection ended; a partial file stays, unopened
};

struct PushOutcome {
    PushResult result = PushResult::Lost;
    std::string path; // the local file (UTF-8)
};

// Runs one transfer on link into folder, using buffer. Host texts are windows-1252
// after translation; local names are UTF-8. Nothing is written outside folder,
// and no link inside it is followed.
PushOutcome receivePushedFile(const hostlink::LinkState& link, hostlink::MessageBuffer& buffer,
                              const std::string& folder);

} // namespace zep::core
