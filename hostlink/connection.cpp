#include "connection.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <climits>
#include <utility>
#include <poll.h>
#include <sys/socket.h>
#include <sys/uio.h>
#include <unistd.h>

namespace hostlink {

namespace {

// Sends the head and the body in one call where the socket takes them, so a
// frame leaves as one segment.
bool sendPlain(int sock, const uint8_t* head, std::size_t headLen, const uint8_t* body, std::size_t bodyLen)
{
    iovec parts[2] = {{const_cast<uint8_t*>(head), headLen}, {const_cast<uint8_t*>(body), bodyLen}};
    iovec* part = parts;
    int count = bodyLen > 0 ? 2 : 1;
    std::size_t left = headLen + bodyLen;
    while (left > 0) {
        msghdr msg{};
        msg.msg_iov = part;
        msg.msg_iovlen = std::size_t(count);
        ssize_t sent = ::sendmsg(sock, &msg, MSG_NOSIGNAL);
        if (sent < 0 && errno == EINTR)
            continue;
        if (sent <= 0)
            return false;
        left -= std::size_t(sent);
        std::size_t done = std::size_t(sent);
        while (count > 0 && done >= part->iov_len) {
            done -= part->iov_len;
            ++part;
            --count;
        }
        if (count > 0) {
            part->iov_base = static_cast<uint8_t*>(part->iov_base) + done;
            part->iov_len -= done;
        }
    }
    return true;
}

} // namespace

Connection::Connection(Connection&& other) noexcept
    : sock_(std::exchange(other.sock_, -1)), transport_(std::move(other.transport_))
{
}

Connection& Connection::operator=(Connection&& other) noexcept
{
    if (this != &other) {
        close();
        sock_ = std::exchange(other.sock_, -1);
        transport_ = std::move(other.transport_);
    }
    return *this;
}

bool Connection::send(const uint8_t* head, std::size_t headLen, const uint8_t* body, std::size_t bodyLen) const
{
    if (sock_ < 0) {
        errno = EBADF;
        return false;
    }
    if (transport_)
        return transport_->send(head, headLen, body, bodyLen);
    return sendPlain(sock_, head, headLen, body, bodyLen);
}

int Connection::receive(uint8_t* data, std::size_t n) const
{
    if (sock_ < 0) {
        errno = EBADF;
        return -1;
    }
    if (transport_)
        return transport_->receive(data, n);
    for (;;) {
        ssize_t r = ::recv(sock_, data, n, 0);
        if (r < 0 && errno == EINTR)
            continue;
        return r < 0 ? -1 : int(r);
    }
}

Wait Connection::wait(int otherFd, int timeoutMs) const
{
    using Clock = std::chrono::steady_clock;
    if (sock_ < 0)
        return Wait::Failed;
    Transport* t = transport_.get();
    const auto until = Clock::now() + std::chrono::milliseconds(timeoutMs < 0 ? 0 : timeoutMs);
    for (;;) {
        if (t && t->pending())
            return Wait::Input;
        int left = -1;
        if (timeoutMs >= 0) {
            auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(until - Clock::now()).count();
            left = ms > 0 ? int(std::min<long long>(ms, INT_MAX)) : 0;
        }
        pollfd fds[2] = {{sock_, POLLIN, 0}, {otherFd, POLLIN, 0}};
        int n = ::poll(fds, otherFd >= 0 ? 2 : 1, left);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return Wait::Failed;
        if (n == 0)
            return Wait::Timeout;
        // Through TLS, bytes on the socket may be a record that carries no data
        // (a session ticket): only what the TLS layer makes of them counts.
        if (fds[0].revents != 0 && (!t || t->pending()))
            return Wait::Input;
        if (otherFd >= 0 && fds[1].revents != 0)
            return Wait::Other;
    }
}

void Connection::shutdown() const
{
    if (sock_ >= 0)
        ::shutdown(sock_, SHUT_RDWR);
}

void Connection::close()
{
    if (sock_ < 0)
        return;
    transport_.reset();
    ::shutdown(sock_, SHUT_RDWR);
    ::close(sock_);
    sock_ = -1;
}

int Connection::release()
{
    transport_.reset();
    return std::exchange(sock_, -1);
}

} // namespace hostlink
