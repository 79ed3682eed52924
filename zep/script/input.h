#pragma once
// Script lines from a descriptor (standard input), read on a thread of their own
// so that the session is served while the script is quiet: keep-alives go out,
// host messages are handled as they come.

#include "zep/session/handover.h"

#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

namespace zep::script {

class LineReader {
public:
    // Starts reading fd; each line is handed over with a wake-up of handover.
    LineReader(int fd, session::QueueHandover& handover);
    // The reading thread is left to end with the process when it is still
    // blocked in a read.
    ~LineReader();
    LineReader(const LineReader&) = delete;
    LineReader& operator=(const LineReader&) = delete;

    // The next line without its end (a line over kMaxLine bytes comes back cut,
    // too long for the parser to take); nothing at the end of the input. Serves
    // the handover while it waits.
    std::optional<std::string> next();

private:
    struct Shared;
    std::shared_ptr<Shared> shared_;
    session::QueueHandover& handover_;
};

} // namespace zep::script
