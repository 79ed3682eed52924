#include "tls.h"

#include "connection.h"

#include <openssl/err.h>
#include <openssl/ssl.h>
#include <openssl/x509v3.h>

#include <arpa/inet.h>
#include <cerrno>
#include <climits>
#include <cstdint>
#include <fcntl.h>
#include <mutex>
#include <poll.h>
#include <sys/socket.h>
#include <vector>

namespace hostlink {

namespace {

using Clock = std::chrono::steady_clock;

struct SslFree {
    void operator()(SSL* s) const { SSL_free(s); }
};
struct CtxFree {
    void operator()(SSL_CTX* c) const { SSL_CTX_free(c); }
};
using SslPtr = std::unique_ptr<SSL, SslFree>;
using CtxPtr = std::unique_ptr<SSL_CTX, CtxFree>;

// Waits for events on fd, at most ms (negative: no limit): 1 ready, 0 timed out, -1 failed.
int waitSocket(int fd, short events, int ms)
{
    for (;;) {
        pollfd p{fd, events, 0};
        int r = ::poll(&p, 1, ms);
        if (r < 0 && errno == EINTR)
            continue;
        return r < 0 ? -1 : (r == 0 ? 0 : 1);
    }
}

// The socket's own time-out for one direction (SO_RCVTIMEO, SO_SNDTIMEO) in ms,
// kept under TLS although the socket no longer blocks; -1 without one.
int socketTimeout(int fd, int option)
{
    timeval tv{};
    socklen_t len = sizeof tv;
    if (::getsockopt(fd, SOL_SOCKET, option, &tv, &len) != 0)
        return -1;
    long long ms = tv.tv_sec * 1000LL + tv.tv_usec / 1000;
    return ms > 0 ? int(std::min<long long>(ms, INT_MAX)) : -1;
}

int msUntil(Clock::time_point deadline)
{
    auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    return ms > 0 ? int(std::min<long long>(ms, INT_MAX)) : 0;
}

// The socket under a TLS connection. OpenSSL's own socket BIO writes with
// write(), which raises SIGPIPE when the peer has gone: a lost host must be a
// failed send, not the end of the program.
int bioWrite(BIO* b, const char* data, std::size_t n, std::size_t* done)
{
    const int fd = int(reinterpret_cast<intptr_t>(BIO_get_data(b)));
    BIO_clear_retry_flags(b);
    for (;;) {
        ssize_t r = ::send(fd, data, n, MSG_NOSIGNAL);
        if (r < 0 && errno == EINTR)
            continue;
        if (r < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
            BIO_set_retry_write(b);
        if (r <= 0)
            return 0;
        *done = std::size_t(r);
        return 1;
    }
}

int bioRead(BIO* b, char* data, std::size_t n, std::size_t* done)
{
    const int fd = int(reinterpret_cast<intptr_t>(BIO_get_data(b)));
    BIO_clear_retry_flags(b);
    for (;;) {
        ssize_t r = ::recv(fd, data, n, 0);
        if (r < 0 && errno == EINTR)
            continue;
        if (r < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
            BIO_set_retry_read(b);
        if (r <= 0)
            return 0;
        *done = std::size_t(r);
        return 1;
    }
}

long bioControl(BIO* b, int cmd, long, void*)
{
    switch (cmd) {
    case BIO_CTRL_FLUSH:
        return 1;
    case BIO_C_GET_FD:
        return long(reinterpret_cast<intptr_t>(BIO_get_data(b)));
    default:
        return 0;
    }
}

BIO* socketBio(int fd)
{
    static BIO_METHOD* const method = [] {
        BIO_METHOD* m = BIO_meth_new(BIO_get_new_index() | BIO_TYPE_SOURCE_SINK | BIO_TYPE_DESCRIPTOR, "zep socket");
        BIO_meth_set_write_ex(m, bioWrite);
        BIO_meth_set_read_ex(m, bioRead);
        BIO_meth_set_ctrl(m, bioControl);
        return m;
    }();
    BIO* b = method ? BIO_new(method) : nullptr;
    if (b) {
        BIO_set_data(b, reinterpret_cast<void*>(intptr_t(fd)));
        BIO_set_init(b, 1);
    }
    return b;
}

// Hands the socket to ssl; false when it cannot.
bool attachSocket(SSL* ssl, int fd)
{
    BIO* b = socketBio(fd);
    if (!b)
        return false;
    SSL_set_bio(ssl, b, b);
    return true;
}

// Reads and writes of one TLS connection. The receive thread of a session may
// wait for input while the window thread sends: the socket does not block, and
// the TLS state is only touched under the lock, never while waiting.
class TlsTransport final : public Transport {
public:
    TlsTransport(int fd, CtxPtr ctx, SslPtr ssl) : fd_(fd), ctx_(std::move(ctx)), ssl_(std::move(ssl)) {}

    bool send(const uint8_t* head, std::size_t headLen, const uint8_t* body, std::size_t bodyLen) override
    {
        std::lock_guard s(sendLock_);
        // One write: a frame leaves in one record.
        out_.assign(head, head + headLen);
        if (bodyLen > 0)
            out_.insert(out_.end(), body, body + bodyLen);
        std::size_t done = 0;
        return run([&] { return SSL_write_ex(ssl_.get(), out_.data(), out_.size(), &done); }) == 1;
    }

    int receive(uint8_t* data, std::size_t n) override
    {
        std::size_t got = 0;
        int r = run([&] { return SSL_read_ex(ssl_.get(), data, n, &got); });
        return r == 1 ? int(got) : r;
    }

    bool pending() override
    {
        std::lock_guard g(lock_);
        if (SSL_pending(ssl_.get()) > 0)
            return true;
        // Takes in what the socket holds without waiting.
        ERR_clear_error();
        uint8_t b = 0;
        std::size_t got = 0;
        if (SSL_peek_ex(ssl_.get(), &b, 1, &got) == 1)
            return true;
        int err = SSL_get_error(ssl_.get(), 0);
        ERR_clear_error();
        return err != SSL_ERROR_WANT_READ && err != SSL_ERROR_WANT_WRITE;
    }

private:
    // Runs op under the lock until it succeeds (1), the peer closed (0) or it
    // failed (-1, errno set), waiting for the socket between tries.
    template <class Op>
    int run(Op op)
    {
        for (;;) {
            int err = SSL_ERROR_NONE;
            int sysErr = 0;
            {
                std::lock_guard g(lock_);
                ERR_clear_error();
                errno = 0;
                if (op() == 1)
                    return 1;
                err = SSL_get_error(ssl_.get(), 0);
                sysErr = errno;
                ERR_clear_error();
            }
            short events = 0;
            int option = 0;
            if (err == SSL_ERROR_WANT_READ) {
                events = POLLIN;
                option = SO_RCVTIMEO;
            } else if (err == SSL_ERROR_WANT_WRITE) {
                events = POLLOUT;
                option = SO_SNDTIMEO;
            } else if (err == SSL_ERROR_ZERO_RETURN || (err == SSL_ERROR_SYSCALL && sysErr == 0)) {
                return 0;
            } else {
                errno = err == SSL_ERROR_SYSCALL ? sysErr : EPROTO;
                return -1;
            }
            int w = waitSocket(fd_, events, socketTimeout(fd_, option));
            if (w == 0)
                errno = EAGAIN;
            if (w <= 0)
                return -1;
        }
    }

    int fd_;
    CtxPtr ctx_;
    SslPtr ssl_;
    std::mutex lock_;
    std::mutex sendLock_;
    std::vector<uint8_t> out_;
};

enum class Shake { Done, Timeout, Closed, Failed };

// Runs the handshake on a socket that does not block, until deadline.
// On Failed, sslError holds the first error of the queue.
Shake handshake(SSL* ssl, int fd, bool client, Clock::time_point deadline, unsigned long& sslError)
{
    for (;;) {
        ERR_clear_error();
        errno = 0;
        int r = client ? SSL_connect(ssl) : SSL_accept(ssl);
        if (r == 1)
            return Shake::Done;
        int err = SSL_get_error(ssl, r);
        short events = 0;
        if (err == SSL_ERROR_WANT_READ) {
            events = POLLIN;
        } else if (err == SSL_ERROR_WANT_WRITE) {
            events = POLLOUT;
        } else {
            sslError = ERR_peek_error();
            ERR_clear_error();
            bool eof = (err == SSL_ERROR_SYSCALL && sslError == 0) || err == SSL_ERROR_ZERO_RETURN
                       || ERR_GET_REASON(sslError) == SSL_R_UNEXPECTED_EOF_WHILE_READING;
            return eof ? Shake::Closed : Shake::Failed;
        }
        int left = msUntil(deadline);
        int w = left > 0 ? waitSocket(fd, events, left) : 0;
        if (w == 0)
            return Shake::Timeout;
        if (w < 0)
            return Shake::Failed;
    }
}

class NonBlocking {
public:
    explicit NonBlocking(int fd) : fd_(fd), flags_(::fcntl(fd, F_GETFL)) {}
    bool set() { return flags_ >= 0 && ::fcntl(fd_, F_SETFL, flags_ | O_NONBLOCK) == 0; }
    void restore() { ::fcntl(fd_, F_SETFL, flags_); }

private:
    int fd_;
    int flags_;
};

bool isAddress(const std::string& host)
{
    in6_addr a{};
    return ::inet_pton(AF_INET, host.c_str(), &a) == 1 || ::inet_pton(AF_INET6, host.c_str(), &a) == 1;
}

bool digest(X509* cert, Fingerprint& f)
{
    unsigned len = 0;
    return cert && X509_digest(cert, EVP_sha256(), f.data(), &len) == 1 && len == f.size();
}

// What the certificate check found, kept on the connection for the callback.
struct Verdict {
    const TlsChoice* choice = nullptr;
    int failure = X509_V_OK;
    bool pinMismatch = false;
};

int verdictIndex()
{
    static const int index = SSL_get_ex_new_index(0, nullptr, nullptr, nullptr, nullptr);
    return index;
}

int verifyPeer(int ok, X509_STORE_CTX* store)
{
    auto* ssl = static_cast<SSL*>(X509_STORE_CTX_get_ex_data(store, SSL_get_ex_data_X509_STORE_CTX_idx()));
    auto* v = ssl ? static_cast<Verdict*>(SSL_get_ex_data(ssl, verdictIndex())) : nullptr;
    if (!v)
        return 0;
    const int err = X509_STORE_CTX_get_error(store);
    if (!v->choice->pinned || (v->choice->authority && !ok)) {
        if (!ok && v->failure == X509_V_OK)
            v->failure = err;
        return ok;
    }
    // A pinned certificate stands for itself: who issued it does not matter, its dates do.
    if (X509_STORE_CTX_get_error_depth(store) != 0)
        return 1;
    if (err == X509_V_ERR_CERT_HAS_EXPIRED || err == X509_V_ERR_CERT_NOT_YET_VALID) {
        v->failure = err;
        return 0;
    }
    Fingerprint seen{};
    if (!digest(X509_STORE_CTX_get_current_cert(store), seen) || seen != v->choice->pin) {
        v->pinMismatch = true;
        return 0;
    }
    return 1;
}

std::string certificateReason(int code, const std::string& host)
{
    switch (code) {
    case X509_V_ERR_CERT_HAS_EXPIRED:
        return "le certificat de l'h\xF4te a expir\xE9";
    case X509_V_ERR_CERT_NOT_YET_VALID:
        return "le certificat de l'h\xF4te n'est pas encore valable";
    case X509_V_ERR_HOSTNAME_MISMATCH:
    case X509_V_ERR_IP_ADDRESS_MISMATCH:
        return "le certificat de l'h\xF4te n'est pas au nom de " + host;
    case X509_V_ERR_DEPTH_ZERO_SELF_SIGNED_CERT:
    case X509_V_ERR_SELF_SIGNED_CERT_IN_CHAIN:
    case X509_V_ERR_UNABLE_TO_GET_ISSUER_CERT:
    case X509_V_ERR_UNABLE_TO_GET_ISSUER_CERT_LOCALLY:
    case X509_V_ERR_UNABLE_TO_VERIFY_LEAF_SIGNATURE:
    case X509_V_ERR_CERT_UNTRUSTED:
        return "le certificat de l'h\xF4te est \xE9mis par une autorit\xE9 inconnue (pour un certificat "
               "auto-sign\xE9, donnez son empreinte SHA-256 : cl\xE9 empreinte)";
    default:
        return std::string("le certificat de l'h\xF4te est refus\xE9 (") + X509_verify_cert_error_string(code) + ")";
    }
}

// A first record that is not TLS at all.
bool notTls(unsigned long e)
{
    if (ERR_GET_LIB(e) != ERR_LIB_SSL)
        return false;
    switch (ERR_GET_REASON(e)) {
    case SSL_R_WRONG_VERSION_NUMBER:
    case SSL_R_UNKNOWN_PROTOCOL:
    case SSL_R_PACKET_LENGTH_TOO_LONG:
    case SSL_R_HTTP_REQUEST:
    case SSL_R_UNEXPECTED_MESSAGE:
    case SSL_R_UNEXPECTED_RECORD:
        return true;
    default:
        return false;
    }
}

std::string sslReason(unsigned long e)
{
    const char* r = e ? ERR_reason_error_string(e) : nullptr;
    return r ? r : "erreur inconnue";
}

} // namespace

std::string fingerprintText(const Fingerprint& f)
{
    static constexpr char digits[] = "0123456789ABCDEF";
    std::string out;
    for (std::size_t i = 0; i < f.size(); ++i) {
        if (i)
            out += ':';
        out += digits[f[i] >> 4];
        out += digits[f[i] & 0x0F];
    }
    return out;
}

bool startTls(Connection& conn, const std::string& host, const std::string& port, const TlsChoice& choice,
              std::string& error)
{
    const int sock = conn.fd();
    const std::string refused = "Connexion TLS \xE0 " + host + " sur le port " + port + " refus\xE9" "e : ";
    CtxPtr ctx(SSL_CTX_new(TLS_client_method()));
    if (!ctx) {
        error = refused + "biblioth\xE8que TLS indisponible";
        return false;
    }
    SSL_CTX_set_min_proto_version(ctx.get(), TLS1_2_VERSION);
    SSL_CTX_set_options(ctx.get(), SSL_OP_IGNORE_UNEXPECTED_EOF | SSL_OP_NO_RENEGOTIATION);
    // Whole records in few reads: an extraction streams megabytes. AES-128-GCM
    // first (the host follows the client's order unless it has its own): as
    // strong as needed and the cheapest per byte on processors with AES.
    SSL_CTX_set_read_ahead(ctx.get(), 1);
    SSL_CTX_set_ciphersuites(ctx.get(), "TLS_AES_128_GCM_SHA256:TLS_AES_256_GCM_SHA384:TLS_CHACHA20_POLY1305_SHA256");
    const bool authority = !choice.pinned || choice.authority;
    if (authority && SSL_CTX_set_default_verify_paths(ctx.get()) != 1) {
        error = refused + "magasin de certificats du syst\xE8me illisible";
        return false;
    }
    SslPtr ssl(SSL_new(ctx.get()));
    Verdict verdict{&choice};
    if (!ssl || !attachSocket(ssl.get(), sock) || SSL_set_ex_data(ssl.get(), verdictIndex(), &verdict) != 1) {
        error = refused + "biblioth\xE8que TLS indisponible";
        return false;
    }
    SSL_set_verify(ssl.get(), SSL_VERIFY_PEER, verifyPeer);
    const bool address = isAddress(host);
    if (!address)
        SSL_set_tlsext_host_name(ssl.get(), host.c_str());
    if (authority) {
        X509_VERIFY_PARAM* param = SSL_get0_param(ssl.get());
        X509_VERIFY_PARAM_set_hostflags(param, X509_CHECK_FLAG_NO_PARTIAL_WILDCARDS);
        bool named = address ? X509_VERIFY_PARAM_set1_ip_asc(param, host.c_str()) == 1
                             : SSL_set1_host(ssl.get(), host.c_str()) == 1;
        if (!named) {
            error = refused + "nom d'h\xF4te incorrect : " + host;
            return false;
        }
    }

    NonBlocking mode(sock);
    if (!mode.set()) {
        error = refused + "socket inutilisable";
        return false;
    }
    unsigned long sslError = 0;
    Shake shake = handshake(ssl.get(), sock, true, Clock::now() + kHandshakeTime, sslError);
    SSL_set_ex_data(ssl.get(), verdictIndex(), nullptr);
    if (shake == Shake::Done) {
        conn.secure(std::make_unique<TlsTransport>(sock, std::move(ctx), std::move(ssl)));
        return true;
    }
    mode.restore();
    const long verified = SSL_get_verify_result(ssl.get());
    if (verdict.pinMismatch)
        error = refused + "l'empreinte du certificat de l'h\xF4te n'est pas celle attendue";
    else if (verdict.failure != X509_V_OK)
        error = refused + certificateReason(verdict.failure, host);
    else if (verified != X509_V_OK)
        error = refused + certificateReason(int(verified), host);
    else if (shake == Shake::Timeout)
        error = refused + "l'h\xF4te n'a pas achev\xE9 la n\xE9gociation en "
                + std::to_string(kHandshakeTime.count()) + " s";
    else if (shake == Shake::Closed)
        error = refused + "l'h\xF4te a coup\xE9 la connexion pendant la n\xE9gociation (il ne parle peut-\xEAtre "
                          "pas TLS)";
    else if (notTls(sslError))
        error = refused + "l'h\xF4te ne r\xE9pond pas en TLS";
    else
        error = refused + "n\xE9gociation impossible (" + sslReason(sslError) + ")";
    return false;
}

struct TlsServer::Context {
    CtxPtr ctx;
};

TlsServer::TlsServer(std::unique_ptr<Context> c) : context_(std::move(c)) {}
TlsServer::~TlsServer() = default;

std::unique_ptr<TlsServer> TlsServer::load(const std::string& certificate, const std::string& key,
                                           std::string& error)
{
    auto c = std::make_unique<Context>();
    c->ctx.reset(SSL_CTX_new(TLS_server_method()));
    if (!c->ctx) {
        error = "bibliothèque TLS indisponible";
        return nullptr;
    }
    SSL_CTX* ctx = c->ctx.get();
    SSL_CTX_set_min_proto_version(ctx, TLS1_2_VERSION);
    SSL_CTX_set_options(ctx, SSL_OP_IGNORE_UNEXPECTED_EOF | SSL_OP_NO_RENEGOTIATION);
    SSL_CTX_set_read_ahead(ctx, 1);
    // One connection, one session: nothing to resume.
    SSL_CTX_set_num_tickets(ctx, 0);
    SSL_CTX_set_session_cache_mode(ctx, SSL_SESS_CACHE_OFF);
    ERR_clear_error();
    if (SSL_CTX_use_certificate_chain_file(ctx, certificate.c_str()) != 1) {
        error = "certificat illisible : " + certificate + " (" + sslReason(ERR_peek_error()) + ")";
        ERR_clear_error();
        return nullptr;
    }
    if (SSL_CTX_use_PrivateKey_file(ctx, key.c_str(), SSL_FILETYPE_PEM) != 1) {
        error = "clé illisible : " + key + " (" + sslReason(ERR_peek_error()) + ")";
        ERR_clear_error();
        return nullptr;
    }
    if (SSL_CTX_check_private_key(ctx) != 1) {
        error = "la clé " + key + " ne va pas avec le certificat " + certificate;
        ERR_clear_error();
        return nullptr;
    }
    std::unique_ptr<TlsServer> server(new TlsServer(std::move(c)));
    if (!digest(SSL_CTX_get0_certificate(ctx), server->fingerprint_)) {
        error = "certificat illisible : " + certificate;
        return nullptr;
    }
    return server;
}

bool TlsServer::accept(Connection& conn, Clock::time_point deadline, std::string& error) const
{
    const int sock = conn.fd();
    SslPtr ssl(SSL_new(context_->ctx.get()));
    if (!ssl || !attachSocket(ssl.get(), sock)) {
        error = "bibliothèque TLS indisponible";
        return false;
    }
    NonBlocking mode(sock);
    if (!mode.set()) {
        error = "socket inutilisable";
        return false;
    }
    unsigned long sslError = 0;
    switch (handshake(ssl.get(), sock, false, deadline, sslError)) {
    case Shake::Done: {
        // Shares the context; the transport keeps its own reference.
        SSL_CTX_up_ref(context_->ctx.get());
        CtxPtr ctx(context_->ctx.get());
        conn.secure(std::make_unique<TlsTransport>(sock, std::move(ctx), std::move(ssl)));
        return true;
    }
    case Shake::Timeout: error = "négociation TLS trop longue"; break;
    case Shake::Closed: error = "le client a coupé pendant la négociation TLS"; break;
    case Shake::Failed:
        error = notTls(sslError) ? "le client ne parle pas TLS" : "négociation TLS impossible (" + sslReason(sslError) + ")";
        break;
    }
    mode.restore();
    return false;
}

} // namespace hostlink
