#pragma once
// The user file: one "USER:hash" line per user, the password hashed with
// libsodium's crypto_pwhash_str (Argon2id, interactive limits).

#include <functional>
#include <string>

namespace demohost {

// User names as the host knows them: 1 to 10 of A-Z 0-9 _ # @ $, upper-cased.
bool validUserName(const std::string& upperName);
std::string normaliseUser(const std::string& name);

class UserFile {
public:
    explicit UserFile(std::string path) : path_(std::move(path)) {}
    const std::string& path() const { return path_; }
    bool empty() const;
    // Adds or replaces a user; false with a French reason when refused.
    bool add(const std::string& user, const std::string& password, std::string* error = nullptr);
    // An unknown user costs the same time as a known one.
    bool check(const std::string& user, const std::string& password) const;

    // When set, every check goes through the gate, which runs verify in its
    // own time (back-off, a bound on checks at once) and says whether it passed.
    using Gate = std::function<bool(const std::string& user, const std::function<bool()>& verify)>;
    void setGate(Gate gate) { gate_ = std::move(gate); }

private:
    bool verify(const std::string& user, const std::string& password) const;

    std::string path_;
    Gate gate_;
};

// A random password of letters and digits, for the first demo user.
std::string generatePassword(int length = 12);

} // namespace demohost
