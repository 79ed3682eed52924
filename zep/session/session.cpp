#include "zep/session/session.h"

#include "zep/session/handlers.h"

#include "hostlink/protocol.h"


#include <climits>
#include <vector>

namespace zep::session {

namespace {
// The receive thread lets its owner finish starting before the first message.
constexpr std::chrono::milliseconds kStartDelay{100};
// How long the owner waits for a thread between two servings of the hand-over.
constexpr std::chrono::milliseconds kServeStep{20};
constexpr int kMsPerMinute = 60000;
} // namespace

int sendInboundRecord(const hostlink::LinkState& link, std::span<const uint8_t> record)
{
    uint8_t type = hostlink::kTypeRecord;
    if (int rc = link.send(&type, 1))
        return rc;
    // envtrame scrambles in place: send a copy.
    std::vector<uint8_t> body(record.begin(), record.end());
    return link.send(body.data(), int(body.size()));
}

// ---- SessionThread ----

SessionThread::~SessionThread()
{
    if (thread_.joinable())
        thread_.join();
}

void SessionThread::start(std::function<void()> body)
{
    thread_ = std::thread([this, body = std::move(body)] {
        body();
        std::lock_guard lock(mutex_);
        done_ = true;
        ended_.notify_all();
    });
}

void SessionThread::wait(Handover& handover)
{
    if (!thread_.joinable())
        return;
    for (;;) {
        handover.serve();
        std::unique_lock lock(mutex_);
        if (ended_.wait_for(lock, kServeStep, [this] { return done_; }))
            break;
    }
    thread_.join();
}

// ---- Session ----

void Session::Relay::keyboardLocked(bool locked)
{
    // No keep-alive while the client waits for the host.
    if (locked)
        keepAlive_.stop();
    to_.keyboardLocked(locked);
}

Session::Session(hostlink::TerminalSession login, const SessionOptions& options, core::TerminalDisplay& display,
                 SessionEvents& events, Handover& handover)
    : login_(std::move(login)), options_(options), display_(display), events_(events), handover_(handover),
      relay_(display, keepAlive_), term_(relay_, *this), tempFolder_(options.sessionFolders, "session-")
{
    static_cast<hostlink::LinkCode&>(commandLink_) = login_.link;
    commandLink_.conn = std::move(login_.command);
    term_.setHostTable(login_.link.tabhote);
    term_.session.log = options_.log;
    if (options_.keepAliveMinutes > 0)
        keepAlive_.setInterval(std::chrono::milliseconds(options_.keepAliveMinutes * kMsPerMinute));

    handlers_[hostlink::kTypeScreen] = std::make_unique<ScreenMessage>();
    handlers_[hostlink::kTypeObjects] = std::make_unique<GuiMessage>();
    handlers_[hostlink::kTypeScreenPicture] = std::make_unique<GuiMessage>();
    handlers_[hostlink::kTypeSessionPicture] = std::make_unique<GuiMessage>();
    handlers_[hostlink::kTypeIndicator] = std::make_unique<IndicatorMessage>();
    handlers_[hostlink::kTypeHostText] = std::make_unique<HostTextMessage>();
    handlers_[hostlink::kTypeUnlock] = std::make_unique<UnlockMessage>();
}

Session::~Session() { close(); }

void Session::setHandler(uint8_t type, std::unique_ptr<MessageHandler> handler) { handlers_[type] = std::move(handler); }

void Session::setChannel(std::unique_ptr<Channel> channel) { channel_ = std::move(channel); }

void Session::start()
{
    if (options_.log && !options_.traceFolder.empty()) {
        // Failures leave the session without a trace.
        const auto& l = login_;
        traceFile_.open(options_.traceFolder + "/" + core::traceFileName(l.hostText, l.portText, l.deviceName));
    }
    receiver_.start([this] { receiveLoop(); });
    if (channel_ && !login_.idsession.empty() && commandLink_.conn.isOpen())
        channelThread_.start([this] { channel_->serve(*this, commandLink_); });
    else
        commandLink_.conn.close(); // nothing serves it

}

void Session::shutdown()
{
    login_.link.conn.shutdown();
    if (!login_.idsession.empty())
        commandLink_.conn.shutdown();
}

void Session::close()
{
    if (closed_)
        return;
    closed_ = true;
    closing_ = true;
    traceFile_.close();
    keepAlive_.stop();
    // The threads are blocked in a receive on a socket shut down here, or wait
    // for the owner: keep serving them until they end.
    login_.link.conn.shutdown();
    commandLink_.conn.shutdown();
    receiver_.wait(handover_);
    channelThread_.wait(handover_);
    login_.link.conn.close();
    commandLink_.conn.close();
    tempFolder_.remove();
}

void Session::restartKeepAlive()
{
    if (options_.keepAliveMinutes > 0)
        keepAlive_.start();
}

void Session::sendKeepAlive()
{
    std::string now = core::traceTime();
    trace(core::traceKeepAlive(now));
    uint8_t byte = hostlink::kKeepAlive;
    // Not checked: a dead connection shows up in the receive thread.
    link().send(&byte, 1);
    display_.statusText(core::StatusPanel::KeepAlive, "Dernier Keep Alive \xE0 " + now);
}

void Session::trace(std::string_view text) { traceFile_.append(text); }

void Session::reportChanges()
{
    if (!relay_.changed.any())
        return;
    ChangedRows changed = relay_.changed;
    relay_.changed = {};
    events_.rowsChanged(changed);
}

bool Session::startTrace(const std::string& path)
{
    traceFile_.close();
    bool open = traceFile_.open(path);
    term_.session.log = open;
    return open;
}

void Session::stopTrace()
{
    traceFile_.close();
    term_.session.log = false;
}

void Session::sendRecord(std::span<const uint8_t> record) { sendInboundRecord(link(), record); }

bool Session::waitForMessage()
{
    for (;;) {
        if (closing_)
            return false;
        keepAlive_.clearChanged();
        auto left = keepAlive_.untilDue();
        int timeout = left ? int(std::min<long long>(left->count(), INT_MAX)) : -1;
        switch (login_.link.conn.wait(keepAlive_.changedFd(), timeout)) {
        case hostlink::Wait::Input:
        case hostlink::Wait::Failed:
            return true; // the receive tells what it is
        case hostlink::Wait::Other:
            continue; // a new deadline
        case hostlink::Wait::Timeout:
            break;
        }
        handover_.runAndWait([this] {
            if (!closed_ && keepAlive_.takeDue())
                sendKeepAlive();
        });
    }
}

void Session::receiveLoop()
{
    std::this_thread::sleep_for(kStartDelay);
    running_ = true;
    const hostlink::LinkState& l = login_.link;
    while (waitForMessage()) {
        uint8_t type = 0;
        if (l.receive(&type, 1) <= 0)
            break;
        MessageHandler* handler = handlers_[type].get();
        int length = 0;
        if (handler && handler->frameCapacity() > 0) {
            buffer_.fill(0);
            length = l.receive(buffer_.data(), std::min(handler->frameCapacity(), hostlink::kMessageCapacity));
            if (length <= 0)
                break;
        }
        bool kept = true;
        handover_.runAndWait([&] {
            if (closed_)
                return;
            std::span<uint8_t> frame(buffer_.data(), std::size_t(length));
            if (type != hostlink::kTypeUnlock && traceFile_.isOpen())
                trace(core::traceFromHost(type, frame, term_.tabhote));
            if (handler)
                kept = handler->handle(*this, frame);
            if (kept) {
                reportChanges();
                events_.messageHandled(type);
            }
        });
        if (!kept)
            break;
    }
    running_ = false;
    if (!closing_)
        handover_.post([this] {
            if (!closed_)
                events_.connectionLost();
        });
}

} // namespace zep::session
