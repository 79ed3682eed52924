#include "common/shell.h"

#include <gtest/gtest.h>

TEST(Shell, SplitsLikeAShell)
{
    struct Case { const char* text; std::vector<std::string> words; };
    const Case cases[] = {
        {"", {}},
        {"  a  b ", {"a", "b"}},
        {"\"my file.txt\" -x", {"my file.txt", "-x"}},
        {"'a \"b\"' c\\ d", {"a \"b\"", "c d"}},
        {"\"\"", {""}},
        {"x\"y z\"", {"xy z"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(zep::splitCommandLine(c.text), c.words) << c.text;
}

TEST(Shell, RunAndWaitReturnsExitStatus)
{
    EXPECT_EQ(zep::runShellCommand("exit 3"), 3);
    EXPECT_EQ(zep::runAndWait({"true"}), 0);
    EXPECT_EQ(zep::runAndWait({"/no/such/program"}), -1);
    EXPECT_TRUE(zep::startDetached({"true"}));
    EXPECT_FALSE(zep::startDetached({"/no/such/program"}));
    EXPECT_FALSE(zep::findOnPath({"sh"}).empty());
}
