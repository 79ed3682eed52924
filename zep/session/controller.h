#pragma once
// One terminal session put together for a face that shows it (the zep window,
// zepscript, a server holding many): the session after the login, its message
// handlers, the graphical layer, the command channel with its notes, the
// keyboard and mouse rules, and the post-it requests. No Qt here and nothing
// process-wide: several controllers live in one process. Every call on the
// owner thread, the one the hand-over serves.

#include "zep/core/channel/commandchannel.h"
#include "zep/core/channel/postit.h"
#include "zep/core/graphics/fetch.h"
#include "zep/core/graphics/graphics.h"
#include "zep/core/keys/input.h"
#include "zep/session/events.h"
#include "zep/session/handover.h"
#include "zep/session/session.h"

#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace zep::session {

// What shows a session: the terminal's cells, caret and status, the host's
// objects and pictures, the selection, the end of the connection and the rows
// each host message or input changed.
class SessionDisplay : public core::TerminalDisplay, public core::GraphicsDisplay, public SessionEvents {
public:
    // The selection was shown, moved or hidden.
    virtual void selectionChanged() {}
};

// What needs the user while a key acts.
class SessionDialogs {
public:
    virtual ~SessionDialogs() = default;
    // The System Request option the user types (windows-1252); nothing when cancelled.
    virtual std::optional<std::string> systemRequestOption() { return std::nullopt; }
    // The Print key.
    virtual void printScreen() {}
    // A chord the key map leaves free, offered to the face's menu; true when taken.
    virtual bool menuShortcut(const core::Chord& chord) { return false; }
};

// What a profile sets for a session.
struct SessionSettings {
    std::string programFolder;  // its interne/ holds the objects' pictures
    std::string traceFolder;    // holds the trace file (with log)
    zep::PrivatePlace sessionFolders = zep::sessionFolderPlace(); // where the session's private folder goes
    int keepAliveMinutes = 0;   // 0: no keep-alive
    bool log = false;           // the trace file
    bool debug = false;         // what the terminal skips is shown
    core::DeferredWrite deferredWrite = core::DeferredWrite::None;
    bool hotspots = true;       // "F3=..." texts take clicks
    bool hotspotDoubleClick = true;
    bool fetchFiles = true;     // files of the host's objects kept in the download cache; false: each declined
    bool askCommands = false;   // the user's leave asked for the host's commands when tls.ini does not say
};

class SessionController : private core::InputHost {
public:
    // login: the link after the login, whose connections the session owns from now on.
    SessionController(hostlink::TerminalSession login, const SessionSettings& settings, SessionDisplay& display,
                      SessionDialogs& dialogs, Handover& handover);
    ~SessionController() override;
    SessionController(const SessionController&) = delete;
    SessionController& operator=(const SessionController&) = delete;

    // ---- Before start ----

    // The host's command channel serves these notes and desktop actions (both
    // outlive the controller's close). Without them the channel is closed at start.
    void openCommandChannel(core::CommandWindows& notes, core::Desktop& desktop);

    // ---- Life ----

    void start();
    // True while the host's messages are read; false once the connection is lost.
    bool running() const { return session_->running(); }
    // Shuts both connections down, as a confirmed close does.
    void shutdown() { session_->shutdown(); }
    // Ends the session; a second call does nothing.
    void close();

    // ---- State ----

    Session& session() { return *session_; }
    core::Terminal& terminal() { return session_->terminal(); }
    const core::Terminal& terminal() const { return session_->terminal(); }
    core::GraphicsLayer& graphics() { return graphics_; }
    const core::GraphicsLayer& graphics() const { return graphics_; }
    const core::Selection& selection() const { return input_.selection(); }
    const core::KeyMap& keymap() const { return input_.keymap; }
    void setKeyMap(core::KeyMap map) { input_.keymap = std::move(map); }
    const std::string& idecran() const { return session_->idecran(); }
    // The session's private folder: where it is (made on first use).
    std::string tempFolder() { return session_->tempFolder().path(); }

    // ---- Keyboard and mouse (core::TerminalInput says what each does) ----

    bool keyPress(uint32_t code, uint8_t mods, std::string_view text);
    bool keyRelease(uint32_t code, bool autoRepeat);
    void keyAction(core::KeyAction a);
    // A key-panel button (1-28); shiftHeld: Shift down at the press.
    void sendAid(int button, bool shiftHeld);
    void attn();
    void systemRequest();
    bool mousePress(core::Cell c);
    bool mouseDoubleClick(core::Cell c);
    void mouseDrag(core::Cell c);
    void mouseRelease(core::Cell c);
    const core::Hotspot* hotspotAt(core::Cell c) const { return input_.hotspotAt(c); }
    void removeSelection();
    std::optional<std::string> copy();
    std::optional<std::string> copyAppend(std::string_view clipboard);
    void paste(std::string_view text);
    void pasteInField(std::string_view text);

    // ---- Notes ----

    // A post-it request on the session connection. 0, or the error code of the frame that failed.
    int sendPostitRequest(const core::PostitRequest& request);

private:
    // core::InputHost
    void selectionChanged() override { display_.selectionChanged(); }
    void caretMoved() override;
    bool menuShortcut(const core::Chord& chord) override { return dialogs_.menuShortcut(chord); }
    std::optional<std::string> systemRequestOption() override { return dialogs_.systemRequestOption(); }
    void printScreen() override { dialogs_.printScreen(); }

    SessionDisplay& display_;
    SessionDialogs& dialogs_;
    bool askCommands_;
    // The graphical layer and its fetch outlive the session whose readers use them.
    std::unique_ptr<core::FileFetch> fetch_;
    core::GraphicsLayer graphics_;
    std::unique_ptr<Session> session_;
    core::TerminalInput input_;
};

} // namespace zep::session
