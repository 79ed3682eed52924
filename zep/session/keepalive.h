#pragma once
// The keep-alive timer of a session: armed after the host messages that leave the
// user at a screen, stopped while a message is handled or the client waits for the
// host; a keep-alive goes out each interval while it stays armed. The receive
// thread waits on it between messages; the owner thread arms and stops it.

#include <chrono>
#include <mutex>
#include <optional>

namespace zep::session {

class KeepAlive {
public:
    using Clock = std::chrono::steady_clock;

    KeepAlive();
    ~KeepAlive();
    KeepAlive(const KeepAlive&) = delete;
    KeepAlive& operator=(const KeepAlive&) = delete;

    void setInterval(std::chrono::milliseconds interval);
    std::chrono::milliseconds interval() const;
    // Due one interval from now.
    void start();
    void stop();
    bool active() const;

    // Time left until the next keep-alive; nullopt while stopped.
    std::optional<std::chrono::milliseconds> untilDue() const;
    // True when a keep-alive is due now; the next one is then due an interval later.
    bool takeDue();

    // Readable once start, stop or a new interval changed the deadline: a thread
    // waiting in poll() looks at it again. clearChanged() empties it.
    int changedFd() const { return changed_; }
    void clearChanged();

private:
    void signalChange();

    mutable std::mutex mutex_;
    std::chrono::milliseconds interval_;
    std::optional<Clock::time_point> due_;
    int changed_ = -1;
};

} // namespace zep::session
