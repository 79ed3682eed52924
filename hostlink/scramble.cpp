#include "scramble.h"

#include <algorithm>
#include <ctime>

namespace hostlink {

namespace {

// The classic rand() recurrence (0..32767), kept per thread.
thread_local uint32_t randState = 1;

int nextRand()
{
    randState = randState * 214013u + 2531011u;
    return int((randState >> 16) & 0x7FFF);
}

// One pass of the walk. sign is +1 to scramble, -1 to unscramble. Each period
// is a run in which the offset moves by one per byte, so a run adds an
// arithmetic sequence; the mode rule runs between runs.
void walk(uint8_t* data, std::size_t length, uint8_t p0, uint8_t p1, int period, int mode, int sign)
{
    if (period < 1)
        period = 1; // every byte ends a period
    int s = 0;
    bool up = true;
    int turns = 0;
    std::size_t i = 0;
    while (i < length) {
        std::size_t run = std::min<std::size_t>(std::size_t(period), length - i);
        uint8_t add = uint8_t(p0 + uint8_t(s) * p1);
        uint8_t step = up ? p1 : uint8_t(-p1);
        if (sign < 0) {
            add = uint8_t(-add);
            step = uint8_t(-step);
        }
        uint8_t* p = data + i;
        for (std::size_t k = 0; k < run; ++k) {
            p[k] = uint8_t(p[k] + add);
            add = uint8_t(add + step);
        }
        s += up ? int(run) : -int(run);
        i += run;
        if (run < std::size_t(period))
            break;
        switch (mode) {
        case kModeRestart:
            s = 0;
            break;
        case kModeUpDown:
            up = !up;
            break;
        case kModeUpDownDown:
            ++turns;
            if (up) {
                up = false;
                turns = 0;
            } else if (turns >= 2) {
                up = true;
                turns = 0;
            }
            break;
        default:
            break;
        }
        // Keep s bounded: only its low 8 bits matter, and an unknown mode lets it grow.
        s = int(int8_t(uint8_t(s)));
    }
}

} // namespace

void seedAlea(unsigned seed) { randState = seed; }

int alea(int n)
{
    int r;
    do {
        r = nextRand();
    } while (r == 0);
    while (r > n)
        r /= 2;
    return r;
}

ScrambleParams brouille(uint8_t* data, std::size_t length)
{
    seedAlea(unsigned(std::time(nullptr)));
    ScrambleParams params;
    params.p0 = uint8_t(alea(255));
    params.p1 = uint8_t(alea(255));
    params.period = uint8_t(alea(20));
    params.mode = uint8_t(alea(3));
    brouilleWith(data, length, params);
    return params;
}

void brouilleWith(uint8_t* data, std::size_t length, const ScrambleParams& params)
{
    walk(data, length, params.p0, params.p1, params.period, params.mode, +1);
}

void debrouille(uint8_t* data, std::size_t length, int8_t p0, int8_t p1, int8_t period, int8_t mode)
{
    walk(data, length, uint8_t(p0), uint8_t(p1), period, mode, -1);
}

} // namespace hostlink
