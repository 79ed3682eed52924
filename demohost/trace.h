#pragma once
// The server's trace: every frame in and out and every fault found in what a
// client sent, one file shared by all connections.

#include "common/safefile.h"

#include <cstdint>
#include <cstdio>
#include <memory>
#include <mutex>
#include <string>

namespace demohost {

class Trace {
public:
    // An empty path traces nothing; faults then go to standard error unless
    // quiet. The file is this user's alone (0600): it holds what clients sent.
    explicit Trace(const std::string& path, bool quiet = false);
    bool enabled() const { return file_ != nullptr; }
    // Why the file named could not be opened, or empty.
    const std::string& error() const { return error_; }
    void frame(int conn, bool inbound, const uint8_t* data, std::size_t n, bool scrambled, const char* what);
    void note(int conn, const std::string& text);
    // A fault in what the client sent.
    void fault(int conn, const std::string& text);

private:
    void line(const std::string& text);
    zep::File file_;
    std::string error_;
    bool quiet_ = false;
    std::mutex mutex_;
};

} // namespace demohost
