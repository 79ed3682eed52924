#pragma once
// The state one host connection keeps after its login.

#include <array>
#include <cstdint>

#include "frames.h"

namespace hostlink {

struct LinkState {
    int sock = -1;
    uint8_t brouillage = 0;             // 1: every frame after the flag frame is scrambled
    std::array<uint8_t, 256> tabhote{}; // host byte -> PC byte
    std::array<uint8_t, 256> tabpc{};   // PC byte -> host byte

    int send(uint8_t* data, int n) const { return envtrame(sock, data, n, brouillage); }
    int receive(uint8_t* buf, int capacity) const { return rcvtrame(sock, buf, capacity, brouillage); }
};

} // namespace hostlink
