#include "zeplink/decode.h"

#include "blocks.h"

#include <gtest/gtest.h>

#include <random>

using namespace zeplink;
using namespace zeplinktest;

namespace {

struct DecimalCase {
    const char* what;
    Bytes bytes;
    unsigned digits, decimals;
    char separator;
    std::string expected;
};

std::string packed(const DecimalCase& c)
{
    std::vector<char> out(kValueArea);
    return std::string(out.data(), packedText(c.bytes.data(), c.bytes.size(), c.digits, c.decimals, c.separator, out.data()));
}

std::string zoned(const DecimalCase& c)
{
    std::vector<char> out(kValueArea);
    return std::string(out.data(), zonedText(c.bytes.data(), c.bytes.size(), c.digits, c.decimals, c.separator, out.data()));
}

// Every text the formatter hands over, with a small buffer so that rows
// cross its flushes.
class Collect : public TextSink {
public:
    Collect() : TextSink(64) {}
    std::string text()
    {
        flush();
        return text_;
    }

protected:
    void drain(const char* t, std::size_t n) override { text_.append(t, n); }

private:
    std::string text_;
};

} // namespace

TEST(Decode, PackedDecimal)
{
    const DecimalCase cases[] = {
        {"negative with comma", {0x12, 0x34, 0x5D}, 5, 2, ',', "-123,45"},
        {"leading zeros blanked", {0x00, 0x15, 0x0F}, 5, 2, ',', "   1,50"},
        {"even digits, zero", {0x00, 0x00, 0x0C}, 4, 0, ',', "    0"},
        {"negative zero", {0x00, 0x00, 0x0D}, 5, 0, '.', "    -0"},
        {"zero keeps 0 before separator", {0x00, 0x00, 0x0C}, 5, 2, '.', "   0.00"},
        {"all decimals", {0x12, 0x3C}, 3, 3, ',', " ,123"},
        {"point separator", {0x01, 0x2D}, 3, 1, '.', " -1.2"},
        {"nine digits", {0x00, 0x00, 0x00, 0x01, 0x2C}, 9, 2, ',', "       0,12"},
        {"sign F positive", {0x99, 0x9F}, 3, 0, ',', " 999"},
        {"digits beyond the column are not read", {0x12, 0x3D}, 9, 0, ',', "-123"},
        {"decimals beyond the digits", {0x12, 0x3C}, 3, 7, ',', " ,123"},
        {"empty column", {}, 5, 2, ',', " "},
    };
    for (const auto& c : cases)
        EXPECT_EQ(packed(c), c.expected) << c.what;
}

