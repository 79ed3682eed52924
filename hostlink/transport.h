#pragma once
// Every byte of a host connection goes through here. A socket on which TLS was
// started carries its TLS state, found again by the socket number (the
// library's callers hold nothing else); any other socket is read and written
// directly.

#include <cstddef>
#include <cstdint>
#include <memory>

namespace hostlink {

// What a connection is read and written through, once it is more than a socket.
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
    // Ends every use; calls from then on fail at once.
    virtual void close() = 0;
};

// The socket's transport from now on; replaces any earlier one.
void attachTransport(int sock, std::shared_ptr<Transport> transport);
// Forgets the socket's transport: before the socket is closed, and for a new
// socket whose number an earlier one, closed behind our back, may have left.
void detachTransport(int sock);
// The socket's transport, or null for a plain socket.
std::shared_ptr<Transport> transportOf(int sock);
// Whether the socket's bytes are protected by TLS.
inline bool isSecured(int sock) { return transportOf(sock) != nullptr; }

// Sends head then body (body may be empty). False on failure (errno says why).
bool sendBytes(int sock, const uint8_t* head, std::size_t headLen, const uint8_t* body, std::size_t bodyLen);
// Reads at most n bytes: the count, 0 when the peer closed, -1 on error.
int receiveBytes(int sock, uint8_t* data, std::size_t n);

enum class Wait {
    Input,   // a receive on the socket will not wait (bytes or the end of the connection)
    Other,   // the other descriptor became readable
    Timeout,
    Failed,
};
// Waits for input on sock, or for otherFd (-1: none) to become readable, at
// most timeoutMs (negative: no limit).
Wait waitForInput(int sock, int otherFd, int timeoutMs);

} // namespace hostlink
