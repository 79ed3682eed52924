#pragma once
// The user file: one "USER:hash" line per user, the password hashed with
// libsodium's crypto_pwhash_str (Argon2id, interactive limits).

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
    bool check(const std::string& user, const std::string& password) const;

private:
    std::string path_;
};

// A random password of letters and digits, for the first demo user.
std::string generatePassword(int length = 12);

} // namespace demohost
