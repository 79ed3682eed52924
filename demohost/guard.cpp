#include "demohost/guard.h"

#include <algorithm>
#include <thread>

namespace demohost {

namespace {
// Past this many keys, the ones forgotten anyway are dropped.
constexpr std::size_t kPruneAbove = 4096;

std::string addressKey(const std::string& a) { return "a:" + a; }
std::string userKey(const std::string& u) { return "u:" + u; }
} // namespace

LoginGuard::LoginGuard(GuardLimits limits)
    : limits_(limits), slots_(std::clamp(limits.verifications, 1, kMostVerifications))
{
}

LoginGuard::Clock::duration LoginGuard::delay(int failures) const
{
    if (failures <= 0)
        return Clock::duration::zero();
    Clock::duration d = limits_.firstDelay;
    for (int i = 1; i < failures && d < limits_.longestDelay; ++i)
        d *= 2;
    return std::min<Clock::duration>(d, limits_.longestDelay);
}

void LoginGuard::take(Record& r, Clock::time_point at)
{
    if (r.failures > 0)
        r.notBefore = at + delay(r.failures);
}

void LoginGuard::prune(Clock::time_point now)
{
    if (records_.size() <= kPruneAbove)
        return;
    for (auto it = records_.begin(); it != records_.end();)
        it = now - it->second.last > limits_.forget ? records_.erase(it) : std::next(it);
}

LoginGuard::Clock::duration LoginGuard::admit(const std::string& address, const std::string& user,
                                              Clock::time_point now)
{
    std::lock_guard lock(mutex_);
    Clock::time_point at = now;
    for (const std::string& key : {addressKey(address), userKey(user)}) {
        auto it = records_.find(key);
        if (it == records_.end())
            continue;
        if (now - it->second.last > limits_.forget) {
            records_.erase(it);
            continue;
        }
        at = std::max(at, it->second.notBefore);
    }
    for (const std::string& key : {addressKey(address), userKey(user)})
        if (auto it = records_.find(key); it != records_.end())
            take(it->second, at);
    return at - now;
}

void LoginGuard::failed(const std::string& address, const std::string& user, Clock::time_point now)
{
    std::lock_guard lock(mutex_);
    prune(now);
    for (const std::string& key : {addressKey(address), userKey(user)}) {
        Record& r = records_[key];
        ++r.failures;
        r.last = now;
        r.notBefore = std::max(r.notBefore, now + delay(r.failures));
    }
}

void LoginGuard::succeeded(const std::string& address, const std::string& user)
{
    std::lock_guard lock(mutex_);
    records_.erase(addressKey(address));
    records_.erase(userKey(user));
}

LoginGuard::Verdict LoginGuard::check(const std::string& address, const std::string& user,
                                      const std::function<bool()>& verify, Clock::time_point deadline)
{
    Clock::time_point now = Clock::now();
    Clock::duration wait = admit(address, user, now);
    if (now + wait > deadline)
        return Verdict::TooLate;
    std::this_thread::sleep_for(wait);
    if (!slots_.try_acquire_until(deadline))
        return Verdict::TooLate;
    bool ok = verify();
    slots_.release();
    if (ok)
        succeeded(address, user);
    else
        failed(address, user, Clock::now());
    return ok ? Verdict::Accepted : Verdict::Refused;
}

} // namespace demohost
