#include "docbridge/excel/cellvalue.h"

#include <gtest/gtest.h>

namespace zep::excel {
namespace {

TEST(ExcelWholeNumber, Texts)
{
    struct Case {
        const char* text;
        std::optional<int> expected;
    } cases[] = {
        {"5", 5},     {" 12 ", 12},  {"-3", -3},   {"+4", 4},          {"0", 0},
        {"", {}},     {"a", {}},     {"1.5", {}},  {"2147483647", 2147483647},
        {"2147483648", {}},          {"-2147483648", -2147483647 - 1}, {"99999999999999999999", {}},
        {"-", {}},    {"1 2", {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(wholeNumber(c.text), c.expected) << '"' << c.text << '"';
}

TEST(ExcelCellNumber, NumbersInTheUsersNotationOthersStayText)
{
    struct Case {
        const char* text;
        char separator;
        std::optional<double> expected;
    } cases[] = {
        {"1", '.', 1},          {"12.50", '.', 12.5},   {"12,50", ',', 12.5},  {"12,50", '.', {}},
        {"-3", '.', -3},        {"3-", '.', -3},        {"+7", '.', 7},        {" 42 ", '.', 42},
        {"0", '.', 0},          {"0.5", '.', 0.5},      {"007", '.', {}},      {"1 234", '.', {}},
        {"=1+1", '.', {}},      {"1e5", '.', {}},       {".5", '.', {}},       {"5.", '.', {}},
        {"", '.', {}},          {"-", '.', {}},         {"abc", '.', {}},      {"1.2.3", '.', {}},
        {"123456789012345", '.', 123456789012345.0},    {"1234567890123456", '.', {}},
        {"--1", '.', {}},       {"-1-", '.', {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(cellNumber(c.text, c.separator), c.expected) << '"' << c.text << "\" with " << c.separator;
}

} // namespace
} // namespace zep::excel
