#pragma once
// A one-connection FTP peer on 127.0.0.1 whose part each test writes: it reads the
// client's lines and sends exactly the bytes the test chooses, in the pieces it chooses.

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace setuptest {

// A listening socket on 127.0.0.1 with a port of its own.
inline int listenLocal(int backlog, int& port)
{
    int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof a;
    if (::bind(fd, reinterpret_cast<sockaddr*>(&a), len) != 0 || ::listen(fd, backlog) != 0) {
        ::close(fd);
        return -1;
    }
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
    port = ntohs(a.sin_port);
    return fd;
}

// Accepts one connection, waiting at most ms.
inline int acceptWithin(int listener, int ms)
{
    pollfd p{listener, POLLIN, 0};
    if (::poll(&p, 1, ms) <= 0)
        return -1;
    return ::accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
}

class Peer {
public:
    explicit Peer(int fd) : fd_(fd) {}
    ~Peer()
    {
        if (data_ >= 0)
            ::close(data_);
        if (fd_ >= 0)
            ::close(fd_);
    }

    // The next line from the client, without CR LF; empty when it closed or said nothing.
    std::string line()
    {
        for (;;) {
            auto nl = in_.find("\r\n");
            if (nl != std::string::npos) {
                std::string l = in_.substr(0, nl);
                in_.erase(0, nl + 2);
                received.push_back(l);
                return l;
            }
            pollfd p{fd_, POLLIN, 0};
            char buf[4096];
            ssize_t n = ::poll(&p, 1, 5000) > 0 ? ::recv(fd_, buf, sizeof buf, 0) : -1;
            if (n <= 0)
                return {};
            in_.append(buf, std::size_t(n));
        }
    }
    void send(const std::string& bytes) { ::send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL); }
    // One byte at a time with a pause between, so the client reads them in many pieces.
    void sendSlowly(const std::string& bytes)
    {
        for (char c : bytes) {
            ::send(fd_, &c, 1, MSG_NOSIGNAL);
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
    }
    // Reads lines until want and answers it with reply (the lines before are answered 200).
    std::string expect(const std::string& want, const std::string& reply)
    {
        for (std::string l = line(); !l.empty(); l = line()) {
            if (l == want || l.rfind(want + " ", 0) == 0) {
                send(reply);
                return l;
            }
            send("200 OK\r\n");
        }
        return {};
    }
    // A data listener; its port for the passive reply.
    int passive(int backlog = 1)
    {
        int port = 0;
        data_ = listenLocal(backlog, port);
        return port;
    }
    // Accepts the data connection and reads until the client closes it.
    std::string receiveData()
    {
        int c = acceptWithin(data_, 5000);
        std::string got;
        char buf[65536];
        ssize_t n;
        while (c >= 0 && (n = ::recv(c, buf, sizeof buf, 0)) > 0)
            got.append(buf, std::size_t(n));
        if (c >= 0)
            ::close(c);
        return got;
    }
    int dataListener() const { return data_; }

    std::vector<std::string> received;

private:
    int fd_;
    int data_ = -1;
    std::string in_;
};

// Listens at once; the part runs on its own thread with the first connection.
class ScriptedServer {
public:
    explicit ScriptedServer(std::function<void(Peer&)> part)
    {
        listener_ = listenLocal(4, port_);
        thread_ = std::thread([this, part = std::move(part)] {
            int c = acceptWithin(listener_, 10000);
            if (c < 0)
                return;
            Peer peer(c);
            part(peer);
            received = peer.received;
        });
    }
    ~ScriptedServer() { finish(); }
    // Waits for the part to end.
    void finish()
    {
        if (thread_.joinable())
            thread_.join();
        if (listener_ >= 0)
            ::close(listener_);
        listener_ = -1;
    }
    int port() const { return port_; }

    std::vector<std::string> received;   // after finish()

private:
    int listener_ = -1;
    int port_ = 0;
    std::thread thread_;
};

} // namespace setuptest
