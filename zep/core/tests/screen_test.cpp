// Wire forms of the model and the saved-screen image; field walking.

#include <gtest/gtest.h>

#include <vector>

#include "zep/core/terminal/screen.h"

namespace zep::core {
namespace {

TEST(WireForm, FieldRecordIsLittleEndianAt28Bytes)
{
    FieldRecord f;
    f.row = 0x0102;
    f.col = 0x0304;
    f.endRow = 5;
    f.endCol = 6;
    f.length = 0x0A0B;
    f.index = 0x11223344;
    f.attribute = 0x24;
    f.modified = 1;
    f.isInput = 1;
    f.isSelection = 1;
    f.ffw1 = 0x40;
    f.ffw2 = 0x20;
    f.fcw1 = 0x81;
    f.fcw2 = 0x02;
    uint8_t out[kFieldRecordSize];
    writeFieldRecord(f, out);
    const std::vector<uint8_t> expected = {0x02, 0x01, 0x04, 0x03, 5, 0, 6, 0, 0x0B, 0x0A, 0, 0, 0x44, 0x33,
                                           0x22, 0x11, 0x24, 1, 0, 1, 1, 0x40, 0x20, 0x81, 0x02, 0, 0, 0};
    EXPECT_EQ(std::vector<uint8_t>(out, out + kFieldRecordSize), expected);
    EXPECT_EQ(readFieldRecord(out), f);
}

TEST(WireForm, ScreenStateOffsets)
{
    ScreenState s;
    s.fieldCount = 7;
    s.windowCol = -2;
    s.cursorCol = 0x1234;
    s.icRow = 9;
    s.cellHeight = 0x01020304;
    s.reserved = {0xDE, 0xAD, 0xBE, 0xEF};
    uint8_t out[kScreenStateSize];
    writeScreenState(s, out);
    EXPECT_EQ(out[0], 7);
    EXPECT_EQ(out[2] | out[3] << 8, 1920);
    EXPECT_EQ(out[8], 0xFE);
    EXPECT_EQ(out[9], 0xFF);
    EXPECT_EQ(out[24], 0x34);
    EXPECT_EQ(out[25], 0x12);
    EXPECT_EQ(out[30], 9);
    EXPECT_EQ(out[40], 0x04);
    EXPECT_EQ(out[43], 0x01);
    EXPECT_EQ(out[44], 0xDE);
    EXPECT_EQ(readScreenState(out), s);
}

TEST(SavedImage, SizeRoundTripAndReservedBytesKept)
{
    Screen a;
    a.state.fieldCount = 5;
    for (int k = 0; k < 5; ++k) {
        a.fieldTable[k].row = uint16_t(k + 1);
        a.fieldTable[k].length = 3;
    }
    a.hostBuffer[100] = 0xC1;
    a.state.reserved = {1, 2, 3, 4};
    std::vector<uint8_t> img(0x7FFF);
    std::size_t n = writeSavedImage(a, img);
    EXPECT_EQ(n, 48u + 1920 + 140);
    EXPECT_EQ(savedImageSize(a), n);

    Screen b;
    b.state.reserved = {9, 9, 9, 9};
    EXPECT_EQ(readSavedImage(b, std::span(img.data(), n)), n);
    EXPECT_EQ(b.hostBuffer[100], 0xC1);
    EXPECT_EQ(b.state.fieldCount, 5);
    EXPECT_EQ(b.fieldTable[4].row, 5);
    EXPECT_EQ(b.state.reserved, (std::array<uint8_t, 4>{9, 9, 9, 9}));
}

TEST(SavedImage, TooManyFieldsForTheBufferAreCutConsistently)
{
    Screen a;
    a.setGeometry(27, 132);
    a.state.fieldCount = kMaxFields;
    std::vector<uint8_t> img(0x7FFF);
    std::size_t n = writeSavedImage(a, img);
    // 48 + 3564 + 28 x 1041 = 32760 fits; one entry more would not.
    EXPECT_EQ(n, 48u + 3564 + 28 * 1041);
    Screen b;
    ASSERT_EQ(readSavedImage(b, std::span(img.data(), n)), n);
    EXPECT_EQ(b.state.fieldCount, 1041);
}

TEST(SavedImage, BadImagesAreRefusedAndLeaveTheScreen)
{
    Screen good;
    std::vector<uint8_t> img(0x7FFF);
    std::size_t n = writeSavedImage(good, img);

    struct Case {
        const char* name;
        int offset;      // byte of the ScreenState to change, -1 none
        uint8_t value;
        std::size_t size;
    };
    const Case cases[] = {
        {"short header", -1, 0, 20},
        {"short buffer", -1, 0, n - 1},
        {"rows 25", 4, 25, n},
        {"buffer size differs", 2, 0x10, n},
        {"field count beyond the table", 1, 0x08, n}, // 0x0800 = 2048
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> bad(img.begin(), img.begin() + n);
        if (c.offset >= 0)
            bad[c.offset] = c.value;
        Screen s;
        s.hostBuffer[5] = 0x77;
        EXPECT_EQ(readSavedImage(s, std::span(bad.data(), std::min(c.size, bad.size()))), 0u) << c.name;
        EXPECT_EQ(s.hostBuffer[5], 0x77) << c.name;
    }
}

TEST(FieldWalk, WrapsInsideTheUsableArea)
{
    Screen s;
    FieldRecord f;
    f.row = 3;
    f.col = 75;
    f.length = 10;
    EXPECT_EQ(s.fieldCell(f, 5), (Cell{3, 80}));
    EXPECT_EQ(s.fieldCell(f, 6), (Cell{4, 1}));
    EXPECT_EQ(s.fieldEnd(f), (Cell{4, 4}));

    // Inside a window area the walk wraps at its columns; the closed form agrees with stepping.
    s.state.firstCol = 10;
    s.state.lastCol = 30;
    f.col = 25;
    Cell c{f.row, f.col};
    for (int k = 0; k < 60; ++k, c = s.stepForward(c))
        ASSERT_EQ(s.fieldCell(f, k), c) << k;
}

} // namespace
} // namespace zep::core
