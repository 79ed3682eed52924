// The real X keyboard under Xvfb: left and right Ctrl told apart by their native
// keys, typed through xdotool.

#include "fixture.h"

#include "common/shell.h"

using namespace zeptest;

namespace {

class UiX11Test : public SessionFixture {
protected:
    void SetUp() override
    {
        if (qEnvironmentVariableIsEmpty("ZEP_TEST_DISPLAY"))
            GTEST_SKIP() << "ZEP_TEST_DISPLAY not set";
        SessionFixture::SetUp();
    }
    // xdotool on the session window.
    bool xdo(std::vector<std::string> args)
    {
        args.insert(args.begin(), "xdotool");
        return zep::runAndWait(args) == 0;
    }
};

TEST_F(UiX11Test, RightCtrlIsFieldExitAndLeftCtrlIsReset)
{
    startSession();
    showEntryForm();
    QTest::keyClick(form->view(), Qt::Key_Tab);
    QTest::keyClick(form->view(), Qt::Key_Tab);
    ASSERT_EQ(cursor(), (zep::core::Cell{7, 2}));
    std::string wid = std::to_string(form->winId());
    ASSERT_TRUE(xdo({"mousemove", "--window", wid, "100", "100"}));
    ASSERT_TRUE(xdo({"windowfocus", "--sync", wid}));
    ASSERT_TRUE(waitFor([&] { return form->isActiveWindow(); }, 10000));

    ASSERT_TRUE(xdo({"type", "--delay", "30", "12"}));
    ASSERT_TRUE(waitFor([&] { return hostCell(7, 3) == 0xF2; }, 10000));
    ASSERT_TRUE(xdo({"key", "105"})); // Control_R alone
    ASSERT_TRUE(waitFor([&] { return cursor() == zep::core::Cell{5, 10}; }, 10000));
    const uint8_t zeroFilled[] = {0xF0, 0xF0, 0xF0, 0xF1, 0xF2};
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(hostCell(7, 2 + i), zeroFilled[i]) << "column " << 2 + i;

    // Left Ctrl alone: Reset clears the error line.
    hostSends(0, cat({{0x04, 0x21, 0x28}, ebcdic("0012 Valeur incorrecte")}));
    hostSends(0xFF);
    ASSERT_TRUE(waitFor([&] { return unlocked() && hostCell(24, 2) == 0xF0; }));
    ASSERT_TRUE(xdo({"key", "37"})); // Control_L alone
    ASSERT_TRUE(waitFor([&] { return hostCell(24, 2) == 0x00; }, 10000));

    // Esc is Attn (Enter would wait for a read: the host's 0xFF gave none back).
    auto c = cursor();
    ASSERT_TRUE(xdo({"key", "Escape"}));
    EXPECT_EQ(clientRecord(), (Bytes{uint8_t(c.row), uint8_t(c.col), 0xFF}));
}

} // namespace

int main(int argc, char** argv)
{
    QByteArray display = qgetenv("ZEP_TEST_DISPLAY");
    if (!display.isEmpty()) {
        qputenv("DISPLAY", display);
        qputenv("QT_QPA_PLATFORM", "xcb");
    }
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
