#include "frames.h"

#include "scramble.h"
#include "connection.h"

#include <cerrno>

namespace hostlink {

namespace {

int lastError() { return errno != 0 ? errno : EIO; }

// Reads exactly n bytes. Returns n, or the failing read's result (0 closed, -1 error).
int recvAll(const Connection& conn, uint8_t* data, std::size_t n)
{
    std::size_t got = 0;
    while (got < n) {
        int r = conn.receive(data + got, n - got);
        if (r <= 0)
            return r == 0 ? 0 : -1;
        got += std::size_t(r);
    }
    return int(n);
}

// Discards n bytes of the stream in small reads, without allocating.
int drain(const Connection& conn, std::size_t n)
{
    uint8_t scratch[4096];
    while (n > 0) {
        std::size_t want = n < sizeof scratch ? n : sizeof scratch;
        int r = recvAll(conn, scratch, want);
        if (r <= 0)
            return r;
        n -= want;
    }
    return 1;
}

} // namespace

int envtrame(const Connection& conn, uint8_t* data, int n, uint8_t scrambled)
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
    if (!conn.send(head, headLen, data, std::size_t(n)))
        return lastError();
    return 0;
}

int rcvtrame(const Connection& conn, uint8_t* buf, int capacity, uint8_t scrambled)
{
    uint8_t lenField[kLengthFieldSize];
    if (recvAll(conn, lenField, kLengthFieldSize) <= 0)
        return -1;
    uint32_t announced = getBE32(lenField);
    std::size_t cap = capacity > 0 ? std::size_t(capacity) : 0;
    std::size_t n = announced > cap ? cap : announced;

    uint8_t header[kScrambleHeaderSize] = {};
    if (scrambled) {
        int r = recvAll(conn, header, kScrambleHeaderSize);
        if (r <= 0)
            return r;
    }
    if (n > 0) {
        int r = recvAll(conn, buf, n);
        if (r <= 0)
            return r;
    }
    if (announced > n) {
        int r = drain(conn, announced - n);
        if (r <= 0)
            return r;
    }
    if (scrambled)
        debrouille(buf, n, int8_t(header[0]), int8_t(header[1]), int8_t(header[2]), int8_t(header[3]));
    return int(n);
}

} // namespace hostlink
