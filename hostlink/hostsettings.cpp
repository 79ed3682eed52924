#include "hostsettings.h"

#include "common/paths.h"
#include "common/safefile.h"
#include "common/text.h"

#include <arpa/inet.h>
#include <netdb.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <optional>

namespace hostlink {

namespace {

constexpr off_t kMaxSettings = 1 << 20;

enum class Load { Absent, Read, Untrusted, Unreadable };

Load loadSettings(const std::string& path, zep::IniDocument& doc)
{
    zep::Fd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    if (!fd)
        return errno == ENOENT || errno == ENOTDIR ? Load::Absent : Load::Unreadable;
    struct stat st {};
    if (::fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_size > kMaxSettings)
        return Load::Unreadable;
    if (st.st_uid != ::geteuid() || (st.st_mode & (S_IWGRP | S_IWOTH)) != 0)
        return Load::Untrusted;
    std::string text(std::size_t(st.st_size), '\0');
    std::size_t got = 0;
    while (got < text.size()) {
        ssize_t r = ::read(fd.get(), text.data() + got, text.size() - got);
        if (r < 0 && errno == EINTR)
            continue;
        if (r <= 0)
            break;
        got += std::size_t(r);
    }
    text.resize(got);
    doc = zep::IniDocument(text);
    return Load::Read;
}

std::string lower(std::string_view s)
{
    std::string out(zep::trim(s));
    for (char& c : out)
        if (c >= 'A' && c <= 'Z')
            c = char(c - 'A' + 'a');
    return out;
}

bool allDigits(std::string_view s)
{
    return !s.empty() && std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// The same port, written with or without leading zeros.
bool samePort(std::string_view a, std::string_view b)
{
    a = zep::trim(a);
    b = zep::trim(b);
    while (a.size() > 1 && a.front() == '0')
        a.remove_prefix(1);
    while (b.size() > 1 && b.front() == '0')
        b.remove_prefix(1);
    return a == b;
}

// A host as a section names it: letters, digits, '.', '-', '_' and nothing else.
bool isPlainHost(std::string_view host)
{
    return !host.empty() && host.size() <= 253 && std::all_of(host.begin(), host.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' || c == '-'
               || c == '_';
    });
}

} // namespace

std::string hostSettingsPath()
{
    std::string folder = zep::userConfigFolder();
    return folder.empty() ? std::string() : folder + "/tls.ini";
}

bool loadHostSettings(zep::IniDocument& doc, std::string& error)
{
    doc = zep::IniDocument();
    const std::string path = hostSettingsPath();
    switch (path.empty() ? Load::Absent : loadSettings(path, doc)) {
    case Load::Absent:
    case Load::Read:
        return true;
    case Load::Untrusted:
        error = "R\xE9glages TLS refus\xE9s : " + zep::utf8ToCp1252(path)
                + " appartient \xE0 un autre utilisateur ou d'autres peuvent le modifier";
        return false;
    case Load::Unreadable:
        error = "R\xE9glages TLS illisibles : " + zep::utf8ToCp1252(path);
        return false;
    }
    return false;
}

std::vector<std::string> resolveHost(const std::string& host)
{
    std::string h(zep::trim(host));
    in_addr a{};
    if (::inet_pton(AF_INET, h.c_str(), &a) == 1)
        return {h};
    if (!isPlainHost(h))
        return {};
    addrinfo hints{};
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* list = nullptr;
    if (::getaddrinfo(h.c_str(), nullptr, &hints, &list) != 0)
        return {};
    std::vector<std::string> out;
    for (addrinfo* p = list; p; p = p->ai_next) {
        char text[INET_ADDRSTRLEN] = {};
        auto* in = reinterpret_cast<sockaddr_in*>(p->ai_addr);
        if (::inet_ntop(AF_INET, &in->sin_addr, text, sizeof text) && std::find(out.begin(), out.end(), text) == out.end())
            out.emplace_back(text);
    }
    ::freeaddrinfo(list);
    return out;
}

std::vector<std::string> hostSections(const zep::IniDocument& doc, const std::string& host, const std::string& port,
                                      const Resolver& resolve)
{
    const std::string wanted = lower(host);
    std::vector<std::string> ranked[4]; // spelt with port, spelt, by address with port, by address
    std::optional<std::vector<std::string>> addresses;
    for (const std::string& section : doc.sections()) {
        std::string name = lower(section);
        bool withPort = false;
        if (std::size_t colon = name.rfind(':'); colon != std::string::npos && allDigits(name.substr(colon + 1))) {
            if (!samePort(name.substr(colon + 1), port))
                continue;
            name = lower(name.substr(0, colon));
            withPort = true;
        }
        if (name == wanted) {
            ranked[withPort ? 0 : 1].push_back(section);
            continue;
        }
        if (!addresses)
            addresses = resolve(host);
        if (addresses->empty())
            continue;
        for (const std::string& a : resolve(name))
            if (std::find(addresses->begin(), addresses->end(), a) != addresses->end()) {
                ranked[withPort ? 2 : 3].push_back(section);
                break;
            }
    }
    std::vector<std::string> out;
    for (auto& r : ranked)
        out.insert(out.end(), r.begin(), r.end());
    return out;
}

bool writeHostSetting(const std::string& host, const std::string& port, const std::string& key,
                      const std::string& value, std::string& error)
{
    zep::IniDocument doc;
    if (!loadHostSettings(doc, error))
        return false;
    const std::string path = hostSettingsPath();
    std::vector<std::string> sections = hostSections(doc, host, port);
    std::string h(zep::trim(host));
    if (sections.empty() && (!isPlainHost(h) || !allDigits(zep::trim(port)))) {
        error = "R\xE9glage non enregistr\xE9 : nom d'h\xF4te incorrect (" + host + ")";
        return false;
    }
    doc.set(sections.empty() ? h + ":" + std::string(zep::trim(port)) : sections.front(), key, value);
    if (path.empty() || !zep::makeUserConfigFolder() || !zep::IniFile(path).save(doc)) {
        error = "R\xE9glage non enregistr\xE9 : impossible d'\xE9" "crire " + zep::utf8ToCp1252(path);
        return false;
    }
    return true;
}

} // namespace hostlink
