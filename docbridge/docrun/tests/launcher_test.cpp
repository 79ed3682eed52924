#include "docbridge/docrun/launcher.h"

#include <gtest/gtest.h>

#include <vector>

using namespace zep;

TEST(DocrunLauncher, LetterChoosesTheLibrary)
{
    const struct {
        const char* letter;
        const char* file;
    } cases[] = {
        {"w", "lib_VantaWord.so"}, {"W", "lib_VantaWord.so"}, {"e", "lib_VantaExcel.so"},
        {"E", "lib_VantaExcel.so"}, {"c", "lib_VantaChart.so"}, {"C", "lib_VantaChart.so"},
        {"x", ""}, {"", ""}, {"cc", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(libraryFileFor(c.letter), c.file) << c.letter;
}

TEST(DocrunLauncher, CommandLine)
{
    const struct {
        const char* what;
        std::vector<const char*> argv;
        bool request;
        const char* xml;
    } cases[] = {
        {"letter and xml", {"docrun", "c", "<Graph/>"}, true, "<Graph/>"},
        {"quoted template path with blanks kept",
         {"docrun", "w", "<Word Visible=\"True\"><?NewDocument Template=\"/a b/c.dot\"?></Word>"}, true,
         "<Word Visible=\"True\"><?NewDocument Template=\"/a b/c.dot\"?></Word>"},
        {"later arguments joined with a blank", {"docrun", "e", "<Excel>", "<Data>a", "b</Data></Excel>"}, true,
         "<Excel> <Data>a b</Data></Excel>"},
        {"blanks at both ends trimmed", {"docrun", "c", "  <g/>  "}, true, "<g/>"},
        {"utf-8 back to windows-1252", {"docrun", "c", "<g>Pr\xC3\xA9vu \xE2\x82\xAC</g>"}, true,
         "<g>Pr\xE9vu \x80</g>"},
        {"letter without xml", {"docrun", "c"}, false, ""},
        {"empty xml", {"docrun", "c", " "}, false, ""},
        {"nothing", {"docrun"}, false, ""},
    };
    for (const auto& c : cases) {
        auto r = readDocRequest(static_cast<int>(c.argv.size()), c.argv.data());
        ASSERT_EQ(r.has_value(), c.request) << c.what;
        if (r) {
            EXPECT_EQ(r->letter, c.argv[1]) << c.what;
            EXPECT_EQ(r->xml, c.xml) << c.what;
        }
    }
}
