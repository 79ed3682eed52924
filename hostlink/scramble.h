#pragma once
// Frame body scrambling: an additive walk whose parameters travel in clear in
// the frame's 4-byte header.

#include <cstddef>
#include <cstdint>

namespace hostlink {

struct ScrambleParams {
    uint8_t p0 = 1;      // additive base, 1-255
    uint8_t p1 = 1;      // step multiplier, 1-255
    uint8_t period = 1;  // 1-20
    uint8_t mode = 1;    // 1-3
};

enum ScrambleMode : int8_t {
    kModeRestart = 1,   // offset back to 0 every period
    kModeUpDown = 2,    // one period up, one down
    kModeUpDownDown = 3 // one period up, two down
};

// A number in 1..n from the per-thread generator (values 0..32767).
int alea(int n);
// Seeds this thread's generator (brouille seeds it with the time in seconds).
void seedAlea(unsigned seed);

// Draws parameters (seeded with the current second) and scrambles data in place.
ScrambleParams brouille(uint8_t* data, std::size_t length);
// Scrambles with given parameters; brouille without the draw.
void brouilleWith(uint8_t* data, std::size_t length, const ScrambleParams& params);
// Restores what brouille produced. The header bytes are taken as signed 8-bit
// values, as the receiver reads them.
void debrouille(uint8_t* data, std::size_t length, int8_t p0, int8_t p1, int8_t period, int8_t mode);

} // namespace hostlink
