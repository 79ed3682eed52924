#include "docbridge/word/nodesettings.h"

#include "docbridge/xmlreader/comxml.h"

#include <gtest/gtest.h>

namespace zep::word {
namespace {

// Settings of the one processing instruction of <?x ...?><r/>.
NodeSettings settingsOf(const std::string& attributes)
{
    NodeSettings out;
    TCOMXML reader;
    reader.OnProcessingInstructionEnd = [&](TCOMXMLDocument&, TCOMXMLProcessingInstruction& pi) {
        out = readNodeSettings(pi);
    };
    EXPECT_TRUE(reader.Read("t", "<?x " + attributes + "?><r/>")) << attributes;
    return out;
}

TEST(WordNodeSettings, DefaultsAndValues)
{
    NodeSettings d = settingsOf("");
    EXPECT_TRUE(d.visible);
    EXPECT_EQ(d.templatePath, "");
    EXPECT_FALSE(d.newTemplate);
    EXPECT_EQ(d.name, "");
    EXPECT_FALSE(d.readOnly);
    EXPECT_EQ(d.saveChanges, office::SaveOption::Save);

    NodeSettings s = settingsOf("VISIBLE=\"False\" Template=\"/t/a b.ott\" NewTemplate=\"TRUE\" "
                                "nAme=\"Nom\" ReadOnly=\"true\"");
    EXPECT_FALSE(s.visible);
    EXPECT_EQ(s.templatePath, "/t/a b.ott");
    EXPECT_TRUE(s.newTemplate);
    EXPECT_EQ(s.name, "Nom");
    EXPECT_TRUE(s.readOnly);

    EXPECT_TRUE(settingsOf("visible=\"no\"").visible) << "only false hides";
    EXPECT_FALSE(settingsOf("readonly=\"yes\"").readOnly) << "only true sets";
}

TEST(WordNodeSettings, SaveChanges)
{
    struct Case {
        const char* value;
        office::SaveOption expected;
    } cases[] = {
        {"no", office::SaveOption::DoNotSave},   {"No", office::SaveOption::DoNotSave},
        {"prompt", office::SaveOption::Prompt},  {"PROMPT", office::SaveOption::Prompt},
        {"yes", office::SaveOption::Save},       {"", office::SaveOption::Save},
    };
    for (const Case& c : cases)
        EXPECT_EQ(settingsOf(std::string("SaveChanges=\"") + c.value + "\"").saveChanges, c.expected) << c.value;
    EXPECT_EQ(static_cast<int>(office::SaveOption::Save), -1);
    EXPECT_EQ(static_cast<int>(office::SaveOption::DoNotSave), 0);
    EXPECT_EQ(static_cast<int>(office::SaveOption::Prompt), -2);
}

} // namespace
} // namespace zep::word
