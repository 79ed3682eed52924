#include "demohost/users.h"

#include "common/safefile.h"

#include <sodium.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <vector>

namespace demohost {

namespace {
constexpr std::size_t kMaxPassword = 128;

std::vector<std::pair<std::string, std::string>> readEntries(const std::string& path)
{
    std::vector<std::pair<std::string, std::string>> out;
    std::ifstream in(path);
    std::string line;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        auto colon = line.find(':');
        if (colon == std::string::npos || line[0] == '#')
            continue;
        out.emplace_back(line.substr(0, colon), line.substr(colon + 1));
    }
    return out;
}
// A hash of nothing anyone knows, verified for unknown users: the answer comes
// after the same work whether the user exists or not.
const std::string& unknownUserHash()
{
    static const std::string hash = [] {
        char h[crypto_pwhash_STRBYTES] = {};
        unsigned char random[32];
        randombytes_buf(random, sizeof random);
        if (crypto_pwhash_str(h, reinterpret_cast<const char*>(random), sizeof random,
                              crypto_pwhash_OPSLIMIT_INTERACTIVE, crypto_pwhash_MEMLIMIT_INTERACTIVE) != 0)
            return std::string();
        return std::string(h);
    }();
    return hash;
}
} // namespace

bool validUserName(const std::string& name)
{
    if (name.empty() || name.size() > 10)
        return false;
    for (char c : name)
        if (!((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '#' || c == '@' || c == '$'))
            return false;
    return true;
}

std::string normaliseUser(const std::string& name)
{
    std::size_t b = name.find_first_not_of(' ');
    std::size_t e = name.find_last_not_of(' ');
    std::string s = b == std::string::npos ? std::string() : name.substr(b, e - b + 1);
    for (char& c : s)
        if (c >= 'a' && c <= 'z')
            c = char(c - 'a' + 'A');
    return s;
}

bool UserFile::empty() const { return readEntries(path_).empty(); }

bool UserFile::add(const std::string& user, const std::string& password, std::string* error)
{
    auto fail = [&](const char* text) {
        if (error)
            *error = text;
        return false;
    };
    if (sodium_init() < 0)
        return fail("Initialisation de libsodium impossible");
    std::string name = normaliseUser(user);
    if (!validUserName(name))
        return fail("Nom d'utilisateur incorrect (1 à 10 caractères A-Z 0-9 _ # @ $)");
    if (password.empty() || password.size() > kMaxPassword)
        return fail("Mot de passe vide ou trop long");
    char hash[crypto_pwhash_STRBYTES];
    if (crypto_pwhash_str(hash, password.data(), password.size(), crypto_pwhash_OPSLIMIT_INTERACTIVE,
                          crypto_pwhash_MEMLIMIT_INTERACTIVE) != 0)
        return fail("Mémoire insuffisante pour le hachage du mot de passe");
    auto entries = readEntries(path_);
    bool replaced = false;
    for (auto& e : entries)
        if (e.first == name) {
            e.second = hash;
            replaced = true;
        }
    if (!replaced)
        entries.emplace_back(name, hash);
    std::error_code ec;
    auto parent = std::filesystem::path(path_).parent_path();
    if (!parent.empty())
        std::filesystem::create_directories(parent, ec);
    std::string text;
    for (auto& e : entries)
        text += e.first + ':' + e.second + '\n';
    // A new private file beside, renamed over the old one once written.
    std::string tmp;
    zep::Fd fd = zep::createBeside(path_, 0600, tmp);
    bool ok = bool(fd) && ::write(fd.get(), text.data(), text.size()) == ssize_t(text.size()) && ::fsync(fd.get()) == 0;
    fd.reset();
    if (ok)
        ok = std::rename(tmp.c_str(), path_.c_str()) == 0;
    if (!ok) {
        if (!tmp.empty())
            ::unlink(tmp.c_str());
        return fail("Écriture du fichier des utilisateurs impossible");
    }
    return true;
}

bool UserFile::check(const std::string& user, const std::string& password) const
{
    if (gate_)
        return gate_(normaliseUser(user), [&] { return verify(user, password); });
    return verify(user, password);
}

bool UserFile::verify(const std::string& user, const std::string& password) const
{
    if (sodium_init() < 0)
        return false;
    std::string name = normaliseUser(user);
    auto entries = readEntries(path_);
    const std::string* hash = nullptr;
    if (validUserName(name))
        for (auto& e : entries)
            if (e.first == name) {
                hash = &e.second;
                break;
            }
    bool ok = crypto_pwhash_str_verify(hash ? hash->c_str() : unknownUserHash().c_str(), password.data(),
                                       password.size()) == 0;
    return hash && ok;
}

std::string generatePassword(int length)
{
    static const char kAlphabet[] = "abcdefghijkmnpqrstuvwxyzABCDEFGHJKLMNPQRSTUVWXYZ23456789";
    if (sodium_init() < 0)
        std::abort(); // no random source: never hand out a guessable password
    std::string s;
    for (int i = 0; i < length; ++i)
        s += kAlphabet[randombytes_uniform(sizeof kAlphabet - 1)];
    return s;
}

} // namespace demohost
