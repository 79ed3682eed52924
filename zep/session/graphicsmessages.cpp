#include "zep/session/graphicsmessages.h"

#include "zep/session/handlers.h"
#include "zep/session/session.h"

#include "hostlink/protocol.h"

namespace zep::session {

bool GraphicsMessage::handle(Session& session, std::span<uint8_t>)
{
    core::LinkChannel link(session.link());
    const core::Terminal& term = session.terminal();
    switch (type_) {
    case hostlink::kTypeObjects: return layer_.handleObjectMessage(link, term.screen, term.tabhote);
    case hostlink::kTypeScreenPicture: return layer_.handleScreenPicture(link, term.tabhote);
    case hostlink::kTypeSessionPicture: return layer_.handleSessionPicture(link, term.tabhote);
    default: return true;
    }
}

void installGraphics(Session& session, core::GraphicsLayer& layer)
{
    for (uint8_t type : {hostlink::kTypeObjects, hostlink::kTypeScreenPicture, hostlink::kTypeSessionPicture})
        session.setHandler(type, std::make_unique<GuiMessage>(std::make_unique<GraphicsMessage>(layer, type)));
}

} // namespace zep::session
