#include "demohost/server.h"

#include "demohost/application.h"
#include "demohost/channel.h"
#include "demohost/codec.h"
#include "demohost/database.h"
#include "demohost/extraction.h"
#include "demohost/guard.h"
#include "demohost/handshake.h"
#include "demohost/notes.h"
#include "demohost/objectpages.h"
#include "demohost/peer.h"
#include "demohost/terminal.h"
#include "demohost/trace.h"
#include "demohost/transfer.h"
#include "demohost/users.h"
#include "hostlink/frames.h"
#include "hostlink/protocol.h"
#include "hostlink/tls.h"
#include "hostlink/connection.h"

#include <sodium.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <functional>
#include <optional>
#include <cstring>
#include <filesystem>
#include <list>
#include <map>
#include <mutex>
#include <set>
#include <thread>

namespace fs = std::filesystem;

namespace demohost {

namespace {

// The files of the graphical pages, copied once into the host's file system, so
// that a test or the user may change them there.
void seedObjectFiles(const std::string& from, const std::string& to)
{
    std::error_code ec;
    fs::create_directories(to, ec);
    for (const auto& entry : fs::directory_iterator(from, ec))
        if (entry.is_regular_file() && !fs::exists(fs::path(to) / entry.path().filename()))
            fs::copy_file(entry.path(), fs::path(to) / entry.path().filename(), ec);
}

// Handshake and library operations must progress; a session at its screen may idle.
constexpr int kLoginTimeout = 120;
constexpr const char* kTitle = "Zep DEMOHOST";
constexpr const char* kBadLogin = "Utilisateur ou mot de passe incorrect.";
// A client that cannot send a frame for this long is gone.
constexpr int kSendTimeout = 60;
// The sign-on screen's password check waits at most this long for its turn.
constexpr std::chrono::seconds kSignOnWait{30};
constexpr const char* kNotesFile = "postits.sqlite";

std::string padRight(std::string s, std::size_t n)
{
    s.resize(n, ' ');
    return s;
}

// A session identifier no one can guess: it opens the session's command channel.
std::string newSessionId()
{
    static constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    std::string id(hostlink::kAnswerSessionSize, ' ');
    for (char& c : id)
        c = kAlphabet[randombytes_uniform(sizeof kAlphabet - 1)];
    return id;
}

std::string peerAddress(int sock)
{
    sockaddr_in a{};
    socklen_t len = sizeof a;
    char text[INET_ADDRSTRLEN] = {};
    if (::getpeername(sock, reinterpret_cast<sockaddr*>(&a), &len) != 0
        || !::inet_ntop(AF_INET, &a.sin_addr, text, sizeof text))
        return {};
    return text;
}
} // namespace

struct Server::Impl {
    Options opt;
    std::optional<HostCodec> codec;
    std::unique_ptr<Trace> trace;
    std::unique_ptr<LoginGuard> guard;
    std::unique_ptr<hostlink::TlsServer> tls;
    std::string dbPath;
    int listenSock = -1;
    int port = 0;
    std::atomic<bool> stopping{false};
    std::thread acceptThread;

    struct Conn {
        std::thread thread;
        std::atomic<bool> done{false};
    };
    std::mutex mutex;
    std::list<Conn> conns;
    std::set<int> socks;
    std::map<uint32_t, int> perAddress; // connections open from each address (loopback as one), but
    std::map<uint32_t, int> perRecent;  // those of addresses with a recent login, counted apart
    std::map<uint32_t, std::chrono::steady_clock::time_point> recentLogins; // by exact address
    std::set<std::string> devices;
    std::list<std::shared_ptr<HostChannel>> channels; // of the terminal sessions running
    int nextId = 1;
    int nextDevice = 1;

    mutable std::mutex recordsMutex;
    std::vector<std::vector<uint8_t>> records;
    std::vector<Server::UpdateRecord> updates;
    std::vector<FetchRecord> fetches;

