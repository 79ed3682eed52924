// Two sessions in one process against the demo host, one through TLS and one
// plain, as a server holding many would run them: each types and reads its own
// screens, either may close first, and nothing of theirs stays open.

#include "zep/session/controller.h"

#include "demohost/server.h"
#include "hostlink/testing/testcerts.h"
#include "hostlink/tls.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>

namespace zep::session {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

constexpr const char* kUser = "DEMO";
constexpr const char* kPassword = "s3cret";

int openDescriptors()
{
    int n = 0;
    for ([[maybe_unused]] const auto& e : fs::directory_iterator("/proc/self/fd"))
        ++n;
    return n;
}

// A face that shows nothing: it counts the screens, notes the rows reported and
// takes the command channel's notes.
struct Face : SessionDisplay, SessionDialogs, core::CommandWindows {
    long screens = 0;
    bool lost = false;
    ChangedRows rows;

    void messageHandled(uint8_t type) override { screens += type == hostlink::kTypeScreen; }
    void connectionLost() override { lost = true; }
    void rowsChanged(const ChangedRows& changed) override { rows = changed; }

    void createPostit(const std::string&, const std::string&, const std::string&) override {}
    void destroyPostits() override {}
    void arrangePostits() override {}
    std::optional<core::PostitContent> postitContent(const std::string&, const std::string&) override { return {}; }
    void postitHeld(int) override {}
    void colourPostit(int, uint32_t) override {}
    std::optional<std::string> chooseFile() override { return std::nullopt; }
    void repaint() override {}
};

struct NoLogin : hostlink::TerminalLoginUi {
    std::string error;
    void showAddress(const std::string&) override {}
    void setConnectEnabled(bool) override {}
    void showError(const std::string& text) override { error = text; }
    void showDisplayName(const std::string&) override {}
};

class TwoSessions : public ::testing::Test {
protected:
    void SetUp() override
    {
        dir = fs::temp_directory_path() / ("zepsessions_" + std::to_string(::getpid()));
        fs::remove_all(dir);
        fs::create_directories(dir / "config");
        ::setenv("XDG_CONFIG_HOME", (dir / "config").c_str(), 1);
        ASSERT_TRUE(demohost::addUser((dir / "data").string(), kUser, kPassword));
        demohost::Options o;
        o.dataFolder = (dir / "data").string();
        plain = std::make_unique<demohost::Server>(o);
        const auto files = tlstest::write(certificate, dir.string(), "host");
        o.tlsCertificate = files.certificate;
        o.tlsKey = files.key;
        secured = std::make_unique<demohost::Server>(o);
        std::string error;
        ASSERT_TRUE(plain->start(&error)) << error;
        ASSERT_TRUE(secured->start(&error)) << error;
    }
    void TearDown() override
    {
        plain->stop();
        secured->stop();
        fs::remove_all(dir);
    }

    std::unique_ptr<SessionController> open(demohost::Server& server, bool tls, Face& face)
    {
        hostlink::TerminalLoginRequest req;
        req.host = "127.0.0.1";
        req.port = std::to_string(server.port());
        req.user = kUser;
        req.password = kPassword;
        req.graphical = false;
        req.programFolder = (dir / "program").string();
        if (tls)
            req.tls = {std::string("O"), hostlink::fingerprintText(tlstest::fingerprintOf(certificate.certificate))};
        NoLogin ui;
        hostlink::TerminalSession login;
        EXPECT_EQ(hostlink::terminalOpen(req, ui, login), hostlink::TerminalLoginResult::LoggedOn) << ui.error;
        EXPECT_EQ(login.tls, tls);
        SessionSettings settings;
        settings.programFolder = (dir / "program").string();
        auto c = std::make_unique<SessionController>(std::move(login), settings, face, face, handover);
        c->openCommandChannel(face, desktop);
        c->start();
        return c;
    }
    // Serves both sessions until the face has a screen past seen that takes input.
    bool nextScreen(SessionController& c, Face& face, long seen)
    {
        return handover.serveUntil(
            [&] {
                const core::Terminal& t = c.terminal();
                return face.screens > seen && t.session.keyboardUnlocked && t.session.readMode != core::ReadMode::None;
            },
            20s);
    }
    static std::string row(const SessionController& c, int r)
    {
        const core::Screen& s = c.terminal().screen;
        return std::string(reinterpret_cast<const char*>(&s.displayBuffer[std::size_t((r - 1) * s.cols())]),
                           std::size_t(s.cols()));
    }
    // An option of the menu typed, then Enter.
    static void choose(SessionController& c, char option)
    {
        c.keyPress(uint32_t(option), 0, std::string(1, option));
        c.keyAction(core::KeyAction::Enter);
    }

    fs::path dir;
    tlstest::Pem certificate = tlstest::selfSigned({"127.0.0.1"});
    std::unique_ptr<demohost::Server> plain, secured;
    QueueHandover handover;
    core::Desktop desktop;
};

TEST_F(TwoSessions, TlsAndPlainSideBySideClosedInEitherOrder)
{
    for (bool tlsClosesFirst : {true, false}) {
        SCOPED_TRACE(tlsClosesFirst ? "the TLS session closes first" : "the plain session closes first");
        const int before = openDescriptors();
        Face tlsFace, plainFace;
        auto tls = open(*secured, true, tlsFace);
        auto clear = open(*plain, false, plainFace);
        ASSERT_TRUE(tls && clear);
        ASSERT_TRUE(nextScreen(*tls, tlsFace, 0));
        ASSERT_TRUE(nextScreen(*clear, plainFace, 0));
        EXPECT_NE(row(*tls, 1).find("Menu principal"), std::string::npos) << row(*tls, 1);
        EXPECT_NE(row(*clear, 1).find("Menu principal"), std::string::npos) << row(*clear, 1);

        // Each goes its own way.
        const long tlsSeen = tlsFace.screens, plainSeen = plainFace.screens;
        choose(*tls, '1');
        choose(*clear, '2');
        ASSERT_TRUE(nextScreen(*tls, tlsFace, tlsSeen));
        ASSERT_TRUE(nextScreen(*clear, plainFace, plainSeen));
        EXPECT_NE(row(*tls, 1).find("Liste des clients"), std::string::npos) << row(*tls, 1);
        EXPECT_NE(row(*clear, 1).find("Cr\xE9" "er un client"), std::string::npos) << row(*clear, 1);
        EXPECT_TRUE(tlsFace.rows.has(1) && plainFace.rows.has(1)) << "each told of its own rows";

        // One closes; the other still answers, then closes too.
        auto& first = tlsClosesFirst ? tls : clear;
        auto& second = tlsClosesFirst ? clear : tls;
        Face& secondFace = tlsClosesFirst ? plainFace : tlsFace;
        first->close();
        first.reset();
        const long seen = secondFace.screens;
        second->keyAction(core::functionAction(3));
        ASSERT_TRUE(nextScreen(*second, secondFace, seen));
        EXPECT_NE(row(*second, 1).find("Menu principal"), std::string::npos) << row(*second, 1);
        second->close();
        second.reset();
        handover.serve();
        EXPECT_FALSE(tlsFace.lost || plainFace.lost) << "a close is not a lost connection";

        // The host's ends close on their own threads.
        int after = openDescriptors();
        for (auto until = std::chrono::steady_clock::now() + 10s; after != before && std::chrono::steady_clock::now() < until;
             after = openDescriptors())
            std::this_thread::sleep_for(20ms);
        EXPECT_EQ(after, before) << "descriptors left open";
    }
}

} // namespace
} // namespace zep::session
