#pragma once
// A second connection of the session, served by a thread of its own (the host's
// command channel): the session starts it with its receive thread and stops it at
// close by shutting its socket down.

#include "hostlink/link.h"

namespace zep::session {

class Session;

class Channel {
public:
    virtual ~Channel() = default;

    // The thread's body: receives on link (the second socket, with the session's
    // scramble flag and tables) until a receive fails, because the host closed the
    // connection or the session shut it down, then returns. Work on the owner's
    // objects goes through session.handover(). Losing this connection does not
    // end the session.
    virtual void serve(Session& session, const hostlink::LinkState& link) = 0;
};

} // namespace zep::session
