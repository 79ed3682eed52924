#include "demohost/inbound.h"

#include <gtest/gtest.h>

#include <random>

using namespace demohost;
using Bytes = std::vector<uint8_t>;

namespace {
Expect mdtScreen()
{
    Expect ex;
    ex.fields = {{5, 10, 3, 1, false}, {6, 2, 2, 2, false}, {8, 4, 1, 3, false}};
    ex.read = ds::ReadKind::MdtFields;
    return ex;
}
} // namespace

TEST(Inbound, ReadMdtFieldsRecord)
{
    Inbound in = parseInbound({0x05, 0x0D, 0xF1, 0x11, 0x05, 0x0A, 0xC1, 0xC2, 0xC3, 0x11, 0x06, 0x02, 0x40, 0x40},
                              mdtScreen());
    ASSERT_EQ(in.kind, Inbound::Aid) << in.problem;
    EXPECT_EQ(in.aid, 0xF1);
    EXPECT_EQ(in.fields[0], (Bytes{0xC1, 0xC2, 0xC3}));
    EXPECT_EQ(in.fields[1], (Bytes{0x40, 0x40}));
    EXPECT_TRUE(in.fields[2].empty());
}

TEST(Inbound, ReadInputFieldsRecord)
{
    Expect ex = mdtScreen();
    ex.read = ds::ReadKind::InputFields;
    Inbound in = parseInbound({0x05, 0x0D, 0xF1, 0xC1, 0xC2, 0xC3, 0x40, 0x40, 0xF1}, ex);
    ASSERT_EQ(in.kind, Inbound::Aid) << in.problem;
    EXPECT_EQ(in.fields[2], (Bytes{0xF1}));
    EXPECT_EQ(parseInbound({0x05, 0x0D, 0xF1}, ex).kind, Inbound::Aid);
}

TEST(Inbound, SpecialRecords)
{
    Expect ex = mdtScreen();
    EXPECT_EQ(parseInbound({1, 1, 0xFF}, ex).kind, Inbound::Attn);
    Inbound sys = parseInbound({1, 1, 0x00, 0xF3}, ex);
    ASSERT_EQ(sys.kind, Inbound::SysReq);
    EXPECT_EQ(sys.option, (Bytes{0xF3}));
    ex.errorShown = true;
    Inbound help = parseInbound({24, 2, 0x03, 0x00, 0x12}, ex);
    ASSERT_EQ(help.kind, Inbound::HelpInError) << help.problem;
    EXPECT_EQ(help.errorCode, 12);
}

TEST(Inbound, MalformedRecordsAreRefusedWithAReason)
{
    Expect ex = mdtScreen();
    const Bytes cases[] = {
        {},
        {5, 13},
        {0, 13, 0xF1},                          // row 0
        {25, 1, 0xF1},                          // below a 24-row screen
        {5, 13, 0x99},                          // unknown AID
        {5, 13, 0xFF, 0x00},                    // Attn with data
        {5, 13, 0x03, 0x00, 0x12},              // help in error with no error shown
        {5, 13, 0x00, 0xC1},                    // System Request option not digits
        {5, 13, 0xF1, 0x12, 0x05, 0x0A},        // not SBA
        {5, 13, 0xF1, 0x11, 0x05},              // SBA cut short
        {5, 13, 0xF1, 0x11, 0x05, 0x0B, 0xC1},  // no field starts there
        {5, 13, 0xF1, 0x11, 0x05, 0x0A, 0xC1},  // field data cut short
        {5, 13, 0xF1, 0x11, 0x06, 0x02, 0x40, 0x40, 0x11, 0x05, 0x0A, 0xC1, 0xC2, 0xC3}, // out of order
        {5, 13, 0xF1, 0x11, 0x05, 0x0A, 0xC1, 0x00, 0xC3},                               // null sent as is
    };
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        Inbound in = parseInbound(cases[i], ex);
        EXPECT_EQ(in.kind, Inbound::Bad) << "case " << i;
        EXPECT_FALSE(in.problem.empty()) << "case " << i;
    }
    ex.read = ds::ReadKind::InputFields;
    EXPECT_EQ(parseInbound({5, 13, 0xF1, 0xC1, 0xC2}, ex).kind, Inbound::Bad); // not every field
    ex.read = ds::ReadKind::None;
    EXPECT_EQ(parseInbound({5, 13, 0xF1, 0xC1}, ex).kind, Inbound::Bad);
}

TEST(Inbound, SavedImageLayout)
{
    auto image = [](unsigned fields, unsigned rows, unsigned cols, std::size_t extra) {
        unsigned size = rows * cols;
        Bytes b(48 + size + 28 * fields + extra, 0);
        b[0] = uint8_t(fields);
        b[2] = uint8_t(size);
        b[3] = uint8_t(size >> 8);
        b[4] = uint8_t(rows);
        b[6] = uint8_t(cols);
        return b;
    };
    std::string why;
    EXPECT_TRUE(validSavedImage(image(5, 24, 80, 0), &why)) << why;
    EXPECT_TRUE(validSavedImage(image(0, 27, 132, 0), &why)) << why;
    EXPECT_FALSE(validSavedImage(image(5, 24, 80, 1), &why));
    EXPECT_FALSE(validSavedImage(image(5, 25, 80, 0), &why));
    EXPECT_FALSE(validSavedImage(Bytes(47, 0), &why));
}

TEST(Inbound, AnyByteSequenceIsParsedOrRefused)
{
    std::mt19937 rng(1234);
    Expect ex = mdtScreen();
    const uint8_t likely[] = {0x00, 0x03, 0x05, 0x06, 0x0A, 0x11, 0x40, 0xC1, 0xF1, 0xFF};
    for (int i = 0; i < 50000; ++i) {
        Bytes rec(rng() % 24);
        for (auto& b : rec)
            b = rng() % 3 ? likely[rng() % std::size(likely)] : uint8_t(rng());
        ex.read = ds::ReadKind(rng() % 3);
        ex.errorShown = rng() % 2;
        Inbound in = parseInbound(rec, ex);
        if (in.kind == Inbound::Bad) {
            EXPECT_FALSE(in.problem.empty());
        } else if (in.kind == Inbound::Aid) {
            for (std::size_t f = 0; f < in.fields.size(); ++f)
                EXPECT_TRUE(in.fields[f].empty() || int(in.fields[f].size()) == ex.fields[f].length);
        }
        std::string why;
        validSavedImage(rec, &why);
    }
}
