// Under the X server of the tests: a user's key map giving Enter to the right Ctrl,
// and a double-clicked "F3=..." text, reach the demo host as xdotool types and clicks.

#include "demohostfixture.h"

#include "common/shell.h"

#include <fstream>

using namespace zeptest;
namespace fs = std::filesystem;

namespace {

class UiKeysX11Test : public DemoHostFixture {
protected:
    void SetUp() override
    {
        if (qEnvironmentVariableIsEmpty("ZEP_TEST_DISPLAY"))
            GTEST_SKIP() << "ZEP_TEST_DISPLAY not set";
        DemoHostFixture::SetUp();
        fs::create_directories(dir / "config" / "zep");
        std::ofstream(dir / "config" / "zep" / "clavier.ini") << "[clavier]\nenter=Return;Enter;Control_R\n";
    }
    bool xdo(std::vector<std::string> args)
    {
        args.insert(args.begin(), "xdotool");
        return zep::runAndWait(args) == 0;
    }
    // The first three bytes (cursor and AID) of inbound record i.
    Bytes head(std::size_t i)
    {
        auto all = server->inboundRecords();
        return i < all.size() && all[i].size() >= 3 ? Bytes(all[i].begin(), all[i].begin() + 3) : Bytes{};
    }
    std::size_t records() { return server->inboundRecords().size(); }
};

TEST_F(UiKeysX11Test, RemappedRightCtrlSendsEnterAndADoubleClickedF3SendsF3)
{
    toMenu();
    const std::string wid = std::to_string(form->winId());
    ASSERT_TRUE(xdo({"mousemove", "--window", wid, "100", "100"}));
    ASSERT_TRUE(xdo({"windowfocus", "--sync", wid}));
    ASSERT_TRUE(waitFor([&] { return form->isActiveWindow(); }, 10000));

    const auto& screen = form->terminal().screen;
    ASSERT_TRUE(xdo({"type", "2"}));
    ASSERT_TRUE(waitFor([&] { return screen.displayBuffer[std::size_t(screen.offset(20, 15))] == '2'; }, 10000));
    ASSERT_TRUE(xdo({"key", "105"})); // Control_R alone
    ASSERT_TRUE(waitFor([&] { return records() == 1 && unlocked(); }, 15000));
    EXPECT_EQ(head(0), (Bytes{20, 16, 0xF1}));
    ASSERT_NE(row(1).find("Cr\xE9" "er un client"), std::string::npos) << row(1);

    const zep::core::Hotspot* f3 = form->terminal().hotspotAt(23, 4);
    ASSERT_NE(f3, nullptr);
    EXPECT_EQ(f3->button, 3);
    QPoint at = form->view()->mapTo(form.data(), form->view()->cellRect(23, 4).center());
    ASSERT_TRUE(xdo({"mousemove", "--window", wid, std::to_string(at.x()), std::to_string(at.y())}));
    ASSERT_TRUE(xdo({"click", "--repeat", "2", "--delay", "80", "1"}));
    ASSERT_TRUE(waitFor([&] { return records() == 2 && unlocked(); }, 15000));
    EXPECT_EQ(head(1), (Bytes{4, 24, 0x33})) << "the cursor the form had, not the clicked cell";
    EXPECT_NE(row(1).find("Menu principal"), std::string::npos) << row(1);
}

} // namespace
