#pragma once
// A host connection after its login: the connection and how its frames are coded.

#include <array>
#include <cstdint>

#include "connection.h"
#include "frames.h"

namespace hostlink {

// What the login settled for the frames of a connection.
struct LinkCode {
    uint8_t brouillage = 0;             // 1: every frame after the flag frame is scrambled
    std::array<uint8_t, 256> tabhote{}; // host byte -> PC byte
    std::array<uint8_t, 256> tabpc{};   // PC byte -> host byte
};

struct LinkState : LinkCode {
    Connection conn;

    int send(uint8_t* data, int n) const { return envtrame(conn, data, n, brouillage); }
    int receive(uint8_t* buf, int capacity) const { return rcvtrame(conn, buf, capacity, brouillage); }
};

} // namespace hostlink
