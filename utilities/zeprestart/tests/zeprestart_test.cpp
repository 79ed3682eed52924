// zeprestart run from a program folder of its own, without a display.

#include "fixture.h"

using namespace restarttest;

namespace {

const std::vector<std::pair<std::string, std::string>> kNoDisplay = {{"DISPLAY", ""}, {"WAYLAND_DISPLAY", ""}};

TEST_F(RestartFolder, SwapsTheProgramAndStartsItWithTheProfile)
{
    const std::string profile = (root / "mes profils" / "session 1.zep").string();
    struct Case {
        const char* what;
        bool marker;
        bool replacement;
        std::vector<std::string> args;
        std::string programAfter; // the tag of the folder's zep afterwards
        std::optional<Launch> launch;
    };
    const Case cases[] = {
        {"no marker: nothing changes, nothing starts", false, true, {profile}, "ancien", std::nullopt},
        {"a profile path with blanks, given with blanks around it", true, true, {"  " + profile + " "}, "nouveau",
         Launch{"nouveau", profile}},
        {"no argument: started without a profile", true, true, {}, "nouveau", Launch{"nouveau"}},
        {"a marker without a new program: the program stays and starts", true, false, {profile}, "ancien",
         Launch{"ancien", profile}},
    };
    for (const Case& c : cases) {
        fs::remove(folder / "lance.txt");
        fs::remove(folder / "zep_");
        writeStandIn(folder / "zep", "ancien");
        if (c.replacement)
            writeStandIn(folder / "zep_", "nouveau", fs::perms(0640)); // the run bit comes with the swap
        if (c.marker)
            writeMarker();
        QProcess p;
        start(p, c.args, kNoDisplay);
        ASSERT_TRUE(p.waitForFinished(10000)) << c.what;
        EXPECT_EQ(p.exitCode(), 0) << c.what;
        EXPECT_EQ(launched(c.launch ? 5000 : 500), c.launch) << c.what;
        EXPECT_EQ(standInTag(folder / "zep"), c.programAfter) << c.what;
        EXPECT_FALSE(fs::exists(folder / "zepmaj.dat")) << c.what;
        EXPECT_EQ(fs::exists(folder / "zep_"), c.replacement && !c.marker) << c.what;
        EXPECT_TRUE((fs::status(folder / "zep").permissions() & fs::perms::owner_exec) != fs::perms::none)
            << c.what;
    }
}

TEST_F(RestartFolder, WaitsWhileTheProgramIsInUse)
{
    const std::string profile = (root / "session.zep").string();
    struct Case {
        const char* what;
        bool freed; // the program in use ends while zeprestart waits
        int exitCode;
        std::optional<Launch> launch;
        const char* display = ""; // set to a display that no server answers
    };
    const Case cases[] = {
        {"freed: swapped and started", true, 0, Launch{"nouveau", profile}},
        {"still in use at the time-out: the update is given up", false, 1, std::nullopt},
        {"a display nobody answers: told on standard error", false, 1, std::nullopt, ":93"},
    };
    for (const Case& c : cases) {
        fs::remove(folder / "lance.txt");
        QProcess inUse;
        runProgramInUse(inUse);
        const auto programSize = fs::file_size(folder / "zep");
        writeStandIn(folder / "zep_", "nouveau");
        writeMarker();
        QProcess p;
        auto env = kNoDisplay;
        env[0].second = c.display;
        env.push_back({"QT_QPA_PLATFORM", ""});
        env.push_back({"ZEP_RESTART_TIMEOUT", c.freed ? "60" : "3"});
        start(p, {profile}, env);
        std::string err;
        const std::string notice = "Impossible de supprimer\n" + (folder / "zep").string() + "\nFermer ce programme";
        ASSERT_TRUE(waitForError(p, notice, err, 8000)) << c.what << ": " << err;
        EXPECT_TRUE(fs::exists(folder / "zepmaj.dat")) << c.what << ": still pending";
        if (c.freed) {
            inUse.kill();
            inUse.waitForFinished(5000);
        }
        ASSERT_TRUE(p.waitForFinished(15000)) << c.what;
        EXPECT_EQ(p.exitCode(), c.exitCode) << c.what << ": " << err << p.readAllStandardError().toStdString();
        EXPECT_EQ(launched(c.launch ? 5000 : 500), c.launch) << c.what;
        EXPECT_FALSE(fs::exists(folder / "zepmaj.dat")) << c.what;
        EXPECT_FALSE(fs::exists(folder / "zep_")) << c.what;
        if (!c.freed) {
            EXPECT_EQ(fs::file_size(folder / "zep"), programSize) << c.what << ": the program in use stays";
        }
        inUse.kill();
        inUse.waitForFinished(5000);
    }
}

} // namespace
