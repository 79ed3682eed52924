// The chart object of the demo host's object page opens the real chart window
// through the real docrun, under the X server of the tests.

#include "demohostfixture.h"

#include "zep/ui/Ufgif.h"

#include <cstdio>
#include <memory>

using namespace zeptest;
namespace fs = std::filesystem;

namespace {

std::string xdotool(const std::string& args)
{
    std::string command = "timeout 60 xdotool " + args + " 2>/dev/null";
    std::unique_ptr<FILE, int (*)(FILE*)> pipe(::popen(command.c_str(), "r"), ::pclose);
    std::string out;
    char buf[256];
    while (pipe && std::fgets(buf, sizeof buf, pipe.get()))
        out += buf;
    while (!out.empty() && (out.back() == '\n' || out.back() == ' '))
        out.pop_back();
    return out;
}

class UiObjectsX11Test : public DemoHostFixture {
protected:
    void SetUp() override
    {
        if (qEnvironmentVariableIsEmpty("ZEP_TEST_DISPLAY"))
            GTEST_SKIP() << "ZEP_TEST_DISPLAY not set";
        DemoHostFixture::SetUp();
        // The program folder: the object pictures and the real docrun, which finds
        // its libraries beside its own file.
        fs::create_directories(dir / "interne");
        for (const char* p : {"web.gif", "email.gif", "shell.gif", "word.gif", "chart.gif", "excel.gif"})
            fs::copy_file(fs::path(ZEP_BIN_DIR) / "interne" / p, dir / "interne" / p);
        fs::create_symlink(fs::path(ZEP_BIN_DIR) / "interne/docrun", dir / "interne/docrun");
        state.profile.bureautique = false;
        // The chart window keeps its placement in the user's settings: a private place.
        oldConfig = qgetenv("XDG_CONFIG_HOME");
        qputenv("XDG_CONFIG_HOME", QByteArray(dir.c_str()));
    }
    void TearDown() override
    {
        if (IsSkipped())
            return;
        qputenv("XDG_CONFIG_HOME", oldConfig);
        DemoHostFixture::TearDown();
    }
    QByteArray oldConfig;
};

TEST_F(UiObjectsX11Test, TheChartObjectOpensTheChartWindow)
{
    toMenu();
    QTest::keyClick(form->view(), Qt::Key_5);
    QTest::keyClick(form->view(), Qt::Key_Return);
    const auto& objects = form->graphics().objects();
    ASSERT_TRUE(waitFor([&] {
        int slot = objects.findKind(zep::core::kKindChart);
        return slot >= 0 && form->objectWindows().window(slot) && form->objectWindows().window(slot)->isVisible();
    }, 15000));
    zep::ui::Tfgif* chart = form->objectWindows().window(objects.findKind(zep::core::kKindChart));
    QTest::mouseDClick(chart, Qt::LeftButton);

    std::string id = xdotool("search --sync --onlyvisible --name '^Test Graph$'");
    ASSERT_FALSE(id.empty()) << "no chart window";
    // A double-click on the chart closes it; a window mapped but not yet ready may
    // miss the first clicks.
    bool closed = false;
    for (int attempt = 0; attempt < 10 && !closed; ++attempt) {
        xdotool("mousemove --sync --window " + id + " 300 300 click --repeat 2 --delay 80 1");
        closed = waitFor([] { return xdotool("search --onlyvisible --name '^Test Graph$'").empty(); }, 6000);
    }
    EXPECT_TRUE(closed);
}

} // namespace
