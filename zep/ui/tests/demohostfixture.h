#pragma once
// zep against the demo host on 127.0.0.1: the real terminal login from the
// connection dialog, the session window the test then drives.

#include "fixture.h"

#include "demohost/server.h"

#include <memory>

namespace zeptest {

class DemoHostFixture : public ::testing::Test {
protected:
    static constexpr const char* kUser = "OPERATEUR";
    static constexpr const char* kPassword = "motDePasse1";

    void SetUp() override;
    void TearDown() override;

    bool unlocked() { return form && form->terminal().session.keyboardUnlocked; }
    // Waits for the host's answer to the last key: locked, then given back.
    bool nextScreen() { return waitFor([&] { return unlocked(); }, 15000); }
    std::string row(int r);
    Bytes lastRecord();
    // The connection dialog filled and Connexion clicked.
    void connectClick();
    // connectClick, and the first screen shown.
    void logOn();
    // logOn, and the main menu is there (the login has authenticated the user).
    void toMenu();
    // Option 90 on the menu, then the sign-on screen with the cursor on the user field.
    void signOff();

    std::filesystem::path dir;
    zep::ui::AppState state;
    demohost::Options options;
    std::unique_ptr<demohost::Server> server;
    zep::ui::Tfzep1* dialog = nullptr;
    QPointer<zep::ui::Tzform> form;
    std::vector<QString> messages;
};

} // namespace zeptest
