#include "scramble.h"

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

// Offsets s of the walk for the first n bytes, straight from the rules.
// Returns s after those n bytes.
int walkOffsets(int* out, int n, int period, int mode)
{
    int s = 0, c = 0, turns = 0;
    bool up = true;
    for (int i = 0; i < n; ++i) {
        ++c;
        out[i] = s;
        s += up ? 1 : -1;
        if (c >= period) {
            c = 0;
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
        }
    }
    return s;
}

constexpr int kMaxPeriod = 127;                 // the receiver's largest period byte
constexpr int kMaxCycle = 3 * kMaxPeriod;       // mode 3: one period up, two down
constexpr int kBlock = 128;

// The walk repeats every cycle of C bytes (one period in mode 1, two in mode 2,
// three in mode 3), shifted by a constant drift per cycle. The key of one block
// of whole cycles is computed once; the body is then a plain add per byte.
void walk(uint8_t* data, std::size_t length, uint8_t p0, uint8_t p1, int period, int mode, int sign)
{
    if (length == 0)
        return;
    if (period < 1)
        period = 1; // every byte ends a period
    int cycle = mode == kModeUpDown ? 2 * period : mode == kModeUpDownDown ? 3 * period : period;
    int offsets[kMaxCycle];
    int shift = walkOffsets(offsets, cycle, period, mode);
    uint8_t drift = uint8_t(shift * p1);            // key change from one cycle to the next

    int cyclesPerBlock = cycle >= kBlock ? 1 : kBlock / cycle;
    int blockLen = cycle * cyclesPerBlock;
    uint8_t key[kMaxCycle > kBlock ? kMaxCycle : kBlock];
    for (int k = 0; k < blockLen; ++k) {
        uint8_t v = uint8_t(p0 + offsets[k % cycle] * p1 + (k / cycle) * drift);
        key[k] = sign > 0 ? v : uint8_t(-v);
    }
    uint8_t blockDrift = uint8_t(cyclesPerBlock * drift);
    if (sign < 0)
        blockDrift = uint8_t(-blockDrift);

    uint8_t add = 0;
    std::size_t i = 0;
    for (; i + std::size_t(blockLen) <= length; i += std::size_t(blockLen)) {
        uint8_t* p = data + i;
        for (int k = 0; k < blockLen; ++k)
            p[k] = uint8_t(p[k] + key[k] + add);
        add = uint8_t(add + blockDrift);
    }
    for (std::size_t k = 0; i + k < length; ++k)
        data[i + k] = uint8_t(data[i + k] + key[k] + add);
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
