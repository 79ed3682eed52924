#include "hostlink/frames.h"
#include "hostlink/scramble.h"
#include "peer.h"

#include <gtest/gtest.h>

#include <vector>

using namespace hostlink;

namespace {

std::vector<uint8_t> readRaw(const Connection& c, std::size_t n)
{
    std::vector<uint8_t> out(n);
    std::size_t got = 0;
    while (got < n) {
        ssize_t r = ::recv(c.fd(), out.data() + got, n - got, 0);
        if (r <= 0)
            break;
        got += std::size_t(r);
    }
    out.resize(got);
    return out;
}

void writeRaw(const Connection& c, const std::vector<uint8_t>& bytes)
{
    ASSERT_EQ(::send(c.fd(), bytes.data(), bytes.size(), 0), ssize_t(bytes.size()));
}

std::vector<uint8_t> lengthField(uint32_t n)
{
    std::vector<uint8_t> v(4);
    putBE32(v.data(), n);
    return v;
}

} // namespace

TEST(Frames, ClearFrameOnTheWire)
{
    SocketPair p;
    uint8_t body[] = {'A', 'B', 'C'};
    ASSERT_EQ(envtrame(p.a, body, 3, 0), 0);
    EXPECT_EQ(readRaw(p.b, 7), (std::vector<uint8_t>{0, 0, 0, 3, 'A', 'B', 'C'}));
}

TEST(Frames, ZeroLengthFrame)
{
    SocketPair p;
    uint8_t none[1] = {};
    ASSERT_EQ(envtrame(p.a, none, 0, 0), 0);
    ASSERT_EQ(envtrame(p.a, none, 0, 1), 0);
    uint8_t buf[8];
    EXPECT_EQ(rcvtrame(p.b, buf, 8, 0), 0);
    EXPECT_EQ(rcvtrame(p.b, buf, 8, 1), 0); // length 0 plus its scramble header
    uint8_t marker[] = {9};
    envtrame(p.a, marker, 1, 0);
    EXPECT_EQ(rcvtrame(p.b, buf, 8, 0), 1);
    EXPECT_EQ(buf[0], 9);
}

TEST(Frames, OneByteScrambledFrameCarriesFullHeader)
{
    SocketPair p;
    uint8_t body[] = {0x42};
    ASSERT_EQ(envtrame(p.a, body, 1, 1), 0);
    std::vector<uint8_t> raw = readRaw(p.b, 9);
    ASSERT_EQ(raw.size(), 9u);
    EXPECT_EQ(getBE32(raw.data()), 1u);
    EXPECT_GE(raw[6], 1); EXPECT_LE(raw[6], 20);  // period
    EXPECT_GE(raw[7], 1); EXPECT_LE(raw[7], 3);   // mode
    uint8_t b = raw[8];
    debrouille(&b, 1, int8_t(raw[4]), int8_t(raw[5]), int8_t(raw[6]), int8_t(raw[7]));
    EXPECT_EQ(b, 0x42);
}

TEST(Frames, ScrambledRoundTripAndBufferLeftScrambled)
{
    SocketPair p;
    std::vector<uint8_t> clear(kMessageCapacity);
    for (std::size_t i = 0; i < clear.size(); ++i)
        clear[i] = uint8_t(i % 251);
    std::vector<uint8_t> sent = clear;
    std::thread sender([&] { envtrame(p.a, sent.data(), int(sent.size()), 1); });
    MessageBuffer buf{};
    EXPECT_EQ(rcvtrame(p.b, buf.data(), kMessageCapacity, 1), kMessageCapacity);
    sender.join();
    EXPECT_TRUE(std::equal(clear.begin(), clear.end(), buf.begin()));
    EXPECT_NE(sent, clear);
}

TEST(Frames, OversizedFrameIsCutAndTheNextOneStaysIntact)
{
    for (uint8_t scrambled : {uint8_t(0), uint8_t(1)}) {
        SocketPair p;
        std::vector<uint8_t> big(100000);
        for (std::size_t i = 0; i < big.size(); ++i)
            big[i] = uint8_t(i * 13);
        std::vector<uint8_t> copy = big;
        std::thread sender([&] {
            envtrame(p.a, copy.data(), int(copy.size()), scrambled);
            uint8_t next[] = {'N', 'X'};
            envtrame(p.a, next, 2, scrambled);
        });
        std::vector<uint8_t> buf(64, 0xEE);
        ASSERT_EQ(rcvtrame(p.b, buf.data(), 10, scrambled), 10) << int(scrambled);
        EXPECT_TRUE(std::equal(buf.begin(), buf.begin() + 10, big.begin()));
        EXPECT_EQ(buf[10], 0xEE); // nothing written past the capacity
        ASSERT_EQ(rcvtrame(p.b, buf.data(), 64, scrambled), 2);
        EXPECT_EQ(buf[0], 'N');
        EXPECT_EQ(buf[1], 'X');
        sender.join();
    }
}

TEST(Frames, ReceiveFailures)
{
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
        uint8_t scrambled;
        int expected;
    };
    std::vector<uint8_t> cutBody = lengthField(10);
    cutBody.insert(cutBody.end(), {1, 2, 3});
    std::vector<uint8_t> cutHeader = lengthField(2);
    cutHeader.insert(cutHeader.end(), {1, 1});
    std::vector<uint8_t> cutDrain = lengthField(50);
    cutDrain.insert(cutDrain.end(), 20, 7);
    const Case cases[] = {
        {"nothing", {}, 0, -1},
        {"half a length", {0, 0}, 0, -1},
        {"body cut", cutBody, 0, 0},
        {"header cut", cutHeader, 1, 0},
        {"drain cut", cutDrain, 0, 0},
    };
    for (const Case& c : cases) {
        SocketPair p;
        if (!c.bytes.empty())
            writeRaw(p.a, c.bytes);
        ::shutdown(p.a.fd(), SHUT_WR);
        uint8_t buf[16] = {};
        EXPECT_EQ(rcvtrame(p.b, buf, 16, c.scrambled), c.expected) << c.name;
    }
}

TEST(Frames, SendOnClosedSocketReportsErrno)
{
    SocketPair p;
    p.closeB();
    uint8_t body[100] = {};
    int rc = 0;
    for (int i = 0; i < 3 && rc == 0; ++i)
        rc = envtrame(p.a, body, sizeof body, 0);
    EXPECT_EQ(rc, EPIPE);
}
