#pragma once
// A terminal session after its login: the receive loop that feeds the
// application and sends its answers, and the post-it notes it keeps per screen
// through the session's command channel.

#include "demohost/application.h"
#include "demohost/channel.h"
#include "demohost/notes.h"
#include "demohost/peer.h"

#include <functional>

namespace demohost {

// The session's notes: none are kept without a channel and a store.
struct SessionNotes {
    HostChannel* channel = nullptr;
    NoteStore* store = nullptr;
    std::string user;
};

// Runs until the peer leaves or the application ends the session. Every
// screen record received is handed to record() before it is interpreted.
void runTerminal(Peer& peer, Application& app, const std::function<void(const std::vector<uint8_t>&)>& record,
                 const SessionNotes& notes = {});

} // namespace demohost
