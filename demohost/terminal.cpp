#include "demohost/terminal.h"

#include "hostlink/protocol.h"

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
std::string trimmed(const std::string& s)
{
    std::size_t b = s.find_first_not_of(' ');
    return b == std::string::npos ? std::string() : s.substr(b, s.find_last_not_of(' ') - b + 1);
}

// A note's request (SAVE or DELETE): its content is asked back on the channel.
bool postitRequest(Peer& peer, const SessionNotes& notes)
{
    using namespace hostlink;
    std::vector<uint8_t> frame;
    if (peer.receive(frame, "demande postit") != Rx::Ok)
        return false;
    if (frame.size() != std::size_t(kPostitRequestSize)) {
        peer.fault("demande postit de " + std::to_string(frame.size()) + " octets au lieu de "
                   + std::to_string(kPostitRequestSize));
        return true;
    }
    auto field = [&](int at, int size) {
        return trimmed(peer.text(std::vector<uint8_t>(frame.begin() + at, frame.begin() + at + size)));
    };
    const std::string word = field(0, kCommandWordSize), action = field(kSubCommandAt, kSubCommandSize),
                      screen = field(kScreenIdAt, kScreenIdSize), name = field(kFirstKeyAt, kFirstKeySize),
                      date = field(kSecondKeyAt, kSecondKeySize);
    if (word != kCommandPostit || name.empty() || (action != kPostitSave && action != kPostitDelete)) {
        peer.fault("demande postit incorrecte : " + word + " " + action + " « " + name + " »");
        return true;
    }
    if (!notes.channel || !notes.store) {
        peer.note("demande postit sans canal de commande, ignorée");
        return true;
    }
    if (action == kPostitDelete) {
        notes.store->remove(notes.user, screen, name);
        peer.note("postit « " + name + " » supprimé de l'écran " + screen);
        return true;
    }
    auto content = notes.channel->askNote(name, date);
    if (!content) {
        peer.fault("postit « " + name + " » : contenu non reçu");
        return true;
    }
    if (notes.store->save(notes.user, screen, {name, date, *content}))
        peer.note("postit « " + name + " » enregistré pour l'écran " + screen);
    else
        peer.fault("postit « " + name + " » : enregistrement impossible");
    return true;
}

// The notes of a screen go as it is left, before the next screen; those of the
// next one come once it is shown.
bool screenLeft(const SessionNotes& notes) { return notes.channel && notes.store && notes.channel->hideNotes(); }

void screenShown(const SessionNotes& notes, const std::string& screen)
{
    notes.channel->showNotes(notes.store->list(notes.user, screen));
}
} // namespace

void runTerminal(Peer& peer, Application& app, const std::function<void(const std::vector<uint8_t>&)>& record,
                 const SessionNotes& notes)
{
    if (!sendAll(peer, app.start()))
        return;
    std::string screen = app.screenId();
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
        if (type == hostlink::kTypePostitRequest) {
            if (!postitRequest(peer, notes))
                return;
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
        const bool changed = app.screenId() != screen;
        const bool collected = changed && screenLeft(notes);
        if (!sendAll(peer, out))
            return;
        screen = app.screenId();
        if (collected)
            screenShown(notes, screen);
    }
}

} // namespace demohost
