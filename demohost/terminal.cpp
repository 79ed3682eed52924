#include "demohost/terminal.h"

namespace demohost {

namespace {
bool sendAll(Peer& peer, const std::vector<OutMessage>& out)
{
    for (auto& m : out) {
        if (!peer.sendByte(m.type, "type de message"))
            return false;
        if (m.frame && !peer.send(m.frame->data(), m.frame->size(), m.type == hostlink::kTypeScreen ? "flot 5250" : "message"))
            return false;
        if (m.exchange && !m.exchange(peer))
            return false;
    }
    return true;
}
} // namespace

void runTerminal(Peer& peer, Application& app, const std::function<void(const std::vector<uint8_t>&)>& record)
{
    if (!sendAll(peer, app.start()))
        return;
    std::vector<uint8_t> frame;
    for (;;) {
        if (peer.receive(frame, "type de message", 1) != Rx::Ok)
            return;
        if (frame.size() != 1) {
            peer.fault("type de message de " + std::to_string(frame.size()) + " octets au lieu de 1");
            return;
        }
        uint8_t type = frame[0];
        if (type == hostlink::kKeepAlive) {
            peer.note("keep-alive");
            continue;
        }
        if (type != hostlink::kTypeScreen) {
            peer.fault("type de message " + std::to_string(type) + " inconnu, ignoré");
            continue;
        }
        bool secret = app.secretScreen();
        if (peer.receiveScrambled(frame, "enregistrement 5250", peer.brouillage != 0, kMaxFrame, secret) != Rx::Ok)
            return;
        record(frame);
        auto out = app.onRecord(frame);
        if (!app.problem().empty())
            peer.fault("enregistrement refusé: " + app.problem());
        if (!sendAll(peer, out))
            return;
    }
}

} // namespace demohost
