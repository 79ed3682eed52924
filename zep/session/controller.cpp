#include "zep/session/controller.h"

#include "zep/session/commandchannel.h"
#include "zep/session/graphicsmessages.h"

#include "common/paths.h"

namespace zep::session {

namespace {

std::unique_ptr<core::FileFetch> fetchFor(const SessionSettings& settings, const hostlink::TerminalSession& login)
{
    if (settings.fetchFiles)
        return std::make_unique<core::CachedFetch>(zep::downloadPlace(login.dotted));
    return std::make_unique<core::DeclineFetch>();
}

SessionOptions optionsOf(const SessionSettings& s) { return {s.traceFolder, s.sessionFolders, s.keepAliveMinutes, s.log}; }

} // namespace

SessionController::SessionController(hostlink::TerminalSession login, const SessionSettings& settings,
                                     SessionDisplay& display, SessionDialogs& dialogs, Handover& handover)
    : display_(display), dialogs_(dialogs), askCommands_(settings.askCommands), fetch_(fetchFor(settings, login)),
      graphics_(settings.programFolder, login.downloadFolder, *fetch_, display),
      session_(std::make_unique<Session>(std::move(login), optionsOf(settings), display, display, handover)),
      input_(session_->terminal(), *this)
{
    installGraphics(*session_, graphics_);
    core::Terminal& term = session_->terminal();
    term.session.debug = settings.debug;
    term.session.deferredWrite = settings.deferredWrite;
    input_.hotspots = settings.hotspots;
    input_.hotspotDoubleClick = settings.hotspotDoubleClick;
}

SessionController::~SessionController() { close(); }

void SessionController::openCommandChannel(core::CommandWindows& notes, core::Desktop& desktop)
{
    session_->setChannel(std::make_unique<CommandChannel>(notes, desktop, askCommands_));
}

void SessionController::start() { session_->start(); }

void SessionController::close()
{
    session_->close();
}

void SessionController::caretMoved()
{
    const core::Screen& s = session_->terminal().screen;
    display_.placeCaret(s.state.cursorRow, s.state.cursorCol);
}

bool SessionController::keyPress(uint32_t code, uint8_t mods, std::string_view text)
{
    bool taken = input_.keyPress(code, mods, text);
    session_->reportChanges();
    return taken;
}

bool SessionController::keyRelease(uint32_t code, bool autoRepeat)
{
    bool taken = input_.keyRelease(code, autoRepeat);
    session_->reportChanges();
    return taken;
}

void SessionController::keyAction(core::KeyAction a)
{
    input_.action(a);
    session_->reportChanges();
}

void SessionController::sendAid(int button, bool shiftHeld)
{
    session_->terminal().sendAid(button, shiftHeld);
    session_->reportChanges();
}

void SessionController::attn()
{
    session_->terminal().attn();
    session_->reportChanges();
}

void SessionController::systemRequest()
{
    input_.systemRequest();
    session_->reportChanges();
}

bool SessionController::mousePress(core::Cell c)
{
    bool taken = input_.press(c);
    session_->reportChanges();
    return taken;
}

bool SessionController::mouseDoubleClick(core::Cell c)
{
    bool taken = input_.doubleClick(c);
    session_->reportChanges();
    return taken;
}

void SessionController::mouseDrag(core::Cell c) { input_.drag(c); }

void SessionController::mouseRelease(core::Cell c)
{
    input_.release(c);
    session_->reportChanges();
}

void SessionController::removeSelection() { input_.removeSelection(); }

std::optional<std::string> SessionController::copy() { return input_.copy(); }

std::optional<std::string> SessionController::copyAppend(std::string_view clipboard)
{
    return input_.copyAppend(clipboard);
}

void SessionController::paste(std::string_view text)
{
    input_.paste(text);
    session_->reportChanges();
}

void SessionController::pasteInField(std::string_view text)
{
    input_.pasteInField(text);
    session_->reportChanges();
}

int SessionController::sendPostitRequest(const core::PostitRequest& request)
{
    return session::sendPostitRequest(session_->link(), request);
}

} // namespace zep::session
