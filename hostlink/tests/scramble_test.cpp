#include "hostlink/scramble.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

using namespace hostlink;

namespace {

// The offset s applied to each byte: scramble zeros with p0 = 0, p1 = 1.
std::vector<int> offsets(int period, int mode, std::size_t n)
{
    std::vector<uint8_t> data(n, 0);
    brouilleWith(data.data(), n, {0, 1, uint8_t(period), uint8_t(mode)});
    std::vector<int> out;
    for (uint8_t b : data)
        out.push_back(int(int8_t(b)));
    return out;
}

} // namespace

TEST(Scramble, OffsetWalkOfEachMode)
{
    struct Case { int period, mode; std::vector<int> expected; };
    const Case cases[] = {
        {3, 2, {0, 1, 2, 3, 2, 1, 0, 1, 2}},
        {2, 3, {0, 1, 2, 1, 0, -1, -2, -1, 0, -1, -2, -3}},
        {1, 1, {0, 0, 0, 0}},
        {3, 1, {0, 1, 2, 0, 1, 2, 0}},
        {2, 7, {0, 1, 2, 3, 4, 5}}, // unknown mode: the offset keeps counting
    };
    for (const Case& c : cases)
        EXPECT_EQ(offsets(c.period, c.mode, c.expected.size()), c.expected)
            << "period " << c.period << " mode " << c.mode;
}

TEST(Scramble, PeriodOneModeOneShiftsByP0Alone)
{
    std::vector<uint8_t> data = {0, 10, 250, 255};
    brouilleWith(data.data(), data.size(), {7, 200, 1, 1});
    EXPECT_EQ(data, (std::vector<uint8_t>{7, 17, 1, 6}));
}

TEST(Scramble, DebrouilleRestoresEveryModeLengthAndParameters)
{
    std::mt19937 rng(42);
    for (int mode = 1; mode <= 3; ++mode)
        for (int period = 1; period <= 20; ++period)
            for (std::size_t len : {0u, 1u, 2u, 19u, 20u, 21u, 61u, 1000u, 32767u}) {
                ScrambleParams p{uint8_t(1 + rng() % 255), uint8_t(1 + rng() % 255), uint8_t(period), uint8_t(mode)};
                std::vector<uint8_t> clear(len);
                for (auto& b : clear)
                    b = uint8_t(rng());
                std::vector<uint8_t> data = clear;
                brouilleWith(data.data(), len, p);
                debrouille(data.data(), len, int8_t(p.p0), int8_t(p.p1), int8_t(p.period), int8_t(p.mode));
                ASSERT_EQ(data, clear) << "mode " << mode << " period " << period << " len " << len;
            }
}

TEST(Scramble, BrouilleDrawsParametersInRangeAndReversibly)
{
    std::vector<uint8_t> clear(5000);
    for (std::size_t i = 0; i < clear.size(); ++i)
        clear[i] = uint8_t(i * 7);
    std::vector<uint8_t> a = clear, b = clear;
    ScrambleParams pa = brouille(a.data(), a.size());
    ScrambleParams pb = brouille(b.data(), b.size());
    EXPECT_GE(pa.p0, 1); EXPECT_GE(pa.p1, 1);
    EXPECT_GE(pa.period, 1); EXPECT_LE(pa.period, 20);
    EXPECT_GE(pa.mode, 1); EXPECT_LE(pa.mode, 3);
    EXPECT_NE(a, clear);
    // Same second, same seed: same header (unless the clock ticked in between).
    if (pa.p0 != pb.p0 || pa.p1 != pb.p1 || pa.period != pb.period || pa.mode != pb.mode) {
        ScrambleParams pc = brouille(b.data(), 0);
        ScrambleParams pd = brouille(b.data(), 0);
        EXPECT_TRUE(pc.p0 == pd.p0 && pc.p1 == pd.p1 && pc.period == pd.period && pc.mode == pd.mode);
    }
    debrouille(a.data(), a.size(), int8_t(pa.p0), int8_t(pa.p1), int8_t(pa.period), int8_t(pa.mode));
    EXPECT_EQ(a, clear);
}

TEST(Scramble, ReceiverReadsOddHeaderBytes)
{
    // A period of 0 or above 127 makes every byte end a period, like period 1.
    for (int8_t period : {int8_t(0), int8_t(-1), int8_t(-128)}) {
        std::vector<uint8_t> a = {1, 2, 3, 4, 5}, b = a;
        debrouille(a.data(), a.size(), 3, 9, period, 2);
        debrouille(b.data(), b.size(), 3, 9, 1, 2);
        EXPECT_EQ(a, b) << int(period);
    }
}

TEST(Alea, StaysInRange)
{
    seedAlea(1);
    for (int n : {1, 3, 20, 255})
        for (int i = 0; i < 2000; ++i) {
            int r = alea(n);
            ASSERT_GE(r, 1);
            ASSERT_LE(r, n);
        }
}

TEST(Scramble, MatchesTheByteByByteRules)
{
    // The rules applied one byte at a time, as the receiver reads the header.
    auto reference = [](std::vector<uint8_t> d, uint8_t p0, uint8_t p1, int8_t period, int8_t mode) {
        int s = 0, c = 0, j = 0;
        bool up = true;
        for (auto& b : d) {
            ++c;
            b = uint8_t(b + p0 + s * p1);
            s += up ? 1 : -1;
            if (c >= period) {
                c = 0;
                if (mode == 1) s = 0;
                else if (mode == 2) up = !up;
                else if (mode == 3) {
                    ++j;
                    if (up) { up = false; j = 0; }
                    else if (j >= 2) { up = true; j = 0; }
                }
            }
        }
        return d;
    };
    std::mt19937 rng(7);
    for (int8_t mode : {int8_t(1), int8_t(2), int8_t(3), int8_t(0), int8_t(-5)})
        for (int8_t period : {int8_t(-3), int8_t(0), int8_t(1), int8_t(2), int8_t(5), int8_t(20), int8_t(43), int8_t(127)})
            for (std::size_t len : {1u, 127u, 128u, 129u, 385u, 4000u}) {
                std::vector<uint8_t> clear(len);
                for (auto& b : clear)
                    b = uint8_t(rng());
                uint8_t p0 = uint8_t(rng()), p1 = uint8_t(rng());
                std::vector<uint8_t> expected = reference(clear, p0, p1, period, mode);
                std::vector<uint8_t> got = expected;
                // Unscrambling the reference output must give the clear text back.
                debrouille(got.data(), len, int8_t(p0), int8_t(p1), period, mode);
                ASSERT_EQ(got, clear) << "mode " << int(mode) << " period " << int(period) << " len " << len;
            }
}
