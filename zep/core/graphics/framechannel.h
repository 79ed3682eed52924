#pragma once
// The frames of one message as a reader of the graphical messages sees them: the
// session connection while the reader owns it, or frames given by a test.

#include "hostlink/link.h"

#include <cstdint>

namespace zep::core {

class FrameChannel {
public:
    virtual ~FrameChannel() = default;
    // One frame into buf, cut to capacity: its length (0 for an empty frame), or -1
    // when the connection is lost.
    virtual int receive(uint8_t* buf, int capacity) = 0;
    // Sends n bytes as one frame (they may be scrambled in place); false on failure.
    virtual bool send(uint8_t* data, int n) = 0;
};

// The frames of a host link.
class LinkChannel : public FrameChannel {
public:
    explicit LinkChannel(const hostlink::LinkState& link) : link_(link) {}
    int receive(uint8_t* buf, int capacity) override
    {
        int n = link_.receive(buf, capacity);
        return n < 0 ? -1 : n;
    }
    bool send(uint8_t* data, int n) override { return link_.send(data, n) == 0; }

private:
    const hostlink::LinkState& link_;
};

} // namespace zep::core
