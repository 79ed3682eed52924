#pragma once
// One host connection: its socket and, once TLS is started on it, its TLS
// state. Every byte of a connection goes through here. Move-only; the socket is
// closed once, by its owner.

#include <cstddef>
#include <cstdint>
#include <memory>

namespace hostlink {

// What a connection is read and written through once TLS is on.
class Transport {
public:
    virtual ~Transport() = default;
    // Sends head then body, every byte. False on failure (errno says why).
    virtual bool send(const uint8_t* head, std::size_t headLen, const uint8_t* body, std::size_t bodyLen) = 0;
    // Reads at most n bytes: the count, 0 when the peer closed, -1 on error.
    virtual int receive(uint8_t* data, std::size_t n) = 0;
    // Whether a receive would find something without waiting for the peer:
    // bytes already taken off the socket, or the end of the connection.
    virtual bool pending() = 0;
};

enum class Wait {
    Input,   // a receive will not wait (bytes or the end of the connection)
    Other,   // the other descriptor became readable
    Timeout,
    Failed,
};

class Connection {
public:
    Connection() = default;
    // Takes the socket over (-1: no connection).
    explicit Connection(int sock) noexcept : sock_(sock) {}
    ~Connection() { close(); }
    Connection(Connection&& other) noexcept;
    Connection& operator=(Connection&& other) noexcept;
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    // The socket, for poll and the socket options; -1 when none.
    int fd() const { return sock_; }
    bool isOpen() const { return sock_ >= 0; }
    // Whether the bytes are protected by TLS.
    bool secured() const { return transport_ != nullptr; }

    // Sends head then body (body may be empty). False on failure (errno says why).
    bool send(const uint8_t* head, std::size_t headLen, const uint8_t* body, std::size_t bodyLen) const;
    // Reads at most n bytes: the count, 0 when the peer closed, -1 on error.
    int receive(uint8_t* data, std::size_t n) const;
    // Waits for input, or for otherFd (-1: none) to become readable, at most
    // timeoutMs (negative: no limit).
    Wait wait(int otherFd, int timeoutMs) const;

    // Shuts both directions down: a thread blocked on the connection returns.
    // Safe from another thread while the connection is in use.
    void shutdown() const;
    // Shuts down and closes the socket, with its TLS state; then the connection
    // is empty. A second call does nothing.
    void close();
    // Gives the socket number up without closing it (someone else closed it, or
    // takes it over); the TLS state is dropped. -1 when there was none.
    int release();

    // The connection's transport from now on (TLS started on the socket).
    void secure(std::unique_ptr<Transport> transport) { transport_ = std::move(transport); }

private:
    int sock_ = -1;
    std::unique_ptr<Transport> transport_;
};

} // namespace hostlink
