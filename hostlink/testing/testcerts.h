#pragma once
// Certificates made on the spot for tests and benchmarks: an authority of our
// own (handed to the client as its system store through SSL_CERT_FILE), the
// certificates it issues, and self-signed ones.

#include "hostlink/tls.h"

#include <memory>
#include <string>
#include <vector>

namespace tlstest {

struct Pem {
    std::string certificate;
    std::string key;
};

// Paths of a certificate and its key written for a server.
struct Files {
    std::string certificate;
    std::string key;
};

class Authority {
public:
    explicit Authority(const std::string& name = "Zep Test CA");
    ~Authority();
    Authority(const Authority&) = delete;
    Authority& operator=(const Authority&) = delete;

    // A server certificate for names ("localhost", "127.0.0.1": names and
    // addresses alike), valid from fromDays to toDays counted from now.
    Pem issue(const std::vector<std::string>& names, int fromDays = -1, int toDays = 365) const;
    std::string certificate() const;

private:
    struct Key;
    std::unique_ptr<Key> key_;
};

Pem selfSigned(const std::vector<std::string>& names, int fromDays = -1, int toDays = 365);
hostlink::Fingerprint fingerprintOf(const std::string& certificatePem);
// Writes the pair into folder as <stem>.crt and <stem>.key (the key 0600).
Files write(const Pem& pem, const std::string& folder, const std::string& stem);
void writeText(const std::string& path, const std::string& text);

} // namespace tlstest
