#include "zep/session/handover.h"

#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>

namespace zep::session {

namespace {
constexpr std::chrono::milliseconds kPollStep{5};
} // namespace

QueueHandover::QueueHandover() : wake_(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {}

QueueHandover::~QueueHandover()
{
    if (wake_ >= 0)
        ::close(wake_);
}

void QueueHandover::signal()
{
    uint64_t one = 1;
    if (wake_ >= 0)
        (void)!::write(wake_, &one, sizeof one);
}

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
    signal();
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [&] { return done; });
}

void QueueHandover::post(std::function<void()> work)
{
    {
        std::lock_guard lock(mutex_);
        queue_.push_back(std::move(work));
        changed_.notify_all();
    }
    signal();
}

void QueueHandover::serve()
{
    uint64_t pending = 0;
    if (wake_ >= 0)
        (void)!::read(wake_, &pending, sizeof pending);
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

} // namespace zep::session
