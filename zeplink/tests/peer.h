#pragma once
// A scripted host over a socketpair: the test thread plays the host's side of
// an exchange while the library runs on the other end.

#include "blocks.h"

#include "hostlink/connection.h"
#include "hostlink/frames.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

namespace zeplinktest {

inline std::string pcText(const Bytes& host)
{
    static const auto tab = ebcdicTable();
    std::string s;
    for (uint8_t b : host)
        s.push_back(char(tab[b]));
    return s;
}

class Peer {
public:
    Peer()
    {
        int sv[2];
        EXPECT_EQ(::socketpair(AF_UNIX, SOCK_STREAM, 0, sv), 0);
        lib = sv[0];
        host = hostlink::Connection(sv[1]);
        timeval tv{30, 0}; // a broken exchange fails the test instead of hanging it
        ::setsockopt(host.fd(), SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
        ::setsockopt(lib, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
    }
    ~Peer()
    {
        if (lib >= 0)
            ::close(lib);
    }

    void send(Bytes b) { hostlink::envtrame(host, b.data(), int(b.size()), 0); }
    void sendText(const std::string& pc) { send(toHost(pc)); }
    void announce(uint16_t v)
    {
        Bytes b(2);
        hostlink::putBE16(b.data(), v);
        send(b);
    }
    void block(const Bytes& b)
    {
        announce(1);
        send(b);
    }
    // Receives one frame; nullopt-like empty + ok=false when the connection ended.
    Bytes receive(bool* ok = nullptr)
    {
        Bytes b(hostlink::kMessageCapacity);
        int n = hostlink::rcvtrame(host, b.data(), int(b.size()), 0);
        if (ok)
            *ok = n >= 0 && !(n == 0 && closed());
        b.resize(n > 0 ? std::size_t(n) : 0);
        return b;
    }
    std::string receiveText() { return pcText(receive()); }
    // True when the library's end has closed the connection.
    bool closed()
    {
        char c;
        ssize_t r = ::recv(host.fd(), &c, 1, MSG_PEEK | MSG_DONTWAIT);
        return r == 0;
    }
    void hangUp()
    {
        ::shutdown(host.fd(), SHUT_RDWR);
    }

    int lib = -1; // the number the library's callers hold
    hostlink::Connection host;
};

// Runs the host's script on a thread while the test thread calls the library.
template <class Script, class Call>
void exchange(Script script, Call call)
{
    std::thread t(script);
    call();
    t.join();
}

inline std::string readFile(const std::filesystem::path& p)
{
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

inline void writeFile(const std::filesystem::path& p, const std::string& text)
{
    std::ofstream(p, std::ios::binary) << text;
}

// A fresh folder under the temporary folder, removed at the end.
class TempFolder {
public:
    explicit TempFolder(const std::string& tag)
    {
        path = std::filesystem::temp_directory_path() /
               ("zeplink-" + tag + "-" + std::to_string(::getpid()) + "-" + std::to_string(counter()++));
        std::filesystem::remove_all(path);
        std::filesystem::create_directories(path);
    }
    ~TempFolder()
    {
        std::error_code ec;
        std::filesystem::permissions(path, std::filesystem::perms::owner_all, std::filesystem::perm_options::add, ec);
        std::filesystem::remove_all(path, ec);
    }
    std::string operator/(const std::string& name) const { return (path / name).string(); }
    std::filesystem::path path;

private:
    static int& counter()
    {
        static int c = 0;
        return c;
    }
};

} // namespace zeplinktest
