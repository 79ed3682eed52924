#include "secret.h"

#include "paths.h"
#include "safefile.h"

#include <sodium.h>

#include <array>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace zep {

namespace {

using Key = std::array<unsigned char, crypto_secretbox_KEYBYTES>;

// The key is taken only from a folder of this user that nobody else may write
// in, and only when it is this user's file that nobody else may read: a key
// another user could read or replace protects nothing.
bool readKey(const std::string& path, Key& key)
{
    std::string folder = path.substr(0, path.rfind('/'));
    struct stat dir {};
    if (lstat(folder.c_str(), &dir) != 0 || !isOwnFolder(dir))
        return false;
    Fd fd(open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
    if (!fd)
        return false;
    struct stat st {};
    return fstat(fd.get(), &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == geteuid()
           && (st.st_mode & (S_IRWXG | S_IRWXO)) == 0 && st.st_size == static_cast<off_t>(key.size())
           && read(fd.get(), key.data(), key.size()) == static_cast<ssize_t>(key.size());
}

// Writes a fresh key beside the final name and links it in, so two processes making
// the key at once both end up with the one that won.
bool createKey(const std::string& folder, const std::string& path)
{
    std::string tmp = folder + "/key.XXXXXX";
    int fd = mkstemp(tmp.data());
    if (fd < 0)
        return false;
    fchmod(fd, 0600);
    Key key;
    randombytes_buf(key.data(), key.size());
    bool ok = write(fd, key.data(), key.size()) == static_cast<ssize_t>(key.size()) && fsync(fd) == 0;
    sodium_memzero(key.data(), key.size());
    close(fd);
    if (ok && link(tmp.c_str(), path.c_str()) != 0 && errno != EEXIST)
        ok = false;
    unlink(tmp.c_str());
    return ok;
}

bool userKey(Key& key, bool create)
{
    if (sodium_init() < 0)
        return false;
    std::string path = secretKeyPath();
    if (path.empty())
        return false;
    if (readKey(path, key))
        return true;
    if (!create)
        return false;
    if (!makeUserConfigFolder())
        return false;
    return createKey(userConfigFolder(), path) && readKey(path, key);
}

int hexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}

} // namespace

std::string secretKeyPath()
{
    std::string folder = userConfigFolder();
    return folder.empty() ? std::string() : folder + "/key";
}

std::string toHex(std::string_view bytes)
{
    static constexpr char digits[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(bytes.size() * 2);
    for (unsigned char b : bytes) {
        out += digits[b >> 4];
        out += digits[b & 0x0F];
    }
    return out;
}

std::optional<std::string> fromHex(std::string_view hex)
{
    if (hex.size() % 2 != 0)
        return std::nullopt;
    std::string out;
    out.reserve(hex.size() / 2);
    for (std::size_t i = 0; i < hex.size(); i += 2) {
        int hi = hexDigit(hex[i]), lo = hexDigit(hex[i + 1]);
        if (hi < 0 || lo < 0)
            return std::nullopt;
        out += static_cast<char>(hi * 16 + lo);
    }
    return out;
}

std::string sealSecret(std::string_view clear)
{
    Key key;
    if (!userKey(key, true))
        return {};
    std::string sealed(crypto_secretbox_NONCEBYTES + crypto_secretbox_MACBYTES + clear.size(), '\0');
    auto* out = reinterpret_cast<unsigned char*>(sealed.data());
    randombytes_buf(out, crypto_secretbox_NONCEBYTES);
    crypto_secretbox_easy(out + crypto_secretbox_NONCEBYTES, reinterpret_cast<const unsigned char*>(clear.data()),
                          clear.size(), out, key.data());
    sodium_memzero(key.data(), key.size());
    return toHex(sealed);
}

std::optional<std::string> openSecret(std::string_view hex)
{
    auto sealed = fromHex(hex);
    if (!sealed || sealed->size() < crypto_secretbox_NONCEBYTES + crypto_secretbox_MACBYTES)
        return std::nullopt;
    Key key;
    if (!userKey(key, false))
        return std::nullopt;
    const auto* in = reinterpret_cast<const unsigned char*>(sealed->data());
    std::size_t cipherLen = sealed->size() - crypto_secretbox_NONCEBYTES;
    std::string clear(cipherLen - crypto_secretbox_MACBYTES, '\0');
    int rc = crypto_secretbox_open_easy(reinterpret_cast<unsigned char*>(clear.data()),
                                        in + crypto_secretbox_NONCEBYTES, cipherLen, in, key.data());
    sodium_memzero(key.data(), key.size());
    if (rc != 0)
        return std::nullopt;
    return clear;
}

} // namespace zep
