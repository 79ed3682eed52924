#pragma once
// The session's command channel: the reader of zep/core on the second
// connection's thread, its window work handed over to the owner thread one call
// at a time; and the post-it requests the owner sends on the session connection.

#include "zep/core/channel/commandchannel.h"
#include "zep/core/channel/postit.h"
#include "zep/session/channel.h"

namespace zep::session {

class CommandChannel : public Channel {
public:
    // windows: called on the owner thread only; desktop: on the channel's thread.
    // askCommands: the profile asks the user's leave for the host's commands
    // (commandes=O) when tls.ini does not say.
    CommandChannel(core::CommandWindows& windows, core::Desktop& desktop, bool askCommands = false)
        : windows_(windows), desktop_(desktop), askCommands_(askCommands)
    {
    }

    void serve(Session& session, const hostlink::LinkState& link) override;

private:
    core::CommandWindows& windows_;
    core::Desktop& desktop_;
    bool askCommands_;
};

// Sends a post-it request: the type frame, then the request translated to host
// code. Owner thread. Returns 0, or the error code of the frame that failed.
int sendPostitRequest(const hostlink::LinkState& link, const core::PostitRequest& request);

} // namespace zep::session
