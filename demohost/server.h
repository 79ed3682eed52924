#pragma once
// The demo host: our own host-side server, usable in-process from tests and as
// the demohost program.

#include "demohost/graphics.h"

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace demohost {

struct Options {
    std::string bind = "127.0.0.1";
    bool allowRemote = false; // listening on an address other than the loopback ones
    int port = 0; // 0: ephemeral
    std::string dataFolder;
    bool scramble = true;
    int ccsid = 297; // host EBCDIC code page: 297 (French) or 37
    std::string userFile; // empty: <dataFolder>/users
    std::string tracePath; // empty: no trace
    // Terminal logins are offered the program files of this folder (empty: none);
    // library logins then wait terminalWait before their scramble flag.
    std::string updateFolder;
    std::chrono::milliseconds terminalWait{1000};
    // TLS under every connection: the certificate (PEM, its chain after it) and
    // its key. Both empty: plain TCP.
    std::string tlsCertificate;
    std::string tlsKey;

    // A network server's bounds: connections at once, in all and from one
    // address; time for a whole login and for one query; passwords verified at once.
    int maxConnections = 256;
    int maxPerAddress = 32;
    // Loopback clients (127.0.0.0/8) count as one address: any local user may
    // use every loopback source address. Tests that stand many remote clients in
    // with loopback addresses turn it off.
    bool loopbackAsOne = true;
    // Slots only addresses that completed a login within recentLogin may take,
    // beyond their own cap; crowds of new connections leave them free.
    int recentShare = 64;
    std::chrono::minutes recentLogin{15};
    std::chrono::seconds loginDeadline{30};
    std::chrono::seconds queryDeadline{60};
    int verifications = 2;
    std::string demoFiles; // files of the graphical pages, copied into ifs/zep/objets when missing
};

class Server {
public:
    explicit Server(Options);
    ~Server();
    Server(const Server&) = delete;
    Server& operator=(const Server&) = delete;

    // Opens the data folder (seeding it when new) and starts listening.
    bool start(std::string* error = nullptr);
    int port() const;
    // SHA-256 of the TLS certificate as clients pin it ("AB:CD:..."); empty without TLS.
    std::string tlsFingerprint() const;
    // Connections open at this moment.
    int connections() const;
    // Closes the listener and every connection, and joins their threads.
    void stop();
    // Inbound 5250 records received on terminal sessions, in order (thread-safe copy).
    std::vector<std::vector<uint8_t>> inboundRecords() const;
    // What each terminal offered the update list did with it, in order.
    struct UpdateRecord {
        std::vector<std::string> requested;
        int finalByte = -1; // -1: the connection ended first
    };
    std::vector<UpdateRecord> updateRecords() const;
    // The clients' answers to file descriptions, in order (thread-safe copy).
    std::vector<FetchRecord> fetches() const;

    struct Impl;

private:
    std::unique_ptr<Impl> impl_;
};

// Adds or replaces a user in <dataFolder>/users, the password stored hashed.
bool addUser(const std::string& dataFolder, const std::string& user, const std::string& password);

} // namespace demohost