TEST(Decode, ZonedDecimal)
{
    const DecimalCase cases[] = {
        {"negative", {0xF1, 0xF2, 0xF3, 0xF4, 0xD5}, 5, 2, ',', "-123,45"},
        {"zero", {0xF0, 0xF0, 0xF0}, 3, 0, ',', "   0"},
        {"leading zero before separator", {0xF0, 0xF1, 0xF0, 0xF5}, 4, 1, ',', "  10,5"},
        {"sign C positive", {0xF4, 0xC2}, 2, 0, ',', " 42"},
        {"digits cut to the column", {0xF4, 0xD2}, 6, 0, ',', "-42"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(zoned(c), c.expected) << c.what;
}

TEST(Decode, BinaryAndOtherValues)
{
    const auto tab = ebcdicTable();
    struct Case {
        const char* what;
        Column col;
        Bytes bytes;
        std::string expected;
    } cases[] = {
        {"B2 FFFF", {kTypeBinary, 2}, {0xFF, 0xFF}, "65535"},
        {"B2 right-aligned", {kTypeBinary, 2}, {0x00, 0x07}, "    7"},
        {"B4", {kTypeBinary, 4}, {0x00, 0x00, 0x01, 0x00}, "       256"},
        {"B4 max", {kTypeBinary, 4}, {0xFF, 0xFF, 0xFF, 0xFF}, "4294967295"},
        {"B1", {kTypeBinary, 1}, {0x2A}, " 42"},
        {"B8 max", {kTypeBinary, 8}, Bytes(8, 0xFF), "18446744073709551615"},
        {"B3", {kTypeBinary, 3}, {0x01, 0x00, 0x00}, "   65536"},
        {"B9 as hexadecimal", {kTypeBinary, 9}, {1, 2, 3, 4, 5, 6, 7, 8, 0xAB}, "0102030405060708AB"},
        {"C translated", {kTypeChar, 5}, toHost("Ab\"c "), "Ab\"c "},
        {"V skips its prefix, keeps n-2", {kTypeVarchar, 6}, concat({{0x00, 0x01}, toHost("XY  ")}), "XY  "},
        {"V shorter than its prefix", {kTypeVarchar, 1}, {0x00}, ""},
        {"unknown letter as hexadecimal", {0xE7, 3}, {0x00, 0x7F, 0xC1}, "007FC1"},
    };
    std::vector<char> out(kValueArea);
    for (const auto& c : cases)
        EXPECT_EQ(std::string(out.data(), decodeValue(c.col, c.bytes.data(), tab.data(), ',', out.data())), c.expected)
            << c.what;
}

TEST(Decode, LongValuesAreCutToTheArea)
{
    const auto tab = ebcdicTable();
    Bytes big(20000, 0xC1);
    std::vector<char> out(kValueArea + 16, 'z');
    EXPECT_EQ(decodeValue({kTypeChar, 20000}, big.data(), tab.data(), ',', out.data()), kValueArea);
    EXPECT_EQ(out[kValueArea], 'z');
    EXPECT_EQ(decodeValue({kTypeBinary, 20000}, big.data(), tab.data(), ',', out.data()), kValueArea);
    EXPECT_EQ(out[kValueArea], 'z');
    Column p{kTypePacked, 20000, 60000, 3};
    EXPECT_EQ(decodeValue(p, big.data(), tab.data(), ',', out.data()), kValueArea);
    EXPECT_EQ(out[kValueArea], 'z');
}

// Three columns and two rows, written in every output type.
class Formats : public ::testing::Test {
protected:
    std::array<uint8_t, 256> tab = ebcdicTable();
    Bytes desc = descriptionBlock({{kTypeChar, 4, 0, 0, "NOM"},
                                   {kTypePacked, 3, 5, 2, "MONTANT"},
                                   {kTypeBinary, 2, 0, 0, "QTE"}});
    Bytes rows = rowBlock({concat({toHost("A\"B "), {0x12, 0x34, 0x5D}, {0x00, 0x07}}),
                           concat({toHost("    "), {0x00, 0x15, 0x0F}, {0xFF, 0xFF}})});

    std::string run(char type, std::string* header = nullptr)
    {
        RowFormatter f(type, parseColumns(desc), tab.data(), ',');
        if (header)
            *header = f.header();
        Collect c;
        EXPECT_EQ(f.rows(rows, c), 2u);
        return c.text();
    }
};

TEST_F(Formats, EachOutputType)
{
    struct Case {
        char type;
        std::string header;
        std::string rows;
    } cases[] = {
        {kOutCsv, "\"NOM\",\"MONTANT\",\"QTE\"\r\n", "\"A\"\"B\",\"-123,45\",\"7\"\r\n\"\",\"1,50\",\"65535\"\r\n"},
        {kOutText, "", "A\"B -123,45    7\r\n       1,5065535\r\n"},
        {kOutTabs, "NOM\tMONTANT\tQTE\r\n", "A\"B\t-123,45\t7\r\n\t1,50\t65535\r\n"},
        {kOutDirect, "", "A\"B -123,45    7       1,5065535"},
        {kOutExcel, "NOM\tMONTANT\tQTE\r\n", "A\"B\t-123,45\t7\r\n\t1,50\t65535\r\n"},
        {kOutSheet, "NOM\tMONTANT\tQTE\r\n", "A\"B\t-123,45\t7\r\n\t1,50\t65535\r\n"},
    };
    for (const auto& c : cases) {
        std::string header;
        EXPECT_EQ(run(c.type, &header), c.rows) << "type " << c.type;
        EXPECT_EQ(header, c.header) << "type " << c.type;
    }
}

TEST_F(Formats, MalformedBlocksOnlyYieldWhatTheyHold)
{
    // Five columns announced, two present.
    Bytes shortDesc = descriptionBlock({{kTypeChar, 2, 0, 0, "A"}, {kTypeChar, 2, 0, 0, "B"}}, 5);
    EXPECT_EQ(parseColumns(shortDesc).size(), 2u);
    EXPECT_TRUE(parseColumns(Bytes{1, 2, 3}).empty());
    // A descriptor cut in the middle is dropped.
    shortDesc.resize(shortDesc.size() - 1);
    EXPECT_EQ(parseColumns(shortDesc).size(), 1u);

    RowFormatter f(kOutCsv, parseColumns(desc), tab.data(), ',');
    Collect c;
    Bytes many = rows;
    hostlink::putBE32(many.data(), 1000000); // far more rows than the block holds
    many.resize(many.size() - 1);            // and the second row cut
    EXPECT_EQ(f.rows(many, c), 1u);
    EXPECT_EQ(f.rows(Bytes{0, 0, 0}, c), 0u);
    RowFormatter none(kOutCsv, {}, tab.data(), ',');
    EXPECT_EQ(none.rows(many, c), 0u);
    EXPECT_EQ(none.header(), "");
}

TEST(Decode, LongestCsvValueFitsTheRow)
{
    // A value cut to the area, every character a quote: each is doubled.
    const auto tab = ebcdicTable();
    Bytes desc = descriptionBlock({{kTypeChar, 12000, 0, 0, "Q"}, {kTypeBinary, 2, 0, 0, "N"}});
    Bytes quotes = toHost(std::string(12000, '"'));
    Bytes rows = rowBlock({concat({quotes, {0x00, 0x01}})});
    RowFormatter f(kOutCsv, parseColumns(desc), tab.data(), ',');
    Collect c;
    ASSERT_EQ(f.rows(rows, c), 1u);
    const std::string text = c.text();
    EXPECT_TRUE(text == "\"" + std::string(2 * kValueArea, '"') + "\",\"1\"\r\n") << text.size();
}

// Random columns of every kind and random rows, rich in blanks, quotes and
// zeros, in every output type: the same text as the value decoders give.
TEST(Decode, RowsMatchTheValueDecoders)
{
    std::mt19937 rng(20261215);
    auto pick = [&](unsigned n) { return unsigned(rng() % n); };
    auto tab = ebcdicTable();
    auto twoBlanks = tab;
    twoBlanks[0x41] = ' '; // a second host byte that becomes a blank
    twoBlanks[0x42] = '"'; // and a quote
    const uint8_t types[] = {kTypeBinary, kTypeChar, kTypeVarchar, kTypePacked, kTypeZoned, 0xE7};
    const uint8_t common[] = {0x40, 0x40, 0x41, 0x42, 0x7F, 0x00, 0xF0, 0x0C, 0x0D, 0xD5};
    for (int round = 0; round < 400; ++round) {
        std::vector<Column> cols(1 + pick(6));
        std::size_t rowLength = 0;
        for (Column& c : cols) {
            c.type = types[pick(6)];
            c.length = uint16_t(pick(round % 50 == 0 ? 12000 : 24));
            c.digits = uint16_t(pick(2 * c.length + 4));
            c.decimals = uint16_t(pick(c.digits + 3));
            rowLength += c.length;
        }
        Bytes rows(kRowBlockHead + rowLength * (1 + pick(4)) + pick(3));
        for (std::size_t i = kRowBlockHead; i < rows.size(); ++i)
            rows[i] = pick(2) ? common[pick(sizeof common)] : uint8_t(rng());
        hostlink::putBE32(rows.data(), pick(6));
        const auto& table = round % 3 == 0 ? twoBlanks : tab;
        const char separator = ",. "[pick(3)];
        for (char type = kOutCsv; type <= kOutSheet; ++type) {
            RowFormatter f(type, cols, table.data(), separator);
            Collect c;
            f.rows(rows, c);
            ASSERT_EQ(c.text(), referenceText(type, cols, rows, table.data(), separator))
                << "round " << round << " type " << type << " separator '" << separator << "'";
        }
    }
}
