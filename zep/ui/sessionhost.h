#pragma once
// What the session window asks of the connection dialog that opened it.

namespace zep::ui {

class SideTools;
class Tfsysreq;

class SessionHost {
public:
    virtual ~SessionHost() = default;

    // The first screen is shown: the dialog hides and stays disabled.
    virtual void sessionShown() = 0;
    // The session window has closed: the dialog comes back (message 4443).
    virtual void sessionClosed() = 0;
    // The System Request dialog, made once and reused.
    virtual Tfsysreq* sysreq() const = 0;
    // The magnifier, attribute, calendar and opacity windows of the run.
    virtual SideTools& tools() = 0;
};

} // namespace zep::ui
