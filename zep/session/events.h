#pragma once
// What a session tells its user besides the screen (which goes through the
// terminal's display). Called on the owner thread.

#include "hostlink/protocol.h"

#include <bitset>
#include <cstdint>

namespace zep::session {

// The rows of the screen a host message or an input changed, 1-based; every
// row when the screen was drawn anew.
struct ChangedRows {
    std::bitset<hostlink::kLargeRows + 1> rows;
    bool all = false;

    bool any() const { return all || rows.any(); }
    bool has(int row) const { return all || (row > 0 && row <= hostlink::kLargeRows && rows[std::size_t(row)]); }
    void add(int row)
    {
        if (row > 0 && row <= hostlink::kLargeRows)
            rows.set(std::size_t(row));
    }
};

class SessionEvents {
public:
    virtual ~SessionEvents() = default;

    // The connection ended by itself (the host closed it, a receive failed), not by
    // a close of the session; reported once. The window closes without a question.
    virtual void connectionLost() {}
    // A host message was handled; type: the byte that opened it.
    virtual void messageHandled(uint8_t type) {}
    // The rows the last host message or input changed, when it changed any:
    // a face that sends screens elsewhere sends these rows.
    virtual void rowsChanged(const ChangedRows& changed) {}
};

} // namespace zep::session
