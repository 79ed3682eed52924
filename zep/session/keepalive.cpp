#include "zep/session/keepalive.h"

#include <sys/eventfd.h>
#include <unistd.h>

#include <cstdint>

namespace zep::session {

namespace {
// The form's timer before the dialog's minutes are taken.
constexpr std::chrono::milliseconds kDefaultInterval{180000};
} // namespace

KeepAlive::KeepAlive() : interval_(kDefaultInterval), changed_(::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC)) {}

KeepAlive::~KeepAlive()
{
    if (changed_ >= 0)
        ::close(changed_);
}

void KeepAlive::setInterval(std::chrono::milliseconds interval)
{
    {
        std::lock_guard lock(mutex_);
        interval_ = interval;
        if (due_)
            due_ = Clock::now() + interval_;
    }
    signalChange();
}

std::chrono::milliseconds KeepAlive::interval() const
{
    std::lock_guard lock(mutex_);
    return interval_;
}

void KeepAlive::start()
{
    {
        std::lock_guard lock(mutex_);
        due_ = Clock::now() + interval_;
    }
    signalChange();
}

void KeepAlive::stop()
{
    {
        std::lock_guard lock(mutex_);
        due_.reset();
    }
    signalChange();
}

bool KeepAlive::active() const
{
    std::lock_guard lock(mutex_);
    return due_.has_value();
}

std::optional<std::chrono::milliseconds> KeepAlive::untilDue() const
{
    std::lock_guard lock(mutex_);
    if (!due_)
        return std::nullopt;
    auto left = std::chrono::ceil<std::chrono::milliseconds>(*due_ - Clock::now());
    return std::max(left, std::chrono::milliseconds(0));
}

bool KeepAlive::takeDue()
{
    std::lock_guard lock(mutex_);
    auto now = Clock::now();
    if (!due_ || *due_ > now)
        return false;
    due_ = now + interval_;
    return true;
}

void KeepAlive::signalChange()
{
    uint64_t one = 1;
    if (changed_ >= 0)
        (void)!::write(changed_, &one, sizeof one);
}

void KeepAlive::clearChanged()
{
    uint64_t count = 0;
    if (changed_ >= 0)
        (void)!::read(changed_, &count, sizeof count);
}

} // namespace zep::session
