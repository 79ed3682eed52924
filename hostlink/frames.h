#pragma once
// Frames on the host connection: a 4-byte big-endian body length, a 4-byte
// scramble header when the frame is scrambled, then the body.

#include "protocol.h"

#include <array>
#include <cstddef>
#include <cstdint>

namespace hostlink {

class Connection;

using MessageBuffer = std::array<uint8_t, kMessageCapacity>;

constexpr std::size_t kLengthFieldSize = 4;
constexpr std::size_t kScrambleHeaderSize = 4;

// Sends n body bytes; scrambles them in place first when scrambled != 0.
// Returns 0, or the socket layer's error code (an errno value) on failure.
int envtrame(const Connection& conn, uint8_t* data, int n, uint8_t scrambled);

// Receives one frame into buf. Returns the body bytes stored (unscrambled) when
// positive; -1 when the length field could not be read; otherwise the failing
// read's result (0 peer closed, -1 error). A body longer than capacity is cut to
// capacity and the rest of it is drained, so the next frame starts at its length.
int rcvtrame(const Connection& conn, uint8_t* buf, int capacity, uint8_t scrambled);

// Big-endian helpers for frame fields.
inline void putBE32(uint8_t* p, uint32_t v)
{
    p[0] = uint8_t(v >> 24);
    p[1] = uint8_t(v >> 16);
    p[2] = uint8_t(v >> 8);
    p[3] = uint8_t(v);
}
inline void putBE16(uint8_t* p, uint16_t v)
{
    p[0] = uint8_t(v >> 8);
    p[1] = uint8_t(v);
}
inline uint32_t getBE32(const uint8_t* p)
{
    return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | p[3];
}
inline uint16_t getBE16(const uint8_t* p) { return uint16_t((p[0] << 8) | p[1]); }

} // namespace hostlink
