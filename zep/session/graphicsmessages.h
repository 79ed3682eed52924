#pragma once
// The readers of the graphical messages (types 1, 2 and 4) as handlers of a
// session: each reads its whole message on the owner thread, the receive thread
// waiting, with the keyboard locked around it.

#include "zep/core/graphics/graphics.h"
#include "zep/session/handler.h"

namespace zep::session {

class GraphicsMessage : public MessageHandler {
public:
    GraphicsMessage(core::GraphicsLayer& layer, uint8_t type) : layer_(layer), type_(type) {}
    bool handle(Session& session, std::span<uint8_t> frame) override;

private:
    core::GraphicsLayer& layer_;
    uint8_t type_;
};

// Installs the three readers of the layer on the session (before it starts).
void installGraphics(Session& session, core::GraphicsLayer& layer);

} // namespace zep::session
