// Inbound records: their bytes for each read mode and key, and the trace.

#include <gtest/gtest.h>

#include <regex>

#include "fixture.h"

namespace zep::core::test {
namespace {

using Bytes8 = std::vector<uint8_t>;

class Inbound : public TerminalTest {
protected:
    // Fields (5,10) length 3 and (6,2) length 2, then a third at (8,1) length 2.
    void threeFields(int read)
    {
        inputScreen({{5, 10, 3, 0x40, 0x00}, {6, 2, 2, 0x40, 0x00}, {8, 1, 2, 0x40, 0x00}}, read);
    }
    void typeAt(int row, int col, std::string_view s)
    {
        t.clickCell(row, col);
        for (char c : s)
            t.typeChar(uint8_t(c));
    }
};

TEST_F(Inbound, ReadMdtFieldsRecord)
{
    threeFields(0x52);
    typeAt(5, 10, "ABC");
    t.screen.fieldTable[1].modified = 1;
    t.clickCell(5, 13);
    t.sendAid(kButtonEnter);
    ASSERT_EQ(view.sent.size(), 1u);
    EXPECT_EQ(view.sent[0], (Bytes8{0x05, 0x0D, 0xF1, 0x11, 0x05, 0x0A, 0xC1, 0xC2, 0xC3, 0x11, 0x06, 0x02, 0x40, 0x40}));
    EXPECT_FALSE(t.session.keyboardUnlocked);
    EXPECT_EQ(t.session.readMode, ReadMode::None);
    EXPECT_EQ(t.session.savedReadMode, ReadMode::MdtFields);
}

TEST_F(Inbound, ReadInputFieldsRecord)
{
    threeFields(0x42);
    t.clickCell(2, 3);
    t.sendAid(kButtonEnter);
    ASSERT_EQ(view.sent.size(), 1u);
    EXPECT_EQ(view.sent[0], (Bytes8{2, 3, 0xF1})) << "nothing modified: cursor and AID only";

    threeFields(0x42);
    typeAt(6, 2, "Z");
    t.clickCell(6, 3);
    t.sendAid(kButtonEnter);
    ASSERT_EQ(view.sent.size(), 2u);
    Bytes8 z = {6, 3, 0xF1, 0x40, 0x40, 0x40, hostOf('Z'), 0x40, 0x40, 0x40};
    EXPECT_EQ(view.sent[1], z) << "every field, no SBA";
}

TEST_F(Inbound, FunctionKeysAndTheirData)
{
    // SOH with the F5 bit (byte 7, bit 0x10), fields, READ MDT FIELDS.
    Bytes b = stream();
    b({0x04, 0x40, 0x04, 0x11, 0x00, 0x00, 0x01, 0x07, 0, 0, 0, 0, 0x00, 0x00, 0x10});
    b({0x11, 5, 9, 0x1D, 0x48, 0x00, 0x24, 0, 3});
    b({0x04, 0x52, 0x00, 0x00});
    run(b);
    t.clickCell(5, 11);
    t.sendAid(5);
    ASSERT_EQ(view.sent.size(), 1u);
    EXPECT_EQ(view.sent[0], (Bytes8{5, 11, 0x35})) << "F5 carries no data";

    struct Case {
        int button;
        uint8_t aid;
    };
    const Case aids[] = {{1, 0x31}, {12, 0x3C}, {13, 0xB1}, {15, 0xB3}, {24, 0xBC},
                         {25, 0xF1}, {26, 0xF3}, {27, 0xF4}, {28, 0xF5}, {29, 0x00}};
    for (const Case& c : aids)
        EXPECT_EQ(aidForButton(c.button), c.aid) << c.button;
}

TEST_F(Inbound, EnterWithoutReadLocksAndSendsNothingUntilTheHostUnlocks)
{
    threeFields(0x52);
    typeAt(5, 10, "A");
    t.sendAid(kButtonEnter);
    ASSERT_EQ(view.sent.size(), 1u);

    // The host refuses (0xFF): the read comes back and the record can be sent again.
    t.hostUnlock();
    EXPECT_TRUE(t.session.keyboardUnlocked);
    EXPECT_EQ(t.session.readMode, ReadMode::MdtFields);
    t.sendAid(kButtonEnter);
    EXPECT_EQ(view.sent.size(), 2u);

    // No read now: Enter locks without sending.
    t.hostUnlock();
    t.session.readMode = ReadMode::None;
    t.sendAid(kButtonEnter);
    EXPECT_EQ(view.sent.size(), 2u);
    EXPECT_FALSE(t.session.keyboardUnlocked);

    // Shift+Enter is new line, not an AID.
    t.hostUnlock();
    t.sendAid(kButtonEnter, true);
    EXPECT_TRUE(t.session.keyboardUnlocked);
}

TEST_F(Inbound, HelpInErrorPacksTheErrorCode)
{
    threeFields(0x52);
    Bytes b = stream();
    b({0x04, 0x21, 0x22}).text("0012 Valeur incorrecte")({0x04, 0x52, 0x00, 0x00});
    run(b);
    t.clickCell(5, 11);
    t.sendAid(kButtonHelp);
    ASSERT_EQ(view.sent.size(), 1u);
    EXPECT_EQ(view.sent[0], (Bytes8{5, 11, 0x03, 0x00, 0x12}));
    EXPECT_EQ(t.session.readMode, ReadMode::None);

    // Without an error Help is a plain AID with data.
    run(stream()({0x04, 0x52, 0x00, 0x00}));
    t.sendAid(kButtonHelp);
    ASSERT_EQ(view.sent.size(), 2u);
    EXPECT_EQ(view.sent[1][2], 0xF3);
}

TEST_F(Inbound, AttnAndSystemRequest)
{
    threeFields(0x52);
    t.clickCell(7, 7);
    t.attn();
    t.hostUnlock();
    t.sysReq("3");
    t.hostUnlock();
    t.sysReq("1x;99"); // only two digits reach the host
    ASSERT_EQ(view.sent.size(), 3u);
    EXPECT_EQ(view.sent[0], (Bytes8{7, 7, 0xFF}));
    EXPECT_EQ(view.sent[1], (Bytes8{7, 7, 0x00, 0xF3}));
    EXPECT_EQ(view.sent[2], (Bytes8{7, 7, 0x00, 0xF1, 0xF9}));
}

TEST_F(Inbound, ReadScreenSendsTheBufferAsItIs)
{
    threeFields(0x52);
    run(stream()({0x04, 0x62}));
    ASSERT_EQ(view.sent.size(), 1u);
    ASSERT_EQ(view.sent[0].size(), 1920u);
    EXPECT_EQ(view.sent[0][t.screen.offset(5, 9)], 0x24);
}

TEST_F(Inbound, SendsAreTraced)
{
    t.session.log = true;
    threeFields(0x52);
    typeAt(5, 10, "AB");
    view.traced.clear();
    t.sendAid(kButtonEnter);
    run(stream()({0x04, 0x02}));
    std::regex aid("\r\nClient=>Serveur \\d\\d:\\d\\d:\\d\\d 00 9\r\n"
                   " 05 0C F1 11 05 0A C1 C2 40 {22}=   1   AB \r\n"
                   "\r\nClient=>Serveur \\d\\d:\\d\\d:\\d\\d Save Screen NB octets : 2052\r\n");
    EXPECT_TRUE(std::regex_match(view.traced, aid)) << view.traced;
}

TEST_F(Inbound, HiddenFieldsAreSentButNotTraced)
{
    t.session.log = true;
    // One non-display input field (attribute 0x27), read MDT fields.
    run(stream()({0x04, 0x40, 0x04, 0x11, 0x00, 0x18, 0x11, 0x05, 0x09, 0x1D, 0x40, 0x00, 0x27, 0x00, 0x04,
                   0x04, 0x52, 0x00, 0x00}));
    typeAt(5, 10, "SECR");
    view.traced.clear();
    t.sendAid(kButtonEnter);
    ASSERT_EQ(view.sent.size(), 1u);
    const Bytes8 secret{0xE2, 0xC5, 0xC3, 0xD9};
    EXPECT_NE(std::search(view.sent[0].begin(), view.sent[0].end(), secret.begin(), secret.end()), view.sent[0].end());
    EXPECT_EQ(view.traced.find("E2 C5 C3 D9"), std::string::npos) << view.traced;
    EXPECT_NE(view.traced.find("11 05 0A 40 40 40 40"), std::string::npos) << view.traced;
}

} // namespace
} // namespace zep::core::test
