#pragma once
// The handler of one type of host message on the session connection.

#include <cstdint>
#include <span>

namespace zep::session {

class Session;

class MessageHandler {
public:
    virtual ~MessageHandler() = default;

    // Capacity of the one frame that follows the type byte and that the receive
    // thread reads before the hand-over; 0 when the handler reads its frames itself.
    virtual int frameCapacity() const { return 0; }
    // On the owner thread, the receive thread waiting: handles the message, frame
    // being what the receive thread read for it. The handler owns the socket until
    // it returns and may read and send the message's further frames through
    // session.link(). False when the connection was lost in the middle.
    virtual bool handle(Session& session, std::span<uint8_t> frame) = 0;
};

} // namespace zep::session
