// zeprestart under the test X display: the box that asks to close the program
// in use comes back until the program can be replaced.

#include "fixture.h"

#include <cstdio>

using namespace restarttest;

namespace {

std::string output(const std::string& command)
{
    std::string out;
    if (FILE* f = ::popen(command.c_str(), "r")) {
        char buf[256];
        while (std::size_t n = std::fread(buf, 1, sizeof buf, f))
            out.append(buf, n);
        ::pclose(f);
    }
    while (!out.empty() && out.back() == '\n')
        out.pop_back();
    return out;
}

// The newest window called "Erreur" on the display, or empty.
std::string errorBox(const std::string& display)
{
    std::string ids = output("DISPLAY=" + display + " xdotool search --onlyvisible --name '^Erreur$' 2>/dev/null");
    return ids.substr(ids.find_last_of('\n') + 1);
}

TEST_F(RestartFolder, TheBoxComesBackUntilTheProgramIsClosed)
{
    const char* display = std::getenv("ZEP_TEST_DISPLAY");
    if (!display || !*display)
        GTEST_SKIP() << "ZEP_TEST_DISPLAY not set";
    const std::string profile = (root / "session.zep").string();
    QProcess inUse;
    runProgramInUse(inUse);
    writeStandIn(folder / "zep_", "nouveau");
    writeMarker();
    QProcess p;
    start(p, {profile}, {{"DISPLAY", display}, {"QT_QPA_PLATFORM", "xcb"}, {"WAYLAND_DISPLAY", ""}});

    // Each box is a window of its own: waits for one other than the last.
    auto waitForBox = [&](const std::string& previous) {
        std::string id;
        for (int i = 0; i < 150; ++i) {
            id = errorBox(display);
            if (!id.empty() && id != previous)
                return id;
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        return std::string();
    };
    // OK on a box, pressed again until the box has gone (a box just shown may not take keys yet).
    auto answer = [&](const std::string& id) {
        for (int i = 0; i < 20 && errorBox(display) == id; ++i) {
            output("DISPLAY=" + std::string(display) + " xdotool key --window " + id + " Return 2>/dev/null");
            std::this_thread::sleep_for(std::chrono::milliseconds(250));
        }
    };
    // OK while the program still runs: the box again.
    std::string first = waitForBox("");
    ASSERT_FALSE(first.empty());
    answer(first);
    std::string again = waitForBox(first);
    ASSERT_FALSE(again.empty()) << "the box comes back while the program runs";
    EXPECT_TRUE(fs::exists(folder / "zepmaj.dat"));
    EXPECT_EQ(p.state(), QProcess::Running);

    // The program ends; OK: the swap is made and the new program starts.
    inUse.kill();
    inUse.waitForFinished(5000);
    answer(again);
    ASSERT_TRUE(p.waitForFinished(10000));
    EXPECT_EQ(p.exitCode(), 0);
    EXPECT_EQ(launched(5000), (Launch{"nouveau", profile}));
    EXPECT_FALSE(fs::exists(folder / "zepmaj.dat"));
    EXPECT_EQ(standInTag(folder / "zep"), "nouveau");
}

} // namespace
