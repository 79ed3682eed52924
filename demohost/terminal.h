#pragma once
// A terminal session after its login: the receive loop that feeds the
// application and sends its answers.

#include "demohost/application.h"
#include "demohost/peer.h"

#include <functional>

namespace demohost {

// Runs until the peer leaves or the application ends the session. Every
// screen record received is handed to record() before it is interpreted.
void runTerminal(Peer& peer, Application& app, const std::function<void(const std::vector<uint8_t>&)>& record);

} // namespace demohost
