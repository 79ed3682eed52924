#pragma once
// TLS under the frames of a host connection: the client side, which
// authenticates the host before any frame leaves, and the server side of the
// demo host.

#include <array>
#include <chrono>
#include <cstdint>
#include <memory>
#include <string>

namespace hostlink {

class Connection;

using Fingerprint = std::array<uint8_t, 32>; // SHA-256 of the certificate (DER)

struct TlsChoice {
    bool on = false;
    bool pinned = false; // the host's certificate is this one, whoever issued it
    Fingerprint pin{};
    bool authority = false; // with a pin: also issued for the host by an authority of the system store
};

// How long a handshake may take.
inline constexpr std::chrono::seconds kHandshakeTime{30};

// Starts TLS as the client on a connected socket, before any frame: the host's
// certificate must be the pinned one or, without a pin, be issued by an
// authority of the system store for host (a name or a dotted address). Frames
// on the connection then go through TLS. False with the French reason
// (windows-1252, naming host and port) otherwise; the connection is then left
// as it was.
bool startTls(Connection& conn, const std::string& host, const std::string& port, const TlsChoice& choice,
              std::string& error);

// "AB:CD:..." as tls.ini and the .zep, .dlc and .ulc files take it.
std::string fingerprintText(const Fingerprint& f);

// The server side: a certificate and its key, loaded once.
class TlsServer {
public:
    // Null with the reason (UTF-8) when the files cannot be used.
    static std::unique_ptr<TlsServer> load(const std::string& certificate, const std::string& key,
                                           std::string& error);
    ~TlsServer();
    TlsServer(const TlsServer&) = delete;
    TlsServer& operator=(const TlsServer&) = delete;

    // The handshake as the server on an accepted socket, over by deadline.
    // Frames on the connection then go through TLS. False with the reason (UTF-8).
    bool accept(Connection& conn, std::chrono::steady_clock::time_point deadline, std::string& error) const;
    // What a client pins.
    const Fingerprint& fingerprint() const { return fingerprint_; }

private:
    struct Context;
    explicit TlsServer(std::unique_ptr<Context>);
    std::unique_ptr<Context> context_;
    Fingerprint fingerprint_{};
};

} // namespace hostlink
