#pragma once
// How the threads of a session reach the thread that owns it (the window thread in
// zep, the main thread of a program without windows): everything a session does to
// the screen model and to its user's objects runs there, one piece at a time.

#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>

namespace zep::session {

class Handover {
public:
    virtual ~Handover() = default;

    // From a session thread: runs work on the owner thread and returns once it has
    // run (a window message sent and waited for).
    virtual void runAndWait(const std::function<void()>& work) = 0;
    // From a session thread: has work run later on the owner thread (a posted message).
    virtual void post(std::function<void()> work) = 0;
    // On the owner thread, while the session waits for one of its threads to end:
    // runs the work handed over meanwhile, so that thread is never left waiting.
    virtual void serve() = 0;
};

// The hand-over of a program without an event loop: work waits in a queue until
// the owner thread serves it.
class QueueHandover : public Handover {
public:
    QueueHandover();
    ~QueueHandover() override;
    QueueHandover(const QueueHandover&) = delete;
    QueueHandover& operator=(const QueueHandover&) = delete;

    void runAndWait(const std::function<void()>& work) override;
    void post(std::function<void()> work) override;
    void serve() override;
    // Serves until done() holds or timeout has passed; returns done().
    bool serveUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout);
    // A descriptor that polls readable once work is queued, so that the owner can
    // wait for it together with its own input; serve() takes the signal back.
    int wakeFd() const { return wake_; }

private:
    void signal();
    int wake_ = -1;
    std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<std::function<void()>> queue_;
};

} // namespace zep::session
