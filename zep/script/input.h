#pragma once
// Script lines from a descriptor (standard input), waited for together with the
// session's hand-over, so that the session is served while the script is quiet:
// host messages handled as they come, keep-alives sent.

#include "zep/session/handover.h"

#include <deque>
#include <functional>
#include <optional>
#include <string>

namespace zep::script {

class LineReader {
public:
    LineReader(int fd, session::QueueHandover& handover) : fd_(fd), handover_(handover) {}

    // The next line without its end (one over kMaxLine bytes comes back cut to one
    // byte more, for the parser to refuse); nothing at the end of the input.
    // beforeWait runs when no line is ready and the reader is about to wait.
    std::optional<std::string> next(const std::function<void()>& beforeWait = {});

private:
    void take(std::string_view chunk);

    int fd_;
    session::QueueHandover& handover_;
    std::deque<std::string> lines_; // of the last read only: the input is never held whole
    std::string current_;           // the line being read
    bool ended_ = false;
};

} // namespace zep::script
