#include "fixture.h"

#include "zepxfer/batch.h"
#include "zepxfer/cmdline.h"
#include "zepxfer/config.h"
#include "zepxfer/password.h"
#include "zepxfer/transfer.h"

using namespace zepxfer;
using XferFiles = xfertest::XferScratch;

TEST(XferConfig, QuotedValuesComeBackWhole)
{
    const std::string texts[] = {
        "select * from t",
        "select \"NOM\" from t where x = 'a'",
        "\"",
        "\"x\"",
        "a\"\"b",
        "",
        "C:\\data\\out.csv",
    };
    for (const std::string& t : texts) {
        std::string written = quoteValue(t);
        // The profile layer takes the outer pair off, as it reads the line back.
        zep::IniDocument doc("[transfert]\nreqsql=" + written + "\n");
        EXPECT_EQ(unquoteValue(doc.value("transfert", "reqsql")), t) << written;
    }
    // Line ends cannot start a key of their own.
    EXPECT_EQ(quoteValue("select *\r\nfrom t\nwhere x"), "\"select * from t where x\"");
    // A hand-written value without quotes reads as it stands.
    EXPECT_EQ(unquoteValue("select 'a' from t"), "select 'a' from t");
}

TEST(XferConfig, ExtensionRules)
{
    struct Case { const char* path; const char* ext; const char* result; };
    const Case cases[] = {
        {"/a/conf", ".dlc", "/a/conf.dlc"},
        {"/a/conf.txt", ".dlc", "/a/conf.dlc"},
        {"/a/conf.ULC", ".dlc", "/a/conf.dlc"},
        {"/a/conf.DLC", ".dlc", "/a/conf.DLC"},
        {"/a.b/conf", ".ulc", "/a.b/conf.ulc"},
        {"/a/conf.dlc", ".ulc", "/a/conf.ulc"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(withExtension(c.path, c.ext), c.result) << c.path;
    for (const char* sheet : {"/a/b.XLS", "/a/b.xls", "/a/b.Xlsx", "/a/b.ods"})
        EXPECT_TRUE(isSpreadsheet(sheet)) << sheet;
    for (const char* text : {"/a/b.txt", "/a/b", "/a.xls/b", "/a/b.xls.txt"})
        EXPECT_FALSE(isSpreadsheet(text)) << text;
    EXPECT_EQ(directionOfPath("/x/a.Dlc"), Direction::Download);
    EXPECT_EQ(directionOfPath("/x/a.ULC"), Direction::Upload);
    EXPECT_EQ(directionOfPath("/x.dlc/a"), std::nullopt);
    EXPECT_EQ(directionOfPath("/x/a.txt"), std::nullopt);
}

TEST(XferConfig, QuoiStates)
{
    struct Case { const char* text; QuoiState state; long value; };
    const Case cases[] = {
        {"[transfert]\nquoi=10\n", QuoiState::Ok, 10},
        {"[TRANSFERT]\n  Quoi = 30 \n", QuoiState::Ok, 30},
        {"[transfert]\nquoi=40\n", QuoiState::Ok, 40},
        {"[transfert]\nquoi=-3\n", QuoiState::Ok, -3},
        {"[transfert]\nquoi=abc\n", QuoiState::NotNumber, 0},
        {"[transfert]\nquoi=1 0\n", QuoiState::NotNumber, 0},
        {"[transfert]\nquoi=\n", QuoiState::Missing, 0},
        {"[hote]\nquoi=10\n", QuoiState::Missing, 0},
    };
    for (const Case& c : cases) {
        Quoi q = readQuoi(zep::IniDocument(c.text));
        EXPECT_EQ(q.state, c.state) << c.text;
        if (c.state == QuoiState::Ok) {
            EXPECT_EQ(q.value, c.value) << c.text;
        }
    }
}

TEST(XferConfig, ArgumentsAndCommandLine)
{
    EXPECT_EQ(resolveConfigArgument("  job.dlc ", "/opt/zep"), "/opt/zep/job.dlc");
    EXPECT_EQ(resolveConfigArgument("\"/a b/my \"\"x\"\".dlc\" rest", "/opt/zep"), "/a b/my \"x\".dlc");
    EXPECT_EQ(resolveConfigArgument("\"job.ulc\"", "/opt/zep"), "/opt/zep/job.ulc");
    EXPECT_EQ(resolveConfigArgument("sub/job.dlc", "/opt/zep"), "sub/job.dlc");

    struct Case { std::vector<std::string> args; Mode mode; const char* config; };
    const Case cases[] = {
        {{}, Mode::Choice, ""},
        {{"/B"}, Mode::End, ""},
        {{"/b"}, Mode::End, ""},
        {{"a.dlc"}, Mode::OpenConfig, "a.dlc"},
        {{"/b", "a.dlc"}, Mode::Batch, "a.dlc"},
        {{"/X", "a.dlc"}, Mode::End, ""},
        {{"/B", "a.dlc", "b"}, Mode::End, ""},
        {{"--version"}, Mode::Version, ""},
    };
    for (const Case& c : cases) {
        CommandLine cl = parseCommandLine(c.args);
        EXPECT_EQ(cl.mode, c.mode) << c.args.size();
        EXPECT_EQ(cl.config, c.config);
    }
}

TEST_F(XferFiles, SavingKeepsTheOtherKeysAndRefusesWhatCannotBeReadBack)
{
    std::string file = write("job.ulc", "; note\r\n[hote]\r\nadresse=old\r\nautre=garde\r\n[transfert]\r\nquoi=10\r\n"
                                        "typfic=\"TABH\"\r\nmbropt=\"ADD\"\r\n");
    ASSERT_EQ(saveConfig(file, {{"hote", "adresse", "as400"}, {"transfert", "quoi", "20"},
                                {"transfert", "reqsql", quoteValue("/home/x")}}),
              SaveResult::Ok);
    zep::IniDocument doc(read(file));
    EXPECT_EQ(doc.value("hote", "adresse"), "as400");
    EXPECT_EQ(doc.value("hote", "autre"), "garde");
    EXPECT_EQ(doc.value("transfert", "quoi"), "20");
    EXPECT_EQ(doc.value("transfert", "typfic"), "TABH");
    EXPECT_EQ(unquoteValue(doc.value("transfert", "reqsql")), "/home/x");
    EXPECT_NE(read(file).find("; note\r\n"), std::string::npos);

    std::string before = read(file);
    std::string key;
    EXPECT_EQ(saveConfig(file, {{"transfert", "reqsql", quoteValue(std::string(1024, 'x'))}}, &key),
              SaveResult::TooLong);
    EXPECT_EQ(key, "reqsql");
    EXPECT_EQ(read(file), before) << "nothing written";
    EXPECT_EQ(saveConfig(file, {{"transfert", "reqsql", quoteValue(std::string(1023, 'x'))}}), SaveResult::Ok);
    EXPECT_EQ(saveConfig(path("no/such/folder/a.dlc"), {{"hote", "port", "1"}}), SaveResult::Failed);
}

TEST_F(XferFiles, PasswordsSealedAndEarlierForm)
{
    std::string mop = protectPassword("Secret\xE9\"1");
    ASSERT_FALSE(mop.empty());
    EXPECT_EQ(readPassword(mop), "Secret\xE9\"1");

    struct Old { const char* password; uint8_t p0, p1, period, mode; };
    const Old olds[] = {{"PASS1", 17, 3, 5, 1}, {"motdepasse", 250, 255, 20, 2}, {"x", 1, 1, 1, 3}};
    for (const Old& o : olds)
        EXPECT_EQ(readPassword(scrambledHexPassword(o.password, o.p0, o.p1, o.period, o.mode)), o.password)
            << o.password;
    // The earlier form ends at the first zero byte.
    EXPECT_EQ(readPassword(scrambledHexPassword(std::string("ab\0cd", 5), 9, 9, 9, 1)), "ab");
    for (const char* bad : {"", "0A0B", "XYZ", "123"})
        EXPECT_EQ(readPassword(bad), "") << bad;
}
