#include "demohost/codec.h"
#include "demohost/extraction.h"
#include "demohost/hostcode.h"

#include <gtest/gtest.h>

using namespace demohost;
using Bytes = std::vector<uint8_t>;

namespace {
Bytes packed(const char* text, int p, int s)
{
    Scaled v;
    EXPECT_TRUE(scaleDecimal(text, p, s, v)) << text;
    return packDecimal(v, p);
}
Bytes zoned(const char* text, int p, int s)
{
    Scaled v;
    EXPECT_TRUE(scaleDecimal(text, p, s, v)) << text;
    return zoneDecimal(v, p);
}
} // namespace

TEST(HostCode, PackedDecimal)
{
    struct Case {
        const char* text;
        int p, s;
        Bytes expected;
    } cases[] = {
        {"-123.45", 5, 2, {0x12, 0x34, 0x5D}},
        {"1.5", 5, 2, {0x00, 0x15, 0x0F}},
        {"0", 4, 0, {0x00, 0x00, 0x0F}},
        {"1520.75", 11, 2, {0x00, 0x00, 0x01, 0x52, 0x07, 0x5F}},
        {"-230.4", 11, 2, {0x00, 0x00, 0x00, 0x23, 0x04, 0x0D}},
        {"9999", 4, 0, {0x09, 0x99, 0x9F}},          // even digits: a filler half-byte first
        {"12.345", 5, 2, {0x01, 0x23, 0x5F}},          // rounded half away from zero
        {"-0.004", 3, 2, {0x00, 0x0F}},                // rounds to zero, no negative zero
        {"1e3", 7, 0, {0x00, 0x01, 0x00, 0x0F}},
    };
    for (auto& c : cases)
        EXPECT_EQ(packed(c.text, c.p, c.s), c.expected) << c.text << " P(" << c.p << "," << c.s << ")";
}

TEST(HostCode, PackedRefusesWhatDoesNotFit)
{
    Scaled v;
    EXPECT_FALSE(scaleDecimal("1000", 5, 2, v));
    EXPECT_FALSE(scaleDecimal("99.999", 4, 2, v)); // rounds to 100.00
    EXPECT_FALSE(scaleDecimal("abc", 5, 0, v));
    EXPECT_FALSE(scaleDecimal("", 5, 0, v));
    EXPECT_FALSE(scaleDecimal("1-2", 5, 0, v));
}

TEST(HostCode, ZonedDecimal)
{
    EXPECT_EQ(zoned("150", 5, 0), (Bytes{0xF0, 0xF0, 0xF1, 0xF5, 0xF0}));
    EXPECT_EQ(zoned("-12.34", 5, 2), (Bytes{0xF0, 0xF1, 0xF2, 0xF3, 0xD4}));
    EXPECT_EQ(zoned("0", 1, 0), (Bytes{0xF0}));
}

TEST(HostCode, BinaryIntegers)
{
    uint8_t b2[2], b4[4];
    ASSERT_TRUE(binary16(65535, b2));
    EXPECT_EQ(Bytes(b2, b2 + 2), (Bytes{0xFF, 0xFF}));
    ASSERT_TRUE(binary16(-2, b2));
    EXPECT_EQ(Bytes(b2, b2 + 2), (Bytes{0xFF, 0xFE}));
    EXPECT_FALSE(binary16(70000, b2));
    ASSERT_TRUE(binary32(1001, b4));
    EXPECT_EQ(Bytes(b4, b4 + 4), (Bytes{0x00, 0x00, 0x03, 0xE9}));
    EXPECT_FALSE(binary32(int64_t(1) << 33, b4));
}

TEST(HostCode, Characters)
{
    EXPECT_EQ(fixedChars({0xC1, 0xC2}, 4), (Bytes{0xC1, 0xC2, 0x40, 0x40}));
    EXPECT_EQ(fixedChars({0xC1, 0xC2, 0xC3}, 2), (Bytes{0xC1, 0xC2}));
    EXPECT_EQ(varChars({0xC1, 0xC2}, 4), (Bytes{0x00, 0x02, 0xC1, 0xC2, 0x40, 0x40}));
    EXPECT_EQ(varChars({}, 1), (Bytes{0x00, 0x00, 0x40}));
}

TEST(HostCode, DeclaredTypes)
{
    struct Case {
        const char* decl;
        uint8_t type;
        int length, digits, decimals;
    } cases[] = {
        {"CHAR(30)", kTypeChar, 30, 0, 0},
        {"varchar(40)", kTypeVarchar, 42, 0, 0},
        {"DECIMAL(11,2)", kTypePacked, 6, 11, 2},
        {"NUMERIC(4, 1)", kTypePacked, 3, 4, 1},
        {"ZONED(5,0)", kTypeZoned, 5, 5, 0},
        {"SMALLINT", kTypeBinary, 2, 0, 0},
        {"INTEGER", kTypeBinary, 4, 0, 0},
        {"DATE", kTypeChar, 10, 0, 0},
    };
    for (auto& c : cases) {
        ColumnSpec s = columnFromDeclared(c.decl);
        EXPECT_EQ(s.type, c.type) << c.decl;
        EXPECT_EQ(s.length, c.length) << c.decl;
        EXPECT_EQ(s.digits, c.digits) << c.decl;
        EXPECT_EQ(s.decimals, c.decimals) << c.decl;
        EXPECT_FALSE(s.scan) << c.decl;
    }
    EXPECT_TRUE(columnFromDeclared(nullptr).scan);
    EXPECT_TRUE(columnFromDeclared("TEXT").scan);
}

TEST(HostCodec, TableMapsSharedCharactersAndIsAPermutation)
{
    for (int ccsid : {297, 37}) {
        auto codec = HostCodec::make(ccsid);
        ASSERT_TRUE(codec) << ccsid;
        auto table = codec->tabhote(1252);
        ASSERT_TRUE(table);
        std::array<bool, 256> seen{};
        for (int h = 0; h < 256; ++h) {
            EXPECT_FALSE(seen[(*table)[h]]) << "two host bytes on one PC byte, ccsid " << ccsid;
            seen[(*table)[h]] = true;
        }
        // Letters, digits and the French accents land on their windows-1252 bytes.
        for (char32_t c : {U'A', U'z', U'0', U'é', U'è', U'à', U'ç', U'ù', U'@', U' '}) {
            uint8_t host = codec->hostByte(c);
            std::string utf8;
            appendUtf8(utf8, c);
            EXPECT_EQ(codec->toUtf8(&host, 1), utf8) << "ccsid " << ccsid;
        }
        EXPECT_EQ((*table)[codec->hostByte(U'é')], 0xE9);
        EXPECT_EQ((*table)[codec->hostByte(U'A')], 0x41);
        EXPECT_EQ((*table)[0xC1], 0x41);
    }
    // The two code pages differ where French needs it.
    EXPECT_NE(HostCodec::make(297)->hostByte(U'é'), HostCodec::make(37)->hostByte(U'é'));
    EXPECT_FALSE(HostCodec::make(297)->tabhote(99999));
}
