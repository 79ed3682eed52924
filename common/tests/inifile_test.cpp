#include "common/inifile.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <unistd.h>

using zep::IniDocument;
using zep::IniFile;

TEST(IniDocument, ReadsLikePrivateProfileCalls)
{
    const IniDocument doc("; comment\r\n"
                          "[ Hote ]\r\n"
                          "  Adresse = 10.0.0.1  \r\n"
                          "port=\"4000\"\r\n"
                          "quote1='x'\r\n"
                          "half=\"x\r\n"
                          "noequals\r\n"
                          "[transfert]\n"
                          "typout=3\n");
    struct Case { const char* section; const char* key; const char* expected; };
    const Case cases[] = {
        {"hote", "adresse", "10.0.0.1"},    // case and blanks ignored
        {"HOTE", " PORT ", "4000"},         // quote pair removed
        {"hote", "quote1", "x"},
        {"hote", "half", "\"x"},           // a lone quote stays
        {"hote", "noequals", "dflt"},
        {"transfert", "typout", "3"},       // LF lines after CRLF lines
        {"missing", "typout", "dflt"},
        {"transfert", "missing", "dflt"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(doc.value(c.section, c.key, "dflt"), c.expected) << c.section << "/" << c.key;
}

TEST(IniDocument, ValuesAreCutAt1023Characters)
{
    std::string text = "[s]\nk=" + std::string(2000, 'a') + "\n";
    EXPECT_EQ(IniDocument(text).value("s", "k").size(), 1023u);
}

TEST(IniDocument, SectionLinesKeepTheirNumbers)
{
    const IniDocument doc("[a]\nx=1\n[ Clavier ]\r\n; comment\r\n\r\n Enter = \"Return;Enter\" \r\n"
                          "no equals sign\r\nenter=Esc\r\n[b]\ny=2\n");
    auto lines = doc.sectionLines("clavier");
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0].number, 6);
    EXPECT_TRUE(lines[0].isEntry);
    EXPECT_EQ(lines[0].key, "Enter");
    EXPECT_EQ(lines[0].value, "Return;Enter");
    EXPECT_EQ(lines[1].number, 7);
    EXPECT_FALSE(lines[1].isEntry);
    EXPECT_EQ(lines[1].text, "no equals sign");
    EXPECT_EQ(lines[2].number, 8);
    EXPECT_EQ(lines[2].value, "Esc"); // a key given twice is listed twice
    EXPECT_TRUE(doc.sectionLines("missing").empty());
}

TEST(IniDocument, WritesInPlaceAndKeepsEverythingElse)
{
    IniDocument doc("; head\r\n[a]\r\nx=1\r\ny=2\r\n\r\n[b]\r\nz=3\r\n");
    doc.set("A", "Y", "20");       // replaced where it stands
    doc.set("a", "w", "new");      // appended at the end of its section, before the blank line
    doc.set("c", "k", "v");        // new section at the end
    EXPECT_EQ(doc.text(), "; head\r\n[a]\r\nx=1\r\nY=20\r\nw=new\r\n\r\n[b]\r\nz=3\r\n[c]\r\nk=v\r\n");
    doc.removeKey("a", "x");
    doc.removeSection("b");
    EXPECT_EQ(doc.text(), "; head\r\n[a]\r\nY=20\r\nw=new\r\n\r\n[c]\r\nk=v\r\n");
    EXPECT_EQ(doc.keys("a"), (std::vector<std::string>{"Y", "w"}));
    EXPECT_EQ(doc.sections(), (std::vector<std::string>{"a", "c"}));
}

TEST(IniFile, WriteCreatesAndUpdatesFile)
{
    namespace fs = std::filesystem;
    fs::path dir = fs::temp_directory_path() / ("zep_ini_" + std::to_string(::getpid()));
    fs::create_directories(dir);
    IniFile ini((dir / "p.zep").string());
    EXPECT_EQ(ini.read("s", "k", "none"), "none");
    ASSERT_TRUE(ini.write("s", "k", "1"));
    ASSERT_TRUE(ini.write("s", "j", "2"));
    ASSERT_TRUE(ini.write("S", "K", "3"));
    EXPECT_EQ(ini.read("s", "k"), "3");
    std::ifstream in(dir / "p.zep", std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    EXPECT_EQ(ss.str(), "[s]\nK=3\nj=2\n");
    EXPECT_FALSE(IniFile((dir / "nofolder" / "x.ini").string()).write("s", "k", "v"));
    fs::remove_all(dir);
}

TEST(IniFile, SavesThroughAPrivateFileAndKeepsTheTargetsRights)
{
    namespace fs = std::filesystem;
    fs::path dir = fs::temp_directory_path() / ("zep_ini_safe_" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    std::ofstream(dir / "victim") << "victim";
    // A link at the temporary name an earlier version used.
    fs::create_symlink(dir / "victim", dir / ("new.ini.tmp" + std::to_string(::getpid())));
    fs::create_symlink(dir / "victim", dir / ("old.ini.tmp" + std::to_string(::getpid())));
    std::ofstream(dir / "old.ini") << "[s]\nk=0\n";
    fs::permissions(dir / "old.ini", fs::perms(0640));

    struct Case { const char* name; fs::perms rights; } cases[] = {{"new.ini", fs::perms(0600)}, {"old.ini", fs::perms(0640)}};
    for (const Case& c : cases) {
        ASSERT_TRUE(IniFile((dir / c.name).string()).write("s", "k", "1")) << c.name;
        EXPECT_EQ(IniFile((dir / c.name).string()).read("s", "k"), "1") << c.name;
        EXPECT_EQ(fs::status(dir / c.name).permissions(), c.rights) << c.name;
    }
    std::ifstream victim(dir / "victim");
    std::string content;
    victim >> content;
    EXPECT_EQ(content, "victim");
    EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 5) << "no temporary file left";
    fs::remove_all(dir);
}
