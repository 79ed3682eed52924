#pragma once
// A scripted peer on 127.0.0.1: accepts one connection and runs a script on it.

#include "hostlink/connection.h"

#include <arpa/inet.h>
#include <functional>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

class ScriptedPeer {
public:
    explicit ScriptedPeer(std::function<void(hostlink::Connection&)> script, int connections = 1)
    {
        listener_ = ::socket(AF_INET, SOCK_STREAM, 0);
        int one = 1;
        ::setsockopt(listener_, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(listener_, reinterpret_cast<sockaddr*>(&a), sizeof a);
        ::listen(listener_, 4);
        socklen_t len = sizeof a;
        ::getsockname(listener_, reinterpret_cast<sockaddr*>(&a), &len);
        port_ = ntohs(a.sin_port);
        thread_ = std::thread([this, script, connections] {
            for (int i = 0; i < connections; ++i) {
                // A client that never comes must not hang the test.
                pollfd p{listener_, POLLIN, 0};
                if (::poll(&p, 1, 15000) != 1)
                    return;
                hostlink::Connection conn(::accept(listener_, nullptr, nullptr));
                if (!conn.isOpen())
                    return;
                script(conn);
            }
        });
    }
    // Waits until the expected connections were served (or timed out).
    ~ScriptedPeer()
    {
        if (thread_.joinable())
            thread_.join();
        ::close(listener_);
    }
    int port() const { return port_; }
    std::string portText() const { return std::to_string(port_); }

private:
    int listener_ = -1;
    int port_ = 0;
    std::thread thread_;
};

// Both ends of a connected stream pair, closed at the end (with any TLS state).
struct SocketPair {
    hostlink::Connection a, b;
    SocketPair()
    {
        int fds[2];
        ::socketpair(AF_UNIX, SOCK_STREAM, 0, fds);
        a = hostlink::Connection(fds[0]);
        b = hostlink::Connection(fds[1]);
    }
    void closeB() { b.close(); }
};
