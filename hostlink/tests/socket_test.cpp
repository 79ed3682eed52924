#include "hostlink/socket.h"

#include <gtest/gtest.h>

#include <cerrno>

using namespace hostlink;

TEST(Socket, ErrorTableBuiltOnceUntilStopped)
{
    int before = errorTableBuilds();
    SocketRecord a, b;
    ASSERT_EQ(ouvresock(1, "127.0.0.1", a), kSockOk);
    ASSERT_EQ(ouvresock(1, "127.0.0.1", b), kSockOk);
    a.conn.close();
    b.conn.close();
    EXPECT_LE(errorTableBuilds() - before, 1);
    EXPECT_EQ(errorName(ECONNRESET), "ECONNRESET");
    EXPECT_EQ(errorName(99999), "");
    finsock();
    EXPECT_EQ(errorName(ECONNRESET), "");
    initsock();
    EXPECT_EQ(errorName(ECONNREFUSED), "ECONNREFUSED");
}

TEST(Socket, DottedAddressesAndNames)
{
    struct Case { const char* host; int expected; const char* dotted; };
    const Case cases[] = {
        {"127.0.0.1", kSockOk, "127.0.0.1"},
        {"localhost", kSockOk, "127.0.0.1"},
        {"999.1.1.1", kSockNoHost, nullptr},      // digits and dots: never looked up
        {"no-such-host.invalid", kSockNoHost, nullptr},
    };
    for (const Case& c : cases) {
        SocketRecord rec;
        EXPECT_EQ(ouvresock(4000, c.host, rec), c.expected) << c.host;
        if (c.expected == kSockOk) {
            EXPECT_EQ(dottedAddress(rec), c.dotted);
            EXPECT_EQ(ntohs(rec.addr.sin_port), 4000);
            rec.conn.close();
        } else {
            EXPECT_FALSE(rec.conn.isOpen()) << c.host;
        }
    }
}
