#pragma once
// One client connection as the server sees it: frames checked on the way in
// (length, scramble header), traced both ways, text through the host codec.

#include "demohost/codec.h"
#include "demohost/trace.h"

#include "hostlink/connection.h"
#include "hostlink/protocol.h"

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace demohost {

// Largest frame body a client may send (its message buffer).
constexpr std::size_t kMaxFrame = hostlink::kMessageCapacity;

enum class Rx {
    Ok,
    Closed, // peer closed or the socket failed
    Bad,    // a malformed frame: the connection cannot be trusted any more
};

class Peer {
public:
    Peer(hostlink::Connection& conn, int id, Trace& trace, const HostCodec& codec)
        : conn_(conn), id_(id), trace_(trace), codec_(codec)
    {
    }

    int id() const { return id_; }
    hostlink::Connection& conn() { return conn_; }
    // The socket, for its options and addresses.
    int sock() const { return conn_.fd(); }
    Trace& trace() { return trace_; }
    const HostCodec& codec() const { return codec_; }

    uint8_t brouillage = 0;

    // One frame, scrambled as the connection's flag says (or as forced).
    Rx receive(std::vector<uint8_t>& body, const char* what, std::size_t capacity = kMaxFrame);
    // A secret frame (a password) is traced by its length only.
    Rx receiveScrambled(std::vector<uint8_t>& body, const char* what, bool scrambled,
                        std::size_t capacity = kMaxFrame, bool secret = false);
    // Reads exactly n raw bytes (no framing). False when the connection ended.
    bool readRaw(uint8_t* p, std::size_t n);

    bool send(const uint8_t* data, std::size_t n, const char* what);
    bool sendClear(const uint8_t* data, std::size_t n, const char* what);
    bool sendByte(uint8_t b, const char* what) { return send(&b, 1, what); }
    bool sendText(std::string_view utf8, const char* what);

    std::string text(const std::vector<uint8_t>& body) const { return codec_.toUtf8(body); }
    void fault(const std::string& text) { trace_.fault(id_, text); }
    void note(const std::string& text) { trace_.note(id_, text); }

    // Receive time-out for the next reads; 0 waits without limit.
    void setTimeout(int seconds);
    // Reads end (as a closed connection) once the deadline has passed, however
    // slowly the bytes come: a login must be over by then.
    void setDeadline(std::chrono::steady_clock::time_point deadline) { deadline_ = deadline; }
    void clearDeadline() { deadline_.reset(); }
    std::optional<std::chrono::steady_clock::time_point> deadline() const { return deadline_; }
    bool pastDeadline() const { return pastDeadline_; }

    // Until the login is complete every frame from the client is traced by its
    // length only: a password may come where another frame was expected.
    void unmask() { masked_ = false; }
    void traceIn(const uint8_t* data, std::size_t n, bool scrambled, const char* what);

    // Validity of a scramble header as a sender draws it.
    static bool validHeader(const uint8_t h[4]);
    // Descrambles a body already read under header h.
    static void unscramble(std::vector<uint8_t>& body, const uint8_t h[4]);

private:
    bool sendFrame(const uint8_t* data, std::size_t n, bool scrambled, const char* what);
    hostlink::Connection& conn_;
    int id_;
    std::optional<std::chrono::steady_clock::time_point> deadline_;
    bool pastDeadline_ = false;
    bool masked_ = true;
    Trace& trace_;
    const HostCodec& codec_;
};

} // namespace demohost
