#include "zep/session/handover.h"

#include <algorithm>

namespace zep::session {

namespace {
constexpr std::chrono::milliseconds kPollStep{5};
} // namespace

void QueueHandover::runAndWait(const std::function<void()>& work)
{
    bool done = false;
    {
        std::lock_guard lock(mutex_);
        queue_.push_back([&] {
            work();
            std::lock_guard ran(mutex_);
            done = true;
            changed_.notify_all();
        });
        changed_.notify_all();
    }
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [&] { return done; });
}

void QueueHandover::post(std::function<void()> work)
{
    std::lock_guard lock(mutex_);
    queue_.push_back(std::move(work));
    changed_.notify_all();
}

void QueueHandover::serve()
{
    for (;;) {
        std::function<void()> work;
        {
            std::lock_guard lock(mutex_);
            if (queue_.empty())
                return;
            work = std::move(queue_.front());
            queue_.pop_front();
        }
        work();
    }
}

bool QueueHandover::serveUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout)
{
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        serve();
        if (done())
            return true;
        auto now = std::chrono::steady_clock::now();
        if (now >= deadline)
            return false;
        // done() may turn true without new work (a socket that became readable): look again soon.
        std::unique_lock lock(mutex_);
        changed_.wait_until(lock, std::min(deadline, now + kPollStep), [&] { return !queue_.empty(); });
    }
}

void QueueHandover::waitForWork(std::chrono::milliseconds timeout)
{
    std::unique_lock lock(mutex_);
    changed_.wait_for(lock, timeout, [&] { return !queue_.empty(); });
}

} // namespace zep::session
