#include "docbridge/office/settings.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

namespace zep::office {
namespace {

TEST(OfficeSettings, PipeNamesThatCannotChangeTheConnectionString)
{
    struct Case {
        const char* name;
        bool valid;
    } cases[] = {
        {"zep_office", true},    {"zep-test.1", true}, {"", false},
        {"a;urp;x", false},      {"a,host=x", false},  {"a b", false},
        {"a/b", false},          {"é", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(validPipeName(c.name), c.valid) << c.name;
    EXPECT_TRUE(validPipeName(std::string(64, 'a')));
    EXPECT_FALSE(validPipeName(std::string(65, 'a')));
}

TEST(OfficeSettings, FromEnvironment)
{
    setenv("ZEP_OFFICE_PIPE", "bad;name", 1);
    setenv("ZEP_OFFICE_PROFILE", "/tmp/p", 1);
    setenv("ZEP_OFFICE_HEADLESS", "1", 1);
    unsetenv("ZEP_OFFICE_PROGRAM");
    Settings s = settingsFromEnvironment();
    EXPECT_EQ(s.pipeName, kDefaultPipeName) << "an unsafe pipe name is ignored";
    EXPECT_EQ(s.profileDir, "/tmp/p");
    EXPECT_TRUE(s.headless);
    EXPECT_EQ(s.program, "soffice");

    setenv("ZEP_OFFICE_PIPE", "mine", 1);
    unsetenv("ZEP_OFFICE_PROFILE");
    setenv("ZEP_OFFICE_HEADLESS", "0", 1);
    s = settingsFromEnvironment();
    EXPECT_EQ(s.pipeName, "mine");
    EXPECT_TRUE(s.profileDir.empty());
    EXPECT_FALSE(s.headless);
}

TEST(OfficeSettings, StartCommandAndConnectionUrl)
{
    Settings s;
    s.pipeName = "p1";
    EXPECT_EQ(connectionUrl(s), "uno:pipe,name=p1;urp;StarOffice.ComponentContext");
    std::vector<std::string> visible = startCommand(s);
    EXPECT_EQ(visible.front(), "soffice");
    EXPECT_EQ(visible.back(), "--accept=pipe,name=p1;urp;");
    for (const std::string& a : visible) {
        EXPECT_NE(a, "--headless");
        EXPECT_FALSE(a.starts_with("-env:UserInstallation")) << "the user's own profile by default";
    }

    s.headless = true;
    s.profileDir = "/tmp/mon profil/é";
    std::vector<std::string> headless = startCommand(s);
    EXPECT_NE(std::find(headless.begin(), headless.end(), "--headless"), headless.end());
    EXPECT_NE(std::find(headless.begin(), headless.end(),
                        "-env:UserInstallation=file:///tmp/mon%20profil/%C3%A9"),
              headless.end());
}

TEST(OfficeSettings, FileUrlEncodesWhatAUrlCannotHold)
{
    EXPECT_EQ(fileUrl("/a/b-c_d.e~f"), "file:///a/b-c_d.e~f");
    EXPECT_EQ(fileUrl("/x/100%;#?"), "file:///x/100%25%3B%23%3F");
}

} // namespace
} // namespace zep::office
