#include "demohost/peer.h"

#include "hostlink/frames.h"
#include "hostlink/scramble.h"

#include <sys/socket.h>
#include <sys/time.h>

#include <algorithm>
#include <cerrno>

namespace demohost {

bool Peer::readRaw(uint8_t* p, std::size_t n)
{
    using namespace std::chrono;
    std::size_t got = 0;
    while (got < n) {
        if (deadline_) {
            auto left = duration_cast<milliseconds>(*deadline_ - steady_clock::now()).count();
            auto ready = left > 0 ? conn_.wait(-1, int(std::min<long long>(left, 1 << 30)))
                                  : hostlink::Wait::Timeout;
            if (ready == hostlink::Wait::Timeout) {
                pastDeadline_ = true;
                return false;
            }
        }
        int r = conn_.receive(p + got, n - got);
        if (r <= 0)
            return false;
        got += std::size_t(r);
    }
    return true;
}

bool Peer::validHeader(const uint8_t h[4])
{
    return h[0] >= 1 && h[1] >= 1 && h[2] >= 1 && h[2] <= 20 && h[3] >= 1 && h[3] <= 3;
}

void Peer::unscramble(std::vector<uint8_t>& body, const uint8_t h[4])
{
    hostlink::debrouille(body.data(), body.size(), int8_t(h[0]), int8_t(h[1]), int8_t(h[2]), int8_t(h[3]));
}

Rx Peer::receive(std::vector<uint8_t>& body, const char* what, std::size_t capacity)
{
    return receiveScrambled(body, what, brouillage != 0, capacity);
}

Rx Peer::receiveScrambled(std::vector<uint8_t>& body, const char* what, bool scrambled, std::size_t capacity,
                          bool secret)
{
    body.clear();
    uint8_t len[4];
    if (!readRaw(len, 4))
        return Rx::Closed;
    uint32_t n = hostlink::getBE32(len);
    if (n > capacity) {
        fault(std::string(what) + ": trame annoncée de " + std::to_string(n) + " octets, au plus "
              + std::to_string(capacity) + " attendus");
        return Rx::Bad;
    }
    uint8_t h[4] = {};
    if (scrambled) {
        if (!readRaw(h, 4))
            return Rx::Closed;
        if (!validHeader(h)) {
            char buf[64];
            std::snprintf(buf, sizeof buf, "%02X %02X %02X %02X", h[0], h[1], h[2], h[3]);
            fault(std::string(what) + ": en-tête de brouillage invalide " + buf
                  + " (ou trame envoyée en clair)");
            return Rx::Bad;
        }
    }
    body.resize(n);
    if (n && !readRaw(body.data(), n))
        return Rx::Closed;
    if (scrambled)
        unscramble(body, h);
    if (secret)
        trace_.note(id_, std::string(what) + ": " + std::to_string(n) + " octets (masqués)");
    else
        traceIn(body.data(), body.size(), scrambled, what);
    return Rx::Ok;
}

void Peer::traceIn(const uint8_t* data, std::size_t n, bool scrambled, const char* what)
{
    if (masked_)
        trace_.note(id_, std::string(what) + ": " + std::to_string(n) + " octets (masqués jusqu'à la connexion)");
    else
        trace_.frame(id_, true, data, n, scrambled, what);
}

bool Peer::sendFrame(const uint8_t* data, std::size_t n, bool scrambled, const char* what)
{
    trace_.frame(id_, false, data, n, scrambled, what);
    std::vector<uint8_t> copy(data, data + n);
    return hostlink::envtrame(conn_, copy.data(), int(n), scrambled ? 1 : 0) == 0;
}

bool Peer::send(const uint8_t* data, std::size_t n, const char* what)
{
    return sendFrame(data, n, brouillage != 0, what);
}

bool Peer::sendClear(const uint8_t* data, std::size_t n, const char* what)
{
    return sendFrame(data, n, false, what);
}

bool Peer::sendText(std::string_view utf8, const char* what)
{
    auto bytes = codec_.fromUtf8(utf8);
    if (bytes.size() > kMaxFrame)
        bytes.resize(kMaxFrame);
    return send(bytes.data(), bytes.size(), what);
}

void Peer::setTimeout(int seconds)
{
    timeval tv{};
    tv.tv_sec = seconds;
    ::setsockopt(conn_.fd(), SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
}

} // namespace demohost
