#include "hostlink/codepage.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <numeric>

using namespace hostlink;

TEST(CodePage, TabinverseRules)
{
    uint8_t identity[256];
    std::iota(identity, identity + 256, 0);
    uint8_t inverse[256] = {};
    tabinverse(identity, inverse);
    EXPECT_TRUE(std::equal(identity, identity + 256, inverse));

    uint8_t host[256];
    std::iota(host, host + 256, 0);
    host[0x10] = 0x41;
    host[0x20] = 0x41; // two host bytes give 'A': the higher one wins
    host[0x41] = 0x10;
    uint8_t pc[256];
    std::fill(pc, pc + 256, 0xEE);
    tabinverse(host, pc);
    EXPECT_EQ(pc[0x41], 0x20);
    EXPECT_EQ(pc[0x10], 0x41);
    EXPECT_EQ(pc[0x20], 0xEE); // no host byte gives it: kept
}

TEST(CodePage, Traduit)
{
    uint8_t table[256];
    for (int i = 0; i < 256; ++i)
        table[i] = uint8_t(255 - i);
    uint8_t data[] = {0, 1, 2, 3};
    traduit(0, data, table);
    EXPECT_EQ(data[0], 0);
    traduit(3, data, table);
    EXPECT_EQ(data[0], 255);
    EXPECT_EQ(data[2], 253);
    EXPECT_EQ(data[3], 3);
}

TEST(CodePage, AnnouncedCodePage)
{
    ::unsetenv("ZEP_CODEPAGE");
    EXPECT_EQ(announcedCodePage(), 1252u);
    ::setenv("ZEP_CODEPAGE", "1250", 1);
    EXPECT_EQ(announcedCodePage(), 1250u);
    ::setenv("ZEP_CODEPAGE", "x", 1);
    EXPECT_EQ(announcedCodePage(), 1252u);
    ::unsetenv("ZEP_CODEPAGE");
}
