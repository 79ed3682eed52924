#pragma once
// One terminal session without its window: the host link after the login, the
// receive loop on its own thread and the dispatch of host messages by type,
// keep-alive, the trace file, inbound records, a second connection, and closing.
// Its user gives a display for the terminal, hears of the session's end, and
// hands work over to the thread that owns the session.

#include "zep/core/terminal/terminal.h"
#include "zep/core/terminal/trace.h"
#include "zep/session/channel.h"
#include "zep/session/events.h"
#include "zep/session/handler.h"
#include "zep/session/handover.h"
#include "zep/session/keepalive.h"

#include "common/paths.h"
#include "common/safefile.h"
#include "hostlink/login.h"

#include <array>
#include <atomic>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

namespace zep::session {

struct SessionOptions {
    std::string traceFolder;       // holds the trace file (with log)
    zep::PrivatePlace sessionFolders = zep::sessionFolderPlace(); // where the session's private folder goes
    int keepAliveMinutes = 0;      // 0: no keep-alive
    bool log = false;              // the trace file
};

// Sends an inbound record: the type frame 0x00, then the record frame. Returns 0, or
// the error code of the frame that failed.
int sendInboundRecord(const hostlink::LinkState& link, std::span<const uint8_t> record);

// A thread of the session that its owner can wait for while serving hand-overs.
class SessionThread {
public:
    ~SessionThread();
    void start(std::function<void()> body);
    // On the owner thread: returns once the body has returned (at once when never
    // started), serving handover meanwhile.
    void wait(Handover& handover);

private:
    std::thread thread_;
    std::mutex mutex_;
    std::condition_variable ended_;
    bool done_ = false;
};

class Session : private core::TerminalTransport {
public:
    // login: the link after the login; the session owns both connections from now on.
    Session(hostlink::TerminalSession login, const SessionOptions& options, core::TerminalDisplay& display,
            SessionEvents& events, Handover& handover);
    ~Session() override;
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    // ---- Before start ----

    // The handler of a message type in place of the built-in one (types 0, 1, 2, 3,
    // 4, 5 and 0xFF have one; other types are ignored); nullptr ignores the type.
    void setHandler(uint8_t type, std::unique_ptr<MessageHandler> handler);
    // What serves the second connection, when the login opened one; without it
    // the connection is closed at start.
    void setChannel(std::unique_ptr<Channel> channel);

    // ---- Life ----

    // Opens the trace file when asked, then starts the receive thread and the
    // second connection's thread.
    void start();
    // True while the receive thread reads the host's messages; false once the
    // connection is lost.
    bool running() const { return running_; }
    // Shuts both connections down, as a confirmed close does; the threads end.
    void shutdown();
    // Ends the session: trace closed, keep-alive stopped, threads ended, sockets
    // closed, temporary folder removed. Nothing is reported; a second call does nothing.
    void close();

    // ---- What handlers and the owner use (owner thread) ----

    core::Terminal& terminal() { return term_; }
    const core::Terminal& terminal() const { return term_; }
    const hostlink::TerminalSession& login() const { return login_; }
    const hostlink::LinkState& link() const { return login_.link; }
    // The message buffer: the frame of the message being handled, and the place
    // for a handler's further frames.
    hostlink::MessageBuffer& buffer() { return buffer_; }
    core::TerminalDisplay& display() { return display_; }
    Handover& handover() { return handover_; }
    KeepAlive& keepAlive() { return keepAlive_; }
    // Arms the keep-alive when the dialog asked for one.
    void restartKeepAlive();
    // Writes the trace line and the keep-alive frame, and shows the time.
    void sendKeepAlive();
    // Appends to the trace file when one is open.
    void trace(std::string_view text) override;
    // Tells the events the rows changed since the last report, if any.
    void reportChanges();
    // A trace file at path from now on, in place of any other (created new and
    // private); false when it cannot be made. stopTrace closes it.
    bool startTrace(const std::string& path);
    void stopTrace();
    // Characters 11 to 20 of the last host status text (type 5), else empty.
    const std::string& idecran() const { return idecran_; }
    void setIdecran(std::string id) { idecran_ = std::move(id); }
    // The session's private folder (pushed files): made on first use, removed at close.
    zep::TemporaryFolder& tempFolder() { return tempFolder_; }

private:
    // The terminal's display, with the keep-alive stopped whenever the keyboard
    // locks, and the rows drawn noted.
    class Relay : public core::TerminalDisplay {
    public:
        Relay(core::TerminalDisplay& to, KeepAlive& keepAlive) : to_(to), keepAlive_(keepAlive) {}
        void repaintCell(int row, int col, uint8_t attribute) override
        {
            changed.add(row);
            to_.repaintCell(row, col, attribute);
        }
        void redrawAll(bool fitFont) override
        {
            changed.all = true;
            to_.redrawAll(fitFont);
        }
        void placeCaret(int row, int col) override { to_.placeCaret(row, col); }
        void showMessageWaiting(bool on) override { to_.showMessageWaiting(on); }
        void statusText(core::StatusPanel panel, std::string_view text) override { to_.statusText(panel, text); }
        void debugText(std::string_view text) override { to_.debugText(text); }
        void keyboardLocked(bool locked) override;
        void firstScreen() override { to_.firstScreen(); }
        void focusWindow() override { to_.focusWindow(); }

        ChangedRows changed;

    private:
        core::TerminalDisplay& to_;
        KeepAlive& keepAlive_;
    };

    void sendRecord(std::span<const uint8_t> record) override;
    void receiveLoop();
    // Waits until the socket has something (or fails), sending keep-alives when due.
    // False once the session closes.
    bool waitForMessage();

    hostlink::TerminalSession login_;
    hostlink::LinkState commandLink_;
    SessionOptions options_;
    core::TerminalDisplay& display_;
    SessionEvents& events_;
    Handover& handover_;
    KeepAlive keepAlive_;
    Relay relay_;
    core::Terminal term_;
    hostlink::MessageBuffer buffer_{};
    core::TraceFile traceFile_;
    std::array<std::unique_ptr<MessageHandler>, 256> handlers_;
    std::unique_ptr<Channel> channel_;
    std::string idecran_;
    zep::TemporaryFolder tempFolder_;
    std::atomic<bool> running_{false};
    std::atomic<bool> closing_{false}; // read by the threads
    bool closed_ = false;              // owner thread only
    SessionThread receiver_;
    SessionThread channelThread_;
};

} // namespace zep::session
