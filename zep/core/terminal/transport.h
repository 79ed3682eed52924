#pragma once
// Where the terminal core's inbound records go, and the wire log that follows them.
// Called on the thread that drives the core; the defaults drop everything.

#include <cstdint>
#include <span>
#include <string_view>

namespace zep::core {

class TerminalTransport {
public:
    virtual ~TerminalTransport() = default;

    // An inbound record: the type frame 0x00 then this frame go to the host.
    virtual void sendRecord(std::span<const uint8_t> record) {}
    // Text to append to the session trace file (only called when the option "log" is on).
    virtual void trace(std::string_view text) {}
};

} // namespace zep::core
