#include "common/decimal.h"
#include "common/text.h"

#include <gtest/gtest.h>

#include <cstdlib>

TEST(Cp1252, RoundTripsThroughUtf8)
{
    std::string all;
    for (int b = 1; b < 256; ++b)
        all += char(b);
    EXPECT_EQ(zep::utf8ToCp1252(zep::cp1252ToUtf8(all)), all);
    EXPECT_EQ(zep::cp1252ToUtf8("\x80\xE9"), "\u20AC\u00E9");
    EXPECT_EQ(zep::utf8ToCp1252("a\u4E2Db\xFF"), "a?b?");
}

TEST(Cp1252, UpperCase)
{
    EXPECT_EQ(zep::upperCp1252("\xE9" "cran dsp01\xFF"), "\xC9" "CRAN DSP01\x9F");
    EXPECT_EQ(zep::upperCp1252("abc\xE9\xF7"), "ABC\xC9\xF7");
    EXPECT_EQ(zep::lowerAscii("QSYS.LIB/\xC9T\xC9 Yes"), "qsys.lib/\xC9t\xC9 yes"); // accents stay
}

TEST(DecimalSeparator, FollowsEnvironmentLocale)
{
    ::unsetenv("LC_ALL");
    ::unsetenv("LC_NUMERIC");
    ::setenv("LANG", "C", 1);
    EXPECT_EQ(zep::userDecimalSeparator(), '.');
    ::setenv("LANG", "no_such_LOCALE.UTF-8", 1);
    EXPECT_EQ(zep::userDecimalSeparator(), '.');
    ::unsetenv("LANG");
    EXPECT_EQ(zep::userDecimalSeparator(), '.');
}
