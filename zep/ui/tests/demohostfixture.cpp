#include "demohostfixture.h"

#include <QLineEdit>

namespace zeptest {

namespace fs = std::filesystem;

void DemoHostFixture::SetUp()
{
    ensureApp();
    dir = fs::temp_directory_path() / ("zepui_e2e_" + std::to_string(::getpid()) + "_"
                                       + ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir);
    fs::create_directories(dir / "data");
    // The user's own settings (key map, sealing key) stay inside the test.
    setenv("XDG_CONFIG_HOME", (dir / "config").c_str(), 1);
    // So do the host's files and the session folders.
    setenv("XDG_CACHE_HOME", (dir / "cache").c_str(), 1);
    unsetenv("XDG_RUNTIME_DIR");
    ASSERT_TRUE(demohost::addUser((dir / "data").string(), kUser, kPassword));
    options.dataFolder = (dir / "data").string();
    options.demoFiles = std::string(ZEP_BIN_DIR) + "/demofiles";
    server = std::make_unique<demohost::Server>(options);
    std::string error;
    ASSERT_TRUE(server->start(&error)) << error;

    state.programFolder = dir.string();
    state.programPath = (dir / "zep").string();
    state.profile.image = std::string(ZEP_BIN_DIR) + "/interne/QOR_00.jpg";
    zep::ui::setMessageHook([this](const QString& caption, const QString& text) {
        messages.push_back(caption + "|" + text);
        return QMessageBox::Yes;
    });
    dialog = new zep::ui::Tfzep1(state);
    dialog->show();
}

void DemoHostFixture::TearDown()
{
    if (form) {
        form->close();
        waitFor([&] { return form.isNull(); });
    }
    delete dialog;
    if (server)
        server->stop();
    zep::ui::setMessageHook({});
    fs::remove_all(dir);
}

std::string DemoHostFixture::row(int r)
{
    const auto& s = form->terminal().screen;
    return std::string(reinterpret_cast<const char*>(&s.displayBuffer[std::size_t((r - 1) * s.cols())]),
                       std::size_t(s.cols()));
}

Bytes DemoHostFixture::lastRecord()
{
    auto all = server->inboundRecords();
    return all.empty() ? Bytes{} : all.back();
}

void DemoHostFixture::connectClick()
{
    dialog->ehote->setText("127.0.0.1");
    dialog->eport->setText(QString::number(server->port()));
    dialog->eecran->setText("DSP01");
    dialog->euser->setText(kUser);
    dialog->emop->setText(kPassword);
    dialog->bconClick();
}

void DemoHostFixture::logOn()
{
    connectClick();
    ASSERT_TRUE(messages.empty()) << messages.front().toStdString();
    form = dialog->sessionWindow();
    ASSERT_TRUE(form);
    ASSERT_TRUE(nextScreen());
}

void DemoHostFixture::toMenu()
{
    logOn();
    ASSERT_NE(row(1).find("Menu principal"), std::string::npos) << row(1);
}

void DemoHostFixture::signOff()
{
    QTest::keyClicks(form->view(), "90");
    QTest::keyClick(form->view(), Qt::Key_Return);
    ASSERT_TRUE(nextScreen());
    EXPECT_NE(row(7).find("Utilisateur"), std::string::npos) << row(7);
    ASSERT_EQ(form->terminal().screen.state.cursorRow, 7);
    ASSERT_EQ(form->terminal().screen.state.cursorCol, 53);
}

} // namespace zeptest
