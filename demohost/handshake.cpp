#include "demohost/handshake.h"

#include "hostlink/frames.h"

#include <netinet/in.h>
#include <sys/socket.h>

#include <cstring>

namespace demohost {

namespace {
using hostlink::kAddressSize;
using hostlink::kCodePageSize;
using hostlink::kGraphicalSize;
using hostlink::kPortSize;
constexpr uint32_t kDefaultCodePage = 1252;
constexpr std::size_t kMaxCredential = 128;

// Reads the rest of a frame whose length is known.
bool readBody(Peer& peer, std::vector<uint8_t>& body, uint32_t n)
{
    body.resize(n);
    return n == 0 || peer.readRaw(body.data(), n);
}

bool readLength(Peer& peer, uint32_t& n)
{
    uint8_t len[4];
    if (!peer.readRaw(len, 4))
        return false;
    n = hostlink::getBE32(len);
    return true;
}

// An empty or oversized credential is not a protocol fault: the login is refused with the usual answer.
bool credential(Peer& peer, const std::vector<uint8_t>& body, const char* what, std::string& out)
{
    if (body.size() > kMaxCredential) {
        peer.fault(std::string(what) + " de " + std::to_string(body.size()) + " octets");
        return false;
    }
    out = peer.text(body);
    return true;
}

// The terminal's details after its address frame: the port frame (whose length
// is already read when portLengthRead) and the graphical byte.
bool terminalDetails(Peer& peer, const uint8_t address[4], bool portLengthRead, LoginResult& res)
{
    res.dialect = Dialect::Terminal;
    sockaddr_in local{};
    socklen_t len = sizeof local;
    if (::getsockname(peer.sock(), reinterpret_cast<sockaddr*>(&local), &len) == 0
        && std::memcmp(address, &local.sin_addr, 4) != 0)
        peer.note("adresse annoncée différente de l'adresse locale (traduction d'adresse ?)");
    std::vector<uint8_t> port;
    if (portLengthRead) {
        if (!readBody(peer, port, kPortSize))
            return false;
        peer.traceIn(port.data(), port.size(), false, "port du client");
    } else if (peer.receiveScrambled(port, "port du client", false) != Rx::Ok) {
        return false;
    }
    if (port.size() != kPortSize) {
        peer.fault("port du client sur " + std::to_string(port.size()) + " octets au lieu de 2");
        return false;
    }
    std::vector<uint8_t> g;
    if (peer.receiveScrambled(g, "interface graphique", false) != Rx::Ok)
        return false;
    if (g.size() != kGraphicalSize || g[0] > 1) {
        peer.fault("octet d'interface graphique incorrect (" + std::to_string(g.size()) + " octets)");
        return false;
    }
    res.graphical = g[0] == 1;
    return true;
}

// Sends the 1-byte flag, then tells the dialect by the next frame; the password
// frame is read too (the library's is the frame that told).
bool flagThenDialect(Peer& peer, uint8_t flag, LoginResult& res, std::vector<uint8_t>& password)
{
    if (!peer.sendClear(&flag, 1, "indicateur de brouillage"))
        return false;

    // The next frame tells the dialect.
    uint32_t n;
    if (!readLength(peer, n))
        return false;
    if (n > kMaxFrame) {
        peer.fault("trame de " + std::to_string(n) + " octets après la table");
        return false;
    }
    bool terminal = false;
    bool portLengthRead = false;
    uint8_t head[4];
    if (!peer.readRaw(head, 4))
        return false;
    if (n == kAddressSize && !Peer::validHeader(head)) {
        terminal = true;
    } else if (n == kAddressSize) {
        uint8_t next[4];
        if (!peer.readRaw(next, 4))
            return false;
        if (hostlink::getBE32(next) == kPortSize) {
            terminal = portLengthRead = true;
        } else {
            password.assign(next, next + 4);
            Peer::unscramble(password, head);
        }
    } else {
        if (!Peer::validHeader(head)) {
            peer.fault("mot de passe non brouillé ou en-tête de brouillage invalide");
            return false;
        }
        if (!readBody(peer, password, n))
            return false;
        Peer::unscramble(password, head);
    }

    if (!terminal) {
        peer.note("mot de passe: " + std::to_string(password.size()) + " octets (masqués)");
        return true;
    }
    peer.traceIn(head, 4, false, "adresse du serveur");
    return terminalDetails(peer, head, portLengthRead, res)
           && peer.receiveScrambled(password, "mot de passe", true, kMaxCredential, true) == Rx::Ok;
}

// Only a terminal sends anything before the flag.
bool speaksFirst(Peer& peer, std::chrono::milliseconds wait)
{
    return peer.conn().wait(-1, int(wait.count())) == hostlink::Wait::Input;
}

// The terminal's details, the 2-byte flag frame, the update list and the files
// asked for; then the password frame, unless the client took its own program.
bool terminalWithUpdates(Peer& peer, const HandshakeSettings& settings, uint8_t flag, LoginResult& res,
                         std::vector<uint8_t>& password)
{
    std::vector<uint8_t> address;
    if (peer.receiveScrambled(address, "adresse du serveur", false) != Rx::Ok)
        return false;
    if (address.size() != kAddressSize) {
        peer.fault("adresse du serveur sur " + std::to_string(address.size()) + " octets au lieu de 4");
        return false;
    }
    if (!terminalDetails(peer, address.data(), false, res))
        return false;
    const uint8_t flagFrame[2] = {flag, 0};
    if (!peer.sendClear(flagFrame, sizeof flagFrame, "indicateur de brouillage (liste de mise à jour à suivre)"))
        return false;
    peer.brouillage = flag;
    res.updates.emplace();
    if (!offerUpdates(peer, settings.updateFolder, settings.updateStep, *res.updates))
        return false;
    if (res.updates->finalByte == 1)
        return false; // the client ends to put its new program in place
    // The credentials get their own time after the files.
    peer.setDeadline(std::chrono::steady_clock::now() + settings.updateStep);
    return peer.receiveScrambled(password, "mot de passe", true, kMaxCredential, true) == Rx::Ok;
}

// The rest of a command channel's first frame: its session identifier.
LoginResult commandChannel(Peer& peer, const HandshakeSettings& settings, uint32_t n)
{
    LoginResult res;
    uint8_t head[4] = {};
    if (settings.scramble) {
        if (!peer.readRaw(head, 4))
            return res;
        if (!Peer::validHeader(head)) {
            peer.fault("identifiant de session : en-tête de brouillage invalide");
            return res;
        }
    }
    if (!readBody(peer, res.sessionId, n))
        return res;
    if (settings.scramble)
        Peer::unscramble(res.sessionId, head);
    peer.note("canal de commande : identifiant de session reçu (" + std::to_string(n) + " octets)");
    if (settings.scramble) {
        // The ready byte went out clear, before the connection was known as a command
        // channel, whose frames are all scrambled: four more bytes make it read as one
        // scrambled 1-byte frame (length, header 00 01 01 01, body 00), which the
        // channel skips.
        static constexpr uint8_t kRealign[4] = {0x01, 0x01, 0x01, 0x00};
        if (::send(peer.sock(), kRealign, sizeof kRealign, MSG_NOSIGNAL) != ssize_t(sizeof kRealign))
            return res;
    }
    peer.brouillage = settings.scramble ? 1 : 0;
    res.dialect = Dialect::Command;
    res.ok = true;
    return res;
}

} // namespace

LoginResult handshake(Peer& peer, const HandshakeSettings& settings)
{
    LoginResult res;
    uint8_t ready = hostlink::kReady;
    if (!peer.sendClear(&ready, 1, "prêt"))
        return res;
    std::vector<uint8_t> f;
    uint32_t first;
    if (!readLength(peer, first))
        return res;
    if (first == hostlink::kAnswerSessionSize)
        return commandChannel(peer, settings, first);
    if (first != kCodePageSize) {
        peer.fault("code page sur " + std::to_string(first) + " octets au lieu de 4");
        return res;
    }
    if (!readBody(peer, f, first))
        return res;
    peer.traceIn(f.data(), f.size(), false, "code page");
    uint32_t cp = hostlink::getBE32(f.data());
    auto table = peer.codec().tabhote(cp);
    if (!table) {
        peer.fault("code page PC " + std::to_string(cp) + " inconnu, table de " + std::to_string(kDefaultCodePage)
                   + " envoyée");
        table = peer.codec().tabhote(kDefaultCodePage);
        if (!table)
            return res;
    }
    res.tabhote = *table;
    if (!peer.sendClear(table->data(), table->size(), "table hôte-PC"))
        return res;
    uint8_t flag = settings.scramble ? 1 : 0;
    std::vector<uint8_t> password;
    if (!settings.updateFolder.empty() && speaksFirst(peer, settings.terminalWait)) {
        if (!terminalWithUpdates(peer, settings, flag, res, password))
            return res;
    } else if (!flagThenDialect(peer, flag, res, password)) {
        return res;
    }
    peer.brouillage = flag;
    if (!credential(peer, password, "mot de passe", res.password))
        return res;
    std::vector<uint8_t> user;
    if (peer.receiveScrambled(user, "utilisateur", true, kMaxCredential) != Rx::Ok
        || !credential(peer, user, "utilisateur", res.user))
        return res;
    if (res.dialect == Dialect::Terminal) {
        std::vector<uint8_t> display;
        if (peer.receiveScrambled(display, "nom d'écran", true, kMaxCredential) != Rx::Ok)
            return res;
        if (display.empty()) {
            peer.fault("nom d'écran vide (un blanc attendu)");
            return res;
        }
        res.displayName = peer.text(display);
    }
    res.ok = true;
    return res;
}

} // namespace demohost