    // Where a connection is counted: its address's or its group's counter.
    struct Slot {
        std::map<uint32_t, int>* counter = nullptr;
        uint32_t key = 0;
    };
    void acceptLoop();
    std::optional<Slot> admit(hostlink::Connection& conn, uint32_t address);
    void refuse(hostlink::Connection& conn, uint32_t address, const char* why);
    void loggedIn(uint32_t address);
    void serve(hostlink::Connection& conn, int id, const std::string& address, uint32_t rawAddress);
    void serveLibrary(Peer& peer);
    void serveTerminal(Peer& peer, const LoginResult& login, const UserFile& users);
    void serveChannel(Peer& peer, const LoginResult& login);
    UserFile guardedUsers(const std::string& address, std::optional<std::chrono::steady_clock::time_point> deadline);
    std::string claimDevice(const std::string& asked, std::string& error);
    void releaseDevice(const std::string& name);
};

Server::Server(Options o) : impl_(std::make_unique<Impl>()) { impl_->opt = std::move(o); }

Server::~Server() { stop(); }

bool Server::start(std::string* error)
{
    Impl& d = *impl_;
    auto fail = [&](const std::string& why) {
        if (error)
            *error = why;
        return false;
    };
    if (d.listenSock >= 0)
        return fail("Serveur déjà démarré");
    if (d.opt.dataFolder.empty())
        return fail("Dossier de données non précisé");
    std::error_code ec;
    for (const char* sub : {"", "ifs", "qsys.lib"})
        fs::create_directories(fs::path(d.opt.dataFolder) / sub, ec);
    if (!fs::is_directory(d.opt.dataFolder))
        return fail("Dossier de données impossible à créer : " + d.opt.dataFolder);
    if (!d.opt.updateFolder.empty() && !fs::is_directory(d.opt.updateFolder))
        return fail("Dossier de mise à jour introuvable : " + d.opt.updateFolder);
    if (d.opt.userFile.empty())
        d.opt.userFile = d.opt.dataFolder + "/users";
    std::string why;
    d.codec = HostCodec::make(d.opt.ccsid, &why);
    if (!d.codec)
        return fail(why);
    d.dbPath = databasePath(d.opt.dataFolder);
    seedDocuments(d.opt.dataFolder + "/ifs");
    if (sodium_init() < 0)
        return fail("libsodium indisponible");
    if (!seedDatabase(d.dbPath, &why))
        return fail("Base de démonstration : " + why);
    d.trace = std::make_unique<Trace>(d.opt.tracePath);
    if (!d.trace->error().empty())
        return fail(d.trace->error());
    d.guard = std::make_unique<LoginGuard>(GuardLimits{d.opt.verifications});
    if (!d.opt.demoFiles.empty())
        seedObjectFiles(d.opt.demoFiles, d.opt.dataFolder + "/ifs/" + kObjectFilesFolder);
    if (!d.opt.tlsCertificate.empty() || !d.opt.tlsKey.empty()) {
        if (d.opt.tlsCertificate.empty() || d.opt.tlsKey.empty())
            return fail("TLS : il faut le certificat et sa clé");
        d.tls = hostlink::TlsServer::load(d.opt.tlsCertificate, d.opt.tlsKey, why);
        if (!d.tls)
            return fail("TLS : " + why);
    }

    int s = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (s < 0)
        return fail(std::string("socket : ") + std::strerror(errno));
    int one = 1;
    ::setsockopt(s, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(uint16_t(d.opt.port));
    if (d.opt.port < 0 || d.opt.port > 65535 || ::inet_pton(AF_INET, d.opt.bind.c_str(), &addr.sin_addr) != 1) {
        ::close(s);
        return fail("Adresse d'écoute incorrecte : " + d.opt.bind + ":" + std::to_string(d.opt.port));
    }
    if ((ntohl(addr.sin_addr.s_addr) >> 24) != 127 && !d.opt.allowRemote) {
        ::close(s);
        return fail("Écoute sur " + d.opt.bind + " refusée : le serveur de démonstration n'écoute que sur une "
                    "adresse locale (127.x.x.x), sauf avec --allow-remote");
    }
    if (::bind(s, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || ::listen(s, 64) != 0) {
        std::string e = std::strerror(errno);
        ::close(s);
        return fail("Écoute impossible sur " + d.opt.bind + ":" + std::to_string(d.opt.port) + " : " + e);
    }
    socklen_t len = sizeof addr;
    ::getsockname(s, reinterpret_cast<sockaddr*>(&addr), &len);
    d.port = ntohs(addr.sin_port);
    d.listenSock = s;
    d.stopping = false;
    d.trace->note(0, "écoute sur " + d.opt.bind + ":" + std::to_string(d.port));
    d.acceptThread = std::thread([&d] { d.acceptLoop(); });
    return true;
}

int Server::port() const { return impl_->port; }

std::string Server::tlsFingerprint() const
{
    return impl_->tls ? hostlink::fingerprintText(impl_->tls->fingerprint()) : std::string();
}

int Server::connections() const
{
    std::lock_guard lock(impl_->mutex);
    return int(impl_->socks.size());
}

void Server::stop()
{
    Impl& d = *impl_;
    if (d.listenSock < 0)
        return;
    d.stopping = true;
    ::shutdown(d.listenSock, SHUT_RDWR);
    {
        // Connections drop at once, before anything more is sent on them.
        std::lock_guard lock(d.mutex);
        for (int s : d.socks)
            ::shutdown(s, SHUT_RDWR);
    }
    if (d.acceptThread.joinable())
        d.acceptThread.join();
    ::close(d.listenSock);
    d.listenSock = -1;
    {
        std::lock_guard lock(d.mutex);
        for (int s : d.socks)
            ::shutdown(s, SHUT_RDWR);
    }
    for (auto& c : d.conns)
        if (c.thread.joinable())
            c.thread.join();
    d.conns.clear();
}

std::vector<std::vector<uint8_t>> Server::inboundRecords() const
{
    std::lock_guard lock(impl_->recordsMutex);
    return impl_->records;
}

std::vector<Server::UpdateRecord> Server::updateRecords() const
{
    std::lock_guard lock(impl_->recordsMutex);
    return impl_->updates;
}

std::vector<FetchRecord> Server::fetches() const
{
    std::lock_guard lock(impl_->recordsMutex);
    return impl_->fetches;
}

void Server::Impl::acceptLoop()
{
    while (!stopping) {
        sockaddr_in from{};
        socklen_t fromLen = sizeof from;
        int s = ::accept4(listenSock, reinterpret_cast<sockaddr*>(&from), &fromLen, SOCK_CLOEXEC);
        if (s < 0) {
            if (errno == EINTR || errno == ECONNABORTED)
                continue;
            if (stopping)
                return;
            // Out of descriptors and the like: wait a little rather than spin.
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            continue;
        }
        hostlink::Connection conn(s);
        const uint32_t address = ntohl(from.sin_addr.s_addr);
        std::optional<Slot> slot = admit(conn, address);
        if (!slot)
            continue;
        char dotted[INET_ADDRSTRLEN] = {};
        ::inet_ntop(AF_INET, &from.sin_addr, dotted, sizeof dotted);
        std::lock_guard lock(mutex);
        int id = nextId++;
        conns.emplace_back();
        Conn& c = conns.back();
        c.thread = std::thread([this, conn = std::move(conn), id, &c, address, slot = *slot,
                                peerAddress = std::string(dotted)]() mutable {
            serve(conn, id, peerAddress, address);
            {
                std::lock_guard l(mutex);
                socks.erase(conn.fd());
                if (--(*slot.counter)[slot.key] <= 0)
                    slot.counter->erase(slot.key);
            }
            conn.close();
            c.done = true;
        });
    }
}

// Takes the connection on when it is within the bounds, else refuses it at once.
// An address that completed a login lately has its own cap and the kept share
// of the slots; others share a cap per address (the loopback as one address)
// and the slots left.
std::optional<Server::Impl::Slot> Server::Impl::admit(hostlink::Connection& conn, uint32_t address)
{
    const int sock = conn.fd();
    std::lock_guard lock(mutex);
    for (auto it = conns.begin(); it != conns.end();) {
        if (it->done) {
            it->thread.join();
            it = conns.erase(it);
        } else {
            ++it;
        }
    }
    if (stopping)
        return std::nullopt;
    const auto now = std::chrono::steady_clock::now();
    for (auto it = recentLogins.begin(); it != recentLogins.end();)
        it = now - it->second > opt.recentLogin ? recentLogins.erase(it) : std::next(it);
    const bool recent = recentLogins.count(address) > 0;
    const bool loopback = (address >> 24) == 127;
    Slot slot{recent ? &perRecent : &perAddress, recent || !loopback || !opt.loopbackAsOne ? address : 127u << 24};
    const int kept = std::clamp(opt.recentShare, 0, opt.maxConnections / 2);
    const bool full = int(socks.size()) >= (recent ? opt.maxConnections : opt.maxConnections - kept);
    auto count = slot.counter->find(slot.key);
    const bool crowded = count != slot.counter->end() && count->second >= opt.maxPerAddress;
    if (full || crowded) {
        refuse(conn, address, full ? "trop de connexions" : "trop de connexions de cette adresse");
        return std::nullopt;
    }
    socks.insert(sock);
    ++(*slot.counter)[slot.key];
    timeval tv{kSendTimeout, 0};
    ::setsockopt(sock, SOL_SOCKET, SO_SNDTIMEO, &tv, sizeof tv);
    // A message is several small frames (type byte, then body): Nagle would
    // hold each next one for the client's delayed acknowledgement.
    int one = 1;
    ::setsockopt(sock, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    return slot;
}

void Server::Impl::loggedIn(uint32_t address)
{
    std::lock_guard lock(mutex);
    recentLogins[address] = std::chrono::steady_clock::now();
}

// A ready byte that is not 0 tells the client the host cannot take it.
void Server::Impl::refuse(hostlink::Connection& conn, uint32_t address, const char* why)
{
    // Under TLS a clear byte would only be a failed handshake to the client.
    uint8_t frame[5] = {0, 0, 0, 1, hostlink::kNotReady};
    if (!tls)
        ::send(conn.fd(), frame, sizeof frame, MSG_DONTWAIT | MSG_NOSIGNAL);
    conn.close();
    in_addr a{htonl(address)};
    char dotted[INET_ADDRSTRLEN] = {};
    ::inet_ntop(AF_INET, &a, dotted, sizeof dotted);
    trace->note(0, std::string("connexion de ") + dotted + " refusée : " + why);
}

UserFile Server::Impl::guardedUsers(const std::string& address,
                                    std::optional<std::chrono::steady_clock::time_point> deadline)
{
    UserFile users(opt.userFile);
    users.setGate([this, address, deadline](const std::string& user, const std::function<bool()>& verify) {
        auto until = deadline ? *deadline : std::chrono::steady_clock::now() + kSignOnWait;
        return guard->check(address, user, verify, until) == LoginGuard::Verdict::Accepted;
    });
    return users;
}

void Server::Impl::serve(hostlink::Connection& conn, int id, const std::string& address, uint32_t rawAddress)
{
    Peer peer(conn, id, *trace, *codec);
    peer.setTimeout(kLoginTimeout);
    const auto deadline = std::chrono::steady_clock::now() + opt.loginDeadline;
    peer.setDeadline(deadline);
    peer.note("connexion");
    if (tls) {
        std::string why;
        if (!tls->accept(conn, deadline, why)) {
            peer.note("TLS refusé : " + why);
            return;
        }
        peer.note("TLS établi");
    }
    LoginResult login = handshake(peer, HandshakeSettings{opt.scramble, opt.updateFolder, opt.terminalWait,
                                                          opt.loginDeadline});
    if (login.updates) {
        std::lock_guard lock(recordsMutex);
        updates.push_back({login.updates->requested, login.updates->finalByte});
    }
    if (!login.ok) {
        if (login.updates && login.updates->finalByte == 1)
            peer.note("le client a pris son nouveau programme et redémarre");
        else
            peer.note(peer.pastDeadline() ? "ouverture de session trop longue : connexion fermée"
                                          : "ouverture de session abandonnée");
        return;
    }
    if (login.dialect == Dialect::Command) {
        serveChannel(peer, login);
        return;
    }
    peer.note(std::string("dialecte ") + (login.dialect == Dialect::Terminal ? "terminal" : "bibliothèque")
              + ", utilisateur " + normaliseUser(login.user));
    // An update exchange gave the credentials a deadline of their own.
    bool ok = guardedUsers(address, peer.deadline().value_or(deadline)).check(login.user, login.password);
    login.password.assign(login.password.size(), '\0');
    if (!ok) {
        peer.note("mot de passe ou utilisateur refusé");
        peer.sendText(kBadLogin, "réponse de connexion");
        return;
    }
    loggedIn(rawAddress);
    peer.clearDeadline();
    peer.unmask();
    if (login.dialect == Dialect::Library)
        serveLibrary(peer);
    else
        serveTerminal(peer, login, guardedUsers(address, std::nullopt));
}

void Server::Impl::serveLibrary(Peer& peer)
{
    if (!peer.sendText(hostlink::kAnswerOk, "réponse de connexion"))
        return;
    std::vector<uint8_t> op;
    // The operation code is never scrambled.
    if (peer.receiveScrambled(op, "code d'opération", false) != Rx::Ok)
        return;
    if (op.size() != 2) {
        peer.fault("code d'opération de " + std::to_string(op.size()) + " octets au lieu de 2 (en clair)");
        peer.sendText("Code d'opération incorrect", "message de fin");
        return;
    }
    switch (hostlink::getBE16(op.data())) {
    case hostlink::kOpSql: serveExtraction(peer, dbPath, &stopping, opt.queryDeadline); break;
    case hostlink::kOpFileToPc: serveDownload(peer, opt.dataFolder); break;
    case hostlink::kOpTableUpload: serveTableUpload(peer, dbPath); break;
    case hostlink::kOpFileToHost: serveUpload(peer, opt.dataFolder); break;
    default:
        peer.fault("code d'opération " + std::to_string(hostlink::getBE16(op.data())) + " inconnu");
        peer.sendText("Opération " + std::to_string(hostlink::getBE16(op.data())) + " inconnue", "message de fin");
    }
}

std::string Server::Impl::claimDevice(const std::string& asked, std::string& error)
{
    std::string name = normaliseUser(asked);
    std::lock_guard lock(mutex);
    if (name.empty()) {
        char buf[16];
        do
            std::snprintf(buf, sizeof buf, "QPADEV%04d", nextDevice++ % 10000);
        while (devices.count(buf));
        name = buf;
    } else if (!validUserName(name)) {
        error = "Nom d'écran incorrect : " + name;
        return {};
    } else if (devices.count(name)) {
        error = "L'écran " + name + " est déjà utilisé.";
        return {};
    }
    devices.insert(name);
    return name;
}

void Server::Impl::releaseDevice(const std::string& name)
{
    std::lock_guard lock(mutex);
    devices.erase(name);
}

void Server::Impl::serveTerminal(Peer& peer, const LoginResult& login, const UserFile& users)
{
    std::string error;
    std::string device = claimDevice(login.displayName, error);
    if (device.empty()) {
        peer.sendText(error, "réponse de connexion");
        return;
    }
    const std::string id = newSessionId();
    auto channel = std::make_shared<HostChannel>(codec->fromUtf8(id), peerAddress(peer.sock()));
    {
        std::lock_guard lock(mutex);
        channels.push_back(channel);
    }
    std::string answer = std::string(hostlink::kAnswerOk) + padRight(device, hostlink::kAnswerDeviceSize) + id
                         + padRight(kTitle, hostlink::kAnswerTitleSize);
    if (peer.sendText(answer, "réponse de connexion")) {
        peer.setTimeout(0);
        // The login has authenticated the user: no second sign-on.
        Application app(*codec, dbPath, users, device, opt.dataFolder + "/ifs", login.user);
        app.setFetchLog([this](const FetchRecord& f) {
            std::lock_guard lock(recordsMutex);
            fetches.push_back(f);
        });
        app.setChannel(channel.get());
        NoteStore store(opt.dataFolder + "/" + kNotesFile);
        runTerminal(
            peer, app,
            [this](const std::vector<uint8_t>& rec) {
                std::lock_guard lock(recordsMutex);
                records.push_back(rec);
            },
            SessionNotes{channel.get(), &store, normaliseUser(login.user)});
    }
    channel->close();
    {
        std::lock_guard lock(mutex);
        channels.remove(channel);
    }
    releaseDevice(device);
}

void Server::Impl::serveChannel(Peer& peer, const LoginResult& login)
{
    // The session whose identifier this is, from the same address as its terminal.
    std::shared_ptr<HostChannel> channel;
    const std::string address = peerAddress(peer.sock());
    {
        std::lock_guard lock(mutex);
        for (const auto& c : channels)
            if (c->id().size() == login.sessionId.size()
                && sodium_memcmp(c->id().data(), login.sessionId.data(), login.sessionId.size()) == 0
                && c->address() == address)
                channel = c;
    }
    if (!channel) {
        peer.fault("canal de commande refusé : session inconnue");
        return;
    }
    peer.clearDeadline();
    peer.unmask();
    peer.setTimeout(0);
    if (!channel->attachAndWait(peer))
        peer.fault("canal de commande refusé : la session en a déjà un");
    else
        peer.note("canal de commande fermé");
}

bool addUser(const std::string& dataFolder, const std::string& user, const std::string& password)
{
    std::error_code ec;
    fs::create_directories(dataFolder, ec);
    return UserFile(dataFolder + "/users").add(user, password);
}

} // namespace demohost
