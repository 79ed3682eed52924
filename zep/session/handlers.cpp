#include "zep/session/handlers.h"

#include "zep/session/session.h"

#include "hostlink/codepage.h"
#include "hostlink/protocol.h"

namespace zep::session {

int ScreenMessage::frameCapacity() const { return hostlink::kMessageCapacity; }

bool ScreenMessage::handle(Session& session, std::span<uint8_t> frame)
{
    session.keepAlive().stop();
    core::Terminal& term = session.terminal();
    term.processScreenMessage(frame);
    if (term.session.readPending)
        session.restartKeepAlive();
    return true;
}

GuiMessage::GuiMessage(std::unique_ptr<MessageHandler> reader) : reader_(std::move(reader)) {}

int GuiMessage::frameCapacity() const { return reader_ ? reader_->frameCapacity() : 0; }

bool GuiMessage::handle(Session& session, std::span<uint8_t> frame)
{
    session.keepAlive().stop();
    core::Terminal& term = session.terminal();
    term.lockKeyboard();
    if (reader_ && !reader_->handle(session, frame))
        return false;
    term.unlockKeyboard();
    session.restartKeepAlive();
    return true;
}

int IndicatorMessage::frameCapacity() const { return 1; }

bool IndicatorMessage::handle(Session& session, std::span<uint8_t> frame)
{
    if (frame.empty())
        return true;
    if (frame[0] == hostlink::kIndicatorOn)
        session.display().showMessageWaiting(true);
    else if (frame[0] == hostlink::kIndicatorOff)
        session.display().showMessageWaiting(false);
    return true;
}

int HostTextMessage::frameCapacity() const { return hostlink::kMessageCapacity; }

bool HostTextMessage::handle(Session& session, std::span<uint8_t> frame)
{
    hostlink::traduit(unsigned(frame.size()), frame.data(), session.terminal().tabhote.data());
    std::string text(reinterpret_cast<const char*>(frame.data()), frame.size());
    session.display().statusText(core::StatusPanel::Host, text);
    const std::size_t at = hostlink::kHostTextScreenAt;
    session.setIdecran(text.size() > at ? text.substr(at, hostlink::kHostTextScreenSize) : std::string());
    return true;
}

bool UnlockMessage::handle(Session& session, std::span<uint8_t>)
{
    core::Terminal& term = session.terminal();
    if (term.session.keyboardUnlocked)
        return true;
    core::ReadMode pending = term.session.readMode;
    term.hostUnlock();
    if (term.session.readMode == core::ReadMode::None)
        term.session.readMode = pending;
    return true;
}

} // namespace zep::session
