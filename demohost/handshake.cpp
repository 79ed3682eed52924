#include "demohost/handshake.h"

#include "hostlink/frames.h"

#include <netinet/in.h>
#include <sys/socket.h>

#include <cstring>

namespace demohost {

namespace {
constexpr uint8_t kReady = 0x00;
constexpr uint32_t kDefaultCodePage = 1252;
constexpr std::size_t kCodePageSize = 4;
constexpr std::size_t kAddressSize = 4;
constexpr std::size_t kPortSize = 2;
constexpr std::size_t kGraphicalSize = 1;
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
} // namespace

LoginResult handshake(Peer& peer, const HandshakeSettings& settings)
{
    LoginResult res;
    uint8_t ready = kReady;
    if (!peer.sendClear(&ready, 1, "prêt"))
        return res;
    std::vector<uint8_t> f;
    if (peer.receiveScrambled(f, "code page", false) != Rx::Ok)
        return res;
    if (f.size() != kCodePageSize) {
        peer.fault("code page sur " + std::to_string(f.size()) + " octets au lieu de 4");
        return res;
    }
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
    if (!peer.sendClear(&flag, 1, "indicateur de brouillage"))
        return res;

    // The next frame tells the dialect.
    uint32_t n;
    if (!readLength(peer, n))
        return res;
    if (n > kMaxFrame) {
        peer.fault("trame de " + std::to_string(n) + " octets après la table");
        return res;
    }
    std::vector<uint8_t> password;
    bool terminal = false;
    uint8_t head[4];
    if (!peer.readRaw(head, 4))
        return res;
    if (n == kAddressSize && !Peer::validHeader(head)) {
        terminal = true;
    } else if (n == kAddressSize) {
        uint8_t next[4];
        if (!peer.readRaw(next, 4))
            return res;
        if (hostlink::getBE32(next) == kPortSize) {
            terminal = true;
        } else {
            password.assign(next, next + 4);
            Peer::unscramble(password, head);
        }
        if (terminal) {
            // Already consumed the port frame's length.
            n = kPortSize;
        }
    } else {
        if (!Peer::validHeader(head)) {
            peer.fault("mot de passe non brouillé ou en-tête de brouillage invalide");
            return res;
        }
        if (!readBody(peer, password, n))
            return res;
        Peer::unscramble(password, head);
    }

    if (terminal) {
        res.dialect = Dialect::Terminal;
        peer.traceIn(head, 4, false, "adresse du serveur");
        sockaddr_in local{};
        socklen_t len = sizeof local;
        if (::getsockname(peer.sock(), reinterpret_cast<sockaddr*>(&local), &len) == 0
            && std::memcmp(head, &local.sin_addr, 4) != 0)
            peer.note("adresse annoncée différente de l'adresse locale (traduction d'adresse ?)");
        std::vector<uint8_t> port;
        if (n == kPortSize) {
            if (!readBody(peer, port, kPortSize))
                return res;
            peer.traceIn(port.data(), port.size(), false, "port du client");
        } else if (peer.receiveScrambled(port, "port du client", false) != Rx::Ok) {
            return res;
        }
        if (port.size() != kPortSize) {
            peer.fault("port du client sur " + std::to_string(port.size()) + " octets au lieu de 2");
            return res;
        }
        std::vector<uint8_t> g;
        if (peer.receiveScrambled(g, "interface graphique", false) != Rx::Ok)
            return res;
        if (g.size() != kGraphicalSize || g[0] > 1) {
            peer.fault("octet d'interface graphique incorrect (" + std::to_string(g.size()) + " octets)");
            return res;
        }
        res.graphical = g[0] == 1;
        if (peer.receiveScrambled(password, "mot de passe", true, kMaxCredential, true) != Rx::Ok)
            return res;
    } else {
        peer.note("mot de passe: " + std::to_string(password.size()) + " octets (masqués)");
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
