#pragma once
// What a session tells its user besides the screen (which goes through the
// terminal's display). Called on the owner thread.

namespace zep::session {

class SessionEvents {
public:
    virtual ~SessionEvents() = default;

    // The connection ended by itself (the host closed it, a receive failed), not by
    // a close of the session; reported once. The window closes without a question.
    virtual void connectionLost() {}
};

} // namespace zep::session
