// docrun started as the terminal starts it, with the real chart library.

#include "child.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using zeptest::Child;
using zeptest::commandOutput;

namespace {

const std::string kDocrun = std::string(ZEP_BIN_DIR) + "/interne/docrun";

// The chart document the terminal writes for two data rows.
const std::string kZepChart =
    "<?xml version = \"1.0\" encoding = \"UTF-8\" standalone = \"yes\"?><Graph><Style>Pie</Style>"
    "<Title>Test Graph</Title><MarksStyle>LabelPercent</MarksStyle>"
    "<Axis><AxisVisible>Yes</AxisVisible><LeftAxisTitle>Axe Vertical</LeftAxisTitle>"
    "<BottomAxisTitle>Axe Horizontal</BottomAxisTitle></Axis><BorderStyle>Sizeable</BorderStyle>"
    "<Top>Screen.Center</Top><Left>Screen.Center</Left>"
    "<Data><Label>Nord</Label><Value>12</Value></Data><Data><Label>Sud</Label><Value>30</Value></Data>"
    "</Graph>";

class DocrunRun : public ::testing::Test {
protected:
    void SetUp() override
    {
        dir_ = fs::temp_directory_path() / ("docrun-test-" + std::to_string(getpid()) + "-" +
                                           ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::create_directories(dir_);
        env_ = {{"XDG_CONFIG_HOME", dir_.string()}, {"LC_ALL", "C"}, {"QT_QPA_PLATFORM", "offscreen"}};
    }
    void TearDown() override { fs::remove_all(dir_); }
    // Real X server for the tests that must find and close a window.
    bool useX()
    {
        const char* d = std::getenv("ZEP_TEST_DISPLAY");
        if (!d || !*d)
            return false;
        display_ = d;
        env_["QT_QPA_PLATFORM"] = "xcb";
        env_["DISPLAY"] = display_;
        return true;
    }
    std::string xdotool(const std::string& args)
    {
        return commandOutput("DISPLAY=" + display_ + " timeout 60 xdotool " + args + " 2>/dev/null");
    }

    fs::path dir_;
    std::map<std::string, std::string> env_;
    std::string display_;
};

TEST_F(DocrunRun, UnknownLetterOrMissingXmlEndsSilently)
{
    for (std::vector<std::string> argv : {std::vector<std::string>{kDocrun, "x", "<Graph/>"},
                                          std::vector<std::string>{kDocrun, "c"}, std::vector<std::string>{kDocrun}}) {
        Child c(argv, env_);
        ASSERT_TRUE(c.started());
        EXPECT_EQ(c.wait(60s), 0) << argv.size();
    }
}

TEST_F(DocrunRun, BadNumberFailsWithoutWindow)
{
    // A modal window would keep the offscreen process alive until the time-out.
    Child c({kDocrun, "C", "<Graph><Style>Pie</Style><Label>a</Label><Value>1x</Value></Graph>"}, env_);
    EXPECT_EQ(c.wait(60s), 1);
}

TEST_F(DocrunRun, ChartCallReturnsOnlyWhenTheWindowIsClosed)
{
    if (!useX())
        GTEST_SKIP() << "ZEP_TEST_DISPLAY not set";
    Child c({kDocrun, "c", kZepChart}, env_);
    std::string id = xdotool("search --sync --onlyvisible --name '^Test Graph$'");
    ASSERT_FALSE(id.empty());
    EXPECT_TRUE(c.running());
    // A double-click on the chart closes the window. On a loaded machine the first
    // clicks may reach a window that is mapped but not yet ready: try again.
    int code = -2;
    for (int attempt = 0; attempt < 10 && code == -2; ++attempt) {
        xdotool("mousemove --sync --window " + id + " 300 300 click --repeat 2 --delay 80 1");
        code = c.wait(6s);
    }
    EXPECT_EQ(code, 0);
}

TEST_F(DocrunRun, MissingLibraryShowsTheLibraryPath)
{
    if (!useX())
        GTEST_SKIP() << "ZEP_TEST_DISPLAY not set";
    fs::path alone = dir_ / "interne";
    fs::create_directories(alone);
    fs::copy_file(kDocrun, alone / "docrun");
    fs::permissions(alone / "docrun", fs::perms::owner_all);
    Child c({(alone / "docrun").string(), "c", "<Graph/>"}, env_);
    std::string id = xdotool("search --sync --onlyvisible --name 'me DLL$'");
    ASSERT_FALSE(id.empty());
    EXPECT_TRUE(c.running());
    int code = -2;
    for (int attempt = 0; attempt < 10 && code == -2; ++attempt) {
        xdotool("mousemove --sync --window " + id + " 20 20 windowfocus --sync " + id + " key Return");
        code = c.wait(6s);
    }
    EXPECT_EQ(code, 2);
}

} // namespace
