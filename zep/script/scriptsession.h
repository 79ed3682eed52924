#pragma once
// A terminal session driven by script commands: the terminal login, the session
// controller on the program's own thread, and each command's answer. The
// graphical messages are read and every file they offer declined; a command
// channel the host opens is closed at once; nothing is ever run on the PC.

#include "hostlink/tlsconfig.h"
#include "zep/script/command.h"
#include "zep/script/screentext.h"
#include "zep/session/controller.h"

#include <chrono>
#include <memory>
#include <string>
#include <vector>

namespace zep::script {

// What `connect` logs on with. Texts are windows-1252, as the profile holds them.
struct LoginSettings {
    std::string host;
    std::string port;
    std::string user;
    std::string display;
    std::string password;
    bool keepAlive = false;
    std::string keepAliveMinutes = "00";
    hostlink::TlsKeys tls; // the profile's own, over tls.ini's
};

// How a command ended; the worst one of a run gives the program's exit status.
enum class Outcome : uint8_t { Ok = 0, Failed = 1, Usage = 2, Lost = 3 };

struct Reply {
    std::vector<std::string> data; // lines before the status line (UTF-8)
    Outcome outcome = Outcome::Ok;
    std::string error;             // French (UTF-8), when not Ok

    static Reply failed(std::string text, Outcome o = Outcome::Failed) { return {{}, o, std::move(text)}; }
    static Reply lines(std::vector<std::string> data) { return {std::move(data), Outcome::Ok, {}}; }
};

class ScriptSession : private session::SessionDisplay, private session::SessionDialogs {
public:
    ScriptSession(LoginSettings login, std::chrono::milliseconds defaultTimeout);
    ~ScriptSession() override;
    ScriptSession(const ScriptSession&) = delete;
    ScriptSession& operator=(const ScriptSession&) = delete;

    Reply run(const Command& c);
    // Ends the session, if any (quit, end of input).
    void close();

    // The session's threads hand their work over here; whoever waits for input
    // serves it meanwhile.
    session::QueueHandover& handover() { return handover_; }

private:
    class LoginUi;

    Reply connect();
    Reply disconnect();
    Reply waitScreen(std::chrono::milliseconds timeout);
    Reply waitText(const std::string& text, std::chrono::milliseconds timeout);
    Reply waitField(std::chrono::milliseconds timeout);
    Reply cursor(int row, int col);
    Reply type(const std::string& text);
    Reply field(const Command& c);
    Reply key(const KeyPress& k);
    Reply text(int row, int col, int length);
    Reply status();
    Reply traceOn(const std::string& path);
    Reply traceOff();

    // The reply of a command that needs the session, when it cannot run: not
    // connected, or the connection was lost.
    std::optional<Reply> needSession();
    // Serves the session until done() holds, the connection is lost or timeout passes.
    // what: the French end of the time-out's text.
    std::optional<Reply> waitFor(const std::function<bool()>& done, std::chrono::milliseconds timeout,
                                 const std::function<std::string()>& what);
    Keyboard keyboard() const;
    bool errorShown() const;
    std::string errorLineText() const;
    // Why input cannot be taken now, if it cannot. inError: the input acts while
    // an error is shown; needsRead: it goes to a pending read.
    std::optional<Reply> inputRefused(bool inError, bool needsRead) const;
    // Types text (windows-1252) at the cursor; fails on the first character the
    // field refuses.
    std::optional<Reply> typeText(const std::string& pc);
    // After a press: a record went out when the keyboard locked.
    void noteSent();
    void teardown();

    // SessionDisplay
    void connectionLost() override { lost_ = true; }
    void messageHandled(uint8_t type) override;

    LoginSettings login_;
    std::chrono::milliseconds defaultTimeout_;
    std::string tracePath_;
    session::QueueHandover handover_;
    std::unique_ptr<session::SessionController> session_;
    std::string host_; // as given to connect, for the texts
    long screens_ = 0; // screen messages handled
    long mark_ = 0;    // screens_ when the last record went out or the last wait screen ended
    bool answerDue_ = false; // a record went out since the last wait screen
    bool lost_ = false;
    bool errorReset_ = false; // Reset pressed since the error line was written
};

} // namespace zep::script
