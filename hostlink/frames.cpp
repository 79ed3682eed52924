#include "frames.h"

#include "scramble.h"

#include <cerrno>
#include <sys/socket.h>
#include <sys/uio.h>

namespace hostlink {

namespace {

int lastError() { return errno != 0 ? errno : EIO; }

// Sends the head and the body in one call where the socket takes them, so a
// frame leaves as one segment; false on failure (errno says why).
bool sendFrame(int sock, const uint8_t* head, std::size_t headLen, const uint8_t* body, std::size_t bodyLen)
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

// Reads exactly n bytes. Returns n, or the failing read's result (0 closed, -1 error).
int recvAll(int sock, uint8_t* data, std::size_t n)
{
    std::size_t got = 0;
    while (got < n) {
        ssize_t r = ::recv(sock, data + got, n - got, 0);
        if (r < 0 && errno == EINTR)
            continue;
        if (r <= 0)
            return r == 0 ? 0 : -1;
        got += std::size_t(r);
    }
    return int(n);
}

// Discards n bytes of the stream in small reads, without allocating.
int drain(int sock, std::size_t n)
{
    uint8_t scratch[4096];
    while (n > 0) {
        std::size_t want = n < sizeof scratch ? n : sizeof scratch;
        int r = recvAll(sock, scratch, want);
        if (r <= 0)
            return r;
        n -= want;
    }
    return 1;
}

} // namespace

int envtrame(int sock, uint8_t* data, int n, uint8_t scrambled)
{
    if (n < 0)
        n = 0;
    uint8_t head[kLengthFieldSize + kScrambleHeaderSize];
    putBE32(head, uint32_t(n));
    std::size_t headLen = kLengthFieldSize;
    if (scrambled) {
        ScrambleParams p = brouille(data, std::size_t(n));
        head[4] = p.p0;
        head[5] = p.p1;
        head[6] = p.period;
        head[7] = p.mode;
        headLen += kScrambleHeaderSize;
    }
    errno = 0;
    if (!sendFrame(sock, head, headLen, data, std::size_t(n)))
        return lastError();
    return 0;
}

int rcvtrame(int sock, uint8_t* buf, int capacity, uint8_t scrambled)
{
    uint8_t lenField[kLengthFieldSize];
    if (recvAll(sock, lenField, kLengthFieldSize) <= 0)
        return -1;
    uint32_t announced = getBE32(lenField);
    std::size_t cap = capacity > 0 ? std::size_t(capacity) : 0;
    std::size_t n = announced > cap ? cap : announced;

    uint8_t header[kScrambleHeaderSize] = {};
    if (scrambled) {
        int r = recvAll(sock, header, kScrambleHeaderSize);
        if (r <= 0)
            return r;
    }
    if (n > 0) {
        int r = recvAll(sock, buf, n);
        if (r <= 0)
            return r;
    }
    if (announced > n) {
        int r = drain(sock, announced - n);
        if (r <= 0)
            return r;
    }
    if (scrambled)
        debrouille(buf, n, int8_t(header[0]), int8_t(header[1]), int8_t(header[2]), int8_t(header[3]));
    return int(n);
}

} // namespace hostlink
